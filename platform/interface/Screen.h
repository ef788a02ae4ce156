/* The screen as the 8-bit colour map sees it: the system palette, the nearest-entry lookup
   and the inverse of each entry, from the system colour map (ColorMap.h). */
#ifndef _SCREEN_H
#define _SCREEN_H

#include <ColorMap.h>
#include <GraphicsDefs.h>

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
};

#endif
