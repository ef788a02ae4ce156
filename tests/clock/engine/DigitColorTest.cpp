// The digits' colour on every background: the screen's inverse where it can be read, black or
// white where it cannot, and nothing else changed.
#include "FaceFixture.h"

#include <DigitColor.h>
#include <NamedColors.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// The names whose inverse stands out from their background by less than 1.5 : 1. Gray,
// Gray49 to Gray51 and SlateGray are their own inverse (the colour map's grey 128), the other
// greys and LightSlateGray 16 levels from it; the rest differ from it mostly in hue.
const std::set<std::string> kTooCloseToRead = {
	"CadetBlue", "chocolate", "Coral", "DarkTurquoise", "DodgerBlue", "ForestGreen", "Gray",
	"Gray46", "Gray47", "Gray48", "Gray49", "Gray50", "Gray51", "Gray52", "Gray53", "Gray54",
	"Gray55", "HotPink", "LightSlateBlue", "LightSlateGray", "LimeGreen", "MediumAquamarine",
	"MediumForestGreen", "MediumOrchid", "MediumPurple", "MediumSpringGreen", "OliveDrab",
	"PaleVioletRed", "SeaGreen", "SlateGray", "SpringGreen", "tomato",
};

// The guidelines' formula written out on its own, to hold the clock's against.
double reference_luminance(const rgb_color& c)
{
	double shares[3];
	const uint8 components[3] = {c.red, c.green, c.blue};
	for (int i = 0; i < 3; i++) {
		const double v = components[i] / 255.0;
		shares[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
	}
	return 0.2126 * shares[0] + 0.7152 * shares[1] + 0.0722 * shares[2];
}

double reference_contrast(uint8 entryA, uint8 entryB)
{
	const double a = reference_luminance(color_for_index(entryA));
	const double b = reference_luminance(color_for_index(entryB));
	return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(DigitColorTest, ContrastRatiosAreTheGuidelinesOwn)
{
	const struct Case {
		rgb_color a, b;
		double ratio;
	} cases[] = {
		{{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},
		{{255, 255, 255, 255}, {0, 0, 0, 255}, 21.0},
		{{128, 128, 128, 255}, {128, 128, 128, 255}, 1.0},
		// Published examples: #777777 and #767676 on white, pure red, green and blue on black.
		{{0x77, 0x77, 0x77, 255}, {255, 255, 255, 255}, 4.478},
		{{0x76, 0x76, 0x76, 255}, {255, 255, 255, 255}, 4.542},
		{{255, 0, 0, 255}, {0, 0, 0, 255}, 5.252},
		{{0, 255, 0, 255}, {0, 0, 0, 255}, 15.304},
		{{0, 0, 255, 255}, {0, 0, 0, 255}, 2.444},
	};
	for (const Case& c : cases) {
		EXPECT_NEAR(contrast_ratio(c.a, c.b), c.ratio, 0.001)
			<< (int)c.a.red << "," << (int)c.a.green << "," << (int)c.a.blue << " on "
			<< (int)c.b.red << "," << (int)c.b.green << "," << (int)c.b.blue;
	}
}

class NamedDigitColorTest : public FaceTest {};

TEST_F(NamedDigitColorTest, EveryBackgroundsDigitsCanBeReadAndOnlyTooCloseInversesChange)
{
	const color_map* map = system_colors();
	const uint8 black = index_for_color(0, 0, 0);
	const uint8 white = index_for_color(255, 255, 255);
	ASSERT_EQ(color_for_index(black).red + color_for_index(black).blue, 0);
	ASSERT_EQ(color_for_index(white).green, 255);
	auto face = MakeFace("Black");
	std::set<std::string> changed;
	for (int32 i = 0; i < gNamedColorCount; i++) {
		const NamedColor& row = gNamedColors[i];
		SCOPED_TRACE(row.name);
		face->SetNumberColor(row.name);
		const uint8 background = face->BackgroundIndex();
		ASSERT_EQ(background, index_for_color(row.red, row.green, row.blue));
		// What the digits were before: the screen's inverse of the background.
		const uint8 inverse = map->inversion_map[background];
		const uint8 digits = face->DigitIndex();
		EXPECT_GE(reference_contrast(digits, background), kLeastDigitContrast);
		if (digits == inverse)
			continue;
		changed.insert(row.name);
		EXPECT_LT(reference_contrast(inverse, background), kLeastDigitContrast);
		// Black or white, whichever stands out more.
		const bool whiteStandsOut
			= reference_contrast(white, background) > reference_contrast(black, background);
		EXPECT_EQ(digits, whiteStandsOut ? white : black);
	}
	EXPECT_EQ(changed, kTooCloseToRead);
}

// The rule follows the entry, not the name: any colour's entry gets digits that stand out.
TEST(DigitColorTest, EveryEntryOfTheColourMapGetsDigitsThatStandOut)
{
	const color_map* map = system_colors();
	for (int32 entry = 0; entry < 256; entry++) {
		const uint8 digits = digit_index_for((uint8)entry);
		EXPECT_GE(reference_contrast(digits, (uint8)entry), kLeastDigitContrast) << entry;
		if (reference_contrast(map->inversion_map[entry], (uint8)entry) >= kLeastDigitContrast) {
			EXPECT_EQ(digits, map->inversion_map[entry]) << entry;
		}
	}
}

}  // namespace
