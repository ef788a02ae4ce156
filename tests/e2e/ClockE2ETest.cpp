// The whole program on a real X server with a window manager, driven by real input: start-up
// lines, the window and its face, the About box, quitting and what it stores, the next start.
#include "ClockSession.h"

#include <CommaLocale.h>
#include <Rect.h>
#include <Screen.h>
#include <TypeConstants.h>
#include <libprefs.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

const std::vector<std::string> kStartupLines = {
	"creating x-vnd.korvane-Morphodrome",
	"set_name = settings",
	"loading!",
};

class E2ETest : public ClockSession {
protected:
	void StoreFrame(BRect frame)
	{
		WithSettings([&](PrefSet* set) {
			ASSERT_EQ(PREFSetData(set, "Morphodrome", &frame, 16, B_RECT_TYPE), B_OK);
		}, true);
	}

	// The main window once it is shown.
	std::string MainWindow(Program& program) { return WindowNamed(program, "Morphodrome"); }

	int CloseAndWait(Program& program, const std::string& window)
	{
		CloseWindow(window);
		return program.WaitForExit(kQuit);
	}
};

std::vector<std::string>
first_lines(const std::vector<std::string>& lines, size_t count)
{
	return std::vector<std::string>(lines.begin(), lines.begin() + std::min(count, lines.size()));
}

Rgb
screen_colour(uint8 index)
{
	rgb_color c = BScreen().ColorForIndex(index);
	return Rgb{c.red, c.green, c.blue};
}

// How often each colour occurs in the face, the dragger's corner left out.
std::map<Rgb, int>
face_colours(const Picture& picture)
{
	std::map<Rgb, int> counts;
	for (int y = 0; y < picture.height; y++) {
		for (int x = 0; x < picture.width; x++) {
			if (x >= 217 && y >= 57)
				continue;
			counts[picture.At(x, y)]++;
		}
	}
	return counts;
}

}

TEST_F(E2ETest, FirstStartShowsTheStoredColoursAndQuitStoresEverything)
{
	// Only the colour is stored beforehand, as a previous run would have.
	WithSettings([](PrefSet* set) {
		char name[64] = "DeepPink";
		ASSERT_EQ(PREFSetData(set, "numColor", name, 64, B_STRING_TYPE), B_OK);
	}, true);

	Program program(MORPHODROME_PROGRAM, Environment());
	ASSERT_TRUE(program.WaitForLines(3, kStart)) << program.Errors();
	EXPECT_EQ(first_lines(program.Lines(), 3), kStartupLines);

	std::string window = MainWindow(program);
	ASSERT_FALSE(window.empty()) << program.Errors();
	EXPECT_TRUE(SettledAt(window, 50, 50));

	// The face: background in the colour map's entry for the name, digits in its inverse.
	BScreen screen;
	uint8 background = screen.IndexForColor(255, 20, 147);
	Rgb backgroundColour = screen_colour(background);
	Rgb digitColour = screen_colour(screen.InvertIndex(background));
	Picture first;
	ASSERT_TRUE(wait_until([&] {
		if (!capture_window(window, &first) || first.width != 225 || first.height != 65)
			return false;
		std::map<Rgb, int> colours = face_colours(first);
		return colours[backgroundColour] > 225 * 65 / 2 && colours[digitColour] > 300;
	}, kStart)) << "background or digit colour missing";

	// It moves: a later picture differs.
	Picture later;
	EXPECT_TRUE(wait_until([&] {
		return capture_window(window, &later) && later.pixels.size() == first.pixels.size()
			&& !(later.pixels == first.pixels);
	}, milliseconds(5000)));

	// Ctrl+A opens the About box, a second window of the program.
	PressKeys(window, "ctrl+a");
	EXPECT_TRUE(wait_until([&] { return visible_windows(program.Pid()).size() >= 2; },
		kStart)) << "no About box";

	// Closing the main window with the About box still open quits the whole program.
	EXPECT_EQ(CloseAndWait(program, window), 0) << program.Errors();
	std::vector<std::string> lines = program.Lines();
	ASSERT_GE(lines.size(), 4u);
	EXPECT_EQ(lines[3], "BRect(l:50.0, t:50.0, r:274.0, b:114.0)");

	WithSettings([](PrefSet* set) {
		struct Expected {
			const char* key;
			type_code type;
			ssize_t size;
		} keys[] = {
			{"numColor", B_STRING_TYPE, 64},
			{"armytime", B_BOOL_TYPE, 1},
			{"ButtonOneShowsDate", B_BOOL_TYPE, 1},
			{"Morphodrome", B_RECT_TYPE, 16},
		};
		for (const Expected& e : keys) {
			SCOPED_TRACE(e.key);
			const void* data;
			ssize_t size;
			type_code type;
			ASSERT_EQ(PREFGetData(set, e.key, &data, &size, &type), B_OK);
			EXPECT_EQ(type, e.type);
			EXPECT_EQ(size, e.size);
			if (strcmp(e.key, "numColor") == 0) {
				EXPECT_STREQ(static_cast<const char*>(data), "DeepPink");
			} else if (e.type == B_BOOL_TYPE) {
				EXPECT_EQ(*static_cast<const uint8*>(data), 0);
			}
		}
	}, false);
	BRect frame = StoredFrame();
	EXPECT_EQ(frame, BRect(50, 50, 274, 114));
}

TEST_F(E2ETest, WindowReopensWhereItWasLeft)
{
	StoreFrame(BRect(320, 240, 600, 400));
	WindowGeometry moved;
	{
		Program program(MORPHODROME_PROGRAM, Environment());
		std::string window = MainWindow(program);
		ASSERT_FALSE(window.empty()) << program.Errors();
		// Only the position is taken; the size stays the clock's.
		ASSERT_TRUE(SettledAt(window, 320, 240));

		// The user moves it; the client area is where the frame is remembered.
		moved = MoveAndSettle(window, 500, 420);
		ASSERT_GE(moved.x, 500);
		ASSERT_GE(moved.y, 420);
		ASSERT_EQ(CloseAndWait(program, window), 0) << program.Errors();
	}
	BRect stored = StoredFrame();
	EXPECT_EQ(stored.left, moved.x);
	EXPECT_EQ(stored.top, moved.y);
	EXPECT_EQ(stored.Width(), 224);
	EXPECT_EQ(stored.Height(), 64);

	Program again(MORPHODROME_PROGRAM, Environment());
	std::string window = MainWindow(again);
	ASSERT_FALSE(window.empty()) << again.Errors();
	EXPECT_TRUE(SettledAt(window, moved.x, moved.y));
	EXPECT_EQ(CloseAndWait(again, window), 0);
}

// The window manager's work area of the first desktop, as "X,Y,WIDTH,HEIGHT".
std::string
work_area()
{
	std::string line = run_tool({"xprop", "-root", "_NET_WORKAREA"});
	size_t at = line.find("= ");
	if (at == std::string::npos)
		return std::string();
	std::string area;
	int commas = 0;
	for (char c : line.substr(at + 2)) {
		if (c == ',' && ++commas == 4)
			break;
		if (c != ' ' && c != '\n')
			area += c;
	}
	return area;
}

// A frame stored where no screen shows it, wholly or in part: the window comes up wholly on
// the screen, moved as little as it takes, above a panel too; the stored frame stays as it
// was until the user moves the window, and then the user's place is stored.
TEST_F(E2ETest, AFrameStoredOffTheScreenComesUpWhollyOnIt)
{
	struct Case {
		BRect stored;
		bool panel;
		int x, y;
	} cases[] = {
		{BRect(2000, 1500, 2224, 1564), false, 1280 - 225, 1024 - 65},
		{BRect(1200, 300, 1424, 364), false, 1280 - 225, 300},
		{BRect(400, -40, 624, 24), false, 400, 0},
		{BRect(2000, 1500, 2224, 1564), true, 1280 - 225, 1024 - 40 - 65},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
		std::unique_ptr<Program> panel;
		if (c.panel) {
			// A panel along the bottom whose strut the window manager takes.
			panel = std::make_unique<Program>("xlogo", Environment(),
				std::vector<std::string>{"-geometry", "1280x40+0+984", "-name", "panel"});
			std::string id;
			ASSERT_TRUE(wait_until([&] {
				std::istringstream list(run_tool({"wmctrl", "-l"}));
				std::string line;
				while (std::getline(list, line)) {
					if (line.find(" panel") != std::string::npos)
						id = line.substr(0, line.find(' '));
				}
				return !id.empty();
			}, kStart)) << "no panel";
			// Set again until it is taken: a busy window manager may read it too early.
			ASSERT_TRUE(wait_until([&] {
				run_tool({"xprop", "-id", id, "-f", "_NET_WM_STRUT", "32c", "-set",
					"_NET_WM_STRUT", "0, 0, 0, 40"});
				return wait_until([] { return work_area() == "0,0,1280,984"; },
					milliseconds(2000));
			}, kStart)) << "the work area stayed " << work_area();
		}
		StoreFrame(c.stored);
		{
			Program program(MORPHODROME_PROGRAM, Environment());
			std::string window = MainWindow(program);
			ASSERT_FALSE(window.empty()) << program.Errors();
			EXPECT_TRUE(SettledAt(window, c.x, c.y));
			ASSERT_EQ(CloseAndWait(program, window), 0) << program.Errors();
			std::vector<std::string> lines = program.Lines();
			ASSERT_GE(lines.size(), 4u);
			char stored[80];
			snprintf(stored, sizeof(stored), "BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)",
				c.stored.left, c.stored.top, c.stored.right, c.stored.bottom);
			EXPECT_EQ(lines[3], stored);
		}
		EXPECT_EQ(StoredFrame(), c.stored);
		if (panel != nullptr) {
			kill(panel->Pid(), SIGTERM);
			panel->WaitForExit(kQuit);
			ASSERT_TRUE(wait_until([] { return work_area() == "0,0,1280,1024"; }, kStart));
		}
	}

	// Brought in and then moved by the user: the user's place is stored.
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string window = MainWindow(program);
	ASSERT_FALSE(window.empty()) << program.Errors();
	ASSERT_TRUE(SettledAt(window, 1280 - 225, 1024 - 65));
	WindowGeometry moved = MoveAndSettle(window, 600, 500);
	ASSERT_EQ(CloseAndWait(program, window), 0) << program.Errors();
	EXPECT_EQ(StoredFrame(), BRect(moved.x, moved.y, moved.x + 224, moved.y + 64));
}

TEST_F(E2ETest, UnusableSettingsDirectoryEndsTheProgram)
{
	std::string file = fRoot + "/not-a-directory";
	std::ofstream(file) << "x";
	std::map<std::string, std::string> env = Environment();
	env["XDG_CONFIG_HOME"] = file;
	Program program(MORPHODROME_PROGRAM, env);
	EXPECT_EQ(program.WaitForExit(kQuit), 1);
	std::vector<std::string> expected = kStartupLines;
	expected.push_back("Cannot get settings");
	EXPECT_EQ(program.Lines(), expected);
	EXPECT_TRUE(visible_windows(program.Pid()).empty());
}

TEST_F(E2ETest, WithoutADisplayTheProgramSaysSo)
{
	std::map<std::string, std::string> env = Environment();
	env["DISPLAY"] = "";
	env["WAYLAND_DISPLAY"] = "";
	env["QT_QPA_PLATFORM"] = "";
	Program program(MORPHODROME_PROGRAM, env);
	EXPECT_EQ(program.WaitForExit(kQuit), 1);
	std::vector<std::string> expected = kStartupLines;
	expected.push_back("No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the clock "
		"needs a desktop. morphodrome-face renders the face to a PNG without one.");
	EXPECT_EQ(program.Lines(), expected);

	// A display that does not answer is named: an X server, or a Wayland compositor where
	// there is no X.
	std::string socket = fRoot + "/wayland-5";
	struct Unreachable {
		const char* x;
		std::string wayland;
		std::string problem;
	} unreachable[] = {
		{":999", "", "Cannot reach the X display :999: "},
		{"", socket, "Cannot reach the Wayland display " + socket + ": "},
		{"", "wayland-5", "Cannot reach the Wayland display wayland-5: "},
	};
	for (const Unreachable& u : unreachable) {
		SCOPED_TRACE(u.problem);
		env["DISPLAY"] = u.x;
		env["WAYLAND_DISPLAY"] = u.wayland;
		env["XDG_RUNTIME_DIR"] = fRoot;
		// Under the address sanitizer, its note of the leaks it ignored stays out of stderr.
		env["LSAN_OPTIONS"] += ":print_suppressions=0";
		Program stopped(MORPHODROME_PROGRAM, env);
		EXPECT_EQ(stopped.WaitForExit(kQuit), 1);
		std::vector<std::string> lines = stopped.Lines();
		ASSERT_EQ(lines.size(), 4u);
		EXPECT_EQ(lines[3].rfind(u.problem, 0), 0u) << lines[3];
		EXPECT_EQ(stopped.Errors(), "");
	}
}

// Options of the toolkit reach it: the display named by -display is the one opened, with
// DISPLAY itself unset, and the clock starts as it always does.
TEST_F(E2ETest, TheDisplayOptionNamesTheDisplay)
{
	std::map<std::string, std::string> env = Environment();
	env["DISPLAY"] = "";
	Program program(MORPHODROME_PROGRAM, env, {"-display", getenv("DISPLAY")});
	std::string window = MainWindow(program);
	ASSERT_FALSE(window.empty()) << program.Errors();
	EXPECT_EQ(first_lines(program.Lines(), 3), kStartupLines);
	EXPECT_EQ(CloseAndWait(program, window), 0) << program.Errors();
}

// The toolkit takes the locale from the environment; the frame line reads the same in one
// whose decimal point is a comma.
TEST_F(E2ETest, TheFrameLineReadsAlikeInEveryLocale)
{
	std::string locales = make_comma_locale(fRoot + "/locales");
	ASSERT_FALSE(locales.empty()) << "localedef could not make " << kCommaLocale;
	std::map<std::string, std::string> env = Environment();
	env["LOCPATH"] = locales;
	env["LANG"] = kCommaLocale;
	for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANGUAGE"})
		env[name] = "";
	StoreFrame(BRect(120, 80, 400, 300));
	Program program(MORPHODROME_PROGRAM, env);
	std::string window = MainWindow(program);
	ASSERT_FALSE(window.empty()) << program.Errors();
	ASSERT_EQ(CloseAndWait(program, window), 0) << program.Errors();
	std::vector<std::string> lines = program.Lines();
	ASSERT_GE(lines.size(), 4u);
	EXPECT_EQ(lines[3], "BRect(l:120.0, t:80.0, r:344.0, b:144.0)");
}
