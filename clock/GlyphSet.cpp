#include "GlyphSet.h"

#include <Bitmap.h>
#include <Font.h>
#include <View.h>

#include <cstdlib>

BBitmap** create_glyph_set()
{
	const BRect bounds(0, 0, 64, 64);
	BBitmap* canvas = new BBitmap(bounds, B_CMAP8, true, false);
	canvas->Lock();
	BView* view = new BView(bounds, "tmp_view", 0, 0);
	canvas->AddChild(view);

	// The font is set only once the view is attached, as a drawing view wants.
	view->SetFont(be_bold_font, B_FONT_ALL);
	view->SetFontSize(48);
	font_height height;
	view->GetFontHeight(&height);
	// The bottom of the font's descent lands on the image's last row.
	const float baseline = (float)(64.0 - (double)height.descent);

	BBitmap** glyphs = (BBitmap**)malloc(kGlyphCount * sizeof(BBitmap*));
	if (glyphs != NULL) {
		for (int32 i = 0; i < kGlyphCount; i++) {
			// Erase first, so that each image holds its own character alone.
			view->FillRect(bounds, B_SOLID_LOW);
			view->DrawChar(kGlyphCharacters[i], BPoint(0, baseline));
			view->Sync();
			glyphs[i] = new BBitmap(bounds, B_CMAP8, false, false);
			glyphs[i]->SetBits(canvas->Bits(), canvas->BitsLength(), 0, B_CMAP8);
		}
	}

	canvas->Unlock();
	// Takes the attached view with it.
	delete canvas;
	return glyphs;
}

void delete_glyph_set(BBitmap** glyphs)
{
	if (glyphs == NULL)
		return;
	for (int32 i = 0; i < kGlyphCount; i++)
		delete glyphs[i];
	free(glyphs);
}

#include "MorphodromeView.h"

int32 MorphodromeView::indexFromChar(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c == ':')
		return 10;
	if (c == '-')
		return 11;
	// Anything else is drawn as the glyph of "0".
	return 0;
}
