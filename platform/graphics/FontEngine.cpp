#include "FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include "EnvironmentPrivate.h"
#include "LeakCheckPrivate.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#if defined(LEAK_CHECKED)
// FcInit loses a few hundred bytes of its own on every run; that is not ours to report.
// One list for the whole process: further system-library entries belong here too.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif

namespace BPrivate {

namespace {

struct Engine {
	std::mutex lock;
	FT_Library library = NULL;
	bool fontconfigReady = false;
	// Faces by "family\nstyle"; a NULL entry remembers that nothing could be opened.
	std::map<std::string, FT_Face> faces;

	// Both libraries stay loaded for the life of the process: glyphs can be asked for
	// from static destructors of other objects.
	bool Ready()
	{
		if (library == NULL || !fontconfigReady) {
			// Both read the environment as they start, perhaps while the toolkit's
			// start on another thread changes it; so does the first match.
			std::lock_guard<std::mutex> guard(environment_lock());
			if (library == NULL && FT_Init_FreeType(&library) != 0)
				library = NULL;
			if (!fontconfigReady)
				fontconfigReady = FcInit() == FcTrue;
		}
		return library != NULL && fontconfigReady;
	}
};

Engine& engine()
{
	// Built at the first call, so it is there for the fonts Font.cpp creates during static
	// initialisation, whatever the order.
	static Engine* sEngine = new Engine;
	return *sEngine;
}

std::string fc_string(FcPattern* pattern, const char* object)
{
	FcChar8* value = NULL;
	if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == NULL)
		return std::string();
	// The pattern owns the characters, so they are copied before the caller destroys it.
	return std::string(reinterpret_cast<const char*>(value));
}

// Matches a fontconfig pattern and opens the best face; NULL when there is none.
FcPattern* match(FcPattern* pattern)
{
	// The first substitution reads the language from the environment.
	std::lock_guard<std::mutex> guard(environment_lock());
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* found = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);
	return found;
}

FT_Face face_for(Engine& e, const BFont& font)
{
	std::string key = std::string(font.Family()) + "\n" + font.Style();
	auto it = e.faces.find(key);
	if (it != e.faces.end())
		return it->second;

	FT_Face face = NULL;
	if (e.Ready()) {
		FcPattern* pattern = FcPatternCreate();
		// An empty name is left out of the pattern, which leaves that choice to fontconfig.
		if (font.Family()[0] != '\0')
			FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)font.Family());
		if (font.Style()[0] != '\0')
			FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)font.Style());
		FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
		FcPattern* found = match(pattern);
		if (found != NULL) {
			std::string file = fc_string(found, FC_FILE);
			// One file can hold several faces; index stays 0 when the pattern gives none.
			int index = 0;
			FcPatternGetInteger(found, FC_INDEX, 0, &index);
			if (!file.empty() && FT_New_Face(e.library, file.c_str(), index, &face) != 0)
				face = NULL;
			FcPatternDestroy(found);
		}
	}
	e.faces[key] = face;
	return face;
}

// Sets the face to the font's size: points are pixels, as on a 72 dpi screen.
bool sized_face(Engine& e, const BFont& font, FT_Face* out)
{
	FT_Face face = face_for(e, font);
	if (face == NULL || font.Size() <= 0)
		return false;
	// FreeType takes sizes in 64ths of a point: 10 becomes 640. Fonts that differ only in size
	// share one face, so the size has to be set again before every glyph load.
	FT_F26Dot6 size = (FT_F26Dot6)std::lround(font.Size() * 64.0);
	if (size < 1 || FT_Set_Char_Size(face, 0, size, 72, 72) != 0)
		return false;
	*out = face;
	return true;
}

}  // namespace

bool resolve_system_font(system_font_kind kind, std::string* family, std::string* style)
{
	family->clear();
	style->clear();
	Engine& e = engine();
	std::lock_guard<std::mutex> guard(e.lock);
	if (!e.Ready())
		return false;
	const char* name = kind == kSystemBold ? "sans-serif:bold"
		: kind == kSystemFixed ? "monospace" : "sans-serif";
	FcPattern* pattern = FcNameParse((const FcChar8*)name);
	if (pattern == NULL)
		return false;
	FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
	FcPattern* found = match(pattern);
	if (found == NULL)
		return false;
	*family = fc_string(found, FC_FAMILY);
	*style = fc_string(found, FC_STYLE);
	FcPatternDestroy(found);
	return !family->empty();
}

bool font_height_of(const BFont& font, font_height* height)
{
	// Zeroed first, so that a failure leaves all three values at 0.
	height->ascent = height->descent = height->leading = 0;
	Engine& e = engine();
	std::lock_guard<std::mutex> guard(e.lock);
	FT_Face face = face_for(e, font);
	if (face == NULL || face->units_per_EM == 0)
		return false;
	// Exact scaling of the design metrics; FreeType's own size metrics are rounded.
	double scale = (double)font.Size() / face->units_per_EM;
	// The descender is negative below the baseline, hence the sign change. With 1000 units per em,
	// ascender 800, descender -200, height 1200 and size 10, the scale is 0.01, giving ascent 8,
	// descent 2 and leading 2.
	height->ascent = (float)(face->ascender * scale);
	height->descent = (float)(-face->descender * scale);
	double leading = (face->height - face->ascender + face->descender) * scale;
	height->leading = (float)(leading > 0 ? leading : 0);
	return true;
}

bool render_glyph(const BFont& font, uint32 codePoint, GlyphRaster* raster)
{
	*raster = GlyphRaster();
	Engine& e = engine();
	std::lock_guard<std::mutex> guard(e.lock);
	FT_Face face;
	if (!sized_face(e, font, &face))
		return false;
	FT_UInt index = FT_Get_Char_Index(face, codePoint);
	// Index 0 is the face's missing-glyph entry and counts as a failure, so no placeholder box is
	// drawn.
	if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0
		|| FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
		return false;

	const FT_GlyphSlot slot = face->glyph;
	const FT_Bitmap& bitmap = slot->bitmap;
	// The copy below takes one byte per pixel, which holds only for this mode.
	if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
		return false;
	raster->width = bitmap.width;
	raster->rows = bitmap.rows;
	raster->left = slot->bitmap_left;
	raster->top = slot->bitmap_top;
	raster->advance = slot->advance.x / 64.0f;
	raster->coverage.resize((size_t)raster->width * raster->rows);
	for (int32 y = 0; y < raster->rows; y++) {
		// FreeType's rows may be padded to pitch bytes, while coverage is packed at width bytes a
		// row, so rows are copied one by one.
		const unsigned char* row = bitmap.buffer + (ptrdiff_t)y * bitmap.pitch;
		memcpy(raster->coverage.data() + (size_t)y * raster->width, row, raster->width);
	}
	return true;
}

float glyph_advance(const BFont& font, uint32 codePoint)
{
	Engine& e = engine();
	std::lock_guard<std::mutex> guard(e.lock);
	FT_Face face;
	if (!sized_face(e, font, &face))
		return 0;
	FT_UInt index = FT_Get_Char_Index(face, codePoint);
	if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
		return 0;
	return face->glyph->advance.x / 64.0f;
}

uint32 next_code_point(const char** string)
{
	// Callers test for the terminator first: on a NUL this would return 0 and step past the end of
	// the string.
	const unsigned char* s = (const unsigned char*)*string;
	uint32 c = s[0];
	int32 length = 1;
	uint32 minimum = 0;
	// Continuation bytes (0x80 to 0xbf) and bytes from 0xf8 up cannot start a sequence.
	if (c >= 0xf8 || (c >= 0x80 && c < 0xc0)) {
		*string += 1;
		return 0xfffd;
	}
	if (c >= 0xf0) {
		length = 4; c &= 0x07; minimum = 0x10000;
	} else if (c >= 0xe0) {
		length = 3; c &= 0x0f; minimum = 0x800;
	} else if (c >= 0xc0) {
		length = 2; c &= 0x1f; minimum = 0x80;
	}
	for (int32 i = 1; i < length; i++) {
		// A terminator is no continuation byte either, so a sequence cut short stops here and
		// nothing after the NUL is read.
		if ((s[i] & 0xc0) != 0x80) {
			*string += 1;
			return 0xfffd;
		}
		// Each byte adds six bits: e2 82 ac starts as 0x2, then becomes 0x82, then 0x20ac.
		c = (c << 6) | (s[i] & 0x3f);
	}
	*string += length;
	// Refuses overlong forms (c0 80 gives 0, below 0x80), surrogates and values past the Unicode
	// range. The whole sequence has been passed by now and yields one U+FFFD.
	if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
		return 0xfffd;
	return c;
}

}  // namespace BPrivate
