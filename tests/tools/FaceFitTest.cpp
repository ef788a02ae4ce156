// The face's place in windows of many sizes.
#include <FaceFit.h>

#include <gtest/gtest.h>

TEST(FaceFitTest, TheLargestFaceThatFitsIsCentred)
{
	const struct Case {
		int32 columns, rows;
		bool readable;
		int32 width, height, left, top;
	} cases[] = {
		// Width runs out first: every column, 65/225 as many half-rows.
		{80, 24, true, 80, 23, 0, 12},
		{50, 8, true, 50, 14, 0, 1},
		{300, 100, true, 300, 87, 0, 56},
		// Height runs out first: every half-row, 225/65 as many columns.
		{200, 20, true, 138, 40, 31, 0},
		{100, 12, true, 83, 24, 8, 0},
		// The face at its own size, and larger than its pixels.
		{225, 33, true, 225, 65, 0, 0},
		{450, 65, true, 450, 130, 0, 0},
		// Too small to read: the smallest readable face is 50 x 14 half-cells.
		{49, 24, false, 49, 14, 0, 17},
		{50, 7, false, 48, 14, 1, 0},
		{1, 1, false, 1, 0, 0, 1},
		{0, 24, false, 0, 0, 0, 0},
		{80, 0, false, 0, 0, 0, 0},
		{-5, -5, false, 0, 0, 0, 0},
	};
	for (const Case& c : cases) {
		const FaceFit fit = fit_face(c.columns, c.rows);
		SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
		EXPECT_EQ(fit.readable, c.readable);
		EXPECT_EQ(fit.width, c.width);
		EXPECT_EQ(fit.height, c.height);
		EXPECT_EQ(fit.left, c.left);
		EXPECT_EQ(fit.top, c.top);
		if (c.columns > 0 && c.rows > 0) {
			EXPECT_LE(fit.left + fit.width, c.columns);
			EXPECT_LE(fit.top + fit.height, 2 * c.rows);
		}
	}
}

TEST(FaceFitTest, EveryWindowSizeKeepsTheFaceInsideAndInShape)
{
	for (int32 columns = 1; columns <= 320; columns++) {
		for (int32 rows = 1; rows <= 90; rows++) {
			const FaceFit fit = fit_face(columns, rows);
			ASSERT_LE(fit.left + fit.width, columns) << columns << " x " << rows;
			ASSERT_LE(fit.top + fit.height, 2 * rows) << columns << " x " << rows;
			// One side fills the window, and the other keeps the face's proportions to
			// within the rounding of one half-cell.
			ASSERT_TRUE(fit.width == columns || fit.height == 2 * rows);
			ASSERT_NEAR(fit.width * 65.0, fit.height * 225.0, 225.0 / 2 + 65.0 / 2)
				<< columns << " x " << rows;
		}
	}
}
