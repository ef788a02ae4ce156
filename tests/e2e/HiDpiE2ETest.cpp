// The running clock on scaled screens, the user's (QT_SCALE_FACTOR) or the desktop's: the
// face at the nearest whole scale, each of its pixels a square of screen pixels, the window
// as much larger, the stored frame in the clock's own units, and presses on it where they
// land at scale 2, and a frame off the screen brought onto it as those units measure it.
#include "ClockSession.h"
#include "FaceReference.h"

#include <gtest/gtest.h>

namespace {

using HiDpiE2ETest = ClockSession;

}

TEST_F(HiDpiE2ETest, TheFaceIsDrawnAtTheNearestWholeScaleWithoutSmoothing)
{
	// The user's QT_SCALE_FACTOR, or the desktop's own scale: its Xft.dpi over 96.
	struct Scale {
		const char* factor;
		int dpi;
		int whole;
	} scales[] = {{"2", 0, 2}, {"1.5", 0, 2}, {"1.25", 0, 1}, {"", 144, 2}, {"", 120, 1}};
	for (const Scale& scale : scales) {
		SCOPED_TRACE(std::string(scale.factor) + " " + std::to_string(scale.dpi));
		std::map<std::string, std::string> env = Environment();
		env["QT_SCALE_FACTOR"] = scale.factor;
		if (scale.dpi != 0)
			run_tool({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
				"RESOURCE_MANAGER", "Xft.dpi:\t" + std::to_string(scale.dpi) + "\n"});
		else
			run_tool({"xprop", "-root", "-remove", "RESOURCE_MANAGER"});
		Program program(MORPHODROME_PROGRAM, env);
		std::string window = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(window.empty()) << program.Errors();
		EXPECT_TRUE(SettledAt(window, 50 * scale.whole, 50 * scale.whole, 225 * scale.whole,
			65 * scale.whole));
		// The same face as at scale 1, of the same second, every pixel made larger.
		EXPECT_TRUE(wait_until([&] {
			Picture shot;
			return capture_window(window, &shot) && shows_time(shot, "", false, scale.whole);
		}, kStart)) << "no face of the time with pixels of " << scale.whole;
		CloseWindow(window);
		EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
		// Where a start at scale 1 puts it back.
		EXPECT_EQ(StoredFrame(), BRect(50, 50, 274, 114));
	}
	run_tool({"xprop", "-root", "-remove", "RESOURCE_MANAGER"});
}

TEST_F(HiDpiE2ETest, PressesAtScaleTwoLandWhereThePointerIs)
{
	std::map<std::string, std::string> env = Environment();
	env["QT_SCALE_FACTOR"] = "2";
	env["MORPHODROME_DRAG_TRACE"] = "1";
	Program program(MORPHODROME_PROGRAM, env);
	std::string window = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(window.empty()) << program.Errors();
	ASSERT_TRUE(SettledAt(window, 100, 100, 450, 130));

	// The dragger: the face's bottom-right 8 x 8, 16 x 16 on the screen.
	PointerTo(100 + 2 * 221, 100 + 2 * 61);
	run_tool({"xdotool", "mousedown", "1"});
	EXPECT_TRUE(wait_until([&] {
		return program.Errors().find("drag: armed") != std::string::npos;
	}, kStart)) << "the press on the dragger started no drag";
	PointerTo(100 + 2 * 221 + 40, 100 + 2 * 61 + 40);
	EXPECT_TRUE(wait_until([&] {
		return program.Errors().find("drag: started") != std::string::npos;
	}, kStart)) << "the drag did not start";
	run_tool({"xdotool", "mouseup", "1"});

	// A secondary click opens the options window with its corner under the pointer.
	PointerTo(100 + 2 * 80, 100 + 2 * 20);
	run_tool({"xdotool", "click", "3"});
	std::string options = WindowNamed(program, "Morphodrome Settings");
	ASSERT_FALSE(options.empty()) << "no options window";
	EXPECT_TRUE(SettledAt(options, 100 + 2 * 80, 100 + 2 * 20, 2 * 241, 2 * 141));

	CloseWindow(window);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
}

// A frame off the screen, in the clock's own units, comes onto the screen as those units
// measure it: 640 by 512 at scale 2 on this 1280 by 1024 screen.
TEST_F(HiDpiE2ETest, AFrameOffTheScreenComesOntoItInTheClocksUnits)
{
	BRect stored(2000, 1500, 2224, 1564);
	WithSettings([&](PrefSet* set) {
		ASSERT_EQ(PREFSetData(set, "Morphodrome", &stored, 16, B_RECT_TYPE), B_OK);
	}, true);
	std::map<std::string, std::string> env = Environment();
	env["QT_SCALE_FACTOR"] = "2";
	Program program(MORPHODROME_PROGRAM, env);
	std::string window = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(window.empty()) << program.Errors();
	EXPECT_TRUE(SettledAt(window, 2 * (640 - 225), 2 * (512 - 65), 450, 130));
	CloseWindow(window);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	EXPECT_EQ(StoredFrame(), stored);
}
