// A view's drawing state and its drawing into the bitmap it is attached to: a window's
// backing store or an off-screen bitmap.
#include <View.h>

#include <Bitmap.h>
#include <ColorMap.h>
#include <Painter.h>
#include <SystemPalette.h>

#include "FontEngine.h"
#include "WindowPrivate.h"

#include <algorithm>
#include <array>

using BPrivate::RoundToPixel;

namespace {

bool is_transparent(rgb_color color)
{
	return color.red == 0x77 && color.green == 0x74 && color.blue == 0x77 && color.alpha == 0;
}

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

// Pixel x of a row of a bitmap in that space, as 0xAARRGGBB, and for an 8-bit one its
// colour-map index too; false for a space that cannot be drawn.
bool source_pixel(color_space space, const uint8* row, int32 x, uint32* pixel, uint8* index)
{
	switch (space) {
		case B_CMAP8:
			*index = row[x];
			*pixel = palette_pixels()[*index];
			return true;
		case B_GRAY8:
			*pixel = 0xff000000u | ((uint32)row[x] * 0x010101u);
			return true;
		case B_RGB32:
		case B_RGBA32: {
			const uint8* p = row + 4 * x;
			*pixel = 0xff000000u | ((uint32)p[2] << 16) | ((uint32)p[1] << 8) | p[0];
			return true;
		}
		default:
			return false;
	}
}

}  // namespace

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

BPrivate::Painter BView::_Painter() const
{
	BPoint origin;
	BRect visible;
	BBitmap* bitmap = _Canvas(&origin, &visible);
	return BPrivate::Painter(bitmap, origin, visible);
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
	_Painter().FillRect(rect, fill, fHighColor, fLowColor);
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
	fPenLocation.x += _Painter().DrawCodePoint(fFont, codePoint, fPenLocation, fHighColor,
		fLowColor);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, B_ORIGIN);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL)
		return;
	BRect all = bitmap->Bounds();
	DrawBitmap(bitmap, all, all.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	if (bitmap == NULL || !bitmap->IsValid() || !bitmapRect.IsValid() || !viewRect.IsValid())
		return;
	BPoint origin;
	BRect visible;
	BBitmap* canvas = _Canvas(&origin, &visible);
	if (canvas == NULL || !canvas->IsValid())
		return;
	color_space target = canvas->ColorSpace();
	color_space source = bitmap->ColorSpace();
	if (target != B_CMAP8 && target != B_RGB32 && target != B_RGBA32)
		return;

	// Destination pixels in the canvas, and the source pixel (from the bitmap's first) that
	// each column and row shows: nearest, so a rectangle of another size is scaled.
	const int32 left = RoundToPixel(origin.x + viewRect.left);
	const int32 top = RoundToPixel(origin.y + viewRect.top);
	const int32 width = viewRect.IntegerWidth() + 1;
	const int32 height = viewRect.IntegerHeight() + 1;
	const int32 fromLeft = RoundToPixel(bitmapRect.left - bitmap->Bounds().left);
	const int32 fromTop = RoundToPixel(bitmapRect.top - bitmap->Bounds().top);
	const int32 fromWidth = bitmapRect.IntegerWidth() + 1;
	const int32 fromHeight = bitmapRect.IntegerHeight() + 1;
	const bool scaled = width != fromWidth || height != fromHeight;
	auto sourceX = [&](int32 x) {
		return fromLeft + (int32)((int64)(x - left) * fromWidth / width);
	};
	auto sourceY = [&](int32 y) {
		return fromTop + (int32)((int64)(y - top) * fromHeight / height);
	};

	int32 fromX = std::max({left, RoundToPixel(visible.left), 0});
	int32 fromY = std::max({top, RoundToPixel(visible.top), 0});
	int32 toX = std::min({left + width - 1, RoundToPixel(visible.right), canvas->Width() - 1});
	int32 toY = std::min({top + height - 1, RoundToPixel(visible.bottom),
		canvas->Height() - 1});
	// Nothing is read outside the bitmap.
	while (fromX <= toX && sourceX(fromX) < 0)
		fromX++;
	while (toX >= fromX && sourceX(toX) >= bitmap->Width())
		toX--;
	while (fromY <= toY && sourceY(fromY) < 0)
		fromY++;
	while (toY >= fromY && sourceY(toY) >= bitmap->Height())
		toY--;
	if (fromX > toX || fromY > toY)
		return;
	const BRect drawn(fromX, fromY, toX, toY);

	// Children keep their pixels: the parent draws around them.
	std::vector<BRect> children;
	std::vector<BView*> overlays;
	if ((fFlags & B_DRAW_ON_CHILDREN) == 0) {
		for (BView* child : fChildren) {
			BRect frame = child->Frame();
			frame.OffsetBy(RoundToPixel(origin.x), RoundToPixel(origin.y));
			if (is_transparent(child->ViewColor())) {
				if ((child->Flags() & B_WILL_DRAW) && frame.Intersects(drawn))
					overlays.push_back(child);
				continue;
			}
			children.push_back(frame);
		}
	}
	auto covered = [&children](int32 x, int32 y) {
		for (const BRect& rect : children) {
			if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom)
				return true;
		}
		return false;
	};

	// The window's backing store is read by the GUI thread under this lock.
	bool locked = canvas->Lock();
	const uint32* palette = palette_pixels();
	for (int32 y = fromY; y <= toY; y++) {
		const uint8* in = (const uint8*)bitmap->Bits()
			+ (ptrdiff_t)sourceY(y) * bitmap->BytesPerRow();
		uint8* out = (uint8*)canvas->Bits() + (ptrdiff_t)y * canvas->BytesPerRow();
		// The common case, a palette bitmap into the window, without a test per pixel.
		if (source == B_CMAP8 && target != B_CMAP8 && children.empty() && !scaled) {
			uint32* pixels = (uint32*)out;
			const uint8* from = in + (fromLeft - left);
			for (int32 x = fromX; x <= toX; x++)
				pixels[x] = palette[from[x]];
			continue;
		}
		for (int32 x = fromX; x <= toX; x++) {
			if (!children.empty() && covered(x, y))
				continue;
			uint32 pixel;
			uint8 index = 0;
			if (!source_pixel(source, in, sourceX(x), &pixel, &index))
				continue;
			if (target == B_CMAP8) {
				out[x] = source == B_CMAP8 ? index : index_for_color(
					(uint8)(pixel >> 16), (uint8)(pixel >> 8), (uint8)pixel);
			} else {
				((uint32*)out)[x] = pixel;
			}
		}
	}
	// A transparent child (a dragger's grip) lies over the parent's pixels: it is drawn
	// again on top of them.
	for (BView* overlay : overlays)
		overlay->Draw(overlay->Bounds());
	// Shown while the pixels are still locked, so that no repaint of the GUI's comes
	// between (in a view transaction, at its end, which locks them again). Around opaque
	// children (a control's own widget among them) only the GUI shows the window.
	if (fWindow != NULL)
		fWindow->fLink->ShowBacking(canvas, drawn, children.empty());
	if (locked)
		canvas->Unlock();
}
