/* Terminfo entries of the test's own, compiled with tic into a directory that TERMINFO can
   name: a terminal that cannot address the cursor, and one that can. */
#ifndef COMPILED_TERMINFO_H
#define COMPILED_TERMINFO_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

// Moves down and returns the carriage, but has no cup: it cannot go back up.
constexpr const char kNoCursorTerminal[] = "morphodrome-test-nocup";
// The same with cup.
constexpr const char kCursorTerminal[] = "morphodrome-test-cup";

// Compiles both into directory (made if missing); false when tic fails.
inline bool compile_test_terminfo(const std::string& directory)
{
	if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	const std::string source = directory + "/test.terminfo";
	std::ofstream(source) << kNoCursorTerminal << "|a terminal without cursor addressing,\n"
		"\tam, cols#80, lines#24,\n"
		"\tbel=^G, cr=\\r, cud1=\\n, ind=\\n,\n"
		<< kCursorTerminal << "|the same with cursor addressing,\n"
		"\tcup=\\E[%i%p1%d;%p2%dH, use=" << kNoCursorTerminal << ",\n";
	const std::string command = "tic -o '" + directory + "' '" + source + "' 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return false;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), pipe) != NULL)
		fputs(buffer, stderr);
	return pclose(pipe) == 0;
}

#endif
