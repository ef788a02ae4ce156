/* What the X11 parts share: Qt's own connection to the X server, where there is one, and
   its atoms (WindowX11Hints.cpp, WindowX11Puts.cpp, ScreenX11Background.cpp). */
#ifndef _WINDOW_X11_PRIVATE_H
#define _WINDOW_X11_PRIVATE_H

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB 1

namespace BPrivate {

// GUI thread: NULL when Qt runs on another platform than xcb.
xcb_connection_t* X11Connection();

// The atom of that name, XCB_ATOM_NONE when the server gives none.
xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);

}
#endif

#endif
