/*
 * Gives each test a temporary directory of its own, points the program's environment into it, and
 * works the program's windows through xdotool and wmctrl. SetUp has to run first, because the
 * settings path, the environment and the stored values all derive from fRoot. Window lookups poll
 * until a deadline and then return an empty string or false, so the calling test decides whether
 * that is a failure.
 */
#include "ClockSession.h"

#include "FaceReference.h"
#include "ProgramSettings.h"

#include <TypeConstants.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

void ClockSession::SetUp()
{
	ASSERT_TRUE(getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr)
		<< "run inside with-x-session.sh or with-wayland-session.sh";
	unsetenv("LIBRARY_PATH");
	std::string pattern
		= (std::filesystem::temp_directory_path() / "morphodrome-e2e-XXXXXX").string();
	// mkdtemp replaces the X's inside the string itself, so pattern names the real directory only
	// after this call.
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	fRoot = pattern;
	std::filesystem::create_directory(Settings());
}

void ClockSession::TearDown()
{
	// With an error code passed in, a failed removal neither throws nor fails the test.
	std::error_code ignored;
	std::filesystem::remove_all(fRoot, ignored);
}

std::map<std::string, std::string> ClockSession::Environment() const
{
	std::map<std::string, std::string> env = {{"HOME", fRoot}, {"XDG_CONFIG_HOME", Settings()},
		{"LSAN_OPTIONS", "suppressions=" MORPHODROME_LSAN_SUPPRESSIONS}};
	if (!fZone.empty())
		env["TZ"] = fZone;
	return env;
}

void ClockSession::UseAfternoonZone()
{
	// Call this before Environment(), which copies fZone into TZ; setenv and tzset switch only
	// this process.
	fZone = afternoon_zone();
	setenv("TZ", fZone.c_str(), 1);
	tzset();
}

void ClockSession::WithSettings(const std::function<void(PrefSet*)>& fn, bool save)
{
	with_program_settings(Settings(), fn, save);
}

void ClockSession::StoreFlag(const char* key, bool value)
{
	WithSettings([&](PrefSet* set) {
		uint8 byte = value;
		ASSERT_EQ(PREFSetData(set, key, &byte, 1, B_BOOL_TYPE), B_OK);
	}, true);
}

BRect ClockSession::StoredFrame()
{
	BRect frame;
	WithSettings([&](PrefSet* set) {
		const void* data;
		ssize_t size;
		type_code type;
		// An entry of another type or size is passed over, leaving the frame as constructed.
		if (PREFGetData(set, "Morphodrome", &data, &size, &type) == B_OK
			&& type == B_RECT_TYPE && size == 16)
			memcpy(&frame, data, 16);
	}, false);
	return frame;
}

std::string ClockSession::WindowNamed(Program& program, const char* title,
	milliseconds deadline)
{
	std::string found;
	wait_until([&] {
		for (const std::string& window : visible_windows(program.Pid())) {
			// The whole title must match, so "Morphodrome" does not pick up "Morphodrome
			// Settings".
			if (window_name(window) == title) {
				found = window;
				return true;
			}
		}
		return false;
	}, deadline);
	return found;
}

bool ClockSession::SettledAt(const std::string& window, int x, int y, int width, int height)
{
	return wait_until([&] {
		WindowGeometry g;
		return window_geometry(window, &g) && g.x == x && g.y == y && g.width == width
			&& g.height == height;
	}, kStart);
}

WindowGeometry ClockSession::MoveAndSettle(const std::string& window, int x, int y)
{
	run_tool({"xdotool", "windowmove", window, std::to_string(x), std::to_string(y)});
	WindowGeometry moved{};
	wait_until([&] {
		// At or beyond the target counts, as window decorations can push the client area right and
		// down.
		return window_geometry(window, &moved) && moved.x >= x && moved.y >= y;
	}, kStart);
	// Two readings alike.
	wait_until([&] {
		WindowGeometry now;
		// Each reading becomes the next one's baseline: y values of 440, 444, 444 end the wait at
		// the third.
		bool same = window_geometry(window, &now) && now.x == moved.x && now.y == moved.y;
		moved = now;
		return same;
	}, kStart);
	return moved;
}

void ClockSession::CloseWindow(const std::string& window)
{
	run_tool({"wmctrl", "-i", "-c", window});
}

void ClockSession::PressKeys(const std::string& window, const std::string& keys)
{
	run_tool({"xdotool", "windowactivate", "--sync", window});
	run_tool({"xdotool", "key", "--clearmodifiers", keys});
}

void ClockSession::PointerTo(int x, int y)
{
	std::string at = run_tool({"xdotool", "getmouselocation", "--shell"});
	// The newline ends the number, so X=10 does not match X=100.
	if (at.find("X=" + std::to_string(x) + "\n") != std::string::npos
		&& at.find("Y=" + std::to_string(y) + "\n") != std::string::npos)
		return;
	run_tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

std::string ClockSession::OpenOptions(Program& program, const std::string& clock)
{
	WindowGeometry g;
	if (!window_geometry(clock, &g))
		return std::string();
	PointerTo(g.x + 120, g.y + 20);
	run_tool({"xdotool", "click", "3"});
	return WindowNamed(program, "Morphodrome Settings");
}

std::string ClockSession::OpenAbout(Program& program, const std::string& clock)
{
	// Taken before the key press, since the new window is recognised by its absence from this
	// list, not by title.
	std::vector<std::string> before = visible_windows(program.Pid());
	PressKeys(clock, "ctrl+a");
	std::string about;
	wait_until([&] {
		for (const std::string& window : visible_windows(program.Pid())) {
			if (std::find(before.begin(), before.end(), window) == before.end())
				about = window;
		}
		return !about.empty();
	}, kStart);
	return about;
}
