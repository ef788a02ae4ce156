/* A font: family, style and size, a plain value that can be copied freely. Glyphs come from
   FreeType; families are found through fontconfig. */
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which properties BView::SetFont takes from the font it is given.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000ff
};

struct font_height {
	float ascent;
	float descent;
	float leading;
};

class BFont {
public:
	// A copy of be_plain_font.
	BFont();
	BFont(const BFont& font);
	BFont& operator=(const BFont& font);
	// family and style as fontconfig names them ("DejaVu Sans", "Bold").
	BFont(const char* family, const char* style, float size);

	// Always B_OK: an unknown pair falls back to the face fontconfig matches best.
	status_t SetFamilyAndStyle(const char* family, const char* style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	const char* Family() const;
	const char* Style() const;

	void SetSize(float size);
	float Size() const { return fSize; }

	// Scaled from the face's own metrics, not rounded to whole pixels. All zero when
	// no face of this family can be opened.
	void GetHeight(font_height* height) const;
	// Sum of the advances of a UTF-8 string's characters, in pixels.
	float StringWidth(const char* string) const;

	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const { return !(*this == other); }

private:
	// A system font's names are found when one of them is first used.
	const BFont& Found() const;

	font_family fFamily;
	font_style fStyle;
	float fSize;
};

// The system's sans-serif faces (regular and bold) and its monospace face, at 12 points.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
