// What the end-to-end tests of the running clock share: a settings directory of the test's
// own, read and written through the store as the program does, and the program's windows
// found, placed and handled through the X tools.
#ifndef CLOCK_SESSION_H
#define CLOCK_SESSION_H

#include "XSession.h"

#include <Rect.h>
#include <libprefs.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

inline const milliseconds kStart(20000);
inline const milliseconds kQuit(15000);

class ClockSession : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	std::string Settings() const { return fRoot + "/config"; }
	// HOME and the settings directory the test's own, and the zone it uses; under the
	// address sanitizer only our own leaks count.
	std::map<std::string, std::string> Environment() const;
	// This process and the program it starts take a zone where it is afternoon now
	// (afternoon_zone).
	void UseAfternoonZone();

	// Runs fn on the program's settings set, saving it afterwards when save is set.
	void WithSettings(const std::function<void(PrefSet*)>& fn, bool save);
	void StoreFlag(const char* key, bool value);
	// The main window's stored frame; an invalid rectangle when none is stored.
	BRect StoredFrame();

	// The program's window of that title once it is on screen, or empty.
	std::string WindowNamed(Program& program, const char* title,
		milliseconds deadline = kStart);
	// Where the window's client area settles (the window manager may still move it).
	bool SettledAt(const std::string& window, int x, int y, int width = 225, int height = 65);
	// Moves the window and waits until it holds still there; where it ended up.
	WindowGeometry MoveAndSettle(const std::string& window, int x, int y);
	// As the close box does: the window manager asks the window to close. Unlike a key
	// press it needs no keyboard focus, which a loaded machine can be slow to move.
	void CloseWindow(const std::string& window);
	// Real key presses (xdotool's names, "ctrl+w") into the window, once it has the focus.
	void PressKeys(const std::string& window, const std::string& keys);
	// Moves the pointer there and waits until it is (xdotool would wait a long while for a
	// move to where the pointer already is).
	void PointerTo(int x, int y);

	// The clock's other windows, opened as the user opens them; empty when none came. The
	// options window by a secondary click on the clock, the About box by Command+A (the
	// program's window that was not there before).
	std::string OpenOptions(Program& program, const std::string& clock);
	std::string OpenAbout(Program& program, const std::string& clock);

	std::string fRoot;
	// TZ for the program; empty when it keeps the test's.
	std::string fZone;
};

#endif
