/* How the application picks the Qt platform for the display it can reach. */
#ifndef _DISPLAY_PRIVATE_H
#define _DISPLAY_PRIVATE_H

#include <string>

namespace BPrivate {

// The Qt platform the application picks from the environment, or NULL to leave
// QT_QPA_PLATFORM as it is: "xcb" wherever DISPLAY is set (under Wayland too, where
// XWayland places windows at given positions), else "wayland" with WAYLAND_DISPLAY, else
// "offscreen", as no display can be reached.
const char* ChooseQtPlatform();

// QT_SCALE_FACTOR as this layer takes it: windows are scaled by whole numbers only, so that
// every pixel of a face becomes a square of whole pixels. A fractional factor gives the
// nearest whole one (halves up, at least 1); empty when the value is to stay as it is.
std::string WholeScaleFactor(const char* value);

}

#endif
