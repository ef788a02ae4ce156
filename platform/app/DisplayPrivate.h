/* How the application picks the Qt platform for the display it can reach. */
#ifndef _DISPLAY_PRIVATE_H
#define _DISPLAY_PRIVATE_H

namespace BPrivate {

// The Qt platform the application picks from the environment, or NULL to leave
// QT_QPA_PLATFORM as it is: "xcb" under Wayland when XWayland is there too (windows must
// be placed at given positions), "offscreen" when no display can be reached.
const char* ChooseQtPlatform();

}

#endif
