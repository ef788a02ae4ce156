#include "FaceFixture.h"

#include <cstdio>

namespace {

using Columns = std::vector<int>;

class MorphTest : public FaceTest {};

TEST_F(MorphTest, NextPixOnLineWalksColumnsOneToThirtyOne)
{
	auto face = MakeFace();
	BlankGlyphs(*face);
	Ink(*face, 1, 10, {0, 5, 6, 7, 31, 32, 40});
	Ink(*face, 1, 64, {3});
	const BBitmap* g = face->GlyphAt(1);
	struct Case {
		long start, row, expected;
	} cases[] = {
		{0, 10, 5}, {5, 10, 6}, {6, 10, 7}, {7, 10, 31},
		{31, 10, 31},  // column 32 and beyond are never looked at
		{0, 11, 0},    // an empty row; column 0's ink in row 10 did not count either
		{0, 63, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ClockFace::nextPixOnLine(c.start, c.row, g), c.expected)
			<< "start " << c.start << " row " << c.row;
}

// Row 10: glyph '1' has ink at 5, 6, 7 and glyph '2' at 10, 11; every other row of every
// glyph is empty. Position 1 starts at column 32.
TEST_F(MorphTest, InkPixelsPairUpLeftToRightAndTheShortRowsLastPixelRepeats)
{
	auto face = MakeFace();
	BlankGlyphs(*face);
	Ink(*face, 1, 10, {5, 6, 7});
	Ink(*face, 2, 10, {10, 11});
	const uint8 ink = face->DigitIndex();
	const uint8 white = GreyIndex(255), grey = GreyIndex(127), black = GreyIndex(0);

	struct Case {
		const char* from;
		const char* to;
		float p;
		Columns columns;
		uint8 index;
	} cases[] = {
		// 32 + trunc(7.5), 32 + trunc(8.5), then 7 pairs with 11: 32 + 9.
		{"01000000", "02000000", 0.5f, {39, 40, 41}, ink},
		{"01000000", "02000000", 0.0f, {37, 38, 39}, ink},
		{"01000000", "02000000", 1.0f, {42, 43}, ink},
		// Only the text being reached has the row: in place, white to black.
		{"00000000", "02000000", 0.0f, {42, 43}, white},
		{"00000000", "02000000", 0.5f, {42, 43}, grey},
		{"00000000", "02000000", 1.0f, {42, 43}, black},
		// Only the text being left has it: black to white.
		{"01000000", "00000000", 0.0f, {37, 38, 39}, black},
		{"01000000", "00000000", 0.5f, {37, 38, 39}, grey},
		{"01000000", "00000000", 1.0f, {37, 38, 39}, white},
	};
	for (const Case& c : cases) {
		face->PaintFace(c.from, c.to, c.p);
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " at " + std::to_string(c.p));
		EXPECT_EQ(Written(*face, 10), c.columns);
		for (int column : c.columns)
			EXPECT_EQ(Pixel(face->BackBuffer(), column, 10), c.index) << column;
		for (int32 row = 0; row < 65; row++) {
			if (row != 10) {
				EXPECT_EQ(Written(*face, row), Columns()) << "row " << row;
			}
		}
	}
}

TEST_F(MorphTest, GreyLevelsOfOneSecondAreTruncatedExactly)
{
	struct Case {
		float p;
		int32 leaving, reaching;
	} cases[] = {
		{0.0f, 0, 255}, {0.100000001f, 25, 229}, {0.200000003f, 51, 203},
		{0.300000012f, 76, 178}, {0.400000006f, 102, 152}, {0.5f, 127, 127},
		{0.600000024f, 153, 101}, {0.700000048f, 178, 76}, {0.800000072f, 204, 50},
		{0.900000095f, 229, 25}, {1.0f, 255, 0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ClockFace::LeavingGrey(c.p), c.leaving) << c.p;
		EXPECT_EQ(ClockFace::ReachingGrey(c.p), c.reaching) << c.p;
	}
	// The pixel takes the entry of that very grey: 76 is entry 9, where a rounded 77
	// would be entry 10.
	auto face = MakeFace();
	BlankGlyphs(*face);
	Ink(*face, 1, 0, {4});
	ASSERT_NE(GreyIndex(76), GreyIndex(77));
	face->PaintFace("10000000", "00000000", 0.300000012f);
	EXPECT_EQ(Pixel(face->BackBuffer(), 4, 0), GreyIndex(76));
	face->PaintFace("00000000", "10000000", 0.700000048f);
	EXPECT_EQ(Pixel(face->BackBuffer(), 4, 0), GreyIndex(76));
}

// Every glyph has ink at column 1 of row 0: each position marks its cell's left edge + 1.
TEST_F(MorphTest, CellsNarrowAfterEachSeparatorOfTheTextBeingReached)
{
	auto face = MakeFace();
	BlankGlyphs(*face);
	for (int32 i = 0; i < 12; i++)
		Ink(*face, i, 0, {1});
	struct Case {
		const char* from;
		const char* to;
		Columns columns;
	} cases[] = {
		{"12:34:56", "12:34:56", {1, 33, 65, 81, 113, 145, 161, 193}},
		{"12-31-99", "01-01-00", {1, 33, 65, 81, 113, 145, 161, 193}},
		{"00000000", "0:0-0000", {1, 33, 49, 81, 97, 129, 161, 193}},
		// Separators of the text being left move nothing; the last cell falls off.
		{"0:0:0:0:", "00000000", {1, 33, 65, 97, 129, 161, 193}},
	};
	for (const Case& c : cases) {
		face->PaintFace(c.from, c.to, 0.5f);
		EXPECT_EQ(Written(*face, 0), c.columns) << c.from << " -> " << c.to;
	}
}

// Solid glyphs ink every column and row, 0 and 64 included.
TEST_F(MorphTest, NothingIsWrittenLeftOfColumnOneRightOf223OrBelowRow63)
{
	auto face = MakeFace();
	for (int32 i = 0; i < 12; i++)
		memset(face->GlyphAt(i)->Bits(), 0, face->GlyphAt(i)->BitsLength());
	for (float p : {0.0f, 0.5f, 1.0f}) {
		face->PaintFace("12:34:56", "23:45:01", p);
		const BBitmap* buffer = face->BackBuffer();
		for (int32 y = 0; y < 65; y++) {
			EXPECT_EQ(Pixel(buffer, 0, y), face->BackgroundIndex()) << y;
			EXPECT_EQ(Pixel(buffer, 224, y), face->BackgroundIndex()) << y;
		}
		EXPECT_EQ(Written(*face, 64), Columns());
		// Columns 1 to 223, but for the left edges of cells that no earlier cell reaches.
		Columns expected;
		for (int x = 1; x <= 223; x++) {
			if (x != 32 && x != 64 && x != 112 && x != 144 && x != 192)
				expected.push_back(x);
		}
		EXPECT_EQ(Written(*face, 63), expected);
	}
}

TEST_F(MorphTest, EqualTextsDrawOnlyDigitInkAndTheSameFrameAtEveryProgress)
{
	auto face = MakeFace("Blue");
	face->PaintFace("12:34:56", "12:34:56", 0.0f);
	const BBitmap* buffer = face->BackBuffer();
	std::vector<uint8> first((const uint8*)buffer->Bits(),
		(const uint8*)buffer->Bits() + buffer->BitsLength());
	int32 ink = 0;
	for (uint8 value : first) {
		EXPECT_TRUE(value == face->BackgroundIndex() || value == face->DigitIndex());
		ink += value == face->DigitIndex();
	}
	EXPECT_GT(ink, 1000);
	for (float p : {0.1f, 0.5f, 1.0f}) {
		face->PaintFace("12:34:56", "12:34:56", p);
		EXPECT_EQ(memcmp(buffer->Bits(), first.data(), first.size()), 0) << p;
	}
}

// Unknown characters are drawn as "0"; a shorter text being left is read as NULs.
TEST_F(MorphTest, CharactersOutsideTheInventoryUseTheGlyphOfZero)
{
	struct Case {
		char c;
		int32 index;
	} cases[] = {
		{'0', 0}, {'5', 5}, {'9', 9}, {':', 10}, {'-', 11}, {'/', 0}, {'.', 0}, {' ', 0},
		{'A', 0}, {'\0', 0}, {(char)0x80, 0}, {(char)0xff, 0}, {';', 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ClockFace::indexFromChar(c.c), c.index) << int(c.c);

	auto face = MakeFace();
	BlankGlyphs(*face);
	Ink(*face, 0, 5, {3});
	face->PaintFace("0", "00", 0.5f);
	EXPECT_EQ(Written(*face, 5), (Columns{3, 35}));
	EXPECT_EQ(Pixel(face->BackBuffer(), 35, 5), face->DigitIndex());
}

// The walk written out step by step with nextPixOnLine and setPix, for comparing the
// renderer against on the real glyphs.
void reference_morph(const ClockFace& face, BBitmap* buffer, const char* from,
	const char* to, float progress)
{
	memset(buffer->Bits(), face.BackgroundIndex(), buffer->BitsLength());
	const double p = progress;
	long narrowing = 0;
	for (long pos = 0; pos < (long)strlen(to); pos++) {
		int32 ni = ClockFace::indexFromChar(to[pos]);
		const BBitmap* g = face.GlyphAt(ClockFace::indexFromChar(from[pos]));
		const BBitmap* h = face.GlyphAt(ni);
		long left = 32 * pos - narrowing;
		for (long r = 0; r < 64; r++) {
			long cx = 0, nx = 0;
			for (;;) {
				long oldCx = cx, oldNx = nx;
				cx = ClockFace::nextPixOnLine(cx, r, g);
				nx = ClockFace::nextPixOnLine(nx, r, h);
				if (cx != 0 && nx != 0) {
					ClockFace::setPix(left + (long)((1.0 - p) * cx + p * nx), r,
						face.DigitIndex(), buffer);
				} else if (nx != 0) {
					int32 grey = (int32)((1.0 - p) * 255.0);
					ClockFace::setPix(left + nx, r,
						index_for_color(grey, grey, grey), buffer);
				} else if (cx != 0) {
					int32 grey = (int32)(p * 255.0);
					ClockFace::setPix(left + cx, r,
						index_for_color(grey, grey, grey), buffer);
				} else {
					break;
				}
				if (cx == oldCx && nx == oldNx)
					break;
			}
		}
		if (ni > 9)
			narrowing += 16;
	}
}

TEST_F(MorphTest, RendererMatchesTheStepByStepWalkOnRealGlyphs)
{
	auto face = MakeFace("Blue");
	BBitmap expected(BRect(0, 0, 224, 64), B_CMAP8);
	const char* pairs[][2] = {
		{"12:34:59", "12:35:00"}, {"09:59:59", "10:00:00"}, {"03-05-24", "12:34:57"},
		{"12-31-99", "01-01-00"}, {"88:88:88", "11:11:11"}, {"01234567", "89:-:-01"},
	};
	const float progress[] = {0.0f, 0.100000001f, 0.200000003f, 0.300000012f,
		0.400000006f, 0.5f, 0.600000024f, 0.700000048f, 0.800000072f, 0.900000095f, 1.0f};
	for (const auto& pair : pairs) {
		for (float p : progress) {
			face->PaintFace(pair[0], pair[1], p);
			reference_morph(*face, &expected, pair[0], pair[1], p);
			ASSERT_EQ(memcmp(face->BackBuffer()->Bits(), expected.Bits(), expected.BitsLength()), 0)
				<< pair[0] << " -> " << pair[1] << " at " << p;
		}
	}
}

// A face rebuilt from an archive takes any frame; a back buffer smaller than the face is
// painted exactly as the top-left part of a full one, and nothing lands outside it.
TEST_F(MorphTest, ASmallBackBufferIsAClippedFullFrame)
{
	fNow = 946684799;
	const BRect frames[] = {BRect(0, 0, 99, 31), BRect(0, 0, 0, 0), BRect(20, 10, 120, 40)};
	for (BRect frame : frames) {
		auto small = MakeFace("Blue", false, frame);
		auto full = MakeFace("Blue");
		small->Tick();
		full->Tick();
		for (float p : {0.0f, 0.5f, 1.0f}) {
			small->PaintFace(full->CurrentText(), full->NextText(), p);
			full->PaintFace(full->CurrentText(), full->NextText(), p);
			const BBitmap* a = small->BackBuffer();
			const BBitmap* b = full->BackBuffer();
			for (int32 y = 0; y < a->Height(); y++) {
				for (int32 x = 0; x < a->Width(); x++)
					ASSERT_EQ(Pixel(a, x, y), Pixel(b, x, y)) << x << "," << y << " p " << p;
				// Row padding would take the next row's pixels if writes wrapped.
				for (int32 x = a->Width(); x < a->BytesPerRow(); x++)
					ASSERT_EQ(Pixel(a, x, y), small->BackgroundIndex()) << "padding " << x;
			}
		}
	}
	auto none = MakeFace("Blue", false, BRect(0, 0, -1, -1));
	none->Tick();
	EXPECT_EQ(none->BackBuffer()->BitsLength(), 0);
	EXPECT_STREQ(none->CurrentText(), "11:59:59");
}

}  // namespace
