/* Which pixels of a character's anti-aliased raster the glyph images count as ink. */
#ifndef GLYPH_INK_H
#define GLYPH_INK_H

#include <SupportDefs.h>

#include <vector>

// Coverage (of 255) from which a pixel is solid. Fully covered pixels alone would make the
// strokes thinner than the outline and leave single pixels on round tops and bottoms; from
// about four fifths the font's hinted edges come out whole.
constexpr uint8 kSolidCoverage = 208;

// The ink of a coverage image (width x height bytes, row after row; 0 untouched, 255 fully
// covered): the solid pixels, less any that has ink on fewer than two of its four sides.
// Those are taken off until none is left, so a spur goes whole, and so does a pixel that
// touches the rest at a corner only.
std::vector<bool> ink_of_coverage(const std::vector<uint8>& coverage, int32 width,
	int32 height);

#endif
