#include "FaceFixture.h"

#include <GlyphSet.h>

#include <Font.h>
#include <Painter.h>

namespace {

// How much of each pixel the character covers (0 to 255), drawn alone as the glyph set draws
// it: black on white, so the coverage is what the ink took off the paper.
std::vector<uint8> coverage_of(char c)
{
	const BRect bounds(0, 0, 64, 64);
	const rgb_color black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
	BBitmap canvas(bounds, B_RGB32);
	BPrivate::Painter painter(&canvas);
	BFont font(*be_bold_font);
	font.SetSize(48);
	font_height height;
	font.GetHeight(&height);
	painter.FillRect(bounds, B_SOLID_LOW, black, white);
	painter.DrawCodePoint(font, (uint8)c, BPoint(0, (float)(64.0 - height.descent)), black,
		white);
	std::vector<uint8> coverage(65 * 65);
	const uint8* bits = (const uint8*)canvas.Bits();
	for (int32 y = 0; y < 65; y++) {
		for (int32 x = 0; x < 65; x++)
			coverage[y * 65 + x] = 255 - bits[y * canvas.BytesPerRow() + 4 * x + 2];
	}
	return coverage;
}

bool is_ink(const BBitmap* glyph, int32 x, int32 y)
{
	return x >= 0 && x < 65 && y >= 0 && y < 65
		&& ((const uint8*)glyph->Bits())[y * glyph->BytesPerRow() + x] == 0;
}

TEST(GlyphSetTest, TwelveImagesEachHoldingOnlyItsOwnCharacter)
{
	BBitmap** glyphs = create_glyph_set();
	ASSERT_NE(glyphs, nullptr);
	std::vector<std::vector<uint8>> images;
	for (int32 i = 0; i < kGlyphCount; i++) {
		const BBitmap* glyph = glyphs[i];
		SCOPED_TRACE(std::string("glyph of ") + kGlyphCharacters[i]);
		ASSERT_NE(glyph, nullptr);
		EXPECT_EQ(glyph->Bounds(), BRect(0, 0, 64, 64));
		EXPECT_EQ(glyph->ColorSpace(), B_CMAP8);
		EXPECT_EQ(glyph->BytesPerRow(), 68);
		const uint8* bits = (const uint8*)glyph->Bits();
		std::vector<uint8> image(bits, bits + glyph->BitsLength());
		// Only its own character: wherever that leaves the paper untouched, the image is
		// white, whatever the characters before it covered; and ink only where it covers
		// more than half of the pixel.
		const std::vector<uint8> coverage = coverage_of(kGlyphCharacters[i]);
		int32 stray = 0, faint = 0;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++) {
				stray += coverage[y * 65 + x] == 0 && image[y * 68 + x] != 63;
				faint += coverage[y * 65 + x] <= 128 && image[y * 68 + x] == 0;
			}
		}
		EXPECT_EQ(stray, 0);
		EXPECT_EQ(faint, 0);

		int32 ink = 0, white = 0, edge = 0, inkInFace = 0;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++) {
				uint8 v = image[y * 68 + x];
				ink += v == 0;
				white += v == 63;
				edge += v != 0 && v != 63;
				inkInFace += v == 0 && y < 64 && x >= 1 && x <= 31;
			}
		}
		EXPECT_GT(ink, 30);
		EXPECT_GT(white, 1500);
		EXPECT_GT(edge, 0) << "anti-aliased edges are neither ink nor background";
		EXPECT_GT(inkInFace, 30) << "the morph sees the character";
		images.push_back(image);
	}
	for (int32 i = 0; i < kGlyphCount; i++) {
		for (int32 j = i + 1; j < kGlyphCount; j++)
			EXPECT_NE(images[i], images[j]) << kGlyphCharacters[i] << " " << kGlyphCharacters[j];
	}
	delete_glyph_set(glyphs);
	delete_glyph_set(NULL);
}

// Round tops and bottoms end in a row of ink, not in a nub: every ink pixel has ink on at
// least two of its four sides, so none hangs on by one side or touches only at a corner.
TEST(GlyphSetTest, NoInkPixelHangsOnByOneSideOrACorner)
{
	BBitmap** glyphs = create_glyph_set();
	ASSERT_NE(glyphs, nullptr);
	for (int32 i = 0; i < kGlyphCount; i++) {
		const BBitmap* glyph = glyphs[i];
		std::string loose;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++) {
				if (!is_ink(glyph, x, y))
					continue;
				int32 sides = is_ink(glyph, x - 1, y) + is_ink(glyph, x + 1, y)
					+ is_ink(glyph, x, y - 1) + is_ink(glyph, x, y + 1);
				if (sides < 2)
					loose += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
			}
		}
		EXPECT_EQ(loose, "") << "loose ink pixels of " << kGlyphCharacters[i];
	}
	delete_glyph_set(glyphs);
}

// The ink keeps the strokes' weight: it covers nearly all of the area the character covers
// (the sum of its pixels' coverage), and never more. A rule that kept only fully covered
// pixels, or one that thinned the strokes, would fall short.
TEST(GlyphSetTest, InkKeepsTheWeightOfTheStrokes)
{
	BBitmap** glyphs = create_glyph_set();
	ASSERT_NE(glyphs, nullptr);
	for (int32 i = 0; i < kGlyphCount; i++) {
		SCOPED_TRACE(std::string("glyph of ") + kGlyphCharacters[i]);
		double area = 0;
		for (uint8 c : coverage_of(kGlyphCharacters[i]))
			area += c / 255.0;
		int32 ink = 0;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++)
				ink += is_ink(glyphs[i], x, y);
		}
		EXPECT_GE(ink, 0.88 * area);
		EXPECT_LE(ink, area);
	}
	delete_glyph_set(glyphs);
}

// The hyphen sits at mid height and the colon has two dots: the last two images are the
// separators, not digits.
TEST(GlyphSetTest, SeparatorsAreTheLastTwoImages)
{
	BBitmap** glyphs = create_glyph_set();
	auto inkRows = [&](int32 index) {
		std::vector<int32> rows;
		const uint8* bits = (const uint8*)glyphs[index]->Bits();
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 65; x++) {
				if (bits[y * 68 + x] == 0) {
					rows.push_back(y);
					break;
				}
			}
		}
		return rows;
	};
	std::vector<int32> colon = inkRows(10), hyphen = inkRows(11), eight = inkRows(8);
	ASSERT_FALSE(colon.empty());
	ASSERT_FALSE(hyphen.empty());
	// Two dots: a gap between the rows with ink.
	EXPECT_GT(colon.back() - colon.front() + 1, (int32)colon.size());
	EXPECT_LT(hyphen.size(), 10u);
	EXPECT_GT(hyphen.front(), eight.front());
	EXPECT_LT(hyphen.back(), eight.back());
	delete_glyph_set(glyphs);
}

}  // namespace

// The set made meanwhile is the one a face would make itself, and it is taken once: the
// next face makes its own.
TEST(GlyphSetTest, APreparedSetIsTheSetAFaceWouldMake)
{
	prepare_glyph_set();
	// Asked again while it is being made, it is not made twice.
	prepare_glyph_set();
	BBitmap** prepared = create_glyph_set();
	BBitmap** made = create_glyph_set();
	ASSERT_NE(prepared, nullptr);
	ASSERT_NE(made, nullptr);
	ASSERT_NE(prepared, made);
	for (int32 i = 0; i < kGlyphCount; i++) {
		ASSERT_EQ(prepared[i]->BitsLength(), made[i]->BitsLength());
		EXPECT_EQ(memcmp(prepared[i]->Bits(), made[i]->Bits(), made[i]->BitsLength()), 0)
			<< "glyph " << kGlyphCharacters[i];
	}
	delete_glyph_set(prepared);
	delete_glyph_set(made);
}
