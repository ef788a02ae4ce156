/* Where a window goes on the screens: the window manager's hints for its kind, and the work
   areas (the screens less the panels' struts) that frames are placed inside. */
#ifndef _WINDOW_PLACEMENT_PRIVATE_H
#define _WINDOW_PLACEMENT_PRIVATE_H

#include <Rect.h>

#include "WindowKindPrivate.h"

#include <vector>

class QScreen;
class QWidget;

namespace BPrivate {

// GUI thread: tells the window manager where the window of that kind and workspaces goes,
// by X11's EWMH hints (WindowX11Hints.cpp): the desktop's backdrop has the desktop window
// type and goes below the others, on every virtual desktop, out of task bars and pagers;
// another window goes on every virtual desktop for B_ALL_WORKSPACES. A widget not shown yet
// gets the properties, a shown one asks the window manager. Nothing without X11.
void ApplyWindowHints(QWidget* widget, const WindowKind& kind, uint32 workspaces);

// GUI thread: the work area (the screen less the panels' struts, as the window manager has
// it) of the screen that holds the frame's left-top; of the main screen for an invalid
// frame or one on no screen.
BRect WorkAreaOf(BRect frame);
BRect WorkAreaOfScreen(QScreen* screen);
// GUI thread: the work area of every screen, the main screen's first.
std::vector<BRect> WorkAreas();

// Where a window's frame goes to lie wholly inside one of the work areas: moved the least
// distance that does it, inside the area that needs the least move (the first of equals).
// A frame inside one already stays; one larger than an area goes to the area's left and
// top where it does not fit. Unchanged without areas.
BRect FrameOnScreens(BRect frame, const std::vector<BRect>& areas);

// Any thread: WorkAreaOf worked out on the GUI thread, where a desktop window goes.
BRect DesktopFrame(BRect frame);
// Any thread: WorkAreas worked out on the GUI thread.
std::vector<BRect> ScreenWorkAreas();

}  // namespace BPrivate

#endif
