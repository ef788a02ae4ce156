#include "GlyphSet.h"

#include "ClockFace.h"

#include <Bitmap.h>
#include <Font.h>
#include <Painter.h>

#include <cstdlib>

namespace {

// The defaults of a view that draws: black ink on white paper.
constexpr rgb_color kInk = {0, 0, 0, 255};
constexpr rgb_color kPaper = {255, 255, 255, 255};

}  // namespace

BBitmap** create_glyph_set()
{
	const BRect bounds(0, 0, 64, 64);
	BBitmap canvas(bounds, B_CMAP8);
	BPrivate::Painter painter(&canvas);
	BFont font(*be_bold_font);
	font.SetSize(48);
	font_height height;
	font.GetHeight(&height);
	// The bottom of the font's descent lands on the image's last row.
	const float baseline = (float)(64.0 - (double)height.descent);

	BBitmap** glyphs = (BBitmap**)malloc(kGlyphCount * sizeof(BBitmap*));
	if (glyphs != NULL) {
		for (int32 i = 0; i < kGlyphCount; i++) {
			// Erase first, so that each image holds its own character alone.
			painter.FillRect(bounds, B_SOLID_LOW, kInk, kPaper);
			painter.DrawCodePoint(font, (uint8)kGlyphCharacters[i], BPoint(0, baseline), kInk,
				kPaper);
			glyphs[i] = new BBitmap(bounds, B_CMAP8, false, false);
			glyphs[i]->SetBits(canvas.Bits(), canvas.BitsLength(), 0, B_CMAP8);
		}
	}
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

int32 ClockFace::indexFromChar(char c)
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
