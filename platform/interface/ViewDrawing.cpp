// A view's drawing state and its drawing into an off-screen bitmap.
#include <View.h>

#include <Bitmap.h>
#include <Screen.h>

#include "FontEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a view draws: its bitmap, the bitmap pixel of its (0, 0), and its visible part
// in bitmap pixels (both edges included).
struct Canvas {
	BBitmap* bitmap = NULL;
	int32 originX = 0;
	int32 originY = 0;
	int32 left = 0, top = 0, right = -1, bottom = -1;
};

int32 to_pixel(float coordinate)
{
	return (int32)std::floor(coordinate + 0.5f);
}

void write_pixel(const Canvas& canvas, int32 x, int32 y, uint8 index, rgb_color color)
{
	uint8* bits = (uint8*)canvas.bitmap->Bits();
	int32 rowBytes = canvas.bitmap->BytesPerRow();
	if (canvas.bitmap->ColorSpace() == B_CMAP8) {
		bits[(ptrdiff_t)y * rowBytes + x] = index;
		return;
	}
	// 32-bit pixels are stored blue, green, red, alpha.
	uint8* pixel = bits + (ptrdiff_t)y * rowBytes + 4 * x;
	pixel[0] = color.blue;
	pixel[1] = color.green;
	pixel[2] = color.red;
	pixel[3] = color.alpha;
}

bool drawable(const BBitmap* bitmap)
{
	color_space space = bitmap->ColorSpace();
	return bitmap->IsValid() && (space == B_CMAP8 || space == B_RGB32 || space == B_RGBA32);
}

}  // namespace

static bool make_canvas(BBitmap* bitmap, BPoint origin, BRect visible, Canvas* canvas)
{
	canvas->bitmap = bitmap;
	if (canvas->bitmap == NULL || !drawable(canvas->bitmap))
		return false;
	canvas->originX = to_pixel(origin.x);
	canvas->originY = to_pixel(origin.y);
	canvas->left = std::max(0, to_pixel(visible.left));
	canvas->top = std::max(0, to_pixel(visible.top));
	canvas->right = std::min(canvas->bitmap->Width() - 1, to_pixel(visible.right));
	canvas->bottom = std::min(canvas->bitmap->Height() - 1, to_pixel(visible.bottom));
	return canvas->left <= canvas->right && canvas->top <= canvas->bottom;
}

BBitmap* BView::_Canvas(BPoint* origin, BRect* visible) const
{
	BRect rect = Bounds();
	BPoint offset(0, 0);
	const BView* root = this;
	for (const BView* v = this; v != NULL; v = v->fParent) {
		rect.OffsetBy(v->fFrame.left, v->fFrame.top);
		offset = offset + v->fFrame.LeftTop();
		if (v->fParent != NULL)
			rect = rect & v->fParent->Bounds();
		root = v;
	}
	*origin = offset;
	*visible = rect;
	return root->fOwnerBitmap;
}

void BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	fHighColor = rgb_color{red, green, blue, alpha};
}

void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	fLowColor = rgb_color{red, green, blue, alpha};
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0)
		fFont.SetFamilyAndStyle(font->Family(), font->Style());
	if ((mask & B_FONT_SIZE) != 0)
		fFont.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}

void BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

void BView::FillRect(BRect rect, pattern fill)
{
	Canvas canvas;
	BPoint origin;
	BRect visible;
	BBitmap* bitmap = _Canvas(&origin, &visible);
	if (!make_canvas(bitmap, origin, visible, &canvas))
		return;
	int32 left = std::max(canvas.left, canvas.originX + to_pixel(rect.left));
	int32 top = std::max(canvas.top, canvas.originY + to_pixel(rect.top));
	int32 right = std::min(canvas.right, canvas.originX + to_pixel(rect.right));
	int32 bottom = std::min(canvas.bottom, canvas.originY + to_pixel(rect.bottom));
	if (left > right || top > bottom)
		return;

	BScreen screen;
	uint8 highIndex = screen.IndexForColor(fHighColor);
	uint8 lowIndex = screen.IndexForColor(fLowColor);
	for (int32 y = top; y <= bottom; y++) {
		// The pattern is anchored to the view's own coordinates.
		uint8 bits = fill.data[(uint32)(y - canvas.originY) % 8];
		for (int32 x = left; x <= right; x++) {
			bool high = (bits & (0x80 >> ((uint32)(x - canvas.originX) % 8))) != 0;
			write_pixel(canvas, x, y, high ? highIndex : lowIndex,
				high ? fHighColor : fLowColor);
		}
	}
}

void BView::DrawChar(char c)
{
	_DrawCodePoint((uint8)c);
}

void BView::DrawChar(char c, BPoint where)
{
	MovePenTo(where);
	DrawChar(c);
}

void BView::DrawString(const char* string)
{
	if (string == NULL)
		return;
	while (*string != '\0')
		_DrawCodePoint(BPrivate::next_code_point(&string));
}

void BView::DrawString(const char* string, BPoint where)
{
	MovePenTo(where);
	DrawString(string);
}

void BView::Sync() const
{
}

void BView::Flush() const
{
}

void BView::_DrawCodePoint(uint32 codePoint)
{
	BPrivate::GlyphRaster glyph;
	if (!BPrivate::render_glyph(fFont, codePoint, &glyph)) {
		fPenLocation.x += BPrivate::glyph_advance(fFont, codePoint);
		return;
	}
	Canvas canvas;
	BPoint origin;
	BRect visible;
	BBitmap* bitmap = _Canvas(&origin, &visible);
	if (make_canvas(bitmap, origin, visible, &canvas)) {
		// Glyphs sit on whole pixels, so hinted stems stay sharp.
		int32 penX = canvas.originX + to_pixel(fPenLocation.x) + glyph.left;
		int32 penY = canvas.originY + to_pixel(fPenLocation.y) - glyph.top;
		BScreen screen;
		int16 indexForCoverage[256];
		std::fill(indexForCoverage, indexForCoverage + 256, -1);
		for (int32 gy = 0; gy < glyph.rows; gy++) {
			int32 y = penY + gy;
			if (y < canvas.top || y > canvas.bottom)
				continue;
			for (int32 gx = 0; gx < glyph.width; gx++) {
				int32 x = penX + gx;
				uint8 coverage = glyph.coverage[(size_t)gy * glyph.width + gx];
				if (coverage == 0 || x < canvas.left || x > canvas.right)
					continue;
				// The blend of pen and paper, rounded to the nearest level.
				auto mix = [coverage](uint8 low, uint8 high) {
					return (uint8)((low * (255 - coverage) + high * coverage + 127) / 255);
				};
				rgb_color color = {mix(fLowColor.red, fHighColor.red),
					mix(fLowColor.green, fHighColor.green),
					mix(fLowColor.blue, fHighColor.blue),
					mix(fLowColor.alpha, fHighColor.alpha)};
				if (indexForCoverage[coverage] < 0)
					indexForCoverage[coverage] = screen.IndexForColor(color);
				write_pixel(canvas, x, y, (uint8)indexForCoverage[coverage], color);
			}
		}
	}
	fPenLocation.x += glyph.advance;
}

