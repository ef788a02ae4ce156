/* Running morphodrome-term in a directory of the test's own (its settings, the file that
   sets the shown second) and telling what its window should show, from the engine's face
   through the plain half-cell rule. */
#ifndef TERM_FIXTURE_H
#define TERM_FIXTURE_H

#include "ScreenEmulator.h"
#include "TmuxSession.h"

#include <TermCaps.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// A frame of the face: its colour name and the texts it flows between at a progress.
struct FaceFrame {
	std::string color;
	std::string from;
	std::string to;
	float progress = 1.0f;
};

// The frame a clock stopped at second shows once its morph has run its course, in the
// display state (kStateTime and so on) that the second began with.
FaceFrame settled_frame(const std::string& color, time_t second, bool armyTime,
	int32 state);

// What the terminal shows: the colours of every half-cell, row by row, for a window of
// columns x rows at the depth given.
std::vector<TermColour> expected_halves(const FaceFrame& frame, int32 columns, int32 rows,
	ColorDepth depth);

// Half-cells of the screen that differ from the expected ones, and a note on the first;
// a cell that is not drawn as two halves counts too.
int32 count_mismatches(const ScreenEmulator& screen, const std::vector<TermColour>& expected,
	std::string* note);

class TermFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The environment of a typical modern terminal: 24-bit colour in a UTF-8 locale.
	static constexpr const char* kTrueColorUtf8
		= "COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8";

	// Makes the program show this second from its next frame on.
	void ShowSecond(time_t second);
	// The pane's command: a line on the normal screen, the terminal's modes kept in
	// "before", the program with the environment given (VAR=value words) and its
	// arguments, then the modes in "after" and its exit status in "status"; the shell
	// then waits, so that the pane stays as the program left it.
	std::string Command(const std::string& environment, const std::string& arguments = "");
	std::unique_ptr<TmuxSession> Start(int32 columns, int32 rows,
		const std::string& environment, const std::string& arguments = "");

	// Waits until the pane shows exactly the expected half-cells; on failure, says how
	// far the last screen was from them.
	::testing::AssertionResult WaitForScreen(const TmuxSession& session, int32 columns,
		int32 rows, const std::vector<TermColour>& expected);
	// Waits until the program has taken over the pane.
	bool WaitUntilRunning(const TmuxSession& session);
	// Waits for the program's exit status; -1 when it never came.
	int WaitForStatus();
	// The program's process: the child of the pane's shell.
	pid_t ProgramPid(const TmuxSession& session);

	std::string ReadFile(const std::string& name) const;

	std::string fDirectory;
	std::string fConfigDirectory;
};

#endif
