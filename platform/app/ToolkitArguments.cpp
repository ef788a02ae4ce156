// The command line the toolkit is given: the program's name and those of its arguments that
// are options of Qt or of a session manager.
#include <Application.h>

#include "EnvironmentPrivate.h"
#include "ToolkitArgumentsPrivate.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct ToolkitOption {
	const char* name;
	bool takesValue;
	// Qt reads "-style=NAME" as well as "-style NAME"; the others' joined values are handed
	// on apart.
	bool joinsValue;
};

// Qt's own options, its X11 platform's and the one session managers restart programs with.
const ToolkitOption kToolkitOptions[] = {
	{"display", true, false},
	{"geometry", true, false},
	{"qwindowgeometry", true, false},
	{"title", true, false},
	{"qwindowtitle", true, false},
	{"icon", true, false},
	{"qwindowicon", true, false},
	{"name", true, false},
	{"visual", true, false},
	{"session", true, false},
	{"platform", true, false},
	{"platformpluginpath", true, false},
	{"platformtheme", true, false},
	{"plugin", true, false},
	{"style", true, true},
	{"stylesheet", true, true},
	{"reverse", false, false},
	{"sync", false, false},
	{"nograb", false, false},
	{"dograb", false, false},
	{"widgetcount", false, false},
	{"testability", false, false},
};

// QApplication keeps references to both for its whole life.
std::vector<std::string> sArguments;
std::vector<char*> sArgv;
int sArgc = 0;

// The option at argument, with one dash or two, or NULL; *joined is its value after '=', or
// NULL when it has none.
const ToolkitOption* find_option(const char* argument, const char** joined)
{
	*joined = NULL;
	if (argument == NULL || argument[0] != '-' || argument[1] == '\0')
		return NULL;
	const char* name = argument + (argument[1] == '-' ? 2 : 1);
	size_t length = strcspn(name, "=");
	for (const ToolkitOption& option : kToolkitOptions) {
		if (strlen(option.name) == length && strncmp(name, option.name, length) == 0) {
			if (name[length] == '=')
				*joined = name + length + 1;
			return &option;
		}
	}
	return NULL;
}

}  // namespace

int32 BApplication::ToolkitOptionLength(const char* argument)
{
	const char* joined;
	const ToolkitOption* option = find_option(argument, &joined);
	if (option == NULL || (joined != NULL && !option->takesValue))
		return 0;
	return option->takesValue && joined == NULL ? 2 : 1;
}

void BApplication::SetToolkitArguments(int32 argc, const char* const* argv)
{
	sArguments.clear();
	sArguments.push_back(argc > 0 && argv[0] != NULL ? argv[0] : program_invocation_short_name);
	for (int32 i = 1; i < argc; i++) {
		int32 length = ToolkitOptionLength(argv[i]);
		if (length == 0 || length > argc - i)
			continue;
		const char* joined;
		const ToolkitOption* option = find_option(argv[i], &joined);
		const char* value = length == 2 ? argv[i + 1] : joined;
		// The display check, and programs started from here, see what the toolkit opens.
		if (value != NULL && strcmp(option->name, "display") == 0)
			BPrivate::set_environment("DISPLAY", value);
		else if (value != NULL && strcmp(option->name, "platform") == 0)
			BPrivate::set_environment("QT_QPA_PLATFORM", value);
		if (joined != NULL && !option->joinsValue) {
			// Qt reads a joined value for the style's options only.
			sArguments.emplace_back(argv[i], joined - 1 - argv[i]);
			sArguments.emplace_back(joined);
		} else {
			for (int32 k = 0; k < length; k++)
				sArguments.push_back(argv[i + k]);
		}
		i += length - 1;
	}
}

void BPrivate::ToolkitCommandLine(int** argc, char*** argv)
{
	if (sArguments.empty())
		sArguments.push_back(program_invocation_short_name);
	sArgv.clear();
	for (std::string& argument : sArguments)
		sArgv.push_back(argument.data());
	sArgv.push_back(NULL);
	sArgc = (int)sArguments.size();
	*argc = &sArgc;
	*argv = sArgv.data();
}
