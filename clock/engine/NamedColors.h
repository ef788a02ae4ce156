#ifndef NAMED_COLORS_H
#define NAMED_COLORS_H

#include <SupportDefs.h>

struct NamedColor {
	const char* name;
	uint8 red;
	uint8 green;
	uint8 blue;
};

// 234 named rows and a last row with a NULL name and black.
constexpr int32 kNamedColorRows = 235;
extern const NamedColor gNamedColors[kNamedColorRows];
extern const int32 gNamedColorCount;

#endif
