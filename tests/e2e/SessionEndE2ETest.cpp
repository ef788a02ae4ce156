// The end of a desktop session under the running clock, as a session manager and the X
// server bring it: SIGTERM, SIGHUP and SIGINT, and the X server going away. The clock runs
// with the accessibility bridge on, as a screen reader's user has it; what it stores is
// found again at the next start.
#include "AccessibleClockSession.h"
#include "ScreenReader.h"

#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class SessionEndE2ETest : public AccessibleClockSession {
protected:
	// The main window's frame line the quit prints, and what the set holds afterwards.
	void ExpectStoredAt(Program& program, const WindowGeometry& moved)
	{
		char line[128];
		snprintf(line, sizeof(line), "BRect(l:%d.0, t:%d.0, r:%d.0, b:%d.0)", moved.x,
			moved.y, moved.x + 224, moved.y + 64);
		std::vector<std::string> lines = program.Lines();
		EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
		EXPECT_EQ(StoredFrame(), BRect(moved.x, moved.y, moved.x + 224, moved.y + 64));
		// The application's part of the quit ran too.
		WithSettings([](PrefSet* set) {
			for (const char* key : {"numColor", "armytime", "ButtonOneShowsDate"}) {
				const void* data;
				ssize_t size;
				type_code type;
				EXPECT_EQ(PREFGetData(set, key, &data, &size, &type), B_OK) << key;
			}
		}, false);
	}
};

// DISPLAY for the X tools of this process while it lives.
class DisplayFor {
public:
	explicit DisplayFor(const std::string& display) : fOld(getenv("DISPLAY"))
	{
		setenv("DISPLAY", display.c_str(), 1);
	}
	~DisplayFor() { setenv("DISPLAY", fOld.c_str(), 1); }

private:
	std::string fOld;
};

}

TEST_F(SessionEndE2ETest, EachSignalOfASessionsEndStoresWhereTheWindowWasMoved)
{
	struct Ending {
		std::vector<int> numbers;
		const char* name;
	} endings[] = {
		{{SIGTERM}, "SIGTERM"},
		{{SIGHUP}, "SIGHUP"},
		{{SIGINT}, "SIGINT"},
		// As systemd ends a session: the hang-up right behind the termination.
		{{SIGTERM, SIGHUP}, "SIGTERM and SIGHUP"},
	};
	int step = 0;
	for (const Ending& ending : endings) {
		SCOPED_TRACE(ending.name);
		Program program(MORPHODROME_PROGRAM, Environment());
		std::string window = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(window.empty()) << program.Errors();
		WindowGeometry moved = MoveAndSettle(window, 300 + 60 * step, 200 + 40 * step);
		step++;
		for (int number : ending.numbers)
			kill(program.Pid(), number);
		EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
		ExpectStoredAt(program, moved);
	}
}

TEST_F(SessionEndE2ETest, ALostDisplayStoresTheSettingsAndTheNextStartIsAtTheNewPlace)
{
	// An X server of this test's own, without a window manager, to be killed. It must not
	// reset when its last client goes: the display check's connection may be the only one,
	// and the clock's own could then fail or be cut while the server resets.
	Program server("Xvfb", {}, {"-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
	ASSERT_TRUE(server.WaitForLines(1, kStart)) << server.Errors();
	std::string display = ":" + server.Lines()[0];
	WindowGeometry moved;
	{
		DisplayFor tools(display);
		std::map<std::string, std::string> env = Environment();
		env["DISPLAY"] = display;
		Program program(MORPHODROME_PROGRAM, env);
		std::string window = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(window.empty()) << program.Errors();
		// A screen reader reads it, as the display goes.
		EXPECT_TRUE(wait_until([&] {
			return !accessible_object(program.Pid(), "Morphodrome", "label", "Clock").text.empty();
		}, kStart));
		moved = MoveAndSettle(window, 410, 330);

		kill(server.Pid(), SIGTERM);
		// The toolkit ends the program with status 1 once its connection breaks.
		EXPECT_EQ(program.WaitForExit(kQuit), 1) << program.Errors();
		ExpectStoredAt(program, moved);
		server.WaitForExit(kQuit);
	}

	Program again(MORPHODROME_PROGRAM, Environment());
	std::string window = WindowNamed(again, "Morphodrome");
	ASSERT_FALSE(window.empty()) << again.Errors();
	EXPECT_TRUE(SettledAt(window, moved.x, moved.y));
	CloseWindow(window);
	EXPECT_EQ(again.WaitForExit(kQuit), 0) << again.Errors();
}
