// Driving the real program beside a Wayland compositor (sway, in with-wayland-session.sh):
// its windows as the compositor has them, pictures of the output through grim, and a
// pointer device of the test's own, which sway's seat commands move and press.
#ifndef WAYLAND_SESSION_H
#define WAYLAND_SESSION_H

#include "XSession.h"

#include <string>
#include <vector>

struct wl_display;
struct wl_proxy;

// The one output with-wayland-session.sh makes.
inline constexpr int kOutputWidth = 1280;
inline constexpr int kOutputHeight = 800;

// A window as the compositor lays it out: its content area on the output.
struct View {
	std::string name;
	pid_t pid;
	int x, y, width, height;
};

// The program's windows, by sway's tree.
std::vector<View> program_views(pid_t pid);
// The program's window of that title once it is shown, within the deadline.
bool wait_for_view(pid_t pid, const char* title, View* view, milliseconds deadline);

// One of sway's commands ("seat - cursor press button3"); true when sway did it.
bool sway_command(const std::string& command);

// That area of the output, through grim.
bool capture_area(int x, int y, int width, int height, Picture* picture);
bool capture_view(const View& view, Picture* picture);

// A virtual pointer on the compositor's seat while it lives: without an input device the
// seat offers programs no pointer, and sway's cursor commands reach none.
class VirtualPointer {
public:
	VirtualPointer();
	~VirtualPointer();
	VirtualPointer(const VirtualPointer&) = delete;
	VirtualPointer& operator=(const VirtualPointer&) = delete;

	bool IsValid() const { return fPointer != nullptr; }

	// Moves sway's cursor there, in output pixels.
	bool MoveTo(int x, int y);
	// "button1", "button3": down, or down and up.
	bool Press(const char* button);
	bool Release(const char* button);
	bool Click(const char* button);
	// Moves the pointer there as the device itself does, in steps from where it is: sway's
	// cursor commands move nothing into a program while a button is held.
	void GlideTo(int x, int y);

private:
	wl_display* fDisplay;
	wl_proxy* fPointer;
	int fX = 0;
	int fY = 0;
};

// A keyboard on the compositor's seat while it lives (wtype, typing nothing), so that a
// program started afterwards has its keyboard when keys come: the keyboard each wtype that
// types makes comes and goes before a program could take it.
class VirtualKeyboard {
public:
	VirtualKeyboard();

	bool IsValid() const { return fValid; }

	// wtype's arguments: "-M", "ctrl", "a", "-m", "ctrl" for Ctrl+A.
	void Type(const std::vector<std::string>& keys);

private:
	Program fHolder;
	bool fValid;
};

#endif
