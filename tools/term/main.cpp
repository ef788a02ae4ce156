// morphodrome-term: the Morphodrome clock in a terminal, sharing the desktop clock's settings.
#include "CommandLine.h"
#include "OnceFrame.h"
#include "SharedSettings.h"
#include "ShownTime.h"
#include "TermCaps.h"
#include "Terminal.h"
#include "TerminalClock.h"
#include "TerminalSignals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Either prints one frame or runs the clock until it quits and then stores the changed options.
// Returns 0 on success, 1 when output, the terminal or saving fails, and 2 for a bad command line.
int main(int argc, char** argv)
{
	TermOptions options;
	std::string error;
	switch (parse_command_line(argc, argv, &options, &error)) {
		case CommandLine::kRun:
			break;
		case CommandLine::kHelp:
			fputs(kUsage, stdout);
			return 0;
		case CommandLine::kVersion:
			printf("morphodrome-term %s\n", MORPHODROME_VERSION);
			return 0;
		case CommandLine::kBad:
			fprintf(stderr, "morphodrome-term: %s\n%s", error.c_str(), kUsage);
			return 2;
	}

	const TermCaps caps = detect_caps();
	SharedSettings settings;
	// Not fatal: Read still gives usable options, and the save at the end is skipped.
	if (settings.Status() != B_OK) {
		fprintf(stderr, "morphodrome-term: cannot open the settings (error %d); using the "
			"defaults\n", (int)settings.Status());
	}
	const ClockOptions stored = settings.Read();
	const auto now = shown_time();

	// Handled before the terminal checks, so a frame can go to a pipe or a file.
	if (options.once) {
		int32 columns, rows;
		once_size(options.columns, options.rows, &columns, &rows);
		const std::string frame = once_frame(columns, rows, caps, stored, now());
		return fwrite(frame.data(), 1, frame.size(), stdout) == frame.size()
			&& fflush(stdout) == 0 ? 0 : 1;
	}

	if (!Terminal::Available()) {
		fputs("morphodrome-term: not a terminal (--once prints a frame without one)\n", stderr);
		return 1;
	}
	if (!caps.cursor) {
		const char* term = getenv("TERM");
		const std::string named = term != NULL && term[0] != '\0' ? std::string("TERM=") + term
			: std::string("TERM is not set");
		fprintf(stderr, "morphodrome-term: the terminal cannot move the cursor (%s); --once "
			"prints a frame as plain text\n", named.c_str());
		return 1;
	}
	Terminal terminal;
	// Handlers go in first: a quit signal arriving after the modes change would otherwise end the
	// process with the terminal still altered.
	if (!install_terminal_signals() || !terminal.Enter()) {
		fputs("morphodrome-term: cannot take over the terminal\n", stderr);
		return 1;
	}
	TerminalClock clock(terminal, caps, stored, now);
	const int signal = clock.Run();
	// Leaves the alternate screen before the error message below, which would vanish with it.
	terminal.Leave();

	int status = 0;
	if (settings.Status() == B_OK) {
		// Compared with the options read at the start, so one changed and then changed back is not
		// stored.
		const status_t saved = settings.StoreChanges(stored, clock.Options());
		if (saved != B_OK) {
			fprintf(stderr, "morphodrome-term: cannot save the settings (error %d)\n",
				(int)saved);
			status = 1;
		}
	}
	// Comes last because the default action ends the process here, without destructors; the parent
	// then sees the signal instead of status.
	if (signal != 0)
		end_by_signal(signal);
	return status;
}
