// What a tick repaints: only the cells that change, and the columns they cover. Every frame
// must come out as a whole repaint would paint it, and the areas it reports must hold every
// pixel that changed.
#include "FaceFixture.h"
#include "UtcTime.h"

#include <ctime>
#include <sstream>
#include <string>

namespace {

// The cells of a mask, as "0 3 7".
std::string cells_of(uint8 mask)
{
	std::ostringstream text;
	for (int32 i = 0; i < ClockFace::kCellCount; i++) {
		if (mask & (1 << i))
			text << (text.tellp() > 0 ? " " : "") << i;
	}
	return text.str();
}

uint8 mask_of(std::initializer_list<int> cells)
{
	uint8 mask = 0;
	for (int cell : cells)
		mask |= 1 << cell;
	return mask;
}

// The left edges of the cells of an eight-character text with separators at 2 and 5.
constexpr long kLefts[] = {0, 32, 64, 80, 112, 144, 160, 192};

class ChangedCellsTest : public FaceTest {
protected:
	// Checks one frame the face has just ticked: that it is the whole repaint's, pixel for
	// pixel; that it reports the expected cells; that every pixel changed since the frame
	// before lies in its areas; and that the areas hold the columns of the changed cells and
	// no others (expected 0xff for a paint of everything: one area, the whole buffer).
	static void ExpectFrame(ClockFace& face, ClockFace& reference, const BBitmap& before,
		uint8 expected, const std::string& when);
};

void ChangedCellsTest::ExpectFrame(ClockFace& face, ClockFace& reference, const BBitmap& before,
	uint8 expected, const std::string& when)
{
	SCOPED_TRACE(when + ": " + face.CurrentText() + " -> " + face.NextText() + " at "
		+ std::to_string(face.MorphProgress()));
	reference.PaintFace(face.CurrentText(), face.NextText(), face.MorphProgress());
	const BBitmap* frame = face.BackBuffer();
	ASSERT_EQ(memcmp(frame->Bits(), reference.BackBuffer()->Bits(), frame->BitsLength()), 0)
		<< "the frame is not the whole repaint's";
	EXPECT_EQ(cells_of(face.ChangedCells()), cells_of(expected));

	std::vector<bool> inArea(frame->Width(), false);
	for (int32 i = 0; i < face.CountChangedAreas(); i++) {
		BRect area = face.ChangedAreaAt(i);
		ASSERT_EQ(area.top, 0);
		ASSERT_EQ(area.bottom, frame->Height() - 1);
		ASSERT_GE(area.left, 0);
		ASSERT_LE(area.right, frame->Width() - 1);
		if (i > 0) {
			ASSERT_GT(area.left, face.ChangedAreaAt(i - 1).right + 1) << "areas overlap or touch";
		}
		for (int32 x = (int32)area.left; x <= (int32)area.right; x++)
			inArea[x] = true;
	}
	for (int32 y = 0; y < frame->Height(); y++) {
		for (int32 x = 0; x < frame->Width(); x++) {
			if (!inArea[x]) {
				ASSERT_EQ(Pixel(frame, x, y), Pixel(&before, x, y))
					<< "changed at " << x << "," << y << " outside the areas";
			}
		}
	}
	if (expected == 0xff && face.CountChangedAreas() == 1) {
		EXPECT_EQ(face.ChangedAreaAt(0), frame->Bounds());
		return;
	}
	for (int32 x = 0; x < frame->Width(); x++) {
		bool ofChangedCell = false;
		for (int32 cell = 0; cell < ClockFace::kCellCount; cell++) {
			if ((expected & (1 << cell)) && x > kLefts[cell] && x <= kLefts[cell] + 31)
				ofChangedCell = true;
		}
		EXPECT_EQ(inArea[x], ofChangedCell) << "column " << x;
	}
}

}  // namespace

// Each kind of change of the time, and the date's flows: the second before, the tick that
// begins the second, and every tick of it, each against the whole repaint. The cells that
// begin the second changed are those that moved in the second before or move in this one.
TEST_F(ChangedCellsTest, ATickRepaintsOnlyTheCellsThatChangeAndMatchesAWholeRepaint)
{
	struct Case {
		std::string what;
		bool army;
		time_t second;
		// What the face shows in the second before, and what it is told before this one
		// begins (-1: nothing; the sequencer moves on by itself).
		int32 before;
		int32 told;
		uint8 beginning;
		uint8 during;
	};
	std::vector<Case> cases;
	const uint8 all = 0xff;
	for (int d = 0; d <= 9; d++) {
		cases.push_back({"units of the second " + std::to_string(d) + " to the next", true, utc(2024, 3, 5, 10, 20, 30 + d),
			kStateTime, -1, d == 0 || d == 9 ? mask_of({6, 7}) : mask_of({7}),
			d == 9 ? mask_of({6, 7}) : mask_of({7})});
	}
	const Case named[] = {
		{"the minute", true, utc(2024, 3, 5, 12, 34, 59), kStateTime, -1, mask_of({4, 6, 7}),
			mask_of({4, 6, 7})},
		{"the minute, 12-hour", false, utc(2024, 3, 5, 12, 34, 59), kStateTime, -1,
			mask_of({4, 6, 7}), mask_of({4, 6, 7})},
		{"the tens of minutes", true, utc(2024, 3, 5, 12, 9, 59), kStateTime, -1,
			mask_of({3, 4, 6, 7}), mask_of({3, 4, 6, 7})},
		{"the hour", true, utc(2024, 3, 5, 13, 59, 59), kStateTime, -1,
			mask_of({1, 3, 4, 6, 7}), mask_of({1, 3, 4, 6, 7})},
		{"the hour, 12-hour", false, utc(2024, 3, 5, 13, 59, 59), kStateTime, -1,
			mask_of({1, 3, 4, 6, 7}), mask_of({1, 3, 4, 6, 7})},
		{"twelve to one, 12-hour", false, utc(2024, 3, 5, 12, 59, 59), kStateTime, -1,
			mask_of({0, 1, 3, 4, 6, 7}), mask_of({0, 1, 3, 4, 6, 7})},
		{"twelve to thirteen", true, utc(2024, 3, 5, 12, 59, 59), kStateTime, -1,
			mask_of({1, 3, 4, 6, 7}), mask_of({1, 3, 4, 6, 7})},
		{"nine to ten o'clock, 12-hour", false, utc(2024, 3, 5, 9, 59, 59), kStateTime, -1,
			mask_of({0, 1, 3, 4, 6, 7}), mask_of({0, 1, 3, 4, 6, 7})},
		{"noon", true, utc(2024, 3, 5, 11, 59, 59), kStateTime, -1, mask_of({1, 3, 4, 6, 7}),
			mask_of({1, 3, 4, 6, 7})},
		{"noon, 12-hour", false, utc(2024, 3, 5, 11, 59, 59), kStateTime, -1,
			mask_of({1, 3, 4, 6, 7}), mask_of({1, 3, 4, 6, 7})},
		{"midnight", true, utc(2024, 3, 5, 23, 59, 59), kStateTime, -1,
			mask_of({0, 1, 3, 4, 6, 7}), mask_of({0, 1, 3, 4, 6, 7})},
		{"midnight, 12-hour", false, utc(2024, 3, 5, 23, 59, 59), kStateTime, -1,
			mask_of({1, 3, 4, 6, 7}), mask_of({1, 3, 4, 6, 7})},
		// 03-05-24 flowing into itself: every cell changes at once, then nothing moves.
		{"into the date", true, utc(2024, 3, 5, 10, 20, 31), kStateTime, kStateDate, all, 0},
		// 03-05-24 -> 10:20:33, the separators too.
		{"the date back into the time", true, utc(2024, 3, 5, 10, 20, 32), kStateDate, -1,
			all, all},
		// 12-31-99 -> 01-01-00.
		{"the date at the new year", true, utc(1999, 12, 31, 23, 59, 59), kStateTime,
			kStateDate, all, mask_of({0, 1, 3, 6, 7})},
		// 01-01-00 -> 00:00:01 after the date of 12-31-99 -> 01-01-00.
		{"the date back into the time at the new year", true, utc(2000, 1, 1, 0, 0, 0),
			kStateDate, -1, all, mask_of({1, 2, 4, 5, 7})},
	};
	cases.insert(cases.end(), std::begin(named), std::end(named));

	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		auto face = MakeFace("Blue", c.army);
		auto reference = MakeFace("Blue", c.army);
		BBitmap before(face->BackBuffer()->Bounds(), B_CMAP8);
		auto keep = [&] {
			memcpy(before.Bits(), face->BackBuffer()->Bits(), before.BitsLength());
		};

		// The second before, from its first frame, which paints everything.
		fNow = c.second - 1;
		face->SetDisplayState(c.before);
		keep();
		face->Tick();
		ExpectFrame(*face, *reference, before, all, "the first frame");
		for (int tick = 0; tick < 10; tick++) {
			keep();
			face->Tick();
			uint8 morphing = 0;
			for (int32 i = 0; i < 8; i++) {
				if (face->CurrentText()[i] != face->NextText()[i])
					morphing |= 1 << i;
			}
			ExpectFrame(*face, *reference, before, morphing, "the second before");
		}
		ASSERT_EQ(face->MorphProgress(), 1.0f);

		fNow = c.second;
		if (c.told >= 0)
			face->SetDisplayState(c.told);
		keep();
		face->Tick();
		ASSERT_EQ(face->MorphProgress(), 0.0f);
		ExpectFrame(*face, *reference, before, c.beginning, "the tick that begins it");
		for (int tick = 0; tick < 10; tick++) {
			keep();
			face->Tick();
			ExpectFrame(*face, *reference, before, c.during, "during the second");
		}
		// Held at the end of the morph: the next tick changes nothing.
		keep();
		face->Tick();
		ExpectFrame(*face, *reference, before, 0, "held at the end");
		EXPECT_EQ(face->CountChangedAreas(), 0);
	}
}

// A new colour, PaintFace and a back buffer smaller than the face: a whole repaint, or, for
// the small one, ticks that each come out as its clipped whole repaint.
TEST_F(ChangedCellsTest, NewColoursAndSmallBuffersRepaintAsAWhole)
{
	fNow = utc(2024, 3, 5, 12, 34, 59);
	auto face = MakeFace("Blue", true);
	auto reference = MakeFace("Blue", true);
	face->Tick();
	face->Tick();
	ASSERT_EQ(face->ChangedCells(), mask_of({4, 6, 7}));
	face->SetNumberColor("DeepPink");
	reference->SetNumberColor("DeepPink");
	face->Tick();
	EXPECT_EQ(face->ChangedCells(), 0xff);
	ASSERT_EQ(face->CountChangedAreas(), 1);
	EXPECT_EQ(face->ChangedAreaAt(0), BRect(0, 0, 224, 64));
	reference->PaintFace(face->CurrentText(), face->NextText(), face->MorphProgress());
	EXPECT_EQ(memcmp(face->BackBuffer()->Bits(), reference->BackBuffer()->Bits(),
		face->BackBuffer()->BitsLength()), 0);

	face->PaintFace("12:34:59", "12:35:00", 0.5f);
	EXPECT_EQ(face->ChangedCells(), 0xff);
	EXPECT_EQ(face->CountChangedAreas(), 1);

	const BRect frames[] = {BRect(0, 0, 99, 31), BRect(0, 0, 170, 64), BRect(0, 0, 0, 0)};
	for (BRect frame : frames) {
		SCOPED_TRACE(std::to_string(frame.IntegerWidth() + 1) + " x "
			+ std::to_string(frame.IntegerHeight() + 1));
		fNow = utc(2024, 3, 5, 12, 59, 58);
		auto small = MakeFace("Blue", true, frame);
		auto whole = MakeFace("Blue", true, frame);
		for (int tick = 0; tick < 24; tick++) {
			if (tick == 11)
				fNow++;
			small->Tick();
			whole->PaintFace(small->CurrentText(), small->NextText(), small->MorphProgress());
			ASSERT_EQ(memcmp(small->BackBuffer()->Bits(), whole->BackBuffer()->Bits(),
				small->BackBuffer()->BitsLength()), 0) << "tick " << tick;
			for (int32 i = 0; i < small->CountChangedAreas(); i++)
				ASSERT_LE(small->ChangedAreaAt(i).right, frame.IntegerWidth());
		}
	}
}

// A glyph whose ink reaches into the next cell's columns (a separator's cell is 32 pixels
// wide, its place 16): where that cell changes, the separator's ink is painted again.
TEST_F(ChangedCellsTest, InkReachingIntoAChangedNeighbourIsPaintedAgain)
{
	fNow = utc(2024, 3, 5, 0, 9, 58);
	auto face = MakeFace("Blue", true);
	auto reference = MakeFace("Blue", true);
	for (ClockFace* f : {face.get(), reference.get()}) {
		BlankGlyphs(*f);
		// ':' at column 20 lands on column 84, inside the cell at 80.
		Ink(*f, 10, 10, {2, 20});
		Ink(*f, 0, 30, {4, 9});
		Ink(*f, 1, 40, {6});
		Ink(*f, 9, 50, {7, 8});
		Ink(*f, 8, 50, {3});
	}
	uint8 beginning = 0;
	for (int tick = 0; tick < 23; tick++) {
		if (tick == 11)
			fNow++;
		face->Tick();
		if (tick == 11)
			beginning = face->ChangedCells();
		reference->PaintFace(face->CurrentText(), face->NextText(), face->MorphProgress());
		ASSERT_EQ(memcmp(face->BackBuffer()->Bits(), reference->BackBuffer()->Bits(),
			face->BackBuffer()->BitsLength()), 0) << "tick " << tick << ": "
			<< face->CurrentText() << " -> " << face->NextText();
		ASSERT_EQ(Pixel(face->BackBuffer(), 84, 10), face->DigitIndex());
	}
	// 00:09:59 -> 00:10:00 moves the cell at 80, and not the separator's before it.
	EXPECT_EQ(cells_of(beginning), "3 4 6 7");
}
