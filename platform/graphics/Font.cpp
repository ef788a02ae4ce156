/*
 * Keeps a font as two fixed-size names and a size, and passes all measuring to the font engine.
 * The three system fonts are built during static initialisation by asking the engine for their
 * names. If that finds nothing the names stay empty, and the engine then matches without them.
 */
#include <Font.h>

#include "FontEngine.h"

#include <cstring>
#include <string>

namespace {

void copy_name(char* to, const char* from)
{
	// strncpy fills the rest of the buffer with zeros, so GetFamilyAndStyle can copy whole arrays.
	// Longer names are cut to 63 bytes. Styles share this limit because both lengths are equal.
	strncpy(to, from != NULL ? from : "", B_FONT_FAMILY_LENGTH);
	to[B_FONT_FAMILY_LENGTH] = '\0';
}

BFont system_font(BPrivate::system_font_kind kind, float size)
{
	std::string family, style;
	BPrivate::resolve_system_font(kind, &family, &style);
	return BFont(family.c_str(), style.c_str(), size);
}

// The sizes the platform's own desktop used: window layouts count on a 10-point plain face
// (a check box frame 10 pixels high, a 15-pixel menu bar).
const BFont sPlainFont = system_font(BPrivate::kSystemPlain, 10);
const BFont sBoldFont = system_font(BPrivate::kSystemBold, 12);
const BFont sFixedFont = system_font(BPrivate::kSystemFixed, 12);

}  // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	: BFont(sPlainFont)
{
}

BFont::BFont(const char* family, const char* style, float size)
	: fSize(size)
{
	copy_name(fFamily, family);
	copy_name(fStyle, style);
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != NULL)
		copy_name(fFamily, family);
	if (style != NULL)
		copy_name(fStyle, style);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		memcpy(*family, fFamily, sizeof(font_family));
	if (style != NULL)
		memcpy(*style, fStyle, sizeof(font_style));
}

void BFont::SetSize(float size)
{
	fSize = size;
}

void BFont::GetHeight(font_height* height) const
{
	if (height != NULL)
		BPrivate::font_height_of(*this, height);
}

float BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	float width = 0;
	// next_code_point moves string itself, by at least one byte and never beyond the terminator,
	// so the loop ends on malformed text too.
	while (*string != '\0')
		width += BPrivate::glyph_advance(*this, BPrivate::next_code_point(&string));
	return width;
}

bool BFont::operator==(const BFont& other) const
{
	return fSize == other.fSize && strcmp(fFamily, other.fFamily) == 0
		&& strcmp(fStyle, other.fStyle) == 0;
}
