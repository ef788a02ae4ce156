/* The screen as the 8-bit colour map sees it: the system palette, the nearest-entry lookup
   and the inverse of each entry. */
#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>

class BWindow;

// The system colour map, built once on first use and never changed (any thread may call).
// index_map holds, for each 15-bit colour (red in bits 14..10), the nearest entry of its
// 5-bit components shifted left by 3.
const color_map* system_colors();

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
