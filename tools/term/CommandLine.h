/* The terminal clock's command line. */
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <SupportDefs.h>

#include <string>

extern const char kUsage[];

struct TermOptions {
	bool once = false;
	// --size COLSxROWS; zero when not given.
	int32 columns = 0;
	int32 rows = 0;
};

enum class CommandLine {
	kRun,
	kHelp,
	kVersion,
	kBad	// the reason is in *error
};

CommandLine parse_command_line(int argc, char** argv, TermOptions* options,
	std::string* error);

// "COLSxROWS" with both from 1 to 9999.
bool parse_size(const char* text, int32* columns, int32* rows);

#endif
