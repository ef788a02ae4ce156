/*
 * Tests BView without a window: how a parent orders, releases and deletes its children, and how a
 * view survives a round trip through a BMessage archive. A small subclass counts destructor runs
 * in an int owned by the test, which shows who was deleted and when.
 */
#include <View.h>

#include <Message.h>

#include <gtest/gtest.h>

namespace {

class TrackedView : public BView {
public:
	TrackedView(const char* name, int* deleted)
		: BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0), fDeleted(deleted) {}
	~TrackedView() { (*fDeleted)++; }

private:
	int* fDeleted;
};

TEST(ViewTest, ChildrenKeepTheirOrderAndDieWithTheParent)
{
	int deleted = 0;
	BView* parent = new BView(BRect(5, 6, 105, 56), "parent", B_FOLLOW_ALL, B_WILL_DRAW);
	TrackedView* a = new TrackedView("a", &deleted);
	TrackedView* b = new TrackedView("b", &deleted);
	TrackedView* c = new TrackedView("c", &deleted);
	parent->AddChild(a);
	parent->AddChild(c);
	// The second argument is the sibling to insert before, so the order becomes a, b, c although b
	// is added last.
	parent->AddChild(b, c);
	ASSERT_EQ(parent->CountChildren(), 3);
	EXPECT_EQ(parent->ChildAt(0), a);
	EXPECT_EQ(parent->ChildAt(1), b);
	EXPECT_EQ(parent->ChildAt(2), c);
	EXPECT_EQ(parent->ChildAt(3), nullptr);
	EXPECT_EQ(b->Parent(), parent);

	BView other(BRect(0, 0, 1, 1), "other", 0, 0);
	other.AddChild(a);
	EXPECT_EQ(other.CountChildren(), 0) << "a view has one parent";

	EXPECT_TRUE(parent->RemoveChild(b));
	EXPECT_FALSE(parent->RemoveChild(b));
	EXPECT_EQ(b->Parent(), nullptr);
	delete b;
	EXPECT_EQ(deleted, 1);
	delete c;  // leaves its parent on the way
	EXPECT_EQ(parent->CountChildren(), 1);

	EXPECT_EQ(parent->Frame(), BRect(5, 6, 105, 56));
	// Bounds is the frame moved to the origin: 105 - 5 = 100 and 56 - 6 = 50.
	EXPECT_EQ(parent->Bounds(), BRect(0, 0, 100, 50));
	EXPECT_EQ(parent->Window(), nullptr);
	// Only a is still attached; its deletion takes the count from 2 to 3.
	delete parent;
	EXPECT_EQ(deleted, 3);
}

TEST(ViewTest, ArchiveKeepsFrameNameModeAndFlags)
{
	BView view(BRect(1, 2, 225, 66), "Morphodrome", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive), B_OK);
	EXPECT_EQ(archive.FindRect("_frame"), BRect(1, 2, 225, 66));
	EXPECT_STREQ(archive.FindString("_name"), "Morphodrome");
	EXPECT_EQ(archive.FindInt32("_resize_mode"), 0x1212);
	EXPECT_EQ((uint32)archive.FindInt32("_flags"), 0x22000000u);

	BView copy(&archive);
	EXPECT_EQ(copy.Frame(), view.Frame());
	EXPECT_STREQ(copy.Name(), "Morphodrome");
	EXPECT_EQ(copy.ResizingMode(), view.ResizingMode());
	EXPECT_EQ(copy.Flags(), view.Flags());
}

}  // namespace
