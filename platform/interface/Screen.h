/* The screen as the 8-bit colour map sees it: the system palette, the nearest-entry lookup
   and the inverse of each entry, from the system colour map (ColorMap.h); and the picture
   the desktop shows behind every window. */
#ifndef _SCREEN_H
#define _SCREEN_H

#include <ColorMap.h>
#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;
class BMessenger;
class BWindow;

class BScreen {
public:
	// The screen of the window, or the main screen when window is NULL. There is one
	// colour map for every screen.
	explicit BScreen(BWindow* window = NULL);
	~BScreen();

	bool IsValid() const { return true; }
	status_t InitCheck() const { return B_OK; }

	const color_map* ColorMap() const;
	// The entry nearest to the exact colour (alpha ignored), ties to the lower index. Not
	// quantised to 15 bits: every grey 0..255 is looked up as itself.
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255) const;
	uint8 IndexForColor(rgb_color color) const;
	rgb_color ColorForIndex(uint8 index) const;
	// The entry nearest to (255 - r, 255 - g, 255 - b) of entry index. White inverts to
	// black like every other colour.
	uint8 InvertIndex(uint8 index) const;

	// This system's own: the desktop's background picture, the wallpaper (on X11 the root
	// window's background that wallpaper setters publish as _XROOTPMAP_ID or
	// ESETROOT_PMAP_ID). The part under frame (screen coordinates, both edges included),
	// as a new B_RGB32 bitmap of the frame's size that the caller deletes; a picture
	// smaller than the screen repeats from the screen's left-top, as X shows it. Fails with
	// B_NAME_NOT_FOUND when no picture is set (or the one named is gone), B_UNSUPPORTED
	// without X11 or for pixels of a depth the screen has no colour visual for, B_BAD_VALUE
	// for an invalid frame. While someone watches, any thread gets at once the picture as
	// of the last change told to the watchers; otherwise the GUI thread reads it, and other
	// threads wait for that (so not from a thread that the GUI waits for). On a scaled
	// screen every pixel is read at the scaled place, none blended.
	status_t GetDesktopBackground(BRect frame, BBitmap** _bitmap) const;
	// target gets B_DESKTOP_BACKGROUND_CHANGED each time another picture is set or it is
	// taken away, until it stops watching or is gone. Any thread: the first watch waits for
	// the GUI thread to start watching, so not from a thread that the GUI waits for.
	status_t StartWatchingDesktopBackground(const BMessenger& target) const;
	void StopWatchingDesktopBackground(const BMessenger& target) const;
};

#endif
