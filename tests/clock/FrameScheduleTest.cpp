// What the clock shows again each frame (the rectangle that changed) and when it ticks (the
// tenths of the wall clock's second, to absolute deadlines).
#include "ChangedArea.h"
#include "TickSchedule.h"

#include <Bitmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const BRect kFace(0, 0, 224, 64);

void set(BBitmap* bitmap, int32 x, int32 y, uint8 value)
{
	((uint8*)bitmap->Bits())[y * bitmap->BytesPerRow() + x] = value;
}

struct Pixel {
	int32 x, y;
};

TEST(ChangedAreaTest, IsTheSmallestRectangleAroundEveryChangedPixelOfThePartSearched)
{
	struct Case {
		const char* what;
		std::vector<Pixel> changed;
		BRect within;
		BRect area;
	} cases[] = {
		{"one pixel", {{100, 30}}, kFace, BRect(100, 30, 100, 30)},
		{"two corners", {{0, 0}, {224, 64}}, kFace, BRect(0, 0, 224, 64)},
		{"a column", {{7, 3}, {7, 60}}, kFace, BRect(7, 3, 7, 60)},
		// A later row widens the span found on an earlier one, on both sides.
		{"rows that widen it", {{200, 10}, {190, 11}, {210, 12}, {195, 40}}, kFace,
			BRect(190, 10, 210, 40)},
		{"the last column", {{224, 5}}, kFace, BRect(224, 5, 224, 5)},
		// Only the part searched counts, whatever changed beside it.
		{"beside the part", {{10, 5}, {150, 20}, {220, 60}}, BRect(145, 0, 175, 64),
			BRect(150, 20, 150, 20)},
		{"its edges", {{145, 0}, {175, 64}, {176, 30}}, BRect(145, 0, 175, 64),
			BRect(145, 0, 175, 64)},
		{"a part past the bitmap", {{224, 1}, {100, 2}}, BRect(200, 0, 400, 99),
			BRect(224, 1, 224, 1)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BBitmap shown(kFace, B_CMAP8);
		BBitmap next(kFace, B_CMAP8);
		memset(shown.Bits(), 7, shown.BitsLength());
		memset(next.Bits(), 7, next.BitsLength());
		for (const Pixel& p : c.changed)
			set(&next, p.x, p.y, 9);
		BRect area;
		ASSERT_TRUE(changed_area(&shown, &next, c.within, &area));
		EXPECT_EQ(area, c.area);
	}
	// Nothing changed in the part: none, though pixels beside it differ.
	BBitmap shown(kFace, B_CMAP8);
	BBitmap next(kFace, B_CMAP8);
	set(&next, 100, 10, 1);
	BRect area;
	EXPECT_FALSE(changed_area(&shown, &next, BRect(101, 0, 224, 64), &area));
	EXPECT_FALSE(changed_area(&shown, &next, BRect(300, 0, 400, 64), &area));
}

TEST(ChangedAreaTest, AlikeFramesHaveNoneAndRowPaddingDoesNotCount)
{
	BBitmap shown(kFace, B_CMAP8);
	BBitmap next(kFace, B_CMAP8);
	ASSERT_GT(next.BytesPerRow(), next.Width());
	BRect area(1, 2, 3, 4);
	EXPECT_FALSE(changed_area(&shown, &next, kFace, &area));
	// The bytes past the last pixel of a row are no pixels.
	((uint8*)next.Bits())[next.BytesPerRow() - 1] = 5;
	EXPECT_FALSE(changed_area(&shown, &next, kFace, &area));
}

TEST(ChangedAreaTest, FramesOfAnotherSizeDifferEverywhere)
{
	BBitmap shown(BRect(0, 0, 99, 9), B_CMAP8);
	BBitmap next(kFace, B_CMAP8);
	BRect area;
	ASSERT_TRUE(changed_area(&shown, &next, kFace, &area));
	EXPECT_EQ(area, BRect(0, 0, 224, 64));
}

TEST(ChangedAreaTest, CopyTakesOnlyTheRectangle)
{
	BBitmap from(kFace, B_CMAP8);
	BBitmap to(kFace, B_CMAP8);
	memset(from.Bits(), 3, from.BitsLength());
	copy_area(&from, &to, BRect(10, 20, 12, 21));
	for (int32 y = 0; y < 65; y++) {
		for (int32 x = 0; x < 225; x++) {
			bool inside = x >= 10 && x <= 12 && y >= 20 && y <= 21;
			ASSERT_EQ(((uint8*)to.Bits())[y * to.BytesPerRow() + x], inside ? 3 : 0)
				<< x << "," << y;
		}
	}
	BRect area;
	EXPECT_FALSE(changed_area(&to, &to, kFace, &area));
}

TEST(TickScheduleTest, TicksFallOnTheTenthsOfTheWallClockToAbsoluteDeadlines)
{
	// Times on the wall clock in microseconds from a whole second, which the system time
	// reads as 5 s.
	const bigtime_t second = 1700000000000000LL;
	const bigtime_t toWall = second - 5000000;
	auto system = [&](bigtime_t wall) { return second + wall - toWall; };
	struct Case {
		const char* what;
		bigtime_t previous;
		bigtime_t now;
		bigtime_t due;
	} cases[] = {
		{"the first: the next tenth, 10 ms in", -1, 234560, 310000},
		{"on time: a period after the last", 210000, 210300, 310000},
		// The sequencer's pause made this tick a period late: the next is due at once.
		{"after the pause", 110000, 210300, 210000},
		{"a stalled machine starts afresh", -390000, 210300, 310000},
		{"late by a hair under two periods", 10000, 209000, 110000},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		bigtime_t previous = c.previous == -1 ? -1 : system(c.previous);
		bigtime_t due = next_tick(previous, system(c.now), toWall);
		EXPECT_EQ(due + toWall - second, c.due);
	}
}

TEST(TickScheduleTest, TicksFollowTheWallClockWhenItIsSetOrSlewed)
{
	const bigtime_t previous = 5000000;
	// The last tick fell at x.21 s on the wall clock; then the clock was slewed by 2 ms,
	// or set forward by 0.37 s.
	const bigtime_t toWall = 1700000000210000LL - previous;
	bigtime_t slewed = next_tick(previous, previous + 1000, toWall + 2000);
	EXPECT_EQ(slewed + toWall + 2000, 1700000000310000LL);
	bigtime_t set = next_tick(previous, previous + 1000, toWall + 370000);
	EXPECT_EQ(set + toWall + 370000, 1700000000710000LL);
	EXPECT_GT(set, previous);
}

}  // namespace
