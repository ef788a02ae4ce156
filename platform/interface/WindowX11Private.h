/* What the window's X11 parts share: Qt's own connection to the X server, where there is
   one (WindowX11Hints.cpp, WindowX11Puts.cpp). */
#ifndef _WINDOW_X11_PRIVATE_H
#define _WINDOW_X11_PRIVATE_H

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB 1

namespace BPrivate {

// GUI thread: NULL when Qt runs on another platform than xcb.
xcb_connection_t* X11Connection();

}
#endif

#endif
