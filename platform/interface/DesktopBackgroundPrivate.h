/* The desktop's background picture as the display has it (ScreenX11Background.cpp), for
   BScreen. */
#ifndef _DESKTOP_BACKGROUND_PRIVATE_H
#define _DESKTOP_BACKGROUND_PRIVATE_H

#include <Rect.h>
#include <SupportDefs.h>

class BBitmap;

namespace BPrivate {

// GUI thread: the part of the picture under frame, as BScreen::GetDesktopBackground has it.
status_t ReadDesktopBackground(BRect frame, BBitmap** bitmap);

// GUI thread: from now on, while the toolkit's application lasts, changed runs on the GUI
// thread after the picture changes (once for changes that come together). B_UNSUPPORTED
// without X11.
status_t WatchDesktopBackground(void (*changed)());

}

#endif
