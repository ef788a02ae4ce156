/* A rectangle of one bitmap copied into another, the canvas: where its pixels land (clipped
   to the canvas and to the source, nearest-neighbour scaled when the rectangles differ in
   size), and the copy itself, converting the source's colour space to the canvas's. What a
   view draws with DrawBitmap; no display needed. */
#ifndef _BITMAP_COPY_H
#define _BITMAP_COPY_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <vector>

class BBitmap;

namespace BPrivate {

// One axis of a copy: the source pixel (from the bitmap's first) that canvas pixel at shows,
// the nearest, for a destination of toSize pixels from to and a source of fromSize from from.
struct NearestPixels {
	int32 to;
	int32 toSize;
	int32 from;
	int32 fromSize;

	int32 operator()(int32 at) const
	{
		return from + (int32)((int64)(at - to) * fromSize / toSize);
	}
	bool IsScaled() const { return toSize != fromSize; }
};

// The canvas pixels a copy draws, both edges included, and the source pixel each column
// and row shows. Every source pixel it names lies inside the source.
struct BitmapPlacement {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
	NearestPixels columns;
	NearestPixels rows;

	BRect Drawn() const { return BRect(left, top, right, bottom); }
};

// Whether pixels are copied into a canvas of that space: B_CMAP8, B_RGB32 and B_RGBA32.
bool CanCopyInto(color_space space);

// Where sourceRect of source (in the source's coordinates) lands when shown at destination
// (coordinates with (0, 0) at origin of the canvas), inside clip (canvas pixels). False when
// no pixel is drawn.
bool PlaceBitmap(const BBitmap& source, BRect sourceRect, BRect destination, BPoint origin,
	BRect clip, const BBitmap& canvas, BitmapPlacement* placement);

// Copies the placed pixels into the canvas, but for those inside one of the kept
// rectangles (canvas coordinates, both edges included), which stay as they are. A source in
// a space other than B_CMAP8, B_GRAY8, B_RGB32 and B_RGBA32 copies nothing.
void CopyBitmap(const BBitmap& source, BBitmap* canvas, const BitmapPlacement& placement,
	const std::vector<BRect>& kept);

}  // namespace BPrivate

#endif
