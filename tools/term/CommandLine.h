/* The terminal clock's command line. */
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <SupportDefs.h>

#include <cstdio>

extern const char kUsage[];

struct TermOptions {
	bool once = false;
	// --size COLSxROWS; zero when not given.
	int32 columns = 0;
	int32 rows = 0;
};

// Reads the arguments into *options. False when the program is to end now, with *status its
// exit status: after --help or --version (which shows version), or after a refusal, said
// on errors with the usage.
bool read_command_line(int argc, const char* const* argv, const char* version,
	TermOptions* options, int* status, FILE* output = stdout, FILE* errors = stderr);

// "COLSxROWS" with both from 1 to 9999.
bool parse_size(const char* text, int32* columns, int32* rows);

#endif
