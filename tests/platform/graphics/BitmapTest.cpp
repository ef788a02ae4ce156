/*
 * Checks BBitmap's memory layout, its bounded copying and its lock, without a window or an
 * application. Bounds include both edges, so 0 to 64 is 65 pixels, and an 8-bit row of 65 bytes is
 * padded to 68.
 */
#include <Bitmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(BitmapTest, RowsArePaddedToFourBytesAndEveryByteIsCounted)
{
	struct Case {
		BRect bounds;
		int32 width, height, bytesPerRow;
	} cases[] = {
		{BRect(0, 0, 64, 64), 65, 65, 68},
		{BRect(0, 0, 224, 64), 225, 65, 228},
		{BRect(0, 0, 0, 0), 1, 1, 4},
		{BRect(0, 0, 3, 1), 4, 2, 4},
		{BRect(10, 20, 73, 20), 64, 1, 64},
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, B_CMAP8);
		EXPECT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_EQ(bitmap.Width(), c.width);
		EXPECT_EQ(bitmap.Height(), c.height);
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * c.height);
		EXPECT_EQ(bitmap.Bounds(), c.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), B_CMAP8);
	}
	BBitmap wide(BRect(0, 0, 2, 0), B_RGB32);
	EXPECT_EQ(wide.BytesPerRow(), 12);
	// A default BRect is empty: the bitmap reports an error and has no buffer.
	BBitmap empty(BRect(), B_CMAP8);
	EXPECT_NE(empty.InitCheck(), B_OK);
	EXPECT_EQ(empty.Bits(), nullptr);
	EXPECT_EQ(empty.BitsLength(), 0);
}

TEST(BitmapTest, SetBitsCopiesInItsOwnSpaceAndStopsAtTheEnd)
{
	BBitmap bitmap(BRect(0, 0, 1, 1), B_CMAP8);  // 2 x 2, 4 bytes a row: 8 bytes
	uint8 source[12];
	for (int i = 0; i < 12; i++)
		source[i] = (uint8)(i + 1);

	// The offset counts raw bytes, row padding included. From offset 3 only 8 - 3 = 5 of the 12
	// source bytes fit, and bytes 0 to 2 keep the zeros the buffer started with.
	bitmap.SetBits(source, 12, 3, B_CMAP8);
	const uint8* bits = (const uint8*)bitmap.Bits();
	const uint8 expected[8] = {0, 0, 0, 1, 2, 3, 4, 5};
	EXPECT_EQ(memcmp(bits, expected, 8), 0);

	bitmap.SetBits(source, 12, 0, B_RGB32);
	EXPECT_EQ(memcmp(bits, expected, 8), 0) << "another colour space is not taken";
	bitmap.SetBits(source, 4, 8, B_CMAP8);
	bitmap.SetBits(source, 4, -1, B_CMAP8);
	EXPECT_EQ(memcmp(bits, expected, 8), 0) << "offsets outside the buffer copy nothing";
}

TEST(BitmapTest, LockIsRecursiveAndHeldByOneThread)
{
	BBitmap canvas(BRect(0, 0, 9, 9), B_CMAP8, true);
	EXPECT_FALSE(canvas.IsLocked());
	ASSERT_TRUE(canvas.Lock());
	ASSERT_TRUE(canvas.Lock());
	bool seenByOther = true;
	// IsLocked() answers for the calling thread, so this one sees false while the test's thread
	// holds the lock twice.
	std::thread other([&] { seenByOther = canvas.IsLocked(); });
	other.join();
	EXPECT_FALSE(seenByOther);
	canvas.Unlock();
	EXPECT_TRUE(canvas.IsLocked());
	canvas.Unlock();
	EXPECT_FALSE(canvas.IsLocked());
}

}  // namespace
