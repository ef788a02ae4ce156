/*
 * Precomputes a terminal colour for each of the 256 system colours, so that later lookups are
 * plain array reads. The constructor converts each entry for the chosen depth, using a
 * nearest-colour search where the terminal's palette is smaller, then separates digit and
 * background if eight colours made them equal.
 */
#include "TermPalette.h"

#include <ColorMap.h>

namespace {

// Squared, which ranks colours as the root would; the largest value, 3 * 255 * 255 = 195075, fits
// easily.
int32 distance(int32 r, int32 g, int32 b, int32 r2, int32 g2, int32 b2)
{
	return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// The levels of the xterm palette's 6 x 6 x 6 cube (entries 16 to 231); its grey ramp
// (232 to 255) runs 8, 18, ... 238.
constexpr int32 kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

uint32 nearest_xterm(const rgb_color& c)
{
	uint32 best = 16;
	int32 bestDistance = -1;
	for (int32 i = 0; i < 216; i++) {
		// i counts in base 6 with red as the highest digit: pure red is i = 180 (5, 0, 0), entry
		// 196.
		int32 d = distance(c.red, c.green, c.blue, kCubeLevels[i / 36], kCubeLevels[i / 6 % 6],
			kCubeLevels[i % 6]);
		if (bestDistance < 0 || d < bestDistance) {
			best = 16 + i;
			bestDistance = d;
		}
	}
	for (int32 i = 0; i < 24; i++) {
		int32 level = 8 + 10 * i;
		int32 d = distance(c.red, c.green, c.blue, level, level, level);
		// Strictly less, so on a tie the cube entry stays.
		if (d < bestDistance) {
			best = 232 + i;
			bestDistance = d;
		}
	}
	return best;
}

// The Linux console's eight: black, red, green, brown, blue, magenta, cyan, light grey.
constexpr rgb_color kAnsi[8] = {{0, 0, 0, 255}, {170, 0, 0, 255}, {0, 170, 0, 255},
	{170, 85, 0, 255}, {0, 0, 170, 255}, {170, 0, 170, 255}, {0, 170, 170, 255},
	{170, 170, 170, 255}};

uint32 nearest_ansi(const rgb_color& c)
{
	uint32 best = 0;
	for (uint32 i = 1; i < 8; i++) {
		if (distance(c.red, c.green, c.blue, kAnsi[i].red, kAnsi[i].green, kAnsi[i].blue)
			< distance(c.red, c.green, c.blue, kAnsi[best].red, kAnsi[best].green,
				kAnsi[best].blue))
			best = i;
	}
	return best;
}

}  // namespace

TermPalette::TermPalette(ColorDepth depth, uint8 background, uint8 digit)
	: fDepth(depth), fBackground(background)
{
	const rgb_color* list = system_colors()->color_list;
	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = list[i];
		switch (depth) {
			case ColorDepth::kTrueColor:
				fColors[i] = ((uint32)c.red << 16) | ((uint32)c.green << 8) | c.blue;
				break;
			case ColorDepth::k256:
				fColors[i] = nearest_xterm(c);
				break;
			case ColorDepth::k8:
				fColors[i] = nearest_ansi(c);
				break;
			case ColorDepth::kNone:
				fColors[i] = i == background ? 0 : 1;
				break;
		}
	}
	if (depth == ColorDepth::k8 && fColors[digit] == fColors[background]) {
		const rgb_color& b = list[background];
		// The weights add up to 1000, so the limit is brightness 128 on the 0 to 255 scale.
		const bool light = b.red * 299 + b.green * 587 + b.blue * 114 >= 128 * 1000;
		// Grey 100 is nearest to colour 7 yet counts as dark, so the digit first gets 7, and the
		// check below makes it 0.
		fColors[digit] = light ? 0 : 7;
		// A background that is itself black or light grey gets the other one.
		if (fColors[digit] == fColors[background])
			fColors[digit] = 7 - fColors[digit];
	}
}
