/* Two glyphs of the face drawn at a small whole fraction of their size, for the icon's
   pixel sizes: each pixel counts the ink of its block of glyph pixels. */
#ifndef SHRUNK_DIGITS_H
#define SHRUNK_DIGITS_H

#include <SupportDefs.h>

#include <vector>

class BBitmap;

// Coverage levels, 0 (no ink) to 255 (all ink), row after row.
struct ShrunkGlyph {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> level;
};

// The ink of both glyphs, factor x factor glyph pixels to one. The blocks' grid is placed on
// each glyph, and on the rows the two share, where it leaves the fewest pixels only partly
// inked, so that stems and bars fall on whole pixels. Crisp turns every pixel at least half
// inked to 255 and the rest to 0. Columns and rows without ink are left out, rows only where
// neither glyph has any, so that the two stay level.
void shrink_digits(const BBitmap* first, const BBitmap* second, int32 factor, bool crisp,
	ShrunkGlyph* shrunkFirst, ShrunkGlyph* shrunkSecond);

#endif
