/* FreeType and fontconfig behind BFont and BView's text drawing. Every entry point takes one
   process-wide lock: FreeType faces may not be used from two threads at once. */
#ifndef _FONT_ENGINE_H
#define _FONT_ENGINE_H

#include <Font.h>

#include <string>
#include <vector>

namespace BPrivate {

// One rendered glyph: 8-bit coverage (0 = none, 255 = fully covered), placed so that its
// top-left pixel lies 'left' pixels right of the pen and 'top' pixels above the baseline.
struct GlyphRaster {
	int32 width = 0;
	int32 rows = 0;
	int32 left = 0;
	int32 top = 0;
	float advance = 0;
	std::vector<uint8> coverage;
};

enum system_font_kind { kSystemPlain, kSystemBold, kSystemFixed };

// The family and style fontconfig picks for the system font of that kind; false (and
// empty names) when fontconfig finds nothing.
bool resolve_system_font(system_font_kind kind, std::string* family, std::string* style);

bool font_height_of(const BFont& font, font_height* height);
// false when the font has no face or the face has no glyph for the character.
bool render_glyph(const BFont& font, uint32 codePoint, GlyphRaster* raster);
float glyph_advance(const BFont& font, uint32 codePoint);

// Decodes one UTF-8 sequence at *string and moves past it; malformed bytes come out as
// U+FFFD one byte at a time.
uint32 next_code_point(const char** string);

}  // namespace BPrivate

#endif
