// Where replicants land on the shelf.
#include "ShelfLayout.h"

#include <gtest/gtest.h>

TEST(ShelfLayout, APlaceIsMovedOnlyAsFarAsItTakesToLieInside)
{
	const BRect shelf(0, 0, 479, 299);
	struct Case {
		BRect wanted;
		bool fits;
		BRect placed;
	};
	const Case cases[] = {
		{BRect(10, 20, 234, 84), true, BRect(10, 20, 234, 84)},
		// Dropped by its bottom-right dragger near the left and top edges.
		{BRect(-121, 89, 103, 153), true, BRect(0, 89, 224, 153)},
		{BRect(79, -41, 303, 23), true, BRect(79, 0, 303, 64)},
		{BRect(400, 280, 624, 344), true, BRect(255, 235, 479, 299)},
		{BRect(-500, -500, -276, -436), true, BRect(0, 0, 224, 64)},
		// As wide as the shelf fits exactly; wider does not, and is left alone.
		{BRect(-3, 0, 476, 64), true, BRect(0, 0, 479, 64)},
		{BRect(5, 5, 485, 69), false, BRect(5, 5, 485, 69)},
		{BRect(5, 5, 100, 305), false, BRect(5, 5, 100, 305)},
	};
	for (const Case& c : cases) {
		BRect frame = c.wanted;
		EXPECT_EQ(c.fits, PlaceInside(shelf, &frame)) << c.wanted.left << "," << c.wanted.top;
		EXPECT_EQ(c.placed, frame) << c.wanted.left << "," << c.wanted.top;
	}
}

TEST(ShelfLayout, TheShelfNeedsTheFarthestRightAndBottomEdges)
{
	EXPECT_EQ(BRect(0, 0, 0, 0), NeededBounds({}));
	EXPECT_EQ(BRect(0, 0, 403, 283),
		NeededBounds({BRect(179, 219, 403, 283), BRect(79, 0, 303, 64)}));
}
