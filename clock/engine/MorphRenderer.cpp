// One frame of the face: the background, then each glyph row of the text being left paired,
// ink pixel by ink pixel, with the same row of the text being reached.
#include "ClockFace.h"

#include "GlyphSet.h"

#include <Bitmap.h>
#include <ColorMap.h>

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each text position is a cell this wide; a separator gives half of it back.
constexpr long kCellWidth = 32;
constexpr long kSeparatorNarrowing = 16;
constexpr long kFaceRows = 64;
constexpr long kLastGlyphColumn = 31;

// The ink of columns 1 to 31 of a glyph row as bits (bit i for column i). Walking the bits
// visits the columns nextPixOnLine finds, without rescanning the row on every step.
inline uint32 ink_mask(const BBitmap* glyph, long row)
{
	if (glyph == NULL || row >= glyph->Height())
		return 0;
	const uint8* line = (const uint8*)glyph->Bits() + row * glyph->BytesPerRow();
	uint32 mask = 0;
#if defined(__SSE2__)
	if (glyph->BytesPerRow() >= 32) {
		const __m128i zero = _mm_setzero_si128();
		const __m128i low = _mm_loadu_si128((const __m128i*)line);
		const __m128i high = _mm_loadu_si128((const __m128i*)(line + 16));
		mask = (uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))
			| ((uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero)) << 16);
		// Column 0 is never looked at; neither is anything past the last pixel.
		mask &= ~1u;
		if (glyph->Width() < 32)
			mask &= (1u << glyph->Width()) - 1;
		return mask;
	}
#endif
	const long last = kLastGlyphColumn < glyph->Width() ? kLastGlyphColumn : glyph->Width() - 1;
	for (long i = 1; i <= last; i++)
		mask |= (uint32)(line[i] == 0) << i;
	return mask;
}

// The back buffer's geometry, read once per frame. Put<true> clips to the buffer;
// Put<false> is for cells known to lie inside it.
struct PixelSink {
	uint8* bits;
	long bytesPerRow;
	long width;
	long height;

	explicit PixelSink(BBitmap* bitmap)
		: bits((uint8*)bitmap->Bits()), bytesPerRow(bitmap->BytesPerRow()),
		  width(bitmap->Width()), height(bitmap->Height()) {}

	template<bool Clip>
	inline void Put(long x, long y, uint8 value) const
	{
		if (!Clip || (x >= 0 && y >= 0 && x < width && y < height))
			bits[y * bytesPerRow + x] = value;
	}

	bool HoldsCell(long left) const
	{
		return bits != NULL && left >= 0 && left + kLastGlyphColumn < width
			&& kFaceRows <= height;
	}
};

// What one frame paints with: the colours and, for every column c, (1 - p) x c and
// p x c. The products are exact, so their sums are exact too.
struct MorphPaint {
	uint8 digit;
	uint8 leavingGrey;
	uint8 reachingGrey;
	double leaving[kLastGlyphColumn + 1];
	double reaching[kLastGlyphColumn + 1];
};

// The same glyph on both sides: (1 - p) x c + p x c is c exactly, so every ink pixel
// stays in its column, and no row is one-sided.
template<bool Clip>
void paint_still_cell(const PixelSink& sink, const BBitmap* glyph, long left, uint8 digit)
{
	for (long r = 0; r < kFaceRows; r++) {
#if defined(__SSE2__)
		if (!Clip && glyph->BytesPerRow() >= 32 && glyph->Width() >= 32) {
			const uint8* line = (const uint8*)glyph->Bits() + r * glyph->BytesPerRow();
			uint8* out = sink.bits + r * sink.bytesPerRow + left;
			const __m128i zero = _mm_setzero_si128();
			const __m128i ink = _mm_set1_epi8((char)digit);
			// Column 0 is never drawn.
			const __m128i skipFirst = _mm_set_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
				-1, -1, -1, -1, -1, 0);
			for (int half = 0; half < 2; half++) {
				__m128i mask = _mm_cmpeq_epi8(
					_mm_loadu_si128((const __m128i*)(line + 16 * half)), zero);
				if (half == 0)
					mask = _mm_and_si128(mask, skipFirst);
				__m128i* target = (__m128i*)(out + 16 * half);
				const __m128i old = _mm_loadu_si128(target);
				_mm_storeu_si128(target,
					_mm_or_si128(_mm_andnot_si128(mask, old), _mm_and_si128(mask, ink)));
			}
			continue;
		}
#endif
		for (uint32 ink = ink_mask(glyph, r); ink != 0; ink &= ink - 1)
			sink.Put<Clip>(left + std::countr_zero(ink), r, digit);
	}
}

template<bool Clip>
void paint_morph_cell(const PixelSink& sink, const BBitmap* g, const BBitmap* h, long left,
	const MorphPaint& paint)
{
	for (long r = 0; r < kFaceRows; r++) {
		const uint32 gInk = ink_mask(g, r);
		const uint32 hInk = ink_mask(h, r);
		if (gInk == 0 && hInk == 0)
			continue;
		// A row that only one glyph has is drawn in place, in that glyph's grey.
		if (gInk == 0 || hInk == 0) {
			const uint8 grey = gInk == 0 ? paint.reachingGrey : paint.leavingGrey;
			for (uint32 ink = gInk | hInk; ink != 0; ink &= ink - 1)
				sink.Put<Clip>(left + std::countr_zero(ink), r, grey);
			continue;
		}
		// Both have ink: the i-th pixel of one pairs with the i-th of the other, and the
		// row that runs out first keeps pairing its last pixel.
		uint32 gRest = gInk;
		uint32 hRest = hInk;
		long cx = std::countr_zero(gRest);
		long nx = std::countr_zero(hRest);
		for (;;) {
			sink.Put<Clip>(left + (long)(paint.leaving[cx] + paint.reaching[nx]), r,
				paint.digit);
			gRest &= gRest - 1;
			hRest &= hRest - 1;
			if (gRest == 0 && hRest == 0)
				break;
			if (gRest != 0)
				cx = std::countr_zero(gRest);
			if (hRest != 0)
				nx = std::countr_zero(hRest);
		}
	}
}

}  // namespace

long ClockFace::nextPixOnLine(long start, long row, const BBitmap* glyph)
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

void ClockFace::setPix(long x, long y, uint8 value, BBitmap* bitmap)
{
	// A back buffer made from a small archived frame is smaller than the face.
	if (bitmap != NULL && bitmap->Bits() != NULL)
		PixelSink(bitmap).Put<true>(x, y, value);
}

int32 ClockFace::LeavingGrey(float progress)
{
	return (int32)((double)progress * 255.0);
}

int32 ClockFace::ReachingGrey(float progress)
{
	return (int32)((1.0 - (double)progress) * 255.0);
}

void ClockFace::FillBackground()
{
	if (backBuffer->Bits() != NULL)
		memset(backBuffer->Bits(), backgroundIndex.load(), backBuffer->BitsLength());
}

void ClockFace::PaintFace(const char* from, const char* to, float progress)
{
	FillBackground();
	PaintMorph(from, to, progress);
}

void ClockFace::PaintMorph(const char* from, const char* to, float progress)
{
	if (from == NULL || to == NULL || glyphs == NULL)
		return;
	// Exact in double precision for every progress a tick produces; single precision
	// is not, and would shift columns and greys.
	const double p = progress;
	MorphPaint paint;
	paint.digit = digitIndex.load();
	// Rows only the text being left has fade from black to white, rows only the text
	// being reached from white to black; one lookup each per frame.
	const int32 fadingOut = LeavingGrey(progress);
	const int32 fadingIn = ReachingGrey(progress);
	paint.leavingGrey = index_for_color(fadingOut, fadingOut, fadingOut);
	paint.reachingGrey = index_for_color(fadingIn, fadingIn, fadingIn);
	for (long c = 0; c <= kLastGlyphColumn; c++) {
		paint.leaving[c] = (1.0 - p) * c;
		paint.reaching[c] = p * c;
	}

	const PixelSink sink(backBuffer);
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
		// Only a back buffer smaller than the face needs its writes clipped.
		const bool inside = sink.HoldsCell(left);
		if (g == h) {
			if (inside)
				paint_still_cell<false>(sink, g, left, paint.digit);
			else
				paint_still_cell<true>(sink, g, left, paint.digit);
		} else {
			if (inside)
				paint_morph_cell<false>(sink, g, h, left, paint);
			else
				paint_morph_cell<true>(sink, g, h, left, paint);
		}
		if (ni > 9)
			narrowing += kSeparatorNarrowing;
	}
}
