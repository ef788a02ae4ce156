/* Whether the clock can open a window at all, asked before the toolkit is started (which
   would abort the process without a display). */
#ifndef DISPLAY_CHECK_H
#define DISPLAY_CHECK_H

#include <string>

// Empty when a display can be reached; otherwise the one line to tell the user why not.
// Reads DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM; connects to the X server to try it.
std::string display_problem();

#endif
