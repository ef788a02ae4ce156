#include "GlyphSet.h"

#include "ClockFace.h"
#include "GlyphInk.h"

#include <Bitmap.h>
#include <ColorMap.h>
#include <Font.h>
#include <Painter.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <mutex>
#include <vector>

namespace {

// The defaults of a view that draws: black ink on white paper.
constexpr rgb_color kInk = {0, 0, 0, 255};
constexpr rgb_color kPaper = {255, 255, 255, 255};

BBitmap** render_glyph_set();

// The set prepare_glyph_set makes, until a face takes it; one the program ends before
// taking is deleted then.
struct PreparedSet {
	std::mutex lock;
	std::future<BBitmap**> set;

	~PreparedSet()
	{
		if (set.valid())
			delete_glyph_set(set.get());
	}
} sPrepared;

}  // namespace

void prepare_glyph_set()
{
	std::lock_guard<std::mutex> guard(sPrepared.lock);
	if (!sPrepared.set.valid())
		sPrepared.set = std::async(std::launch::async, render_glyph_set);
}

BBitmap** create_glyph_set()
{
	std::future<BBitmap**> prepared;
	{
		std::lock_guard<std::mutex> guard(sPrepared.lock);
		prepared = std::move(sPrepared.set);
	}
	return prepared.valid() ? prepared.get() : render_glyph_set();
}

namespace {

BBitmap** render_glyph_set()
{
	const BRect bounds(0, 0, 64, 64);
	// Drawn in 32 bits, where black on white keeps each pixel's coverage exact; the images
	// then get their ink from the coverage, and their edges the nearest shade of the map.
	BBitmap canvas(bounds, B_RGB32);
	BPrivate::Painter painter(&canvas);
	BFont font(*be_bold_font);
	font.SetSize(48);
	font_height height;
	font.GetHeight(&height);
	// The bottom of the font's descent lands on the image's last row.
	const float baseline = (float)(64.0 - (double)height.descent);
	const int32 width = canvas.Width(), rows = canvas.Height();

	BBitmap** glyphs = (BBitmap**)malloc(kGlyphCount * sizeof(BBitmap*));
	if (glyphs != NULL) {
		std::vector<uint8> coverage((size_t)width * rows);
		for (int32 i = 0; i < kGlyphCount; i++) {
			// Erase first, so that each image holds its own character alone.
			painter.FillRect(bounds, B_SOLID_LOW, kInk, kPaper);
			painter.DrawCodePoint(font, (uint8)kGlyphCharacters[i], BPoint(0, baseline), kInk,
				kPaper);
			const uint8* drawn = (const uint8*)canvas.Bits();
			for (int32 y = 0; y < rows; y++) {
				for (int32 x = 0; x < width; x++) {
					// Pixels are blue, green, red, alpha; any of the three is the grey.
					coverage[(size_t)y * width + x]
						= 255 - drawn[(size_t)y * canvas.BytesPerRow() + 4 * x];
				}
			}
			const std::vector<bool> ink = ink_of_coverage(coverage, width, rows);
			BBitmap* glyph = new BBitmap(bounds, B_CMAP8, false, false);
			uint8* bits = (uint8*)glyph->Bits();
			for (int32 y = 0; y < rows; y++) {
				for (int32 x = 0; x < width; x++) {
					const size_t at = (size_t)y * width + x;
					const uint8 grey = 255 - coverage[at];
					// A shade next to black is still no ink.
					bits[(size_t)y * glyph->BytesPerRow() + x] = ink[at] ? 0
						: std::max<uint8>(1, index_for_color(grey, grey, grey));
				}
			}
			glyphs[i] = glyph;
		}
	}
	return glyphs;
}

}  // namespace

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
