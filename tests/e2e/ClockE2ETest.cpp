// The whole program on a real X server with a window manager, driven by real input: start-up
// lines, the window and its face, the About box, quitting and what it stores, the next start.
#include "ClockSession.h"

#include <CommaLocale.h>
#include <Rect.h>
#include <Screen.h>
#include <TypeConstants.h>
#include <libprefs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>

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
	expected.push_back("No X display (DISPLAY is not set): the clock needs a desktop. "
		"morphodrome-face renders the face to a PNG without one.");
	EXPECT_EQ(program.Lines(), expected);

	// A display that does not answer is named.
	env["DISPLAY"] = ":999";
	Program unreachable(MORPHODROME_PROGRAM, env);
	EXPECT_EQ(unreachable.WaitForExit(kQuit), 1);
	std::vector<std::string> lines = unreachable.Lines();
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[3].rfind("Cannot reach the X display :999: ", 0), 0u) << lines[3];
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
