/* The twelve glyph images of the clock face, one per character of kGlyphCharacters. */
#ifndef GLYPH_SET_H
#define GLYPH_SET_H

#include <SupportDefs.h>

class BBitmap;

constexpr const char* kGlyphCharacters = "0123456789:-";
constexpr int32 kGlyphCount = 12;

// A malloc'ed block of twelve 65 x 65 B_CMAP8 images of the bold system font at 48 points:
// byte 0 marks the ink (GlyphInk.h), every other pixel holds the nearest non-zero shade.
// The first call after prepare_glyph_set takes the set made there.
BBitmap** create_glyph_set();
// Makes a glyph set on a thread of its own, the system font's lookup in fontconfig
// included: a program's start calls it before it starts its toolkit, which then does not
// wait for it. A set already being made is not made again.
void prepare_glyph_set();
// Deletes every image that is set and frees the block; NULL is allowed.
void delete_glyph_set(BBitmap** glyphs);

#endif
