/*
 * Shrinks or enlarges the face's 8-bit pixels to half-cells in two stages. PixelSpans works out
 * which pixels each half-cell covers along one side, so that the division is done once per size
 * and not per frame. sample_half_cells then crosses the two sets of spans and lets a Tally pick
 * the entry for each block of pixels.
 */
#include "HalfCells.h"

#include <Bitmap.h>

PixelSpans::PixelSpans(int32 pixels, int32 cells)
{
	if (pixels <= 0 || cells <= 0)
		return;
	fBegin.assign(cells, -1);
	fEnd.assign(cells, -1);
	// Pixel x's centre, x + 1/2, lies in half-cell floor((2x + 1) x cells / (2 x pixels)).
	for (int32 x = 0; x < pixels; x++) {
		// With 225 pixels in 80 half-cells, pixel 2 gives 5 x 80 / 450 = 0 and pixel 3 gives 7 x
		// 80 / 450 = 1, so half-cell 0 covers [0, 3).
		const int32 cell = (int32)(((int64)2 * x + 1) * cells / ((int64)2 * pixels));
		if (fBegin[cell] < 0)
			fBegin[cell] = x;
		fEnd[cell] = x + 1;
	}
	for (int32 cell = 0; cell < cells; cell++) {
		// Still -1: no centre fell here. With 2 pixels in 4 half-cells, half-cells 0 and 2 are
		// left over and take pixels 0 and 1.
		if (fBegin[cell] < 0) {
			fBegin[cell] = (int32)(((int64)2 * cell + 1) * pixels / ((int64)2 * cells));
			fEnd[cell] = fBegin[cell] + 1;
		}
	}
}

namespace {

// The distinct entries of one half-cell and how many of its pixels hold each; a handful
// at the sizes shown, so a short list beats a table of all 256.
struct Tally {
	uint8 entry[256];
	int32 count[256];
	int32 used = 0;

	void Add(uint8 value)
	{
		for (int32 i = 0; i < used; i++) {
			if (entry[i] == value) {
				count[i]++;
				return;
			}
		}
		// Cannot run past the arrays: a uint8 has only 256 distinct values.
		entry[used] = value;
		count[used++] = 1;
	}

	uint8 Most(uint8 fallback) const
	{
		if (used == 0)
			return fallback;
		int32 best = 0;
		for (int32 i = 1; i < used; i++) {
			if (count[i] > count[best] || (count[i] == count[best] && entry[i] < entry[best]))
				best = i;
		}
		return entry[best];
	}
};

}  // namespace

void sample_half_cells(const BBitmap& face, uint8 background, const PixelSpans& across,
	const PixelSpans& down, HalfCellImage* image)
{
	image->width = across.Cells();
	image->height = down.Cells();
	image->entries.assign((size_t)image->width * image->height, background);
	const uint8* bits = (const uint8*)face.Bits();
	if (bits == NULL)
		return;
	const int32 bytesPerRow = face.BytesPerRow();
	const int32 pixelWidth = face.Width();
	const int32 pixelHeight = face.Height();
	uint8* out = image->entries.data();
	for (int32 cy = 0; cy < image->height; cy++) {
		const int32 y0 = down.Begin(cy);
		// A span that starts beyond the bitmap leaves the loop empty, and the half-cell takes the
		// background.
		const int32 y1 = down.End(cy) < pixelHeight ? down.End(cy) : pixelHeight;
		for (int32 cx = 0; cx < image->width; cx++, out++) {
			const int32 x0 = across.Begin(cx);
			const int32 x1 = across.End(cx) < pixelWidth ? across.End(cx) : pixelWidth;
			Tally tally;
			for (int32 y = y0; y < y1; y++) {
				const uint8* row = bits + (size_t)y * bytesPerRow;
				for (int32 x = x0; x < x1; x++) {
					if (row[x] != background)
						tally.Add(row[x]);
				}
			}
			*out = tally.Most(background);
		}
	}
}
