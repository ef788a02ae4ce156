/*
 * Draws small rasters as text, runs them through ink_of_coverage and compares the result, again as
 * text, with the picture expected. raster_of turns characters into coverage bytes and ink_rows
 * turns the returned flags back into characters, so a failure prints readable rows. Both sides use
 * row-major order, y * width + x. The table of cases holds the rule itself: solid pixels with
 * fewer than two solid sides go, and so do those left that way by earlier removals.
 */
#include <GlyphInk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of equal length: '#' fully covered, '+' just solid, '-' just short of it, '.' none.
struct Raster {
	std::vector<uint8> coverage;
	int32 width = 0;
	int32 height = 0;
};

Raster raster_of(const std::vector<std::string>& rows)
{
	Raster r;
	// The width comes from the first row alone, so there must be at least one row and the others
	// must match its length.
	r.width = (int32)rows[0].size();
	r.height = (int32)rows.size();
	for (const std::string& row : rows) {
		for (char c : row) {
			// '+' and '-' lie one coverage step apart, on either side of kSolidCoverage, so a
			// comparison that is off by one changes the threshold case.
			r.coverage.push_back(c == '#' ? 255 : c == '+' ? kSolidCoverage
				: c == '-' ? kSolidCoverage - 1 : 0);
		}
	}
	return r;
}

// The ink as rows of '#' and '.'.
std::vector<std::string> ink_rows(const std::vector<std::string>& rows)
{
	Raster r = raster_of(rows);
	std::vector<bool> ink = ink_of_coverage(r.coverage, r.width, r.height);
	std::vector<std::string> out(r.height, std::string(r.width, '.'));
	for (int32 y = 0; y < r.height; y++) {
		for (int32 x = 0; x < r.width; x++)
			out[y][x] = ink[(size_t)y * r.width + x] ? '#' : '.';
	}
	return out;
}

TEST(GlyphInkTest, SolidPixelsAreInkLessThoseHangingOnByOneSideOrACorner)
{
	struct Case {
		const char* what;
		std::vector<std::string> coverage;
		std::vector<std::string> ink;
	} cases[] = {
		{"a block keeps every pixel, at the image's edges too",
			{"###", "###", "###"},
			{"###", "###", "###"}},
		{"the threshold: just solid is ink, just short of it is not",
			{"+++-", "+++-", "+++-"},
			{"###.", "###.", "###."}},
		{"a nub on a round top goes",
			{"..#..", "#####", "#####"},
			{".....", "#####", "#####"}},
		{"a pixel touching the stroke at a corner only goes",
			{"#....", ".###.", ".###."},
			{".....", ".###.", ".###."}},
		{"a spur goes whole, not one pixel of it",
			{"..#..", "..#..", "#####", "#####"},
			{".....", ".....", "#####", "#####"}},
		{"a lone pixel goes",
			{"#....", ".....", "..##.", "..##."},
			{".....", ".....", "..##.", "..##."}},
		{"a bump two pixels wide stays: each of its pixels has two sides",
			{".##..", "#####", "#####"},
			{".##..", "#####", "#####"}},
		{"steps along a curve stay",
			{"..###", ".####", "#####", "#####"},
			{"..###", ".####", "#####", "#####"}},
		{"a pixel that sticks out sideways goes",
			{"..###", ".####", "#####"},
			{"..###", ".####", ".####"}},
		{"a stroke one pixel wide cannot hold",
			{".....", "#####", "....."},
			{".....", ".....", "....."}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ink_rows(c.coverage), c.ink) << c.what;
}

}  // namespace
