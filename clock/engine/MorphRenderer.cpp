// One frame of the face: the background, then each glyph row of the text being left paired,
// ink pixel by ink pixel, with the same row of the text being reached.
#include "ClockFace.h"

#include "GlyphSet.h"

#include <Bitmap.h>
#include <ColorMap.h>

#include <algorithm>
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

// The back buffer's geometry, read once per frame, and the columns a paint may write:
// Put<true> clips to them; Put<false> is for cells known to lie inside.
struct PixelSink {
	uint8* bits;
	long bytesPerRow;
	long width;
	long height;
	long clipLeft;
	long clipRight;

	PixelSink(BBitmap* bitmap, long left, long right)
		: bits((uint8*)bitmap->Bits()), bytesPerRow(bitmap->BytesPerRow()),
		  width(bitmap->Width()), height(bitmap->Height()),
		  clipLeft(left > 0 ? left : 0), clipRight(right < width - 1 ? right : width - 1) {}

	template<bool Clip>
	inline void Put(long x, long y, uint8 value) const
	{
		if (!Clip || (x >= clipLeft && y >= 0 && x <= clipRight && y < height))
			bits[y * bytesPerRow + x] = value;
	}

	// The cell at left writes its columns 1 to 31 only, but the fast still-cell path reads
	// and writes back its column 0 too.
	bool HoldsCell(long left) const
	{
		return bits != NULL && left >= clipLeft - 1 && left >= 0
			&& left + kLastGlyphColumn <= clipRight && kFaceRows <= height;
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
		PixelSink(bitmap, 0, bitmap->Width() - 1).Put<true>(x, y, value);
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

void ClockFace::FillColumns(long left, long right)
{
	uint8* bits = (uint8*)backBuffer->Bits();
	const uint8 background = backgroundIndex.load();
	for (int32 y = 0; y < backBuffer->Height(); y++)
		memset(bits + (ptrdiff_t)y * backBuffer->BytesPerRow() + left, background,
			right - left + 1);
}

bool ClockFace::LayOutCells(const char* from, const char* to, CellPaint* cells,
	int32* count) const
{
	const size_t length = strlen(to);
	if (length > (size_t)kCellCount)
		return false;
	bool fromEnded = false;
	long narrowing = 0;
	for (int32 pos = 0; pos < (int32)length; pos++) {
		// A shorter 'from' is read as NULs past its end, never beyond it.
		if (!fromEnded && from[pos] == '\0')
			fromEnded = true;
		CellPaint& cell = cells[pos];
		cell.from = indexFromChar(fromEnded ? '\0' : from[pos]);
		cell.to = indexFromChar(to[pos]);
		cell.left = kCellWidth * pos - narrowing;
		cell.progress = 0;
		if (cell.to > 9)
			narrowing += kSeparatorNarrowing;
	}
	*count = (int32)length;
	return true;
}

void ClockFace::PaintCells(const CellPaint* cells, int32 count, float progress, long left,
	long right)
{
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

	const PixelSink sink(backBuffer, left, right);
	for (int32 pos = 0; pos < count; pos++) {
		const CellPaint& cell = cells[pos];
		if (cell.left + kLastGlyphColumn < sink.clipLeft || cell.left + 1 > sink.clipRight)
			continue;
		const BBitmap* g = glyphs[cell.from];
		const BBitmap* h = glyphs[cell.to];
		// Only a cell that reaches past the columns painted needs its writes clipped.
		const bool inside = sink.HoldsCell(cell.left);
		if (g == h) {
			if (inside)
				paint_still_cell<false>(sink, g, cell.left, paint.digit);
			else
				paint_still_cell<true>(sink, g, cell.left, paint.digit);
		} else {
			if (inside)
				paint_morph_cell<false>(sink, g, h, cell.left, paint);
			else
				paint_morph_cell<true>(sink, g, h, cell.left, paint);
		}
	}
}

void ClockFace::PaintFace(const char* from, const char* to, float progress)
{
	FillBackground();
	PaintAll(from, to, progress);
}

void ClockFace::PaintAll(const char* from, const char* to, float progress)
{
	painted = false;
	changedCells = 0xff;
	changedAreaCount = 0;
	if (backBuffer->Bits() != NULL) {
		changedAreas[0] = BRect(0, 0, backBuffer->Width() - 1, backBuffer->Height() - 1);
		changedAreaCount = 1;
	}
	if (from == NULL || to == NULL || glyphs == NULL)
		return;
	CellPaint cells[kCellCount];
	int32 count;
	if (LayOutCells(from, to, cells, &count)) {
		PaintCells(cells, count, progress, 0, backBuffer->Width() - 1);
		KeepPainted(cells, count, progress);
		return;
	}
	// More positions than cells: painted one at a time, and nothing kept.
	const size_t length = strlen(to);
	bool fromEnded = false;
	long narrowing = 0;
	for (size_t pos = 0; pos < length; pos++) {
		if (!fromEnded && from[pos] == '\0')
			fromEnded = true;
		CellPaint cell;
		cell.from = indexFromChar(fromEnded ? '\0' : from[pos]);
		cell.to = indexFromChar(to[pos]);
		cell.left = kCellWidth * (long)pos - narrowing;
		PaintCells(&cell, 1, progress, 0, backBuffer->Width() - 1);
		if (cell.to > 9)
			narrowing += kSeparatorNarrowing;
	}
}

void ClockFace::KeepPainted(const CellPaint* cells, int32 count, float progress)
{
	for (int32 pos = 0; pos < kCellCount; pos++) {
		paintedCells[pos] = pos < count ? cells[pos] : CellPaint();
		// A still cell looks the same at every progress.
		paintedCells[pos].progress = pos < count && cells[pos].from != cells[pos].to
			? progress : 0;
	}
	paintedCount = count;
	paintedBackground = backgroundIndex.load();
	paintedDigit = digitIndex.load();
	painted = true;
}

void ClockFace::PaintChanges(const char* from, const char* to, float progress)
{
	CellPaint cells[kCellCount];
	int32 count;
	if (!painted || backBuffer->Bits() == NULL || from == NULL || to == NULL
		|| glyphs == NULL || paintedBackground != backgroundIndex.load()
		|| paintedDigit != digitIndex.load() || !LayOutCells(from, to, cells, &count)) {
		PaintFace(from, to, progress);
		return;
	}
	// The columns of every cell that differs from the last paint, where it was and where it
	// is, merged where they meet.
	struct Span {
		long left;
		long right;
	} spans[2 * kCellCount];
	int32 spanCount = 0;
	auto add = [&](long left) {
		spans[spanCount++] = Span{left + 1, left + kLastGlyphColumn};
	};
	changedCells = 0;
	for (int32 pos = 0; pos < kCellCount; pos++) {
		CellPaint cell = pos < count ? cells[pos] : CellPaint();
		cell.progress = pos < count && cell.from != cell.to ? progress : 0;
		const CellPaint& before = paintedCells[pos];
		if (cell.from == before.from && cell.to == before.to && cell.left == before.left
			&& cell.progress == before.progress)
			continue;
		changedCells |= 1 << pos;
		if (before.from >= 0)
			add(before.left);
		if (cell.from >= 0 && (before.from < 0 || cell.left != before.left))
			add(cell.left);
	}
	std::sort(spans, spans + spanCount,
		[](const Span& a, const Span& b) { return a.left < b.left; });
	changedAreaCount = 0;
	const long lastColumn = backBuffer->Width() - 1;
	for (int32 i = 0; i < spanCount; i++) {
		long left = std::max(spans[i].left, 0L);
		long right = std::min(spans[i].right, lastColumn);
		while (i + 1 < spanCount && spans[i + 1].left <= right + 1)
			right = std::min(std::max(right, spans[++i].right), lastColumn);
		if (left > right)
			continue;
		FillColumns(left, right);
		PaintCells(cells, count, progress, left, right);
		changedAreas[changedAreaCount++] = BRect(left, 0, right, backBuffer->Height() - 1);
	}
	KeepPainted(cells, count, progress);
}
