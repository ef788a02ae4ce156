#include "FaceFixture.h"

#include <GlyphSet.h>

#include <Font.h>
#include <Painter.h>

namespace {

// One character drawn alone, black on white as a drawing view's defaults, for comparison.
std::vector<uint8> render_alone(char c)
{
	const BRect bounds(0, 0, 64, 64);
	const rgb_color black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
	BBitmap canvas(bounds, B_CMAP8);
	BPrivate::Painter painter(&canvas);
	BFont font(*be_bold_font);
	font.SetSize(48);
	font_height height;
	font.GetHeight(&height);
	painter.FillRect(bounds, B_SOLID_LOW, black, white);
	painter.DrawCodePoint(font, (uint8)c, BPoint(0, (float)(64.0 - height.descent)), black,
		white);
	const uint8* bits = (const uint8*)canvas.Bits();
	return std::vector<uint8>(bits, bits + canvas.BitsLength());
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
		// Drawn alone it looks the same: nothing of the character before is left.
		EXPECT_EQ(image, render_alone(kGlyphCharacters[i]));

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
