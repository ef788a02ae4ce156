/* Drawing into a bitmap's pixels without a display: rectangles in a pattern, and text
   anti-aliased against the low colour. In an 8-bit bitmap every pixel takes the colour-map
   entry nearest to its blend, so the high colour's own entry lands only on (almost) fully
   covered pixels. A view attached to a bitmap draws through one; so does code with no view
   at all (the clock's glyphs). */
#ifndef _PAINTER_H
#define _PAINTER_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;

namespace BPrivate {

class Painter {
public:
	// Draws with the point (0, 0) at origin of the bitmap, and only inside clip (in bitmap
	// coordinates, both edges included). Nothing is drawn into a bitmap without pixels, in a
	// space other than B_CMAP8, B_RGB32 or B_RGBA32, or when clip misses it.
	Painter(BBitmap* bitmap, BPoint origin, BRect clip);
	// The whole bitmap, origin at its left-top pixel.
	explicit Painter(BBitmap* bitmap);

	// Set bits of the pattern take the high colour, clear bits the low one; the pattern is
	// anchored to the origin.
	void FillRect(BRect rect, const pattern& fill, rgb_color high, rgb_color low);
	// The character's glyph with the pen at pen (on the baseline), in high on low; returns
	// the pen's advance, also when nothing could be drawn.
	float DrawCodePoint(const BFont& font, uint32 codePoint, BPoint pen, rgb_color high,
		rgb_color low);

private:
	void _WritePixel(int32 x, int32 y, uint8 index, rgb_color color);

	BBitmap* fBitmap;
	bool fDrawable;
	int32 fOriginX;
	int32 fOriginY;
	// The visible part, in bitmap pixels (both edges included).
	int32 fLeft;
	int32 fTop;
	int32 fRight;
	int32 fBottom;
};

}  // namespace BPrivate

#endif
