// A view's drawing state and its drawing into the bitmap it is attached to: a window's
// backing store or an off-screen bitmap.
#include <View.h>

#include <Bitmap.h>
#include <BitmapCopy.h>
#include <Painter.h>

#include "FontEngine.h"
#include "WindowPrivate.h"

#include <vector>

using BPrivate::RoundToPixel;

namespace {

bool is_transparent(rgb_color color)
{
	return color.red == 0x77 && color.green == 0x74 && color.blue == 0x77 && color.alpha == 0;
}

// The view's children over the drawn area: the opaque ones keep their pixels (the view
// draws around them); the transparent ones that draw (a dragger's grip) are drawn again
// over the view's pixels. Children of a view that draws on them do neither.
void children_over(const BView* view, BPoint origin, BRect drawn, std::vector<BRect>* kept,
	std::vector<BView*>* overlays)
{
	if ((view->Flags() & B_DRAW_ON_CHILDREN) != 0)
		return;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		BRect frame = child->Frame();
		frame.OffsetBy(RoundToPixel(origin.x), RoundToPixel(origin.y));
		if (!is_transparent(child->ViewColor()))
			kept->push_back(frame);
		else if ((child->Flags() & B_WILL_DRAW) && frame.Intersects(drawn))
			overlays->push_back(child);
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
	if (canvas == NULL || !canvas->IsValid() || !BPrivate::CanCopyInto(canvas->ColorSpace()))
		return;
	BPrivate::BitmapPlacement placement;
	if (!BPrivate::PlaceBitmap(*bitmap, bitmapRect, viewRect, origin, visible, *canvas,
			&placement))
		return;
	const BRect drawn = placement.Drawn();
	std::vector<BRect> kept;
	std::vector<BView*> overlays;
	children_over(this, origin, drawn, &kept, &overlays);

	// The window's backing store is read by the GUI thread under this lock.
	bool locked = canvas->Lock();
	BPrivate::CopyBitmap(*bitmap, canvas, placement, kept);
	for (BView* overlay : overlays)
		overlay->Draw(overlay->Bounds());
	// Shown while the pixels are still locked, so that no repaint of the GUI's comes
	// between. Around opaque children (a control's own widget among them) only the GUI
	// shows the window.
	if (fWindow != NULL)
		fWindow->_ShowDrawn(canvas, drawn, kept.empty());
	if (locked)
		canvas->Unlock();
}
