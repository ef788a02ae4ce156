// A view's drawing state and its drawing into an off-screen bitmap.
#include <View.h>

#include <Bitmap.h>
#include <Painter.h>

#include "FontEngine.h"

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
