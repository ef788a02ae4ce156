/*
 * Draws part of one bitmap into another in two steps. PlaceBitmap rounds and clips the rectangles
 * to the canvas pixels that will change and the source pixel behind each. CopyBitmap then fills
 * them without checking bounds again, so it needs a placement made for the same two bitmaps and a
 * canvas whose space passes CanCopyInto. It picks one loop by the pair of colour spaces, and
 * CopyRuns feeds that loop stretches of each row with the kept rectangles cut out.
 */
#include <BitmapCopy.h>

#include <Bitmap.h>
#include <ColorMap.h>
#include <SystemPalette.h>

#include "PixelGridPrivate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace BPrivate {

namespace {

// The system colours as 32-bit pixels (0xAARRGGBB), the layout of a B_RGB32 row.
const uint32* palette_pixels()
{
	static const auto table = [] {
		std::array<uint32, 256> pixels;
		for (int i = 0; i < 256; i++) {
			const rgb_color& c = kSystemPalette[i];
			pixels[i] = 0xff000000u | ((uint32)c.red << 16) | ((uint32)c.green << 8) | c.blue;
		}
		return pixels;
	}();
	return table.data();
}

// The bytes lie blue, green, red in memory and the fourth is ignored, so a B_RGBA32 source loses
// its alpha: bytes 10 20 30 00 (hex) give 0xff302010.
uint32 rgb32_pixel(const uint8* p)
{
	return 0xff000000u | ((uint32)p[2] << 16) | ((uint32)p[1] << 8) | p[0];
}

// The columns of an unscaled copy: the compiler sees a plain offset.
struct ShiftedPixels {
	int32 by;
	int32 operator()(int32 at) const { return at + by; }
};

// A kept rectangle as the whole pixels it holds.
struct PixelArea {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

// Rounding inwards takes only whole coordinates within the rectangle: 2.5..5.5 becomes 3..5. One
// that holds none, such as 2.2..2.8, becomes 3..2, which hides nothing.
PixelArea pixels_inside(BRect rect)
{
	return PixelArea{(int32)std::ceil(rect.left), (int32)std::ceil(rect.top),
		(int32)std::floor(rect.right), (int32)std::floor(rect.bottom)};
}

// Calls copy(first, last) for each run of the columns from..to of row y outside the areas.
template <class Copy>
void for_each_open_run(const std::vector<PixelArea>& kept, int32 y, int32 from, int32 to,
	const Copy& copy)
{
	// With columns 0..9 and an area over 3..5, this calls copy(0, 2), jumps from 3 to 6 and calls
	// copy(6, 9). Areas may overlap and come in any order.
	int32 x = from;
	while (x <= to) {
		int32 last = to;
		bool covered = false;
		for (const PixelArea& area : kept) {
			if (y < area.top || y > area.bottom || area.right < x)
				continue;
			if (area.left <= x) {
				// Only areas with right >= x get here, so x always grows. The scan then restarts,
				// as another area may cover the new x.
				x = area.right + 1;
				covered = true;
				break;
			}
			// Ends the run before the nearest area to the right; left > x here, so at least one
			// pixel remains.
			last = std::min(last, area.left - 1);
		}
		if (covered)
			continue;
		copy(x, last);
		x = last + 1;
	}
}

// The runs of canvas pixels a copy draws, row by row, with the source row each shows.
struct CopyRuns {
	const BBitmap& source;
	BBitmap* canvas;
	const BitmapPlacement& placement;
	const std::vector<PixelArea>& kept;

	// Calls draw(in, out, first, last) for the columns first..last of each row.
	template <class Draw>
	void ForEach(const Draw& draw) const
	{
		for (int32 y = placement.top; y <= placement.bottom; y++) {
			const uint8* in = (const uint8*)source.Bits()
				+ (ptrdiff_t)placement.rows(y) * source.BytesPerRow();
			uint8* out = (uint8*)canvas->Bits() + (ptrdiff_t)y * canvas->BytesPerRow();
			if (kept.empty()) {
				draw(in, out, placement.left, placement.right);
				continue;
			}
			for_each_open_run(kept, y, placement.left, placement.right,
				[&](int32 first, int32 last) { draw(in, out, first, last); });
		}
	}
};

// One loop per pair of spaces: each canvas pixel of the runs from the source column that
// columns gives.
template <class Columns>
void cmap8_into_rgb32(const CopyRuns& runs, Columns columns)
{
	const uint32* palette = palette_pixels();
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		for (int32 x = first; x <= last; x++)
			((uint32*)out)[x] = palette[in[columns(x)]];
	});
}

template <class Columns>
void gray8_into_rgb32(const CopyRuns& runs, Columns columns)
{
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		// The multiplication repeats the grey in all three colour bytes: 0x80 gives 0x808080, and
		// 0xff808080 with the alpha.
		for (int32 x = first; x <= last; x++)
			((uint32*)out)[x] = 0xff000000u | ((uint32)in[columns(x)] * 0x010101u);
	});
}

template <class Columns>
void rgb32_into_rgb32(const CopyRuns& runs, Columns columns)
{
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		for (int32 x = first; x <= last; x++)
			((uint32*)out)[x] = rgb32_pixel(in + 4 * columns(x));
	});
}

template <class Columns>
void cmap8_into_cmap8(const CopyRuns& runs, Columns columns)
{
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		for (int32 x = first; x <= last; x++)
			out[x] = in[columns(x)];
	});
}

template <class Columns>
void gray8_into_cmap8(const CopyRuns& runs, Columns columns)
{
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		for (int32 x = first; x <= last; x++) {
			uint8 gray = in[columns(x)];
			out[x] = index_for_color(gray, gray, gray);
		}
	});
}

template <class Columns>
void rgb32_into_cmap8(const CopyRuns& runs, Columns columns)
{
	runs.ForEach([&](const uint8* in, uint8* out, int32 first, int32 last) {
		for (int32 x = first; x <= last; x++) {
			const uint8* p = in + 4 * columns(x);
			// index_for_color has a table for greys only; another colour costs a search of the
			// palette for that pixel.
			out[x] = index_for_color(p[2], p[1], p[0]);
		}
	});
}

// The loop of the pair of spaces; none for a source that cannot be read.
template <class Columns>
void copy_runs(const CopyRuns& runs, Columns columns)
{
	// A canvas in any space but B_CMAP8 is written as 4 bytes a pixel.
	const bool into8 = runs.canvas->ColorSpace() == B_CMAP8;
	switch (runs.source.ColorSpace()) {
		case B_CMAP8:
			return into8 ? cmap8_into_cmap8(runs, columns) : cmap8_into_rgb32(runs, columns);
		case B_GRAY8:
			return into8 ? gray8_into_cmap8(runs, columns) : gray8_into_rgb32(runs, columns);
		case B_RGB32:
		case B_RGBA32:
			return into8 ? rgb32_into_cmap8(runs, columns) : rgb32_into_rgb32(runs, columns);
		default:
			return;
	}
}

}  // namespace

bool CanCopyInto(color_space space)
{
	return space == B_CMAP8 || space == B_RGB32 || space == B_RGBA32;
}

bool PlaceBitmap(const BBitmap& source, BRect sourceRect, BRect destination, BPoint origin,
	BRect clip, const BBitmap& canvas, BitmapPlacement* placement)
{
	// BRect edges are inclusive, hence the + 1. Both mappings keep the unclipped start and size,
	// so clipping does not shift a scaled image: 5 source pixels shown on 10 from column 20 give
	// pixel 1 at column 23 (3 * 5 / 10), wherever the clip begins.
	const NearestPixels columns{RoundToPixel(origin.x + destination.left),
		destination.IntegerWidth() + 1, RoundToPixel(sourceRect.left - source.Bounds().left),
		sourceRect.IntegerWidth() + 1};
	const NearestPixels rows{RoundToPixel(origin.y + destination.top),
		destination.IntegerHeight() + 1, RoundToPixel(sourceRect.top - source.Bounds().top),
		sourceRect.IntegerHeight() + 1};
	int32 left = std::max({columns.to, RoundToPixel(clip.left), 0});
	int32 top = std::max({rows.to, RoundToPixel(clip.top), 0});
	// An empty destination ends up with right < left here, and the loops below test that before
	// they call columns, which divides by toSize.
	int32 right = std::min({columns.to + columns.toSize - 1, RoundToPixel(clip.right),
		canvas.Width() - 1});
	int32 bottom = std::min({rows.to + rows.toSize - 1, RoundToPixel(clip.bottom),
		canvas.Height() - 1});
	// Nothing is read outside the source.
	while (left <= right && columns(left) < 0)
		left++;
	// For a positive fromSize the mapping never steps backwards, so trimming the ends is enough.
	// Eight unscaled columns from column 0 of a source 4 wide shrink from 0..7 to 0..3.
	while (right >= left && columns(right) >= source.Width())
		right--;
	while (top <= bottom && rows(top) < 0)
		top++;
	while (bottom >= top && rows(bottom) >= source.Height())
		bottom--;
	if (left > right || top > bottom)
		return false;
	*placement = BitmapPlacement{left, top, right, bottom, columns, rows};
	return true;
}

void CopyBitmap(const BBitmap& source, BBitmap* canvas, const BitmapPlacement& placement,
	const std::vector<BRect>& kept)
{
	std::vector<PixelArea> areas;
	areas.reserve(kept.size());
	for (const BRect& rect : kept)
		areas.push_back(pixels_inside(rect));
	const CopyRuns runs{source, canvas, placement, areas};
	// Equal sizes reduce the mapping to adding from - to, which spares a division per pixel: from
	// 5 and to 20 give -15, so canvas column 22 shows source column 7.
	if (placement.columns.IsScaled())
		copy_runs(runs, placement.columns);
	else
		copy_runs(runs, ShiftedPixels{placement.columns.from - placement.columns.to});
}

}  // namespace BPrivate
