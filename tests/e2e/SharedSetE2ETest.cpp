// The clock among other programs that store in its set: values the preferences tool stores
// while the clock runs stay after its quit, unless the clock changed them itself; with no
// other program writing, the quit leaves the bytes it always left. Each way a quit begins:
// the close box, the end of the session (SIGTERM) and Ctrl+Q.
#include "ClockSession.h"
#include "ProgramSettings.h"

#include <StoredSettings.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

enum class Quit { kCloseBox, kTerminate, kControlQ };

const struct QuitWay {
	Quit quit;
	const char* name;
	// Whether the main window stores its frame before the application its options.
	bool windowFirst;
} kQuitWays[] = {
	{Quit::kCloseBox, "the close box", true},
	{Quit::kTerminate, "SIGTERM", false},
	{Quit::kControlQ, "Ctrl+Q", false},
};

std::string
file_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

class SharedSetE2ETest : public ClockSession {
protected:
	std::string SetFile() const
	{
		return Settings() + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET;
	}

	// The preferences tool on the clock's set, as a user runs it beside the clock.
	void Tool(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> command = {"env", "XDG_CONFIG_HOME=" + Settings(),
			MORPHODROME_PREFS_TOOL, arguments[0], MORPHODROME_PREFS_APP,
			MORPHODROME_SETTINGS_SET};
		command.insert(command.end(), arguments.begin() + 1, arguments.end());
		int status = -1;
		run_tool(command, &status);
		EXPECT_EQ(status, 0) << arguments[0] << " " << arguments[1];
	}

	int QuitBy(Quit quit, Program& program, const std::string& window)
	{
		switch (quit) {
			case Quit::kCloseBox:
				CloseWindow(window);
				break;
			case Quit::kTerminate:
				kill(program.Pid(), SIGTERM);
				break;
			case Quit::kControlQ:
				PressKeys(window, "ctrl+q");
				break;
		}
		return program.WaitForExit(kQuit);
	}

	std::string StoredText(const char* key)
	{
		std::string text = "-";
		WithSettings([&](PrefSet* set) {
			char value[256];
			if (read_stored_string(set, key, value, sizeof(value)))
				text = value;
		}, false);
		return text;
	}
};

}  // namespace

TEST_F(SharedSetE2ETest, WhatTheToolStoresWhileTheClockRunsStaysUnlessTheClockChangedIt)
{
	int step = 0;
	for (const QuitWay& way : kQuitWays) {
		SCOPED_TRACE(way.name);
		std::filesystem::remove(SetFile());
		WithSettings([](PrefSet* set) {
			ASSERT_EQ(store_color_name(set, "Red"), B_OK);
			BRect place(300, 200, 524, 264);
			ASSERT_EQ(PREFSetData(set, "Morphodrome", &place, 16, B_RECT_TYPE), B_OK);
		}, true);
		Program program(MORPHODROME_PROGRAM, Environment());
		std::string window = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(window.empty()) << program.Errors();
		ASSERT_TRUE(SettledAt(window, 300, 200));

		// The user moves the clock: its frame is the clock's own. The colour it never
		// changes; nor the values of other programs.
		WindowGeometry moved = MoveAndSettle(window, 500 + 40 * step, 400 + 30 * step);
		step++;
		Tool({"set", "numColor", "string", "DeepPink"});
		Tool({"set", "Morphodrome", "rect", "10,20,234,84"});
		Tool({"set", "followChanges", "bool", "false"});
		Tool({"set", "x-note", "string", "kept"});

		ASSERT_EQ(QuitBy(way.quit, program, window), 0) << program.Errors();
		EXPECT_EQ(StoredText("numColor"), "DeepPink");
		EXPECT_EQ(StoredFrame(), BRect(moved.x, moved.y, moved.x + 224, moved.y + 64));
		EXPECT_EQ(StoredText("x-note"), "kept");
		WithSettings([](PrefSet* set) {
			bool follow = true;
			EXPECT_TRUE(read_stored_flag(set, "followChanges", &follow));
			EXPECT_FALSE(follow);
		}, false);
	}
}

// With no other program writing, each quit leaves the bytes the clock's quit always left:
// the frame stored and the set saved, the options stored and the set saved again (in the
// order the quit takes), on the set as it was loaded. Computed here on a copy of the file.
TEST_F(SharedSetE2ETest, WithNoOtherWriterTheQuitLeavesTheBytesItAlwaysLeft)
{
	int step = 0;
	for (const QuitWay& way : kQuitWays) {
		for (bool moves : {false, true}) {
			SCOPED_TRACE(std::string(way.name) + (moves ? ", moved" : ", not moved"));
			std::filesystem::remove(SetFile());
			// Values of another program around the clock's, in another order, some of the
			// clock's of a size or type it does not write.
			WithSettings([](PrefSet* set) {
				ASSERT_EQ(PREFSetData(set, "x-first", "a", 2, B_STRING_TYPE), B_OK);
				uint8 two = 2;
				ASSERT_EQ(PREFSetData(set, "ButtonOneShowsDate", &two, 1, B_BOOL_TYPE), B_OK);
				BRect place(320, 240, 600, 400);
				ASSERT_EQ(PREFSetData(set, "Morphodrome", &place, 16, B_RECT_TYPE), B_OK);
				ASSERT_EQ(PREFSetData(set, "numColor", "Red", 4, B_STRING_TYPE), B_OK);
				int32 one = 1;
				ASSERT_EQ(PREFSetData(set, "armytime", &one, 4, B_INT32_TYPE), B_OK);
				ASSERT_EQ(PREFSetData(set, "x-last", "z", 2, B_STRING_TYPE), B_OK);
			}, true);
			const std::string before = file_bytes(SetFile());

			Program program(MORPHODROME_PROGRAM, Environment());
			std::string window = WindowNamed(program, "Morphodrome");
			ASSERT_FALSE(window.empty()) << program.Errors();
			ASSERT_TRUE(SettledAt(window, 320, 240));
			WindowGeometry at{320, 240, 225, 65};
			if (moves)
				at = MoveAndSettle(window, 450 + 30 * step, 350 + 20 * step);
			step++;
			ASSERT_EQ(QuitBy(way.quit, program, window), 0) << program.Errors();
			const std::string after = file_bytes(SetFile());

			std::string copy = fRoot + "/reference";
			std::filesystem::create_directories(copy + "/_LP_" MORPHODROME_PREFS_APP);
			std::ofstream(copy + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET,
				std::ios::binary) << before;
			with_program_settings(copy, [&](PrefSet* set) {
				BRect frame(at.x, at.y, at.x + 224, at.y + 64);
				auto storeFrame = [&] {
					ASSERT_EQ(PREFSetData(set, "Morphodrome", &frame, 16, B_RECT_TYPE), B_OK);
					ASSERT_EQ(PREFSaveSet(set), B_OK);
				};
				// As read at start: the colour, armytime of the wrong type, the flag's
				// byte 2.
				auto storeOptions = [&] {
					ASSERT_EQ(store_color_name(set, "Red"), B_OK);
					ASSERT_EQ(store_flag(set, "armytime", false), B_OK);
					ASSERT_EQ(store_flag(set, "ButtonOneShowsDate", true), B_OK);
					ASSERT_EQ(PREFSaveSet(set), B_OK);
				};
				if (way.windowFirst) {
					storeFrame();
					storeOptions();
				} else {
					storeOptions();
					storeFrame();
				}
			}, false);
			setenv("XDG_CONFIG_HOME", Settings().c_str(), 1);
			EXPECT_EQ(after, file_bytes(copy + "/_LP_" MORPHODROME_PREFS_APP "/"
				MORPHODROME_SETTINGS_SET));
			std::filesystem::remove_all(copy);
		}
	}
}
