// morphodrome-prefs: the preferences sets of Morphodrome and of other programs that keep
// their settings through libprefs, read and changed from the command line.
#include "Commands.h"

#include "ValueTypes.h"

#include <ArgumentParser.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each flag is a bit of its own, so a command's options can be joined with |: dump has 1 | 2 = 3.
enum option_flags { kNoOptions = 0, kCommonOption = 1, kJsonOption = 2 };

// One row drives the lookup, the usage line, the help texts and the number of arguments asked for,
// so a new command needs a row here and its run function.
struct Command {
	const char* name;
	// The arguments' names, one word each.
	const char* arguments;
	// Bits of option_flags. An option whose bit is not set is neither shown in the usage nor given
	// to the parser.
	unsigned options;
	const char* summary;
	// Printed as it stands with nothing added, so the text has to end with its own newline.
	const char* details;
	// Called only once exactly as many arguments as the row names have been collected; what it
	// returns becomes the program's exit status.
	int (*run)(const Invocation& invocation);
};

// The order of the rows is the order in which the help lists the commands.
const Command kCommands[] = {
	{"apps", "", kCommonOption, "list the applications that keep sets",
		"Lists, one a line, the applications that have a directory in the settings.\n",
		run_apps},
	{"sets", "APP", kCommonOption, "list the sets of an application",
		"Lists, one a line, the sets of APP, as `get` and the others take their names.\n",
		run_sets},
	{"list", "APP SET", kCommonOption, "one line a value: KEY TYPE SIZE",
		"Lists the values of SET, one a line: the key, the type and the size in bytes.\n"
		"Types the tool has no name for are listed as raw:0x and their code.\n",
		run_list},
	{"get", "APP SET KEY", kCommonOption, "print a value, as its type reads",
		"Prints the value KEY of SET as its type reads: a string's characters, true or\n"
		"false, a number, l,t,r,b for a rect, x,y for a point, r,g,b,a for a colour, and\n"
		"hex for raw bytes and for values of other types.\n",
		run_get},
	{"set", "APP SET KEY TYPE VALUE", kCommonOption, "store a value",
		"Stores VALUE under KEY in SET, replacing what KEY held, in a transaction that\n"
		"reloads the set first, so that changes saved meanwhile by running programs stay.\n"
		"The application and the set are made when they are new. A VALUE that is not one\n"
		"of TYPE changes nothing.\n",
		run_set},
	{"delete", "APP SET KEY", kCommonOption, "remove a value",
		"Removes the value KEY from SET, in a transaction that reloads the set first.\n",
		run_delete},
	{"dump", "APP SET", kCommonOption | kJsonOption, "print every value; JSON keeps each type",
		"Prints every value of SET, one a line as KEY TYPE VALUE, or with --json as a\n"
		"JSON document that keeps each value's type, size and bytes exactly, for `load`.\n",
		run_dump},
	{"load", "APP SET FILE|-", kCommonOption, "replace the values with a JSON dump's",
		"Replaces the values of SET with those of a dump written by `dump --json`, read\n"
		"from FILE or, for -, from standard input, in one transaction. A dump that cannot\n"
		"be read whole changes nothing. The application and the set are made when new.\n",
		run_load},
	{"watch", "APP SET", kCommonOption, "print a line for each change, until interrupted",
		"Prints a line for each change of SET that is saved, as the command that would\n"
		"make it: set KEY TYPE VALUE, or delete KEY. A set that is removed shows as\n"
		"every value deleted, and is followed until it is made again. Ends on an\n"
		"interrupt. The environment's POLL_INTERVAL sets how often the set's file is\n"
		"looked at; a quarter of a second otherwise.\n",
		run_watch},
	{"remove-set", "APP SET", kCommonOption, "remove a set and its file",
		"Removes SET and its file.\n",
		run_remove_set},
	{"remove-app", "APP", kNoOptions, "remove an application with all of its sets",
		"Removes every set of APP, in the user's settings and in the common ones.\n",
		run_remove_app},
};

const char kStatusText[] =
	"Exit status: 0 when done; 1 for no such application, set or value; 2 for bad usage\n"
	"or a bad value, which changes nothing; 3 when the store refuses, with its code named.\n";

const char kToolUsage[] =
	"usage: morphodrome-prefs COMMAND [ARGUMENTS] [--common]; see --help\n";

// Puts the line together from the row, so it follows the table: for dump, "usage:
// morphodrome-prefs dump APP SET [--common] [--json]" and a newline.
std::string
command_usage(const Command& command)
{
	std::string usage = std::string("usage: morphodrome-prefs ") + command.name;
	if (command.arguments[0] != '\0')
		usage += std::string(" ") + command.arguments;
	if ((command.options & kCommonOption) != 0)
		usage += " [--common]";
	if ((command.options & kJsonOption) != 0)
		usage += " [--json]";
	return usage + "\n";
}

// The names come from kValueTypes and so follow that table. The sentence about how values are
// written is fixed text, and has to be kept in step by hand.
void
print_types(FILE* stream)
{
	fputs("TYPE is one of", stream);
	for (size_t i = 0; i < kValueTypeCount; i++)
		fprintf(stream, " %s", kValueTypes[i].name);
	fputs(";\na rect is l,t,r,b, a point x,y, a colour r,g,b,a (0 to 255), raw hex bytes.\n",
		stream);
}

void
print_tool_help()
{
	printf("usage: morphodrome-prefs COMMAND [ARGUMENTS] [--common]\n"
		"Reads and changes the preferences sets that Morphodrome, and other programs\n"
		"that keep their settings through libprefs, store for each user.\n\nCommands:\n");
	for (const Command& command : kCommands) {
		// A command without arguments gets a trailing space here, which is lost in the padding to
		// 30 columns.
		std::string line = std::string(command.name) + " " + command.arguments;
		printf("  %-30s %s\n", line.c_str(), command.summary);
	}
	printf("\nOptions:\n"
		"  --common   the common settings, shared by every user, not the user's own\n"
		"  --json     (dump) write JSON\n"
		"  --help     show this text; after a command, the command's\n"
		"  --version  show the version\n\n");
	print_types(stdout);
	printf("\n%s", kStatusText);
}

void
print_command_help(const Command& command)
{
	fputs(command_usage(command).c_str(), stdout);
	printf("%s", command.details);
	if ((command.options & kCommonOption) != 0)
		printf("--common takes the common settings, shared by every user.\n");
	// Looks for the word in the argument names, not in the texts, so of the present rows only set
	// prints the types.
	if (strstr(command.arguments, "TYPE") != NULL)
		print_types(stdout);
	printf("%s", kStatusText);
}

// Gives the number of arguments a command needs from the text that names them: "APP SET FILE|-"
// gives 3, as the bar is no space, and "" gives 0.
size_t
word_count(const char* words)
{
	size_t count = 0;
	for (const char* c = words; *c != '\0'; c++) {
		// A word is counted at its first character. Testing c == words first keeps c[-1] from
		// reading before the string.
		if (*c != ' ' && (c == words || c[-1] == ' '))
			count++;
	}
	return count;
}

// Takes the whole name only, no abbreviations; NULL when no row has it.
const Command*
find_command(const char* name)
{
	for (const Command& command : kCommands) {
		if (strcmp(name, command.name) == 0)
			return &command;
	}
	return NULL;
}

}	// namespace

int
main(int argc, char** argv)
{
	// The first word names the command, whose own options and arguments follow it.
	BPrivate::ArgumentParser tool("morphodrome-prefs", kToolUsage);
	tool.AddEnding("help", 'h', print_tool_help);
	tool.AddVersion(MORPHODROME_VERSION);
	// Without this the first parser would also meet the options that belong to the command, such
	// as --json, which it does not know.
	tool.StopAtOperand();
	int status;
	// When Parse returns false the run ends here, with the status it has set.
	if (!tool.Parse(argc, argv, &status))
		return status;
	const int first = tool.Next();
	if (first >= argc)
		return tool.Refuse("no command");
	const Command* command = find_command(argv[first]);
	if (command == NULL)
		return tool.Refuse(std::string("unknown command '") + argv[first] + "'");

	// Declared before the parser, because the callbacks below hold references to it and fill it
	// during Parse.
	Invocation invocation;
	const size_t wanted = word_count(command->arguments);
	BPrivate::ArgumentParser parser("morphodrome-prefs", command_usage(*command));
	parser.AddEnding("help", 'h', [command] { print_command_help(*command); });
	if ((command->options & kCommonOption) != 0)
		parser.AddFlag("common", [&invocation] { invocation.common = true; });
	if ((command->options & kJsonOption) != 0)
		parser.AddFlag("json", [&invocation] { invocation.json = true; });
	// Values such as -5, and - for the standard input, are arguments.
	parser.TakeDashedWords();
	// The word is stored before the count is compared, so with two wanted the third makes 3 <= 2
	// false, which tells the parser that it is one too many.
	parser.SetOperands([&invocation, wanted](const char* word) {
		invocation.arguments.push_back(word);
		return invocation.arguments.size() <= wanted;
	});
	// Starting at the command's name puts that name where a program's own name stands in argv, so
	// parsing begins with the word after it.
	if (!parser.Parse(argc - first, argv + first, &status))
		return status;
	// Too many words are turned down during the parse, but too few can only be known after it.
	// Past this test the count is exact.
	if (invocation.arguments.size() < wanted)
		return parser.Refuse("missing arguments");
	return command->run(invocation);
}
