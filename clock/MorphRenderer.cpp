// One frame of the face: the background, then each glyph row of the text being left paired,
// ink pixel by ink pixel, with the same row of the text being reached.
#include "MorphodromeView.h"

#include "GlyphSet.h"

#include <Bitmap.h>
#include <Screen.h>

#include <cstring>

namespace {

// Each text position is a cell this wide; a separator gives half of it back.
constexpr long kCellWidth = 32;
constexpr long kSeparatorNarrowing = 16;
constexpr long kFaceRows = 64;
constexpr long kLastGlyphColumn = 31;

}  // namespace

long MorphodromeView::nextPixOnLine(long start, long row, const BBitmap* glyph)
{
	if (glyph == NULL || row < 0 || row >= glyph->Height())
		return start;
	const uint8* line = (const uint8*)glyph->Bits() + row * glyph->BytesPerRow();
	long last = kLastGlyphColumn < glyph->Width() ? kLastGlyphColumn : glyph->Width() - 1;
	for (long i = start + 1; i <= last; i++) {
		if (line[i] == 0)
			return i;
	}
	return start;
}

void MorphodromeView::setPix(long x, long y, uint8 value, BBitmap* bitmap)
{
	// A back buffer made from a small archived frame is smaller than the face.
	if (bitmap == NULL || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height())
		return;
	((uint8*)bitmap->Bits())[y * bitmap->BytesPerRow() + x] = value;
}

int32 MorphodromeView::LeavingGrey(float progress)
{
	return (int32)((double)progress * 255.0);
}

int32 MorphodromeView::ReachingGrey(float progress)
{
	return (int32)((1.0 - (double)progress) * 255.0);
}

void MorphodromeView::FillBackground()
{
	if (backBuffer->Bits() != NULL)
		memset(backBuffer->Bits(), backgroundIndex.load(), backBuffer->BitsLength());
}

void MorphodromeView::PaintFace(const BScreen& screen, const char* from, const char* to,
	float progress)
{
	FillBackground();
	PaintMorph(screen, from, to, progress);
}

void MorphodromeView::PaintMorph(const BScreen& screen, const char* from, const char* to,
	float progress)
{
	if (from == NULL || to == NULL || glyphs == NULL)
		return;
	// Exact in double precision for every progress a tick produces; single precision
	// is not, and would shift columns and greys.
	const double p = progress;
	const uint8 ink = digitIndex.load();
	// Rows only the text being left has fade from black to white, rows only the text
	// being reached from white to black; one lookup each per frame.
	const int32 fadingOut = LeavingGrey(progress);
	const int32 fadingIn = ReachingGrey(progress);
	const uint8 leavingGrey = screen.IndexForColor(fadingOut, fadingOut, fadingOut, 255);
	const uint8 reachingGrey = screen.IndexForColor(fadingIn, fadingIn, fadingIn, 255);

	const long count = (long)strlen(to);
	bool fromEnded = false;
	long narrowing = 0;
	for (long pos = 0; pos < count; pos++) {
		// A shorter 'from' is read as NULs past its end, never beyond it.
		if (!fromEnded && from[pos] == '\0')
			fromEnded = true;
		const int32 ci = indexFromChar(fromEnded ? '\0' : from[pos]);
		const int32 ni = indexFromChar(to[pos]);
		const BBitmap* g = glyphs[ci];
		const BBitmap* h = glyphs[ni];
		const long left = kCellWidth * pos - narrowing;

		for (long r = 0; r < kFaceRows; r++) {
			long cx = 0;
			long nx = 0;
			for (;;) {
				const long oldCx = cx;
				const long oldNx = nx;
				cx = nextPixOnLine(cx, r, g);
				nx = nextPixOnLine(nx, r, h);
				if (cx != 0 && nx != 0)
					setPix(left + (long)((1.0 - p) * cx + p * nx), r, ink, backBuffer);
				else if (nx != 0)
					setPix(left + nx, r, reachingGrey, backBuffer);
				else if (cx != 0)
					setPix(left + cx, r, leavingGrey, backBuffer);
				else
					break;
				if (cx == oldCx && nx == oldNx)
					break;
			}
		}
		if (ni > 9)
			narrowing += kSeparatorNarrowing;
	}
}
