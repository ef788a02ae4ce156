// Presses on the running clock and its options window, on a real X server with real input:
// the date on a primary click, the options window at the pointer, 24-hour time and the
// background colour taking effect at once, and the choices found again after a restart.
// The face on screen is compared with faces this process renders with the clock's own code.
#include "ClockSession.h"
#include "FaceReference.h"

#include <Bitmap.h>
#include <Screen.h>
#include <TypeConstants.h>
#include <libprefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

const char kOptionsTitle[] = "Morphodrome Settings";

Rgb screen_colour(uint8 red, uint8 green, uint8 blue)
{
	BScreen screen;
	rgb_color c = screen.ColorForIndex(screen.IndexForColor(red, green, blue));
	return Rgb{c.red, c.green, c.blue};
}

class OptionsE2ETest : public ClockSession {
protected:
	void SetUp() override
	{
		ClockSession::SetUp();
		UseAfternoonZone();
	}

	int CountNamed(Program& program, const char* title)
	{
		int count = 0;
		for (const std::string& window : visible_windows(program.Pid()))
			count += window_name(window) == title;
		return count;
	}

	bool FaceShows(const std::string& window, const std::function<bool(const Picture&)>& test,
		milliseconds deadline)
	{
		return wait_until([&] {
			Picture shot;
			return capture_window(window, &shot) && test(shot);
		}, deadline);
	}

	void Click(int x, int y, int button)
	{
		PointerTo(x, y);
		run_tool({"xdotool", "click", std::to_string(button)});
	}
};

}

TEST_F(OptionsE2ETest, PrimaryClickShowsTheDateThenTheTimeAgain)
{
	StoreFlag("ButtonOneShowsDate", true);
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << program.Errors();
	auto time12 = [](const Picture& shot) { return shows_time(shot, "", false); };
	auto date = [](const Picture& shot) { return shows_date(shot, ""); };
	ASSERT_TRUE(FaceShows(clock, time12, kStart)) << "no 12-hour time on the face";

	WindowGeometry g;
	ASSERT_TRUE(window_geometry(clock, &g));
	// Held down as a hand holds it: the view reads the buttons 20 ms after the press.
	PointerTo(g.x + 100, g.y + 30);
	run_tool({"xdotool", "mousedown", "1"});
	EXPECT_TRUE(FaceShows(clock, date, milliseconds(3000))) << "the date never showed";
	run_tool({"xdotool", "mouseup", "1"});
	EXPECT_TRUE(FaceShows(clock, time12, milliseconds(4000))) << "the time did not come back";
	EXPECT_EQ(CountNamed(program, kOptionsTitle), 0);

	CloseWindow(clock);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
}

TEST_F(OptionsE2ETest, OptionsWindowChangesTheClockAtOnceAndTheChoicesStay)
{
	{
		Program program(MORPHODROME_PROGRAM, Environment());
		std::string clock = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(clock.empty()) << program.Errors();
		ASSERT_TRUE(FaceShows(clock, [](const Picture& s) { return shows_time(s, "", false); },
			kStart));
		WindowGeometry face;
		ASSERT_TRUE(window_geometry(clock, &face));

		// A secondary click opens the window with its left-top at the pointer.
		Click(face.x + 200, face.y + 40, 3);
		std::string options = WindowNamed(program, kOptionsTitle);
		ASSERT_FALSE(options.empty()) << "no options window";
		WindowGeometry at;
		EXPECT_TRUE(wait_until([&] {
			return window_geometry(options, &at) && at.x == face.x + 200
				&& at.y == face.y + 40;
		}, milliseconds(5000))) << at.x << "," << at.y;
		EXPECT_EQ(at.width, 241);
		EXPECT_EQ(at.height, 141);

		// Another click moves that window; there is still one.
		Click(face.x + 150, face.y + 30, 3);
		EXPECT_TRUE(wait_until([&] {
			return window_geometry(options, &at) && at.x == face.x + 150
				&& at.y == face.y + 30;
		}, milliseconds(5000))) << at.x << "," << at.y;
		EXPECT_EQ(CountNamed(program, kOptionsTitle), 1);

		// "Show 24 hour time".
		Click(at.x + 22, at.y + 20, 1);

		// The colour menu, and "DeepPink" in the list it opens.
		std::vector<std::string> before = visible_windows(program.Pid());
		Click(at.x + 40, at.y + 87, 1);
		std::string popup;
		ASSERT_TRUE(wait_until([&] {
			for (const std::string& window : visible_windows(program.Pid())) {
				if (std::find(before.begin(), before.end(), window) == before.end())
					popup = window;
			}
			return !popup.empty();
		}, milliseconds(5000))) << "the colour menu did not open";
		WindowGeometry list;
		ASSERT_TRUE(window_geometry(popup, &list));
		// Nine rows of equal height. The list takes a click once it follows the pointer:
		// the row under it lights up, unlike the last row.
		auto row_y = [&](int row) { return list.height * (2 * row + 1) / 18; };
		int column = list.width - 6;
		run_tool({"xdotool", "mousemove", "--sync", std::to_string(list.x + list.width / 2),
			std::to_string(list.y + row_y(3))});
		EXPECT_TRUE(wait_until([&] {
			Picture shot;
			return capture_window(popup, &shot) && shot.width == list.width
				&& !(shot.At(column, row_y(3)) == shot.At(column, row_y(8)));
		}, milliseconds(5000))) << "the row under the pointer never lit up";
		run_tool({"xdotool", "click", "1"});

		Rgb pink = screen_colour(255, 20, 147);
		Rgb seen{};
		EXPECT_TRUE(wait_until([&] {
			Picture shot;
			if (!capture_window(clock, &shot) || shot.width != 225)
				return false;
			seen = shot.At(2, 2);
			return seen == pink;
		}, milliseconds(2000))) << "the background did not turn DeepPink: " << (int)seen.red
			<< "," << (int)seen.green << "," << (int)seen.blue;

		// The window goes; what it changed stays, and the hours read 24-hour from now on.
		CloseWindow(options);
		EXPECT_TRUE(wait_until([&] { return CountNamed(program, kOptionsTitle) == 0; },
			milliseconds(5000)));
		EXPECT_TRUE(FaceShows(clock,
			[](const Picture& s) { return shows_time(s, "DeepPink", true); },
			milliseconds(4000))) << "no 24-hour time on DeepPink";

		CloseWindow(clock);
		ASSERT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	}

	WithSettings([](PrefSet* set) {
		const void* data;
		ssize_t size;
		type_code type;
		ASSERT_EQ(PREFGetData(set, "numColor", &data, &size, &type), B_OK);
		EXPECT_STREQ(static_cast<const char*>(data), "DeepPink");
		ASSERT_EQ(PREFGetData(set, "armytime", &data, &size, &type), B_OK);
		EXPECT_NE(*static_cast<const uint8*>(data), 0);
		ASSERT_EQ(PREFGetData(set, "ButtonOneShowsDate", &data, &size, &type), B_OK);
		EXPECT_EQ(*static_cast<const uint8*>(data), 0);
	}, false);

	Program again(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(again, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << again.Errors();
	EXPECT_TRUE(FaceShows(clock, [](const Picture& s) { return shows_time(s, "DeepPink", true); },
		kStart)) << "the choices did not come back";
	CloseWindow(clock);
	EXPECT_EQ(again.WaitForExit(kQuit), 0);
}

namespace {

// The names of the program's threads, as the kernel keeps them (15 characters at most).
std::vector<std::string> thread_names(pid_t pid)
{
	std::vector<std::string> names;
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	for (const auto& task : std::filesystem::directory_iterator(tasks)) {
		std::ifstream comm(task.path() / "comm");
		std::string name;
		if (std::getline(comm, name))
			names.push_back(name);
	}
	return names;
}

// Whether the process has libprefs.so.1 loaded.
bool maps_libprefs(pid_t pid)
{
	std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
	std::string line;
	while (std::getline(maps, line)) {
		if (line.find("/libprefs.so.1") != std::string::npos)
			return true;
	}
	return false;
}

}

// With "followChanges", a colour set with the preferences tool while the clock runs turns
// its background at once, and the quit stores what it then shows; so too when the clock's
// image forwards the store to libprefs.so.1, found as its add-on. Without it the clock
// listens to nothing, and its quit keeps the tool's colour, as the clock did not change its
// own.
TEST_F(OptionsE2ETest, FollowingChangesTheBackgroundTakesAColourSetWithTheTool)
{
	const struct {
		bool follow;
		bool bound;
	} cases[] = {{true, false}, {true, true}, {false, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.follow ? "following" : "not following")
			+ (c.bound ? ", bound to libprefs.so" : ""));
		StoreFlag("followChanges", c.follow);
		std::map<std::string, std::string> environment = Environment();
		if (c.bound)
			environment["LIBRARY_PATH"] = MORPHODROME_OUTPUT_DIR;
		Program program(MORPHODROME_PROGRAM, environment);
		std::string clock = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(clock.empty()) << program.Errors();
		ASSERT_TRUE(FaceShows(clock, [](const Picture& s) { return shows_time(s, "", false); },
			kStart));
		EXPECT_EQ(maps_libprefs(program.Pid()), c.bound);
		auto names = thread_names(program.Pid());
		EXPECT_EQ(std::count(names.begin(), names.end(), "pref listen fun"), c.follow ? 1 : 0);

		int status = -1;
		run_tool({"env", "XDG_CONFIG_HOME=" + Settings(), MORPHODROME_PREFS_TOOL, "set",
			"x-vnd.korvane-Morphodrome", "settings", "numColor", "string", "DeepPink"}, &status);
		ASSERT_EQ(status, 0);
		if (c.follow) {
			// Ten times the clock's period, and short of the store's default of 9 seconds,
			// which a period lost on the way to libprefs.so would leave.
			Rgb pink = screen_colour(255, 20, 147);
			EXPECT_TRUE(wait_until([&] {
				Picture shot;
				return capture_window(clock, &shot) && shot.width == 225
					&& shot.At(2, 2) == pink;
			}, milliseconds(5000))) << "the background did not turn DeepPink";
		}

		CloseWindow(clock);
		ASSERT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
		WithSettings([&](PrefSet* set) {
			const void* data;
			ssize_t size;
			type_code type;
			ASSERT_EQ(PREFGetData(set, "numColor", &data, &size, &type), B_OK);
			EXPECT_EQ(size, 64);
			EXPECT_STREQ(static_cast<const char*>(data), "DeepPink");
			// The next round starts from the clock's own colour again.
			char none[64] = {};
			EXPECT_EQ(PREFSetData(set, "numColor", none, sizeof(none), B_STRING_TYPE), B_OK);
		}, true);
	}
}
