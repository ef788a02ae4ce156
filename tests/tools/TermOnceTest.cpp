// The terminal clock without a terminal: one frame for scripts, its size, and the refusal to
// run interactively. (The answers to --help, --version and bad arguments are checked with
// the other programs' in tests/e2e/CommandLineTest.cpp.)
#include "TermFixture.h"

#include <ClockFace.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

// 31 December 1999, 23:59:59 UTC.
constexpr time_t kSecond = 946684799;

class TermOnceTest : public TermFixture {
protected:
	struct Run {
		int status = -1;
		std::string output;
	};

	// The program with its standard input from /dev/null and its output into a pipe;
	// stderr joins stdout unless told apart.
	Run RunProgram(const std::string& environment, const std::string& arguments,
		bool withErrors = true)
	{
		std::string command = "cd " + shell_quote(fDirectory) + " && env -u COLORTERM -u LC_ALL"
			" -u LC_CTYPE -u LANG -u COLUMNS -u LINES TZ=UTC XDG_CONFIG_HOME="
			+ shell_quote(fConfigDirectory) + " MORPHODROME_TERM_TIME_FILE="
			+ shell_quote(fDirectory + "/second") + " " + environment + " "
			+ shell_quote(TERM_PROGRAM) + " " + arguments + " < /dev/null"
			+ (withErrors ? " 2>&1" : " 2>/dev/null");
		Run run;
		FILE* pipe = popen(command.c_str(), "r");
		if (pipe == NULL)
			return run;
		char buffer[4096];
		size_t count;
		while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			run.output.append(buffer, count);
		const int status = pclose(pipe);
		run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		return run;
	}
};

}  // namespace

TEST_F(TermOnceTest, OnceWritesTheFirstFrameOfTheSecondAsLines)
{
	ShowSecond(kSecond);
	const Run run = RunProgram(kTrueColorUtf8, "--once --size 100x30", false);
	ASSERT_EQ(run.status, 0);
	ScreenEmulator screen(100, 30);
	std::string error;
	ASSERT_TRUE(screen.Feed(run.output, &error)) << error;
	std::string note;
	// The first tick of a second paints progress 0.
	EXPECT_EQ(count_mismatches(screen, expected_halves(FaceFrame{"", "11:59:59", "12:00:00",
		0.0f}, 100, 30, ColorDepth::kTrueColor), &note), 0) << note;
	EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 30);
}

// Where there is no colour, or no cursor to move, the frame is plain text: the blocks in
// UTF-8, or ASCII marks, and not one escape.
TEST_F(TermOnceTest, WithoutColourOrCursorTheFrameIsPlainText)
{
	const struct Case {
		const char* environment;
		bool utf8;
	} cases[] = {
		{"TERM=dumb LC_ALL=C.UTF-8", true},
		{"TERM=dumb COLORTERM=truecolor LC_ALL=C", false},
		{"LC_ALL=C.UTF-8 env -u TERM", true},
		{"NO_COLOR=1 COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8", true},
		{"NO_COLOR=yes TERM=linux LC_ALL=C", false},
	};
	ShowSecond(kSecond);
	const auto expected = expected_halves(FaceFrame{"", "11:59:59", "12:00:00", 0.0f}, 100,
		30, ColorDepth::kNone);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.environment);
		const Run run = RunProgram(c.environment, "--once --size 100x30", false);
		ASSERT_EQ(run.status, 0);
		EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
		EXPECT_EQ(run.output.find("\xE2\x96") != std::string::npos, c.utf8);
		ScreenEmulator screen(100, 30);
		std::string error;
		ASSERT_TRUE(screen.Feed(run.output, &error)) << error;
		std::string note;
		EXPECT_EQ(count_mismatches(screen, expected, &note), 0) << note;
		EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 30);
	}
}

TEST_F(TermOnceTest, TheFramesSizeComesFromSizeThenTheEnvironment)
{
	const struct Case {
		const char* environment;
		const char* arguments;
		int32 columns, rows;
	} cases[] = {
		{"", "--once", 80, 24},
		{"COLUMNS=120 LINES=40", "--once", 120, 40},
		{"COLUMNS=120", "--once", 120, 24},
		{"COLUMNS=wide LINES=0", "--once", 80, 24},
		{"COLUMNS=120 LINES=40", "--once --size 60x20", 60, 20},
	};
	ShowSecond(kSecond);
	for (const Case& c : cases) {
		const Run run = RunProgram(std::string("TERM=linux LC_ALL=C ") + c.environment,
			c.arguments, false);
		ASSERT_EQ(run.status, 0) << c.environment;
		EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), c.rows)
			<< c.environment;
		const std::string firstLine = run.output.substr(0, run.output.find('\n'));
		// ASCII and eight colours: each cell one byte, between colour changes.
		std::string cells;
		for (size_t i = 0; i < firstLine.size(); i++) {
			if (firstLine[i] == '\x1b')
				i = firstLine.find('m', i);
			else
				cells += firstLine[i];
		}
		EXPECT_EQ((int32)cells.size(), c.columns) << c.environment;
	}
}

TEST_F(TermOnceTest, WithoutATerminalTheClockSaysSoAndStops)
{
	const Run run = RunProgram(kTrueColorUtf8, "");
	EXPECT_EQ(run.status, 1);
	EXPECT_NE(run.output.find("not a terminal"), std::string::npos) << run.output;
	// Nothing meant for a terminal came out.
	EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}
