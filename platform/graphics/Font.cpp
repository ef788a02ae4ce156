/*
 * Holds a font as two bounded names and a size, and puts off naming the three shared system fonts
 * until something reads their names. Each read of the names passes through Found(), which runs the
 * fontconfig search once for all three. Measuring is left to the font engine, which asks back
 * through Family() and Style().
 */
#include <Font.h>

#include "FontEngine.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// strncpy adds no terminator when the name fills the buffer, hence the last line. Family and style
// lengths are equal, so one constant serves both.
void copy_name(char* to, const char* from)
{
	strncpy(to, from != NULL ? from : "", B_FONT_FAMILY_LENGTH);
	to[B_FONT_FAMILY_LENGTH] = '\0';
}

// The sizes the platform's own desktop used: window layouts count on a 10-point plain face
// (a check box frame 10 pixels high, a 15-pixel menu bar). Their names come from
// fontconfig, which takes milliseconds to read its configuration: not while the program
// loads, but at their first use, on whichever thread that is.
BFont sPlainFont("", "", 10);
BFont sBoldFont("", "", 12);
BFont sFixedFont("", "", 12);
std::once_flag sFound;

// Nothing called in here may go through Found() on a system font: that would enter call_once again
// from inside itself and deadlock.
void find_system_fonts()
{
	std::call_once(sFound, [] {
		const std::pair<BPrivate::system_font_kind, BFont*> fonts[] = {
			{BPrivate::kSystemPlain, &sPlainFont}, {BPrivate::kSystemBold, &sBoldFont},
			{BPrivate::kSystemFixed, &sFixedFont}};
		for (const auto& [kind, font] : fonts) {
			std::string family, style;
			BPrivate::resolve_system_font(kind, &family, &style);
			font->SetFamilyAndStyle(family.c_str(), style.c_str());
		}
	});
}

}  // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	: BFont(sPlainFont)
{
}

BFont::BFont(const BFont& font)
{
	// The names have to be found before they are copied: Found() knows the system fonts by
	// address, so a copy would keep its empty names.
	const BFont& from = font.Found();
	memcpy(fFamily, from.fFamily, sizeof(fFamily));
	memcpy(fStyle, from.fStyle, sizeof(fStyle));
	fSize = from.fSize;
}

BFont& BFont::operator=(const BFont& font)
{
	if (this != &font) {
		const BFont& from = font.Found();
		memcpy(fFamily, from.fFamily, sizeof(fFamily));
		memcpy(fStyle, from.fStyle, sizeof(fStyle));
		fSize = from.fSize;
	}
	return *this;
}

const BFont& BFont::Found() const
{
	if (this == &sPlainFont || this == &sBoldFont || this == &sFixedFont)
		find_system_fonts();
	return *this;
}

const char* BFont::Family() const
{
	return Found().fFamily;
}

const char* BFont::Style() const
{
	return Found().fStyle;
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
	Found();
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
	// next_code_point moves string on by at least one byte, even over malformed text, so the loop
	// reaches the terminator. A character without a glyph adds 0.
	float width = 0;
	while (*string != '\0')
		width += BPrivate::glyph_advance(*this, BPrivate::next_code_point(&string));
	return width;
}

bool BFont::operator==(const BFont& other) const
{
	// Sizes are compared first, so fonts of different sizes need no search for names.
	return fSize == other.fSize && strcmp(Family(), other.Family()) == 0
		&& strcmp(Style(), other.Style()) == 0;
}
