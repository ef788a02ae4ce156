/*
 * Writes patterned rectangles and blended glyphs straight into a bitmap's pixel memory. The
 * constructor settles once whether the bitmap can be drawn into, and cuts the clip down to its
 * pixels. Both drawing calls then add the origin to their coordinates, round to whole pixels and
 * stay inside that clip, so the pixel writes need no bounds checks of their own. Colours become a
 * palette index in an 8-bit bitmap and four bytes in a 32-bit one.
 */
#include <Painter.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include "FontEngine.h"
#include "PixelGridPrivate.h"

#include <algorithm>
#include <cstring>

namespace BPrivate {

namespace {

bool drawable(const BBitmap* bitmap)
{
	if (bitmap == NULL)
		return false;
	color_space space = bitmap->ColorSpace();
	return bitmap->IsValid() && (space == B_CMAP8 || space == B_RGB32 || space == B_RGBA32);
}

uint8 index_of(rgb_color color)
{
	return index_for_color(color.red, color.green, color.blue);
}

}  // namespace

// The clip starts out empty (right and bottom at -1) and stays so when the bitmap can't be drawn
// into.
Painter::Painter(BBitmap* bitmap, BPoint origin, BRect clip)
	: fBitmap(bitmap), fDrawable(drawable(bitmap)), fOriginX(RoundToPixel(origin.x)),
	  fOriginY(RoundToPixel(origin.y)), fLeft(0), fTop(0), fRight(-1), fBottom(-1)
{
	if (!fDrawable)
		return;
	fLeft = std::max(0, RoundToPixel(clip.left));
	fTop = std::max(0, RoundToPixel(clip.top));
	fRight = std::min(bitmap->Width() - 1, RoundToPixel(clip.right));
	fBottom = std::min(bitmap->Height() - 1, RoundToPixel(clip.bottom));
	// A clip wholly outside the bitmap comes out with its edges crossed, and drawing is then off
	// for good.
	fDrawable = fLeft <= fRight && fTop <= fBottom;
}

// Bounds may start anywhere, but the clip counts bitmap pixels, so the rectangle is moved to (0,
// 0) first.
Painter::Painter(BBitmap* bitmap)
	: Painter(bitmap, BPoint(0, 0), bitmap != NULL ? bitmap->Bounds().OffsetToCopy(0, 0)
		: BRect())
{
}

// The caller must have clipped x and y. Only one of index and color is used, depending on the
// colour space.
void Painter::_WritePixel(int32 x, int32 y, uint8 index, rgb_color color)
{
	uint8* bits = (uint8*)fBitmap->Bits();
	int32 rowBytes = fBitmap->BytesPerRow();
	if (fBitmap->ColorSpace() == B_CMAP8) {
		bits[(ptrdiff_t)y * rowBytes + x] = index;
		return;
	}
	// 32-bit pixels are stored blue, green, red, alpha.
	uint8* pixel = bits + (ptrdiff_t)y * rowBytes + 4 * x;
	pixel[0] = color.blue;
	pixel[1] = color.green;
	pixel[2] = color.red;
	pixel[3] = color.alpha;
}

void Painter::FillRect(BRect rect, const pattern& fill, rgb_color high, rgb_color low)
{
	if (!fDrawable)
		return;
	int32 left = std::max(fLeft, fOriginX + RoundToPixel(rect.left));
	int32 top = std::max(fTop, fOriginY + RoundToPixel(rect.top));
	int32 right = std::min(fRight, fOriginX + RoundToPixel(rect.right));
	int32 bottom = std::min(fBottom, fOriginY + RoundToPixel(rect.bottom));
	if (left > right || top > bottom)
		return;

	// Row by row straight into the bits: a pixel at a time through _WritePixel costs some
	// hundred instructions, and whole faces and glyph canvases are erased this way.
	uint8* bits = (uint8*)fBitmap->Bits();
	const int32 rowBytes = fBitmap->BytesPerRow();
	const size_t width = (size_t)(right - left + 1);
	if (fBitmap->ColorSpace() == B_CMAP8) {
		const uint8 highIndex = index_of(high);
		const uint8 lowIndex = index_of(low);
		for (int32 y = top; y <= bottom; y++) {
			// The unsigned cast keeps the pattern in step above the origin: one row up, -1 becomes
			// 4294967295, and % 8 gives row 7.
			const uint8 rowBits = fill.data[(uint32)(y - fOriginY) % 8];
			uint8* row = bits + (ptrdiff_t)y * rowBytes;
			if (rowBits == 0x00 || rowBits == 0xff) {
				memset(row + left, rowBits != 0 ? highIndex : lowIndex, width);
				continue;
			}
			for (int32 x = left; x <= right; x++) {
				// The highest bit is the leftmost pixel of the pattern.
				bool set = (rowBits & (0x80 >> ((uint32)(x - fOriginX) % 8))) != 0;
				row[x] = set ? highIndex : lowIndex;
			}
		}
		return;
	}
	// 32-bit pixels are stored blue, green, red, alpha.
	const uint8 highPixel[4] = {high.blue, high.green, high.red, high.alpha};
	const uint8 lowPixel[4] = {low.blue, low.green, low.red, low.alpha};
	for (int32 y = top; y <= bottom; y++) {
		const uint8 rowBits = fill.data[(uint32)(y - fOriginY) % 8];
		uint8* row = bits + (ptrdiff_t)y * rowBytes + 4 * (ptrdiff_t)left;
		for (int32 x = left; x <= right; x++, row += 4) {
			bool set = (rowBits & (0x80 >> ((uint32)(x - fOriginX) % 8))) != 0;
			memcpy(row, set ? highPixel : lowPixel, 4);
		}
	}
}

float Painter::DrawCodePoint(const BFont& font, uint32 codePoint, BPoint pen, rgb_color high,
	rgb_color low)
{
	GlyphRaster glyph;
	if (!render_glyph(font, codePoint, &glyph))
		return glyph_advance(font, codePoint);
	if (!fDrawable)
		return glyph.advance;
	// Glyphs sit on whole pixels, so hinted stems stay sharp.
	int32 penX = fOriginX + RoundToPixel(pen.x) + glyph.left;
	int32 penY = fOriginY + RoundToPixel(pen.y) - glyph.top;
	// High and low are fixed for the call, so the blend depends on coverage alone and each level's
	// palette search runs once; -1 marks a level not yet looked up.
	int16 indexForCoverage[256];
	std::fill(indexForCoverage, indexForCoverage + 256, -1);
	for (int32 gy = 0; gy < glyph.rows; gy++) {
		int32 y = penY + gy;
		if (y < fTop || y > fBottom)
			continue;
		for (int32 gx = 0; gx < glyph.width; gx++) {
			int32 x = penX + gx;
			uint8 coverage = glyph.coverage[(size_t)gy * glyph.width + gx];
			// Uncovered pixels keep what the bitmap holds, while partly covered ones blend towards
			// low, not towards what lies there.
			if (coverage == 0 || x < fLeft || x > fRight)
				continue;
			// The blend of pen and paper, rounded to the nearest level.
			auto mix = [coverage](uint8 paper, uint8 ink) {
				// Adding 127 rounds the division: black on white at coverage 128 gives (255 * 127
				// + 127) / 255 = 127, and coverage 255 gives the ink exactly.
				return (uint8)((paper * (255 - coverage) + ink * coverage + 127) / 255);
			};
			rgb_color color = {mix(low.red, high.red), mix(low.green, high.green),
				mix(low.blue, high.blue), mix(low.alpha, high.alpha)};
			if (indexForCoverage[coverage] < 0)
				indexForCoverage[coverage] = index_of(color);
			_WritePixel(x, y, (uint8)indexForCoverage[coverage], color);
		}
	}
	return glyph.advance;
}

}  // namespace BPrivate
