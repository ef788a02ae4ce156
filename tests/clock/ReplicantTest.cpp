// The clock's replicant archive: what Archive writes, what Instantiate rebuilds, and what it
// makes of archives that another process may have damaged.
#include "MorphodromeView.h"

#include <Archivable.h>
#include <Bitmap.h>
#include <Errors.h>
#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Asks for the fields by rising index until GetInfo fails, so the names come out in the message's
// own order. Each name is copied into a string and stays valid without the message.
std::vector<std::string> field_names(const BMessage& message)
{
	std::vector<std::string> names;
	char* name;
	type_code type;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++)
		names.push_back(name);
	return names;
}

// The buffer is larger than the longest name expected in these tests, so a name of 127 characters
// was cut by the view and not here.
std::string color_of(const MorphodromeView& view)
{
	char name[256];
	view.GetColorName(name, sizeof(name));
	return name;
}

// The archive of a clock at (50, 50) in its window, as the view writes it.
BMessage clock_archive(const char* color = "Blue", bool army = true, bool date = true)
{
	// The view lives only for this call; its destructor ends its Clocker, and the returned message
	// stands alone.
	MorphodromeView view(BRect(50, 50, 274, 114), color, army, date);
	BMessage archive;
	EXPECT_EQ(B_OK, view.Archive(&archive, true));
	return archive;
}

// Clears errno first, so that a code found afterwards was set by this call. The caller owns the
// view; a refusal comes back as an empty pointer, since dynamic_cast passes null through.
std::unique_ptr<MorphodromeView> rebuild(BMessage* archive)
{
	errno = B_OK;
	BArchivable* object = MorphodromeView::Instantiate(archive);
	return std::unique_ptr<MorphodromeView>(dynamic_cast<MorphodromeView*>(object));
}

// The old value has to go first: AddRect on an existing name appends a second value, and a reader
// of the first would still see the undamaged one.
void replace_rect(BMessage* archive, const char* field, BRect rect)
{
	archive->RemoveName(field);
	archive->AddRect(field, rect);
}

}  // namespace

TEST(ReplicantArchive, WritesTheSixFieldsAfterTheBaseViewsInOrder)
{
	BMessage archive = clock_archive("Blue", true, false);

	std::vector<std::string> names = field_names(archive);
	// "class" and the six fields make at least 7. Fatal, because taking the last six names below
	// needs that many.
	ASSERT_GE(names.size(), 7u);
	EXPECT_EQ("class", names.front());
	std::vector<std::string> tail(names.end() - 6, names.end());
	EXPECT_EQ((std::vector<std::string>{"add_on", "bounds", "wColor", "optionWindow",
		"armyFlag", "ButtonOneShowsDate"}), tail);

	EXPECT_STREQ("MorphodromeView", archive.FindString("class"));
	EXPECT_STREQ("application/x-vnd.korvane-Morphodrome", archive.FindString("add_on"));
	EXPECT_STREQ("Blue", archive.FindString("wColor"));
	// FindBool also gives false for a missing field; the list of names above is what shows that
	// the field is there.
	EXPECT_FALSE(archive.FindBool("optionWindow"));
	EXPECT_TRUE(archive.FindBool("armyFlag"));
	EXPECT_FALSE(archive.FindBool("ButtonOneShowsDate"));
	type_code type;
	ASSERT_EQ(B_OK, archive.GetInfo("bounds", &type));
	EXPECT_EQ(B_RECT_TYPE, type);
	ASSERT_EQ(B_OK, archive.GetInfo("armyFlag", &type));
	EXPECT_EQ(B_BOOL_TYPE, type);
}

// The view stands at (50, 50), so the two differ: 274 - 50 = 224 and 114 - 50 = 64 give bounds
// from the origin, while the position survives only in "_frame".
TEST(ReplicantArchive, RecordsTheBoundsNotTheFrame)
{
	BMessage archive = clock_archive();
	EXPECT_EQ(BRect(0, 0, 224, 64), archive.FindRect("bounds"));
	EXPECT_EQ(BRect(50, 50, 274, 114), archive.FindRect("_frame"));
}

TEST(ReplicantArchive, ReportsSuccessWithoutAnArchiveToFill)
{
	MorphodromeView view(BRect(0, 0, 224, 64), "Blue", false, false);
	EXPECT_EQ(B_OK, view.Archive(NULL, true));
}

// All four pairs of flags are tried; in the two where they differ, a mix-up of the two fields
// would show.
TEST(ReplicantArchive, RoundTripKeepsColourFlagsAndSize)
{
	for (bool army : {false, true}) {
		for (bool date : {false, true}) {
			SCOPED_TRACE(testing::Message() << "army " << army << " date " << date);
			BMessage archive = clock_archive("Dark Sea Green", army, date);
			std::unique_ptr<MorphodromeView> view = rebuild(&archive);
			ASSERT_NE(nullptr, view);
			EXPECT_EQ("Dark Sea Green", color_of(*view));
			EXPECT_EQ(army, view->ArmyTime());
			EXPECT_EQ(date, view->ButtonOneShowsDate());
			EXPECT_FALSE(view->OptionsWindowOpen());
			EXPECT_EQ(BRect(0, 0, 224, 64), view->Bounds());
			EXPECT_EQ(BRect(50, 50, 274, 114), view->Frame());
			ASSERT_NE(nullptr, view->Face().BackBuffer());
			EXPECT_EQ(BRect(0, 0, 224, 64), view->Face().BackBuffer()->Bounds());
		}
	}
}

TEST(ReplicantArchive, RebuiltViewRunsItsOwnClockerWithADragger)
{
	BMessage archive = clock_archive();
	std::unique_ptr<MorphodromeView> view = rebuild(&archive);
	ASSERT_NE(nullptr, view);
	thread_info info;
	ASSERT_EQ(B_OK, get_thread_info(view->ClockThread(), &info));
	EXPECT_STREQ("Clocker", info.name);
	// Exactly one child: a dragger restored from the archive beside one made by the constructor
	// would count 2. Its frame is 8 x 8 pixels with inclusive edges, 224 - 7 = 217 and 64 - 7 =
	// 57.
	ASSERT_EQ(1, view->CountChildren());
	EXPECT_EQ(BRect(217, 57, 224, 64), view->ChildAt(0)->Frame());
}

TEST(ReplicantArchive, OpenOptionsWindowFlagTravels)
{
	MorphodromeView view(BRect(0, 0, 224, 64), "Red", false, false);
	// Sets only the flag; no window is opened, and the rebuilt view reports the flag all the same.
	view.SetOptionsWindowFlag(true);
	BMessage archive;
	view.Archive(&archive, true);
	EXPECT_TRUE(archive.FindBool("optionWindow"));
	std::unique_ptr<MorphodromeView> rebuilt = rebuild(&archive);
	ASSERT_NE(nullptr, rebuilt);
	EXPECT_TRUE(rebuilt->OptionsWindowOpen());
}

TEST(ReplicantArchive, InstantiateRefusesAnotherClass)
{
	// The name has to match exactly: a base class, a longer name with the same beginning, a
	// qualified name and an empty one are all refused.
	for (const char* other : {"BView", "MorphodromeViewer", "NS::MorphodromeView", ""}) {
		SCOPED_TRACE(other);
		BMessage archive = clock_archive();
		archive.RemoveName("class");
		archive.AddString("class", other);
		EXPECT_EQ(nullptr, rebuild(&archive));
		// A wrong class has its own code, distinct from the B_BAD_VALUE that damaged contents give
		// in the test below.
		EXPECT_EQ(B_MISMATCHED_VALUES, errno);
	}
	BMessage noClass = clock_archive();
	noClass.RemoveName("class");
	EXPECT_EQ(nullptr, rebuild(&noClass));
	EXPECT_EQ(nullptr, MorphodromeView::Instantiate(NULL));
}

// Archives that Archive never writes: each is refused or gives a safe view.
TEST(ReplicantArchive, DamagedArchives)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		const char* name;
		std::function<void(BMessage*)> damage;
		bool refused;
		// The colour and bounds are compared only for archives that are accepted; rows that are
		// refused just fill them in.
		std::string color;
		BRect bounds;
	};
	// Declared before the table because one of its lambdas holds it by reference and runs later,
	// in the loop.
	const std::string longName(300, 'x');
	const BRect usual(0, 0, 224, 64);
	const std::vector<Case> cases = {
		{"no bounds", [](BMessage* a) { a->RemoveName("bounds"); }, true, "", usual},
		{"bounds of another type", [](BMessage* a) {
			a->RemoveName("bounds");
			a->AddInt32("bounds", 5);
		}, true, "", usual},
		{"empty bounds", [](BMessage* a) { replace_rect(a, "bounds", BRect()); }, true, "", usual},
		{"inverted bounds", [](BMessage* a) {
			replace_rect(a, "bounds", BRect(0, 0, -224, -64));
		}, true, "", usual},
		{"NaN bounds", [=](BMessage* a) {
			replace_rect(a, "bounds", BRect(0, 0, nan, 64));
		}, true, "", usual},
		{"infinite bounds", [=](BMessage* a) {
			replace_rect(a, "bounds", BRect(-inf, 0, 224, 64));
		}, true, "", usual},
		{"smaller than the dragger", [](BMessage* a) {
			// Edges 0 to 6 are 7 pixels, one fewer than the dragger needs. The frame is changed
			// along with the bounds, so that a mismatch between the two is not the reason for the
			// refusal.
			replace_rect(a, "bounds", BRect(0, 0, 6, 64));
			replace_rect(a, "_frame", BRect(0, 0, 6, 64));
		}, true, "", usual},
		{"wider than any screen", [](BMessage* a) {
			// One more than the largest edge accepted, 4095 in "largest size" below; again the
			// frame agrees.
			replace_rect(a, "bounds", BRect(0, 0, 4096, 64));
			replace_rect(a, "_frame", BRect(0, 0, 4096, 64));
		}, true, "", usual},
		{"far outside", [](BMessage* a) {
			// Floats near 1e9 lie 64 apart, so 1e9f + 224 cannot be held exactly and the width is
			// no longer 224.
			replace_rect(a, "bounds", BRect(1e9f, 0, 1e9f + 224, 64));
		}, true, "", usual},
		{"no frame", [](BMessage* a) { a->RemoveName("_frame"); }, true, "", usual},
		{"frame of another size", [](BMessage* a) {
			// Both rectangles are usable by themselves; what is wrong is that 100 and 224
			// disagree.
			replace_rect(a, "_frame", BRect(0, 0, 100, 64));
		}, true, "", usual},
		{"largest size", [](BMessage* a) {
			// 4096 x 8 pixels, the widest size with the height of the dragger. The frame has
			// another position but the same size, 4105 - 10 = 4095 and 17 - 10 = 7, which is all
			// that has to agree.
			replace_rect(a, "bounds", BRect(0, 0, 4095, 7));
			replace_rect(a, "_frame", BRect(10, 10, 4105, 17));
		}, false, "Blue", BRect(0, 0, 4095, 7)},
		{"no colour name", [](BMessage* a) { a->RemoveName("wColor"); }, false, "", usual},
		{"colour name of another type", [](BMessage* a) {
			// A colour of the wrong type counts as missing: the view is still made, with an empty
			// name.
			a->RemoveName("wColor");
			a->AddInt32("wColor", 7);
		}, false, "", usual},
		{"colour name too long", [&](BMessage* a) {
			a->RemoveName("wColor");
			a->AddString("wColor", longName.c_str());
		}, false, longName.substr(0, 127), usual},
		{"no flags", [](BMessage* a) {
			a->RemoveName("armyFlag");
			a->RemoveName("ButtonOneShowsDate");
			a->RemoveName("optionWindow");
		}, false, "Blue", usual},
		{"flags of another type", [](BMessage* a) {
			// The integer 1 must not pass for true; the flag falls back to false as if it were
			// absent.
			a->RemoveName("armyFlag");
			a->AddInt32("armyFlag", 1);
		}, false, "Blue", usual},
	};

	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The army flag starts as true, so a flag that was read can be told from one that fell
		// back to false.
		BMessage archive = clock_archive("Blue", true, false);
		c.damage(&archive);
		std::unique_ptr<MorphodromeView> view = rebuild(&archive);
		if (c.refused) {
			EXPECT_EQ(nullptr, view);
			EXPECT_EQ(B_BAD_VALUE, errno);
			// ArchiveProblem must agree with Instantiate: a reason for each archive refused, null
			// for each one accepted.
			EXPECT_NE(nullptr, MorphodromeView::ArchiveProblem(&archive));
			// Built directly, without Instantiate's checks, the view is still whole.
			MorphodromeView direct(&archive);
			ASSERT_NE(nullptr, direct.Face().BackBuffer());
			// The constructor does not use the damaged bounds but falls back to the usual size,
			// 225 x 65 pixels.
			EXPECT_EQ(usual, direct.Face().BackBuffer()->Bounds());
			continue;
		}
		ASSERT_NE(nullptr, view);
		EXPECT_EQ(nullptr, MorphodromeView::ArchiveProblem(&archive));
		EXPECT_EQ(c.color, color_of(*view));
		EXPECT_EQ(c.bounds, view->Face().BackBuffer()->Bounds());
		EXPECT_FALSE(view->ButtonOneShowsDate());
		EXPECT_FALSE(view->OptionsWindowOpen());
		// These two cases are picked out by their names, so renaming one in the table means
		// changing it here too.
		if (std::string(c.name) == "no flags" || std::string(c.name) == "flags of another type")
			EXPECT_FALSE(view->ArmyTime());
		else
			EXPECT_TRUE(view->ArmyTime());
	}
}
