// Reading a running program as a screen reader does, through the desktop's accessibility
// bus (read-accessible.py). The tests that use it run inside a D-Bus session of their own.
#ifndef SCREEN_READER_H
#define SCREEN_READER_H

#include <string>
#include <vector>

#include <sys/types.h>

struct AccessibleObject {
	std::string window;
	std::string role;
	std::string name;
	std::string text;
};

// Brings the accessibility bus up; programs started after it join it.
void start_accessibility_bus();

// The objects in the program's windows, in tree order; empty while it has not joined.
std::vector<AccessibleObject> accessible_objects(pid_t pid);
// The first object of that window, role and name, or one with an empty role.
AccessibleObject accessible_object(pid_t pid, const std::string& window, const std::string& role,
	const std::string& name);

// How many text changes the program told during that many seconds.
int text_changes(pid_t pid, double seconds);

// What the program needs in its environment to join the bus without a screen reader's
// request (Qt waits for one otherwise).
inline const char* kAccessibilityAlwaysOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

#endif
