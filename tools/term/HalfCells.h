/* The half-cell rule: the clock face's 8-bit pixels brought down (or up) to a grid of
   half-cells. A half-cell takes the background only when none of its pixels is ink or grey;
   otherwise it takes the colour-map entry, other than the background, that most of its
   pixels hold, so that strokes one pixel wide and the fading rows survive. */
#ifndef HALF_CELLS_H
#define HALF_CELLS_H

#include <SupportDefs.h>

#include <vector>

class BBitmap;

// Along one side: the face pixels [Begin, End) that each half-cell covers. They are the
// pixels whose centres fall in it; where none does (a face shown larger than its pixels),
// the one pixel under the half-cell's centre.
class PixelSpans {
public:
	PixelSpans() = default;
	PixelSpans(int32 pixels, int32 cells);

	int32 Cells() const { return (int32)fBegin.size(); }
	int32 Begin(int32 cell) const { return fBegin[cell]; }
	int32 End(int32 cell) const { return fEnd[cell]; }

private:
	std::vector<int32> fBegin;
	std::vector<int32> fEnd;
};

// Colour-map entries of half-cells, row by row.
struct HalfCellImage {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> entries;

	uint8 At(int32 x, int32 y) const { return entries[(size_t)y * width + x]; }
};

// Applies the rule to the face's back buffer; ties go to the lower entry. The image takes the
// spans' size; spans reaching past the bitmap read nothing there.
void sample_half_cells(const BBitmap& face, uint8 background, const PixelSpans& across,
	const PixelSpans& down, HalfCellImage* image);

#endif
