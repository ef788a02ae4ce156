#include <Screen.h>

#include <gtest/gtest.h>


namespace {

// For each index, the nearest entry to its inverse colour by the weighted distance of the
// colour map; entries 63 and 255 are white and invert to black.
const uint8 kInversion[256] = {
	 63,  31,  30,  29,  28,  27,  26,  25,  24,  23,  22,  21,  20,  19,  18,  17,
	 16,  15,  14,  13,  12,  11,  10,   9,   8,   7,   6,   5,   4,   3,   2,   1,
	250, 251, 251, 251, 252, 252, 253, 253, 254, 254,  82,  82,  82,  76,  76,  76,
	 70,  70,  64,  64, 184, 184, 153, 120, 120,  88,  88,  88, 219, 219, 121,   0,
	247, 246, 245, 244, 243, 242, 241, 240, 239, 238, 237, 236,  46, 234, 233, 232,
	231, 230,  44, 228, 227, 226, 225, 224, 159, 158, 127, 126,  95,  94,  93,  92,
	215, 214, 213, 212, 211, 210, 209, 208, 207, 206, 205, 204, 203, 202, 201, 200,
	199, 198, 197, 196, 195, 194, 193, 192,  56,  62, 149, 148, 147, 146,  91,  90,
	183, 182, 181, 180, 179, 178, 177, 176,  13, 174, 173, 172, 171, 170, 169, 168,
	167, 166, 165, 164, 163, 162, 161, 160,  94, 118, 117, 116, 115, 114,  89,  88,
	151, 150, 149, 148, 147, 146, 145, 144, 143, 142, 141, 140, 139, 138, 137,  19,
	135, 134, 133, 132, 131, 130, 129, 128,  52,  86,  85,  84,  83,  94, 249, 248,
	119, 118, 117, 116, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105, 104,
	103, 102, 101, 100,  99,  98,  97,  96, 220, 221, 222, 223, 216, 217, 218, 219,
	 87,  86,  85,  84,  83, 191,  81,  80,  79,  78,  77,  76,  75,  74,  73,  72,
	 71,  70,  69,  68,  67,  66,  65,  64, 191, 190,  32,  34,  36,  38,  40,   0,
};

TEST(ScreenTest, InvertIndexMatchesTheDerivedTableWithWhiteGoingToBlack)
{
	BScreen screen(NULL);
	for (int32 i = 0; i < 256; i++) {
		EXPECT_EQ(screen.InvertIndex((uint8)i), kInversion[i]) << "index " << i;
		EXPECT_EQ(screen.ColorMap()->inversion_map[i], kInversion[i]) << "index " << i;
	}
	EXPECT_EQ(screen.InvertIndex(0), 63);
	EXPECT_EQ(screen.InvertIndex(63), 0);
	EXPECT_EQ(screen.InvertIndex(255), 0);
}

TEST(ScreenTest, IndexForColorIsTheNearestEntryOfTheExactColour)
{
	struct Case {
		uint8 r, g, b;
		uint8 index;
	} cases[] = {
		{0, 0, 0, 0},
		{4, 4, 4, 0},         // halfway between 0 and 8: the lower index wins
		{5, 5, 5, 1},
		{7, 7, 7, 1},         // a 15-bit lookup would see 0 and answer 0
		{12, 12, 12, 1},      // halfway between 8 and 16
		{127, 127, 127, 16},
		{203, 203, 203, 97},  // in the colour cube, ahead of the ramp's 200 and 208
		{250, 250, 250, 31},
		{252, 252, 252, 63},
		{255, 255, 255, 63},  // never the transparent 255
		{0, 0, 255, 32},
		{255, 0, 0, 42},
		{0, 255, 0, 52},
		{0, 0, 1, 0},
		{152, 152, 152, 19},  // the first of two equal entries
	};
	BScreen screen;
	for (const Case& c : cases) {
		EXPECT_EQ(screen.IndexForColor(c.r, c.g, c.b, 255), c.index)
			<< int(c.r) << "," << int(c.g) << "," << int(c.b);
		EXPECT_EQ(screen.IndexForColor(c.r, c.g, c.b, 0), c.index) << "alpha is ignored";
		EXPECT_EQ(screen.IndexForColor(rgb_color{c.r, c.g, c.b, 255}), c.index);
	}
}

TEST(ScreenTest, ColorMapHoldsThePaletteAndTheFifteenBitIndexMap)
{
	const color_map* map = system_colors();
	BScreen screen;
	EXPECT_EQ(screen.ColorMap(), map);
	EXPECT_EQ(map->color_list[63].red, 255);
	EXPECT_EQ(map->color_list[255].alpha, 0);
	EXPECT_EQ(map->color_list[152].red, 230);
	rgb_color c = screen.ColorForIndex(229);
	EXPECT_EQ(c.red, 255);
	EXPECT_EQ(c.green, 227);
	EXPECT_EQ(c.blue, 70);
	// Components are 5 bits, red highest: (8, 8, 8) is grey index 1, (248, 0, 0) red 42.
	EXPECT_EQ(map->index_map[(1 << 10) | (1 << 5) | 1], 1);
	EXPECT_EQ(map->index_map[31 << 10], 42);
	EXPECT_EQ(map->index_map[32767], 31);
}

}  // namespace
