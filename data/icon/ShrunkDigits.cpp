/*
 * Shrinks a pair of glyphs by trying grid placements and keeping the sharpest. For each row phase,
 * which both glyphs share, every column phase is tried on each glyph by itself; count_blocks turns
 * ink into levels and blur scores them. The row phase with the lowest summed score wins. Only then
 * are levels made crisp and the empty edges cut, columns per glyph and rows for the pair.
 */
#include "ShrunkDigits.h"

#include <Bitmap.h>

#include <algorithm>
#include <climits>

namespace {

struct InkBox {
	// Inverted limits, so the first ink pixel sets all four sides.
	int32 left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

bool is_ink(const BBitmap* glyph, int32 x, int32 y)
{
	return ((const uint8*)glyph->Bits())[(size_t)y * glyph->BytesPerRow() + x] == 0;
}

InkBox ink_box(const BBitmap* glyph)
{
	InkBox box;
	for (int32 y = 0; y < glyph->Height(); y++) {
		for (int32 x = 0; x < glyph->Width(); x++) {
			if (!is_ink(glyph, x, y))
				continue;
			box.left = std::min(box.left, x);
			box.right = std::max(box.right, x);
			box.top = std::min(box.top, y);
			box.bottom = std::max(box.bottom, y);
		}
	}
	return box;
}

// Ink counts of the blocks, the grid starting columnPhase and rowPhase pixels before the box.
ShrunkGlyph count_blocks(const BBitmap* glyph, const InkBox& box, int32 factor,
	int32 columnPhase, int32 rowPhase)
{
	ShrunkGlyph shrunk;
	// Rounds up so a partly covered last block still counts: 10 columns at phase 3 with factor 4
	// fill offsets 3 to 12, giving (10 + 3 + 3) / 4 = 4 blocks.
	shrunk.width = (box.right - box.left + 1 + columnPhase + factor - 1) / factor;
	shrunk.height = (box.bottom - box.top + 1 + rowPhase + factor - 1) / factor;
	std::vector<int32> counts((size_t)shrunk.width * shrunk.height, 0);
	for (int32 y = box.top; y <= box.bottom; y++) {
		for (int32 x = box.left; x <= box.right; x++) {
			if (is_ink(glyph, x, y)) {
				counts[(size_t)((y - box.top + rowPhase) / factor) * shrunk.width
					+ (x - box.left + columnPhase) / factor]++;
			}
		}
	}
	// Half of full is added to round to nearest: with factor 2, one ink pixel of four gives 64,
	// two give 128 and three 191.
	const int32 full = factor * factor;
	shrunk.level.resize(counts.size());
	for (size_t i = 0; i < counts.size(); i++)
		shrunk.level[i] = (uint8)((counts[i] * 255 + full / 2) / full);
	return shrunk;
}

// How far the blocks are from whole pixels: the sum of covered times uncovered.
int64 blur(const ShrunkGlyph& shrunk)
{
	// A level of 0 or 255 adds nothing, while 128 adds 128 x 127 = 16256, near the most one pixel
	// can cost.
	int64 sum = 0;
	for (uint8 level : shrunk.level)
		sum += (int64)level * (255 - level);
	return sum;
}

void crisp_levels(ShrunkGlyph* shrunk)
{
	// A half-inked block rounds to 128, so it lands on the inked side.
	for (uint8& level : shrunk->level)
		level = level >= 128 ? 255 : 0;
}

bool column_inked(const ShrunkGlyph& s, int32 x)
{
	for (int32 y = 0; y < s.height; y++) {
		if (s.level[(size_t)y * s.width + x] != 0)
			return true;
	}
	return false;
}

bool row_inked(const ShrunkGlyph& s, int32 y)
{
	for (int32 x = 0; x < s.width; x++) {
		if (s.level[(size_t)y * s.width + x] != 0)
			return true;
	}
	return false;
}

// Keeps columns left to right - 1 and rows top to bottom - 1.
void crop(ShrunkGlyph* s, int32 left, int32 right, int32 top, int32 bottom)
{
	ShrunkGlyph cropped;
	cropped.width = std::max(0, right - left);
	cropped.height = std::max(0, bottom - top);
	for (int32 y = top; y < bottom; y++) {
		for (int32 x = left; x < right; x++)
			cropped.level.push_back(s->level[(size_t)y * s->width + x]);
	}
	*s = cropped;
}

void trim_columns(ShrunkGlyph* s)
{
	int32 left = 0, right = s->width;
	while (left < right && !column_inked(*s, left))
		left++;
	while (right > left && !column_inked(*s, right - 1))
		right--;
	crop(s, left, right, 0, s->height);
}

}  // namespace

void shrink_digits(const BBitmap* first, const BBitmap* second, int32 factor, bool crisp,
	ShrunkGlyph* shrunkFirst, ShrunkGlyph* shrunkSecond)
{
	const BBitmap* glyphs[2] = {first, second};
	InkBox boxes[2] = {ink_box(first), ink_box(second)};
	// Both on the rows that either has ink on, so that their grids share the rows.
	const int32 top = std::min(boxes[0].top, boxes[1].top);
	const int32 bottom = std::max(boxes[0].bottom, boxes[1].bottom);
	ShrunkGlyph best[2];
	int64 bestBlur = INT64_MAX;
	// A phase of factor or more would only repeat an earlier alignment behind an empty block.
	for (int32 rowPhase = 0; rowPhase < factor; rowPhase++) {
		ShrunkGlyph chosen[2];
		int64 total = 0;
		for (int32 i = 0; i < 2; i++) {
			InkBox box = boxes[i];
			box.top = top;
			box.bottom = bottom;
			int64 least = INT64_MAX;
			for (int32 columnPhase = 0; columnPhase < factor; columnPhase++) {
				ShrunkGlyph s = count_blocks(glyphs[i], box, factor, columnPhase, rowPhase);
				int64 b = blur(s);
				// Strictly less, so on a tie the smallest phase stays.
				if (b < least) {
					least = b;
					chosen[i] = s;
				}
			}
			total += least;
		}
		if (total < bestBlur) {
			bestBlur = total;
			best[0] = chosen[0];
			best[1] = chosen[1];
		}
	}
	for (ShrunkGlyph& s : best) {
		// Crisping comes before trimming because it can empty a faint edge column, which must then
		// go too.
		if (crisp)
			crisp_levels(&s);
		trim_columns(&s);
	}
	// Rows that neither has ink on go from both; the two have the same rows.
	auto inked = [&](int32 y) { return row_inked(best[0], y) || row_inked(best[1], y); };
	int32 firstRow = 0, endRow = best[0].height;
	while (firstRow < endRow && !inked(firstRow))
		firstRow++;
	while (endRow > firstRow && !inked(endRow - 1))
		endRow--;
	for (ShrunkGlyph& s : best)
		crop(&s, 0, s.width, firstRow, endRow);
	*shrunkFirst = best[0];
	*shrunkSecond = best[1];
}
