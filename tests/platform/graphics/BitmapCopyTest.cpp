/*
 * Checks the two steps that draw a bitmap onto a canvas against a slow model that works out each
 * canvas pixel by itself. PlaceBitmap turns the rectangles, the origin and the clip into a
 * BitmapPlacement, or returns false when nothing would show; CopyBitmap then follows that
 * placement and spares the kept rectangles. The model reads and converts single pixels through the
 * small helpers, and expects the fill value wherever the copy must not reach.
 */
#include <BitmapCopy.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using BPrivate::BitmapPlacement;

namespace {

// On a 32-bit canvas this fill reads back as 0x5a5a5a5a, which no converted pixel can equal, as
// those have 0xff in the top byte.
const uint8 kUntouched = 0x5a;

int32 bytes_per_pixel(color_space space)
{
	return space == B_CMAP8 || space == B_GRAY8 ? 1 : 4;
}

const uint8* pixel_at(const BBitmap& bitmap, int32 x, int32 y)
{
	// Rows are stepped by BytesPerRow(), since a row may be padded. Nothing here checks x and y,
	// so callers must pass positions inside the bitmap.
	return (const uint8*)bitmap.Bits() + y * bitmap.BytesPerRow()
		+ x * bytes_per_pixel(bitmap.ColorSpace());
}

// What a source pixel becomes in the canvas, from the colour map's own functions.
uint32 converted(const BBitmap& source, int32 x, int32 y, color_space canvas)
{
	const uint8* p = pixel_at(source, x, y);
	rgb_color c;
	switch (source.ColorSpace()) {
		case B_CMAP8:
			if (canvas == B_CMAP8)
				return p[0];
			c = color_for_index(p[0]);
			break;
		case B_GRAY8:
			c = rgb_color{p[0], p[0], p[0], 255};
			break;
		default:
			// The bytes lie blue, green, red; the fourth is ignored. Bytes 0x10, 0x20, 0x30 become
			// 0xff302010 on a 32-bit canvas.
			c = rgb_color{p[2], p[1], p[0], 255};
			break;
	}
	if (canvas == B_CMAP8)
		return index_for_color(c.red, c.green, c.blue);
	return 0xff000000u | (uint32)c.red << 16 | (uint32)c.green << 8 | c.blue;
}

uint32 canvas_pixel(const BBitmap& canvas, int32 x, int32 y)
{
	const uint8* p = pixel_at(canvas, x, y);
	if (canvas.ColorSpace() == B_CMAP8)
		return p[0];
	uint32 pixel;
	memcpy(&pixel, p, 4);
	return pixel;
}

// Every canvas pixel is the nearest source pixel converted, where the destination, the clip,
// the canvas and the source all reach and no kept rectangle holds it; untouched elsewhere.
TEST(BitmapCopyTest, EachPixelIsItsNearestSourcePixelOutsideTheKeptAreas)
{
	struct Case {
		const char* name;
		color_space source, canvas;
		BRect sourceRect, destination;
		BPoint origin;
		BRect clip;
		std::vector<BRect> kept;
	} cases[] = {
		{"palette into 32 bits", B_CMAP8, B_RGB32, BRect(0, 0, 15, 11), BRect(2, 1, 17, 12),
			BPoint(0, 0), BRect(0, 0, 29, 19), {}},
		{"palette into palette", B_CMAP8, B_CMAP8, BRect(3, 2, 9, 8), BRect(0, 0, 6, 6),
			BPoint(5, 4), BRect(0, 0, 29, 19), {}},
		{"grey into 32 bits, doubled", B_GRAY8, B_RGBA32, BRect(0, 0, 7, 5),
			BRect(0, 0, 15, 11), BPoint(3, 3), BRect(0, 0, 29, 19), {}},
		{"grey into palette, halved", B_GRAY8, B_CMAP8, BRect(0, 0, 15, 11),
			BRect(0, 0, 7, 5), BPoint(0, 0), BRect(0, 0, 29, 19), {}},
		{"32 bits into 32 bits, a third wider", B_RGB32, B_RGB32, BRect(0, 0, 8, 8),
			BRect(0, 0, 11, 8), BPoint(1, 2), BRect(0, 0, 29, 19), {}},
		{"32 bits into palette", B_RGBA32, B_CMAP8, BRect(0, 0, 15, 11), BRect(0, 0, 15, 11),
			BPoint(4, 4), BRect(0, 0, 29, 19), {}},
		{"clipped by the clip and the canvas", B_CMAP8, B_RGB32, BRect(0, 0, 15, 11),
			BRect(-4, -3, 11, 8), BPoint(20, 12), BRect(0, 2, 26, 19), {}},
		{"past the source's pixels", B_CMAP8, B_RGB32, BRect(-5, -2, 20, 14),
			BRect(0, 0, 25, 16), BPoint(0, 0), BRect(0, 0, 29, 19), {}},
		{"around kept areas, overlapping and touching", B_CMAP8, B_RGB32,
			BRect(0, 0, 15, 11), BRect(0, 0, 29, 19), BPoint(0, 0), BRect(0, 0, 29, 19),
			{BRect(2, 2, 5, 5), BRect(4, 3, 9, 4), BRect(10, 3, 11, 9), BRect(25, 0, 40, 30),
				BRect(0, 15, 0, 15)}},
		{"around kept areas, scaled", B_RGB32, B_RGB32, BRect(0, 0, 4, 4),
			BRect(0, 0, 19, 14), BPoint(0, 0), BRect(0, 0, 29, 19),
			{BRect(0, 0, 3, 19), BRect(6.5f, 2.5f, 8.4f, 7.6f)}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BBitmap source(BRect(0, 0, 15, 11), c.source);
		// Neighbouring bytes differ by 37 or 38 modulo 256, so a shifted copy shows; i / 7 keeps
		// the pattern from repeating every 256 bytes. Byte 7 is 259 + 1 = 260, stored as 4.
		for (int32 i = 0; i < source.BitsLength(); i++)
			((uint8*)source.Bits())[i] = (uint8)(i * 37 + i / 7);
		BBitmap canvas(BRect(0, 0, 29, 19), c.canvas);
		memset(canvas.Bits(), kUntouched, canvas.BitsLength());
		const uint32 untouched = canvas_pixel(canvas, 0, 0);

		BitmapPlacement placement;
		bool drawn = BPrivate::PlaceBitmap(source, c.sourceRect, c.destination, c.origin,
			c.clip, canvas, &placement);
		ASSERT_TRUE(drawn);
		BPrivate::CopyBitmap(source, &canvas, placement, c.kept);

		// Half pixels round up, through floor, so negative positions round the same way. In the
		// clipped case 20 - 4 puts the left edge at 16, and 12 - 3 the top at 9.
		const int32 left = (int32)std::floor(c.origin.x + c.destination.left + 0.5f);
		const int32 top = (int32)std::floor(c.origin.y + c.destination.top + 0.5f);
		const int32 width = c.destination.IntegerWidth() + 1;
		const int32 height = c.destination.IntegerHeight() + 1;
		for (int32 y = 0; y < canvas.Height(); y++) {
			for (int32 x = 0; x < canvas.Width(); x++) {
				// Integer division picks the source pixel: with 9 source columns over 12, x - left
				// = 5 takes 45 / 12 = 3. Left of the destination it would round towards zero, but
				// the test on x and y below rules those positions out.
				int32 sx = (int32)c.sourceRect.left + (x - left) * (c.sourceRect.IntegerWidth() + 1)
					/ width;
				int32 sy = (int32)c.sourceRect.top + (y - top) * (c.sourceRect.IntegerHeight() + 1)
					/ height;
				bool inside = x >= left && x < left + width && y >= top && y < top + height
					&& x >= c.clip.left && x <= c.clip.right && y >= c.clip.top
					&& y <= c.clip.bottom && sx >= 0 && sx < source.Width() && sy >= 0
					&& sy < source.Height();
				for (const BRect& kept : c.kept) {
					// Edges are inclusive and compared as floats: a kept span from 6.5 to 8.4
					// holds columns 7 and 8.
					if (x >= kept.left && x <= kept.right && y >= kept.top && y <= kept.bottom)
						inside = false;
				}
				uint32 expected = inside ? converted(source, sx, sy, c.canvas) : untouched;
				ASSERT_EQ(canvas_pixel(canvas, x, y), expected) << x << "," << y;
			}
		}
	}
}

// Nothing is placed where the rectangles miss the canvas, the clip or the source.
TEST(BitmapCopyTest, NothingIsPlacedOutsideTheCanvasClipOrSource)
{
	// The canvas and the source are missed by a single pixel: origin -8 puts eight columns at -8
	// to -1, and source column 16 is the first past 0 to 15. The wide clip in the first two cases
	// leaves the canvas as the one reason to place nothing.
	struct Case {
		const char* name;
		BRect sourceRect, destination;
		BPoint origin;
		BRect clip;
	} cases[] = {
		{"left of the canvas", BRect(0, 0, 7, 7), BRect(0, 0, 7, 7), BPoint(-8, 0),
			BRect(-100, -100, 100, 100)},
		{"below the canvas", BRect(0, 0, 7, 7), BRect(0, 0, 7, 7), BPoint(0, 20),
			BRect(-100, -100, 100, 100)},
		{"outside the clip", BRect(0, 0, 7, 7), BRect(0, 0, 7, 7), BPoint(0, 0),
			BRect(10, 10, 20, 20)},
		{"right of the source", BRect(16, 0, 23, 7), BRect(0, 0, 7, 7), BPoint(0, 0),
			BRect(0, 0, 29, 19)},
		{"above the source", BRect(0, -9, 7, -1), BRect(0, 0, 7, 8), BPoint(0, 0),
			BRect(0, 0, 29, 19)},
	};
	BBitmap source(BRect(0, 0, 15, 11), B_CMAP8);
	BBitmap canvas(BRect(0, 0, 29, 19), B_RGB32);
	for (const Case& c : cases) {
		BitmapPlacement placement;
		EXPECT_FALSE(BPrivate::PlaceBitmap(source, c.sourceRect, c.destination, c.origin,
			c.clip, canvas, &placement)) << c.name;
	}
}

}  // namespace
