// The views a bitmap carries: the interface kit's part of BBitmap.
#include <Bitmap.h>
#include <View.h>

#include <gtest/gtest.h>

namespace {

// Counts deletions in an int that the test owns, so the count can still be read when the bitmap is
// gone.
class CountingView : public BView {
public:
	CountingView(int* deleted) : BView(BRect(0, 0, 9, 9), "counted", 0, 0), fDeleted(deleted) {}
	~CountingView() { (*fDeleted)++; }

private:
	int* fDeleted;
};

TEST(BitmapViewsTest, OnlyABitmapThatAcceptsViewsTakesAndDeletesThem)
{
	int deleted = 0;
	{
		BBitmap plain(BRect(0, 0, 9, 9), B_CMAP8, false);
		// This view lives on the stack, so a bitmap that took it would later delete something it
		// must not.
		BView view(BRect(0, 0, 9, 9), "v", 0, 0);
		plain.AddChild(&view);
		EXPECT_EQ(plain.CountChildren(), 0);
		EXPECT_FALSE(plain.Lock());
	}
	{
		BBitmap canvas(BRect(0, 0, 9, 9), B_CMAP8, true);
		CountingView* view = new CountingView(&deleted);
		canvas.AddChild(view);
		EXPECT_EQ(canvas.CountChildren(), 1);
		EXPECT_EQ(canvas.ChildAt(0), view);
		EXPECT_EQ(canvas.FindView("counted"), view);
		EXPECT_EQ(view->Window(), nullptr);
		CountingView* removed = new CountingView(&deleted);
		canvas.AddChild(removed);
		EXPECT_TRUE(canvas.RemoveChild(removed));
		// A removed view is the caller's to delete. The bitmap's end then deletes the one it still
		// holds, which brings the count to 2.
		delete removed;
		EXPECT_EQ(deleted, 1);
	}
	EXPECT_EQ(deleted, 2);
}

}  // namespace
