// One clock per user, on a real X server with a window manager: a second start opens no
// window and loads nothing; it has the running clock show its window (from behind another
// window, minimized, or while the user is on another workspace) and ends with one line. A
// claim left by a killed clock stops no later start, and two starts at once give one clock.
// Each with a runtime directory of the test's own, and without one.
#include "ClockSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::vector<std::string> kStartupLines = {
	"creating x-vnd.korvane-Morphodrome",
	"set_name = settings",
	"loading!",
};

std::string
shown_line(pid_t pid)
{
	return "morphodrome: the clock already runs (process " + std::to_string(pid)
		+ "); its window is shown";
}

// The window the window manager names active, as xdotool names windows (decimal).
std::string
active_window()
{
	std::string text = run_tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
	size_t hash = text.find("# 0x");
	if (hash == std::string::npos)
		return std::string();
	return std::to_string(std::stoul(text.substr(hash + 2), nullptr, 16));
}

bool
viewable(const std::string& window)
{
	return run_tool({"xwininfo", "-id", window}).find("Map State: IsViewable")
		!= std::string::npos;
}

int
current_desktop()
{
	std::istringstream lines(run_tool({"wmctrl", "-d"}));
	std::string line;
	while (std::getline(lines, line)) {
		if (line.find(" * ") != std::string::npos)
			return std::stoi(line);
	}
	return -1;
}

// Visible windows titled exactly so, of any program.
size_t
windows_titled(const char* title)
{
	std::istringstream ids(run_tool({"xdotool", "search", "--onlyvisible", "--name",
		std::string("^") + title + "$"}));
	size_t count = 0;
	std::string id;
	while (ids >> id)
		count++;
	return count;
}

class OneClockE2ETest : public ClockSession {
protected:
	// With a runtime directory of the test's own (the socket's usual place), or with none
	// (the socket goes beside the settings).
	std::map<std::string, std::string> Environment(bool runtime) const
	{
		std::map<std::string, std::string> env = ClockSession::Environment();
		env["XDG_RUNTIME_DIR"] = runtime ? fRoot + "/runtime" : "";
		return env;
	}

	void SetUp() override
	{
		ClockSession::SetUp();
		std::filesystem::create_directory(fRoot + "/runtime");
		chmod((fRoot + "/runtime").c_str(), 0700);
	}

	// Another start by the same user: one line, exit 0, and nothing else.
	void StartAgainAndExpectShown(bool runtime, pid_t running)
	{
		Program again(MORPHODROME_PROGRAM, Environment(runtime));
		EXPECT_EQ(again.WaitForExit(kQuit), 0) << again.Errors();
		EXPECT_EQ(again.Lines(), std::vector<std::string>{shown_line(running)});
		// Nothing of its own on standard error (a sanitizer build may add its summary).
		EXPECT_EQ(again.Errors().find("morphodrome"), std::string::npos) << again.Errors();
	}
};

}  // namespace

TEST_F(OneClockE2ETest, ASecondStartShowsTheRunningClocksWindowAndEnds)
{
	for (bool runtime : {true, false}) {
		SCOPED_TRACE(runtime ? "with a runtime directory" : "without a runtime directory");
		Program clock(MORPHODROME_PROGRAM, Environment(runtime));
		std::string window = WindowNamed(clock, "Morphodrome");
		ASSERT_FALSE(window.empty()) << clock.Errors();
		// Another program's window takes the focus, as the user works elsewhere.
		Program other("xmessage", {}, {"-geometry", "+40+40", "another program"});
		std::string another;
		ASSERT_TRUE(wait_until([&] {
			std::istringstream ids(run_tool({"xdotool", "search", "--onlyvisible", "--name",
				"^xmessage$"}));
			return bool(ids >> another);
		}, kStart));
		run_tool({"wmctrl", "-n", "2"});

		enum class Away { kBehind, kMinimized, kOtherWorkspace };
		for (Away away : {Away::kBehind, Away::kMinimized, Away::kOtherWorkspace}) {
			SCOPED_TRACE(away == Away::kBehind ? "behind another window"
				: away == Away::kMinimized ? "minimized" : "on another workspace");
			// The other window goes with the user, and has the focus there.
			int desktop = away == Away::kOtherWorkspace ? 1 : 0;
			run_tool({"wmctrl", "-i", "-r", another, "-t", std::to_string(desktop)});
			run_tool({"wmctrl", "-s", std::to_string(desktop)});
			ASSERT_TRUE(wait_until([&] { return current_desktop() == desktop; }, kStart));
			run_tool({"xdotool", "windowactivate", "--sync", another});
			ASSERT_TRUE(wait_until([&] {
				return active_window() == another;
			}, kStart)) << "the other window did not take the focus";
			if (away == Away::kMinimized) {
				run_tool({"xdotool", "windowminimize", "--sync", window});
				ASSERT_TRUE(wait_until([&] { return !viewable(window); }, kStart));
			}

			StartAgainAndExpectShown(runtime, clock.Pid());
			EXPECT_TRUE(wait_until([&] {
				return viewable(window) && active_window() == window;
			}, kStart)) << "the clock's window was not shown";
			// It came to this workspace: the user was not taken to another.
			EXPECT_EQ(current_desktop(), desktop);
			EXPECT_EQ(windows_titled("Morphodrome"), 1u);
			EXPECT_EQ(visible_windows(clock.Pid()).size(), 1u);
		}

		// The running clock did not start again, and the usage and version still answer.
		EXPECT_EQ(clock.Lines(), kStartupLines);
		for (const char* option : {"--help", "--version"}) {
			SCOPED_TRACE(option);
			Program asked(MORPHODROME_PROGRAM, Environment(runtime), {option});
			EXPECT_EQ(asked.WaitForExit(kQuit), 0);
			std::vector<std::string> lines = asked.Lines();
			ASSERT_FALSE(lines.empty());
			EXPECT_EQ(lines[0].rfind(std::string(option) == "--help" ? "usage: morphodrome "
				: "morphodrome ", 0), 0u) << lines[0];
		}
		CloseWindow(window);
		EXPECT_EQ(clock.WaitForExit(kQuit), 0) << clock.Errors();
		kill(other.Pid(), SIGTERM);
		other.WaitForExit(kQuit);
		run_tool({"wmctrl", "-s", "0"});
	}
}

TEST_F(OneClockE2ETest, AClaimLeftByAKilledClockDoesNotStopTheNextStart)
{
	for (bool runtime : {true, false}) {
		SCOPED_TRACE(runtime ? "with a runtime directory" : "without a runtime directory");
		{
			Program killed(MORPHODROME_PROGRAM, Environment(runtime));
			ASSERT_FALSE(WindowNamed(killed, "Morphodrome").empty()) << killed.Errors();
			kill(killed.Pid(), SIGKILL);
			killed.WaitForExit(kQuit);
			EXPECT_NE(kill(killed.Pid(), 0), 0) << "the killed clock still runs";
		}
		Program next(MORPHODROME_PROGRAM, Environment(runtime));
		std::string window = WindowNamed(next, "Morphodrome");
		ASSERT_FALSE(window.empty()) << next.Errors();
		EXPECT_EQ(next.Lines(), kStartupLines);
		// The next start reaches this one, not the killed one's socket.
		StartAgainAndExpectShown(runtime, next.Pid());
		CloseWindow(window);
		EXPECT_EQ(next.WaitForExit(kQuit), 0) << next.Errors();
	}
}

// As the autostart entry and a start from the menu at the same moment: one clock.
TEST_F(OneClockE2ETest, TwoStartsAtOnceGiveOneClock)
{
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		Program first(MORPHODROME_PROGRAM, Environment(true));
		Program second(MORPHODROME_PROGRAM, Environment(true));
		std::string window;
		Program* running = nullptr;
		Program* ended = nullptr;
		ASSERT_TRUE(wait_until([&] {
			for (Program* p : {&first, &second}) {
				std::vector<std::string> windows = visible_windows(p->Pid());
				if (!windows.empty()) {
					window = windows[0];
					running = p;
					ended = p == &first ? &second : &first;
					return true;
				}
			}
			return false;
		}, kStart)) << first.Errors() << second.Errors();
		EXPECT_EQ(ended->WaitForExit(kQuit), 0) << ended->Errors();
		EXPECT_EQ(ended->Lines(), std::vector<std::string>{shown_line(running->Pid())});
		EXPECT_EQ(windows_titled("Morphodrome"), 1u);
		CloseWindow(window);
		EXPECT_EQ(running->WaitForExit(kQuit), 0) << running->Errors();
	}
}
