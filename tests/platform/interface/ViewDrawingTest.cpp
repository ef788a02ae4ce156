#include <Bitmap.h>
#include <Font.h>
#include <Screen.h>
#include <View.h>

#include "FontEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

uint8 pixel(const BBitmap& bitmap, int32 x, int32 y)
{
	return ((const uint8*)bitmap.Bits())[y * bitmap.BytesPerRow() + x];
}

uint32 pixel32(const BBitmap& bitmap, int32 x, int32 y)
{
	return ((const uint32*)bitmap.Bits())[y * bitmap.BytesPerRow() / 4 + x] & 0xffffff;
}

uint32 entry(uint8 index)
{
	rgb_color c = BScreen().ColorForIndex(index);
	return (uint32)c.red << 16 | (uint32)c.green << 8 | c.blue;
}

// A transparent child drawn over its parent, as a dragger's grip is: it counts its draws.
class Grip : public BView {
public:
	explicit Grip(BRect frame) : BView(frame, "grip", 0, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
		SetHighColor(255, 0, 0);
	}
	void Draw(BRect) override
	{
		draws++;
		FillRect(Bounds());
	}
	int draws = 0;
};

TEST(ViewDrawingTest, FillRectPaintsTheDefaultColoursClippedToViewAndBitmap)
{
	BBitmap canvas(BRect(0, 0, 19, 9), B_CMAP8, true);
	canvas.Lock();
	BView* outer = new BView(BRect(2, 1, 17, 8), "outer", 0, 0);
	BView* inner = new BView(BRect(10, 2, 40, 40), "inner", 0, 0);
	canvas.AddChild(outer);
	outer->AddChild(inner);
	memset(canvas.Bits(), 99, canvas.BitsLength());

	outer->FillRect(BRect(-5, -5, 100, 100), B_SOLID_LOW);
	inner->FillRect(BRect(0, 0, 1000, 1000));
	canvas.Unlock();

	for (int32 y = 0; y < 10; y++) {
		for (int32 x = 0; x < 20; x++) {
			// outer covers bitmap columns 2..17, rows 1..8; inner starts at (12, 3)
			// and is cut off by outer's right and bottom edges.
			uint8 expected = 99;
			if (x >= 2 && x <= 17 && y >= 1 && y <= 8)
				expected = (x >= 12 && y >= 3) ? 0 : 63;
			EXPECT_EQ(pixel(canvas, x, y), expected) << x << "," << y;
		}
	}
	for (int32 i = 20; i < canvas.BytesPerRow(); i++)
		EXPECT_EQ(pixel(canvas, i, 0), 99) << "padding byte " << i;
}

TEST(ViewDrawingTest, PatternsAndColoursGoThroughTheColourMap)
{
	BBitmap canvas(BRect(0, 0, 7, 1), B_CMAP8, true);
	BView* view = new BView(canvas.Bounds(), "v", 0, 0);
	canvas.AddChild(view);
	view->SetHighColor(0, 0, 255);
	view->SetLowColor(255, 0, 0);
	view->FillRect(view->Bounds(), B_MIXED_COLORS);
	// 0xaa then 0x55: alternate high and low, shifted by one on the second row.
	for (int32 x = 0; x < 8; x++) {
		EXPECT_EQ(pixel(canvas, x, 0), x % 2 == 0 ? 32 : 42) << x;
		EXPECT_EQ(pixel(canvas, x, 1), x % 2 == 0 ? 42 : 32) << x;
	}
}

TEST(ViewDrawingTest, BoldFontIsTheSystemBoldSansFace)
{
	ASSERT_NE(be_bold_font, nullptr);
	EXPECT_STRNE(be_bold_font->Family(), "");
	EXPECT_NE(strstr(be_bold_font->Style(), "Bold"), nullptr) << be_bold_font->Style();
	BFont font(*be_bold_font);
	font.SetSize(48);
	EXPECT_EQ(font.Size(), 48);
	font_height height;
	font.GetHeight(&height);
	EXPECT_GT(height.ascent, 30);
	EXPECT_GT(height.descent, 5);
	EXPECT_LT(height.descent, 20);
	EXPECT_GT(font.StringWidth("00"), font.StringWidth("0"));
}

// Ink (the pen's entry, 0) lands exactly on the pixels that FreeType covers at 251/255 or
// more: those whose blend of black on white is nearest to black. Other covered pixels
// get non-zero entries, and nothing outside the glyph is touched.
TEST(ViewDrawingTest, TextInkIsExactlyTheSolidlyCoveredPixels)
{
	const BRect bounds(0, 0, 64, 64);
	BBitmap canvas(bounds, B_CMAP8, true);
	canvas.Lock();
	BView* view = new BView(bounds, "text", 0, 0);
	canvas.AddChild(view);
	view->SetFont(be_bold_font, B_FONT_ALL);
	view->SetFontSize(48);

	for (char c : {'8', 'W', ':'}) {
		view->FillRect(bounds, B_SOLID_LOW);
		view->DrawChar(c, BPoint(3, 50));
		view->Sync();
		EXPECT_GT(view->PenLocation().x, 3) << "the pen moves on";

		BFont font;
		view->GetFont(&font);
		BPrivate::GlyphRaster glyph;
		ASSERT_TRUE(BPrivate::render_glyph(font, (uint8)c, &glyph));
		int32 ink = 0, edge = 0;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++) {
				int32 gx = x - 3 - glyph.left;
				int32 gy = y - (50 - glyph.top);
				uint8 coverage = 0;
				if (gx >= 0 && gx < glyph.width && gy >= 0 && gy < glyph.rows)
					coverage = glyph.coverage[gy * glyph.width + gx];
				uint8 value = pixel(canvas, x, y);
				EXPECT_EQ(value == 0, coverage >= 251) << c << " at " << x << "," << y;
				if (coverage == 0) {
					EXPECT_EQ(value, 63) << c << " at " << x << "," << y;
				}
				if (coverage > 0 && coverage < 251 && value != 63)
					edge++;
				ink += value == 0;
			}
		}
		EXPECT_GT(ink, 50) << c;
		EXPECT_GT(edge, 10) << c << ": anti-aliased edges are grey";
	}
	canvas.Unlock();
}

// The part of a bitmap that a frame changed is copied alone, scaled when asked to; a grip over
// the view is drawn again only when the part reaches it.
TEST(ViewDrawingTest, PartOfABitmapGoesToItsRectangleOnly)
{
	BBitmap canvas(BRect(0, 0, 39, 19), B_RGB32, true);
	canvas.Lock();
	memset(canvas.Bits(), 0, canvas.BitsLength());
	BView* view = new BView(canvas.Bounds(), "face", 0, B_WILL_DRAW);
	canvas.AddChild(view);
	Grip* grip = new Grip(BRect(30, 10, 39, 19));
	view->AddChild(grip);
	BBitmap bitmap(BRect(0, 0, 39, 19), B_CMAP8);
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 40; x++)
			((uint8*)bitmap.Bits())[y * bitmap.BytesPerRow() + x] = (uint8)(x + 40 * (y % 4));
	}
	auto source = [&](int32 x, int32 y) { return entry(pixel(bitmap, x, y)); };

	view->DrawBitmap(&bitmap, BRect(2, 1, 4, 2), BRect(2, 1, 4, 2));
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 40; x++) {
			bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 2;
			ASSERT_EQ(pixel32(canvas, x, y), inside ? source(x, y) : 0u) << x << "," << y;
		}
	}
	EXPECT_EQ(grip->draws, 0) << "the grip lies outside the part";

	// Elsewhere, and twice the size: each source pixel covers two by two.
	view->DrawBitmap(&bitmap, BRect(5, 0, 6, 1), BRect(10, 4, 13, 7));
	for (int32 y = 4; y <= 7; y++) {
		for (int32 x = 10; x <= 13; x++)
			EXPECT_EQ(pixel32(canvas, x, y), source(5 + (x - 10) / 2, (y - 4) / 2)) << x << "," << y;
	}
	EXPECT_EQ(pixel32(canvas, 14, 4), 0u);
	EXPECT_EQ(pixel32(canvas, 9, 4), 0u);

	// A part under the grip: the grip is drawn again on top; beside it the bitmap shows.
	view->DrawBitmap(&bitmap, BRect(28, 12, 33, 13), BRect(28, 12, 33, 13));
	EXPECT_EQ(grip->draws, 1);
	EXPECT_EQ(pixel32(canvas, 29, 12), source(29, 12));
	EXPECT_EQ(pixel32(canvas, 31, 12), 0xff0000u);
	canvas.Unlock();
}

}  // namespace
