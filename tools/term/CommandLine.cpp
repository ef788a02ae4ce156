/*
 * Turns the arguments into options and a verdict: run, show help, show the version, or refuse with
 * a message in *error. parse_command_line takes them in order and passes the value of --size to
 * parse_size, which has parse_dimension check each side. Nothing is printed here.
 */
#include "CommandLine.h"

#include <cstring>

const char kUsage[] =
	"usage: morphodrome-term [options]\n"
	"Shows the Morphodrome clock in the terminal: the digits melt from one second into the\n"
	"next. Keys: q or Escape quits, d shows the date, t toggles 24-hour time, c steps\n"
	"through the background colours. The colour and 24-hour time are shared with the\n"
	"desktop clock's settings. With NO_COLOR set (and not empty) the face is drawn in\n"
	"the terminal's own colours.\n"
	"\n"
	"  --once              print one frame and exit; works without a terminal\n"
	"  --size COLSxROWS    the size of that frame (default: the terminal's, else\n"
	"                      $COLUMNS and $LINES, else 80x24)\n"
	"  --version           show the version\n"
	"  --help              show this text\n";

namespace {

bool parse_dimension(const char* text, size_t length, int32* value)
{
	// Four digits at most keep the number within 9999, so it cannot overflow; leading zeros count,
	// so "00080" is refused.
	if (length == 0 || length > 4)
		return false;
	int32 number = 0;
	for (size_t i = 0; i < length; i++) {
		if (text[i] < '0' || text[i] > '9')
			return false;
		number = number * 10 + (text[i] - '0');
	}
	if (number < 1)
		return false;
	*value = number;
	return true;
}

}  // namespace

bool parse_size(const char* text, int32* columns, int32* rows)
{
	// Splits at the first x: "80x24" gives 80 and 24, while "80x24x2" fails on the second x, not a
	// digit.
	const char* cross = strchr(text, 'x');
	if (cross == NULL)
		return false;
	int32 c, r;
	if (!parse_dimension(text, cross - text, &c) || !parse_dimension(cross + 1,
			strlen(cross + 1), &r))
		return false;
	*columns = c;
	*rows = r;
	return true;
}

CommandLine parse_command_line(int argc, char** argv, TermOptions* options,
	std::string* error)
{
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		// Ends the reading at once: later arguments go unchecked.
		if (arg == "--help" || arg == "-h")
			return CommandLine::kHelp;
		if (arg == "--version")
			return CommandLine::kVersion;
		if (arg == "--once") {
			options->once = true;
		} else if (arg == "--size") {
			if (i + 1 >= argc || !parse_size(argv[++i], &options->columns, &options->rows)) {
				*error = "--size needs COLSxROWS, each 1 to 9999";
				return CommandLine::kBad;
			}
		} else {
			*error = "unknown argument " + arg;
			return CommandLine::kBad;
		}
	}
	// Checked after the loop, so --size may precede --once; a parsed size is never zero.
	if (options->columns > 0 && !options->once) {
		*error = "--size goes with --once";
		return CommandLine::kBad;
	}
	return CommandLine::kRun;
}
