/*
 * Checks the table of named colours, the lookup by name, and what a clock face derives from a
 * name. The first three tests compare gNamedColors and BeRgbColorFromName with expected values
 * held here, two of them through a map built by expected_colours from kColours and the computed
 * grey steps. The last two go through a real face: SetNumberColor stores a name and sets the
 * background and digit indices, and GetColorName reads the name back, once while another thread is
 * changing it.
 */
#include "FaceFixture.h"

#include <NamedColors.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Every named colour that is not a step of the grey scale, as "Name r,g,b;".
const char kColours[] =
	"AliceBlue 240,248,255; AntiqueWhite 250,235,215; Aquamarine 50,191,193; "
	"Azure 240,255,255; Beige 245,245,220; Bisque 255,228,196; Black 0,0,0; "
	"BlanchedAlmond 255,235,205; Blue 0,0,255; BlueViolet 138,43,226; Brown 165,42,42; "
	"burlywood 222,184,135; CadetBlue 95,146,158; chartreuse 127,255,0; "
	"chocolate 210,105,30; Coral 255,114,86; CornflowerBlue 34,34,152; "
	"cornsilk 255,248,220; Cyan 0,255,255; DarkGoldenrod 184,134,11; DarkGreen 0,86,45; "
	"DarkKhaki 189,183,107; DarkOliveGreen 85,86,47; DarkOrange 255,140,0; "
	"DarkOrchid 139,32,139; DarkSalmon 233,150,122; DarkSeaGreen 143,188,143; "
	"DarkSlateBlue 56,75,102; DarkSlateGray 47,79,79; DarkTurquoise 0,166,166; "
	"DarkViolet 148,0,211; DeepPink 255,20,147; DeepSkyBlue 0,191,255; DimGray 84,84,84; "
	"DodgerBlue 30,144,255; Firebrick 142,35,35; FloralWhite 255,250,240; "
	"ForestGreen 80,159,105; gainsboro 220,220,220; GhostWhite 248,248,255; "
	"Gold 218,170,0; Goldenrod 239,223,132; Gray 126,126,126; Green 0,255,0; "
	"GreenYellow 173,255,47; honeydew 240,255,240; HotPink 255,105,180; "
	"IndianRed 107,57,57; ivory 255,255,240; Khaki 179,179,126; Lavender 230,230,250; "
	"LavenderBlush 255,240,245; LawnGreen 124,252,0; LemonChiffon 255,250,205; "
	"LightBlue 176,226,255; LightCoral 240,128,128; LightCyan 224,255,255; "
	"LightGoldenrod 238,221,130; LightGoldenrodYellow 250,250,210; "
	"LightGray 168,168,168; LightPink 255,182,193; LightSalmon 255,160,122; "
	"LightSeaGreen 32,178,170; LightSkyBlue 135,206,250; LightSlateBlue 132,112,255; "
	"LightSlateGray 119,136,153; LightSteelBlue 124,152,211; LightYellow 255,255,224; "
	"LimeGreen 0,175,20; linen 250,240,230; Magenta 255,0,255; Maroon 143,0,82; "
	"MediumAquamarine 0,147,143; MediumBlue 50,50,204; MediumForestGreen 50,129,75; "
	"MediumGoldenrod 209,193,102; MediumOrchid 189,82,189; MediumPurple 147,112,219; "
	"MediumSeaGreen 52,119,102; MediumSlateBlue 106,106,141; "
	"MediumSpringGreen 35,142,35; MediumTurquoise 0,210,210; MediumVioletRed 213,32,121; "
	"MidnightBlue 47,47,100; MintCream 245,255,250; MistyRose 255,228,225; "
	"moccasin 255,228,181; NavajoWhite 255,222,173; Navy 35,35,117; NavyBlue 35,35,117; "
	"OldLace 253,245,230; OliveDrab 107,142,35; Orange 255,135,0; OrangeRed 255,69,0; "
	"Orchid 239,132,239; PaleGoldenrod 238,232,170; PaleGreen 115,222,120; "
	"PaleTurquoise 175,238,238; PaleVioletRed 219,112,147; PapayaWhip 255,239,213; "
	"PeachPuff 255,218,185; peru 205,133,63; Pink 255,181,197; Plum 197,72,155; "
	"PowderBlue 176,224,230; purple 160,32,240; Red 255,0,0; RosyBrown 188,143,143; "
	"RoyalBlue 65,105,225; SaddleBrown 139,69,19; Salmon 233,150,122; "
	"SandyBrown 244,164,96; SeaGreen 82,149,132; seashell 255,245,238; Sienna 150,82,45; "
	"SkyBlue 114,159,255; SlateBlue 126,136,171; SlateGray 112,128,144; "
	"snow 255,250,250; SpringGreen 65,172,65; SteelBlue 84,112,170; Tan 222,184,135; "
	"Thistle 216,191,216; tomato 255,99,71; Transparent 0,0,1; Turquoise 25,204,223; "
	"Violet 156,62,206; VioletRed 243,62,150; Wheat 245,222,179; White 255,255,255; "
	"WhiteSmoke 245,245,245; Yellow 255,255,0; YellowGreen 50,216,56;";

struct Rgb {
	int red, green, blue;
	bool operator==(const Rgb& o) const
	{
		return red == o.red && green == o.green && blue == o.blue;
	}
};

// The 234 names: the list above and GrayN, N x 255 / 100 to the nearest integer, where
// of the five exact halves 10, 30 and 70 go up and 50 and 90 go down.
std::map<std::string, Rgb> expected_colours()
{
	std::map<std::string, Rgb> colours;
	std::istringstream in(kColours);
	std::string item;
	// Splitting at ';' leaves a leading space on later items, which reading the name skips. An
	// item that does not parse is dropped and a repeated name overwrites the earlier one; either
	// leaves the map short of the 234 names the table test demands.
	while (std::getline(in, item, ';')) {
		std::istringstream fields(item);
		std::string name;
		char comma;
		Rgb rgb;
		if (fields >> name >> rgb.red >> comma >> rgb.green >> comma >> rgb.blue)
			colours[name] = rgb;
	}
	for (int n = 0; n <= 100; n++) {
		// Integer division gives the floor and the remainder decides the rounding. Gray1 is 255 /
		// 100 = 2 remainder 55, so 3; Gray10 is 25 remainder 50 and goes up to 26; Gray50 is 127
		// remainder 50 and stays 127.
		int value = n * 255 / 100;
		int remainder = n * 255 % 100;
		if (remainder > 50 || (remainder == 50 && (n == 10 || n == 30 || n == 70)))
			value++;
		colours["Gray" + std::to_string(n)] = Rgb{value, value, value};
	}
	return colours;
}

std::string folded(const char* name)
{
	std::string s = name;
	// tolower is undefined for negative values other than EOF, and char may be signed, hence the
	// cast.
	for (char& c : s)
		c = (char)tolower((unsigned char)c);
	return s;
}

TEST(NamedColorsTest, TableHoldsEveryNameOnceInFoldedOrderAndEndsUnnamed)
{
	const auto colours = expected_colours();
	ASSERT_EQ(colours.size(), 234u);
	ASSERT_EQ(gNamedColorCount, 234);
	// The row just past the counted ones must exist as well: its null name ends the table for code
	// that walks it without the count.
	EXPECT_EQ(gNamedColors[234].name, nullptr);
	EXPECT_EQ(gNamedColors[234].red + gNamedColors[234].green + gNamedColors[234].blue, 0);
	size_t longest = 0;
	// Each row must be found in the map, and the strictly rising folded order rules out a name
	// appearing twice, even in another case. With both counts at 234, that also proves no expected
	// name is absent from the table.
	for (int32 i = 0; i < gNamedColorCount; i++) {
		const NamedColor& row = gNamedColors[i];
		ASSERT_NE(row.name, nullptr) << i;
		auto it = colours.find(row.name);
		ASSERT_NE(it, colours.end()) << row.name;
		EXPECT_EQ((Rgb{row.red, row.green, row.blue}), it->second) << row.name;
		if (i > 0) {
			EXPECT_LT(folded(gNamedColors[i - 1].name), folded(row.name)) << row.name;
		}
		longest = std::max(longest, strlen(row.name));
	}
	EXPECT_EQ(longest, strlen("LightGoldenrodYellow"));
	// Digits sort as characters, so the greys run Gray0, Gray1, Gray10, Gray100, Gray11 and so on,
	// which puts Gray100 at 43 + 3 = 46. The 101 steps fill rows 43 to 143, and Green follows at
	// 144.
	EXPECT_STREQ(gNamedColors[43].name, "Gray0");
	EXPECT_STREQ(gNamedColors[46].name, "Gray100");
	EXPECT_STREQ(gNamedColors[144].name, "Green");
}

TEST(NamedColorsTest, EveryNameYieldsItsColourWithAlphaZero)
{
	for (const auto& [name, rgb] : expected_colours()) {
		rgb_color c = ClockFace::BeRgbColorFromName(name.c_str());
		EXPECT_EQ((Rgb{c.red, c.green, c.blue}), rgb) << name;
		EXPECT_EQ(c.alpha, 0) << name;
	}
}

TEST(NamedColorsTest, LookupIsExactAndMissesAreBlack)
{
	struct Case {
		const char* name;
		Rgb rgb;
	} cases[] = {
		{"Black", {0, 0, 0}}, {"black", {0, 0, 0}}, {"burlywood", {222, 184, 135}},
		{"Burlywood", {0, 0, 0}}, {"Transparent", {0, 0, 1}}, {"Gray", {126, 126, 126}},
		{"Gray50", {127, 127, 127}}, {"Gray90", {229, 229, 229}},
		{"Gray100", {255, 255, 255}}, {"Gray101", {0, 0, 0}}, {"", {0, 0, 0}},
		{" White", {0, 0, 0}}, {"White ", {0, 0, 0}}, {"LightGoldenrodYellow", {250, 250, 210}},
		{NULL, {0, 0, 0}},
	};
	// A miss looks the same as finding Black, so the "black" row alone cannot show that case
	// matters. The pair "burlywood" and "Burlywood" does, since only the first yields a colour
	// other than black.
	for (const Case& c : cases) {
		rgb_color color = ClockFace::BeRgbColorFromName(c.name);
		EXPECT_EQ((Rgb{color.red, color.green, color.blue}), c.rgb)
			<< (c.name != NULL ? c.name : "NULL");
		EXPECT_EQ(color.alpha, 0);
	}
}

class ColourIndexTest : public FaceTest {};

TEST_F(ColourIndexTest, SetNumberColorKeepsTheNameAndDerivesBothIndices)
{
	struct Case {
		const char* name;
		uint8 background, digits;
	} cases[] = {
		{"Black", 0, 63}, {"White", 63, 0}, {"Blue", 32, 250}, {"Red", 42, 82},
		{"Gray50", 16, 0}, {"NoSuchColour", 0, 63}, {"", 0, 63},
	};
	auto face = MakeFace("White");
	EXPECT_EQ(face->BackgroundIndex(), 63);
	EXPECT_EQ(face->DigitIndex(), 0) << "digits on white are black";
	// One face takes all the names in turn, so an index left over from the previous name shows up:
	// NoSuchColour comes after Gray50 and must move the pair from 16 and 0 to Black's 0 and 63.
	// The unknown name itself is still kept as given.
	for (const Case& c : cases) {
		face->SetNumberColor(c.name);
		char name[128];
		face->GetColorName(name, sizeof(name));
		EXPECT_STREQ(name, c.name);
		EXPECT_EQ(face->BackgroundIndex(), c.background) << c.name;
		EXPECT_EQ(face->DigitIndex(), c.digits) << c.name;
	}

	// A name longer than the field keeps its first 127 bytes.
	std::string longName(300, 'x');
	face->SetNumberColor(longName.c_str());
	// This buffer is larger than the 128 bytes of the field, so the cut at 127 characters comes
	// from storing the name, not from reading it. The size passed to GetColorName counts the
	// closing NUL: 4 leaves room for three characters.
	char name[200];
	face->GetColorName(name, sizeof(name));
	EXPECT_EQ(std::string(name), longName.substr(0, 127));
	face->GetColorName(name, 4);
	EXPECT_STREQ(name, "xxx");
}

// The options window renames the colour while the application may be saving it.
TEST_F(ColourIndexTest, ANameIsNeverSeenHalfWritten)
{
	auto face = MakeFace("Red");
	// The two names differ greatly in length, so a mixture of them, or a part of the longer one,
	// equals neither. The face starts as Red, so reads made before the writer's first call count
	// as whole too.
	const std::string names[] = {"Red", "LightGoldenrodYellow"};
	std::thread writer([&] {
		for (int i = 0; i < 2000; i++)
			face->SetNumberColor(names[i % 2].c_str());
	});
	int torn = 0;
	for (int i = 0; i < 2000; i++) {
		char name[128];
		face->GetColorName(name, sizeof(name));
		torn += name != names[0] && name != names[1];
	}
	// The writer uses face and names by reference, so it must finish before they go out of scope;
	// destroying a thread that is still joinable would end the program.
	writer.join();
	EXPECT_EQ(torn, 0);
}

}  // namespace
