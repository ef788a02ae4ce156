/* The desktop's background picture as the display has it (ScreenX11Background.cpp), for
   BScreen. */
#ifndef _DESKTOP_BACKGROUND_PRIVATE_H
#define _DESKTOP_BACKGROUND_PRIVATE_H

#include <Rect.h>
#include <SupportDefs.h>

class BBitmap;

namespace BPrivate {

// The part of the picture under frame, as BScreen::GetDesktopBackground has it: on the GUI
// thread as the display has it now; on another, as the watch last read it (B_NO_INIT
// without a watch).
status_t ReadDesktopBackground(BRect frame, BBitmap** bitmap);

// GUI thread: from now on, while the toolkit's application lasts, the picture is read again
// after it changes (once for changes that come together), and then changed runs on the GUI
// thread. B_UNSUPPORTED without X11.
status_t WatchDesktopBackground(void (*changed)());
// Any thread: whether a watch keeps the picture.
bool WatchingDesktopBackground();

}

#endif
