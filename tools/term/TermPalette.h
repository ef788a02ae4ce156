/* The terminal colour of each entry of the system colour map, at one colour depth. */
#ifndef TERM_PALETTE_H
#define TERM_PALETTE_H

#include "TermCaps.h"

#include <SupportDefs.h>

class TermPalette {
public:
	// At 24 bits each entry's own colour, as 0xRRGGBB. At 256 colours the nearest of the
	// xterm palette's colour cube and grey ramp (its first 16 follow the user's theme). At 8
	// colours the nearest ANSI colour 0 to 7; should the digits come out in the background's
	// colour, they take black or white, whichever stands out from it, so they stay readable.
	// Without colour, 0 for the background and 1 for every other entry: ink.
	TermPalette(ColorDepth depth, uint8 background, uint8 digit);

	ColorDepth Depth() const { return fDepth; }
	uint32 Color(uint8 entry) const { return fColors[entry]; }
	// The colour of the face's background.
	uint32 Background() const { return fColors[fBackground]; }

	bool operator==(const TermPalette&) const = default;

private:
	ColorDepth fDepth;
	uint8 fBackground;
	uint32 fColors[256];
};

#endif
