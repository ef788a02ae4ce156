// The command line the toolkit is given: the program's name and those of its arguments that
// are options of Qt or of a session manager.
#include <Application.h>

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
	// "-style=NAME" as well as "-style NAME".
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

// The option's name without its one or two dashes and without a joined value.
std::string option_name(const char* argument)
{
	const char* name = argument + (argument[1] == '-' ? 2 : 1);
	const char* equals = strchr(name, '=');
	return std::string(name, equals != NULL ? (size_t)(equals - name) : strlen(name));
}

}  // namespace

int32 BApplication::ToolkitOptionLength(const char* argument)
{
	if (argument == NULL || argument[0] != '-' || argument[1] == '\0')
		return 0;
	std::string name = option_name(argument);
	bool joined = strchr(argument, '=') != NULL;
	for (const ToolkitOption& option : kToolkitOptions) {
		if (name != option.name)
			continue;
		if (joined)
			return option.joinsValue ? 1 : 0;
		return option.takesValue ? 2 : 1;
	}
	return 0;
}

void BApplication::SetToolkitArguments(int32 argc, const char* const* argv)
{
	sArguments.clear();
	sArguments.push_back(argc > 0 && argv[0] != NULL ? argv[0] : program_invocation_short_name);
	for (int32 i = 1; i < argc; i++) {
		int32 length = ToolkitOptionLength(argv[i]);
		if (length == 0 || length > argc - i)
			continue;
		// The display check, and programs started from here, see what the toolkit opens.
		std::string name = option_name(argv[i]);
		if (length == 2 && name == "display")
			setenv("DISPLAY", argv[i + 1], 1);
		else if (length == 2 && name == "platform")
			setenv("QT_QPA_PLATFORM", argv[i + 1], 1);
		for (int32 k = 0; k < length; k++)
			sArguments.push_back(argv[i + k]);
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
