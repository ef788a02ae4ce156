/*
 * Runs a ClockFace through hand-set seconds and checks what each tick leaves behind: the text
 * being left, the text being reached, the morph progress and the recorded sleeps. Time moves only
 * when a test changes fNow, so repeated ticks at one value play out a single second. A tick that
 * sees a new second formats both texts and puts progress back to 0; later ticks in that second
 * only advance progress. Changes of display state or hour form therefore have to be followed by a
 * new second before the texts show them.
 */
#include "FaceFixture.h"

#include <cstdio>
#include <string>

namespace {

class SequencerTest : public FaceTest {
protected:
	void Tick(ClockFace& face) { face.Tick(); }

	// Joins the text being left and the text being reached with one space, so a single comparison
	// covers both, as in "12:34:56 12:34:57".
	static std::string Texts(const ClockFace& face)
	{
		return std::string(face.CurrentText()) + " " + face.NextText();
	}
};

// 5 March 2024, 12:34:56 UTC.
constexpr time_t kMarchFifth = 1709642096;
// 31 December 1999, 23:59:59 UTC.
constexpr time_t kLastSecondOf1999 = 946684799;

TEST_F(SequencerTest, TenIncrementsWalkThroughTheSecondAndTheTenthSleepsThenHoldsAtOne)
{
	fNow = kMarchFifth;
	auto face = MakeFace();
	Tick(*face);
	EXPECT_EQ(face->MorphProgress(), 0.0f) << "the first tick formats and paints at 0";
	EXPECT_EQ(Texts(*face), "12:34:56 12:34:57");
	EXPECT_EQ(face->LastSecond(), kMarchFifth);

	// These are running float sums of 0.1f, not i / 10, which is why the seventh is 0.700000048.
	// Nine significant digits tell any two floats apart. A plain tenth addition would give
	// 1.00000012, so the final "1" also checks that progress is capped.
	const char* expected[] = {"0.100000001", "0.200000003", "0.300000012", "0.400000006",
		"0.5", "0.600000024", "0.700000048", "0.800000072", "0.900000095", "1"};
	for (int i = 0; i < 10; i++) {
		Tick(*face);
		char printed[32];
		snprintf(printed, sizeof(printed), "%.9g", face->MorphProgress());
		EXPECT_STREQ(printed, expected[i]) << "increment " << i + 1;
		EXPECT_EQ(fSleeps.size(), i < 9 ? 0u : 1u) << "increment " << i + 1;
	}
	EXPECT_EQ(face->MorphProgress(), 1.0f);
	EXPECT_EQ(fSleeps, std::vector<bigtime_t>{100000});
	Tick(*face);
	EXPECT_EQ(face->MorphProgress(), 1.0f);
	EXPECT_EQ(fSleeps.size(), 2u) << "every further tick in the second sleeps again";

	fNow++;
	Tick(*face);
	EXPECT_EQ(face->MorphProgress(), 0.0f);
	EXPECT_EQ(Texts(*face), "12:34:57 12:34:58");
}

TEST_F(SequencerTest, HoursInTwelveAndTwentyFourHourForm)
{
	struct Case {
		int hour;
		const char* twelve;
		const char* twentyFour;
	} cases[] = {
		{0, "12:05:09", "00:05:09"}, {1, "01:05:09", "01:05:09"},
		{11, "11:05:09", "11:05:09"}, {12, "12:05:09", "12:05:09"},
		{13, "01:05:09", "13:05:09"}, {23, "11:05:09", "23:05:09"},
	};
	for (const Case& c : cases) {
		struct tm time = {};
		time.tm_hour = c.hour;
		time.tm_min = 5;
		time.tm_sec = 9;
		char text[10];
		// The filler makes an unwritten character show up as a mismatch instead of passing by luck
		// on a zeroed buffer.
		memset(text, 'x', sizeof(text));
		ClockFace::FormatTimeText(text, time, false);
		EXPECT_STREQ(text, c.twelve) << c.hour;
		ClockFace::FormatTimeText(text, time, true);
		EXPECT_STREQ(text, c.twentyFour) << c.hour;
	}
}

TEST_F(SequencerTest, DatesAreMonthDayAndTwoDigitYear)
{
	struct Case {
		int year, month, day;
		const char* text;
	} cases[] = {
		{2024, 3, 5, "03-05-24"}, {2000, 1, 1, "01-01-00"}, {1999, 12, 31, "12-31-99"},
		{2100, 7, 14, "07-14-00"},
	};
	for (const Case& c : cases) {
		struct tm time = {};
		// struct tm counts years from 1900 and months from 0, so 2100 arrives as tm_year 200 and
		// still has to print as "00".
		time.tm_year = c.year - 1900;
		time.tm_mon = c.month - 1;
		time.tm_mday = c.day;
		char text[10];
		ClockFace::FormatDateText(text, time);
		EXPECT_STREQ(text, c.text);
	}
}

TEST_F(SequencerTest, MidnightAndNewYearFlowIntoTheNextDay)
{
	struct Case {
		bool army;
		int32 state;
		const char* texts;
	} cases[] = {
		{false, kStateTime, "11:59:59 12:00:00"},
		{true, kStateTime, "23:59:59 00:00:00"},
		{true, kStateDate, "12-31-99 01-01-00"},
		{false, kStateDateToTime, "12-31-99 12:00:00"},
	};
	for (const Case& c : cases) {
		fNow = kLastSecondOf1999;
		// A new face has formatted nothing yet, so its first tick uses the state set just before
		// it.
		auto face = MakeFace("Blue", c.army);
		face->SetDisplayState(c.state);
		Tick(*face);
		EXPECT_EQ(Texts(*face), c.texts);
	}
}

// A click (kStateDate) in the middle of a second shows the date from the next second for
// one second, then the date flows back into the time.
TEST_F(SequencerTest, AClickShowsTheDateThenFlowsBackIntoTheTime)
{
	fNow = kMarchFifth;
	auto face = MakeFace("Blue", true);
	Tick(*face);
	Tick(*face);
	face->SetDisplayState(kStateDate);
	Tick(*face);
	EXPECT_EQ(Texts(*face), "12:34:56 12:34:57") << "nothing changes within the second";

	// Each new second uses up one state. At 12:34:57 both texts are the date; at 12:34:58 the date
	// leads to the time one second ahead, 12:34:59; at 12:34:59 the ordinary time pair is back.
	struct Step {
		const char* texts;
		int32 state;
	} steps[] = {
		{"03-05-24 03-05-24", kStateDateToTime},
		{"03-05-24 12:34:59", kStateTime},
		{"12:34:59 12:35:00", kStateTime},
	};
	for (const Step& step : steps) {
		fNow++;
		Tick(*face);
		EXPECT_EQ(Texts(*face), step.texts);
		EXPECT_EQ(face->DisplayState(), step.state);
		EXPECT_EQ(strlen(face->CurrentText()), 8u);
		EXPECT_EQ(strlen(face->NextText()), 8u);
	}

	// A click while the date shows starts the sequence again.
	face->SetDisplayState(kStateDate);
	fNow++;
	Tick(*face);
	// The previous tick left kStateDateToTime, which would have led to the time; setting
	// kStateDate again makes the next second show the date pair instead.
	face->SetDisplayState(kStateDate);
	fNow++;
	Tick(*face);
	EXPECT_EQ(Texts(*face), "03-05-24 03-05-24");
	EXPECT_EQ(face->DisplayState(), kStateDateToTime);
}

TEST_F(SequencerTest, SettingTheClockBackOrForwardRestartsFromTheNewSecond)
{
	fNow = kMarchFifth;
	auto face = MakeFace("Blue", true);
	Tick(*face);
	Tick(*face);
	Tick(*face);
	struct Case {
		time_t now;
		const char* texts;
	} cases[] = {
		{kMarchFifth - 3600, "11:34:56 11:34:57"},
		{kMarchFifth + 86400 * 2 + 60, "12:35:56 12:35:57"},
		{kMarchFifth, "12:34:56 12:34:57"},
	};
	for (const Case& c : cases) {
		// This tick lifts progress above 0 first, so that the return to 0 after the jump can be
		// seen.
		Tick(*face);
		EXPECT_GT(face->MorphProgress(), 0.0f);
		fNow = c.now;
		Tick(*face);
		EXPECT_EQ(face->MorphProgress(), 0.0f);
		EXPECT_EQ(face->LastSecond(), c.now);
		EXPECT_EQ(Texts(*face), c.texts);
	}
}

TEST_F(SequencerTest, TheHourFormShowsFromTheNextSecond)
{
	fNow = kMarchFifth + 3600;  // 13:34:56
	auto face = MakeFace("Blue", false);
	Tick(*face);
	EXPECT_EQ(Texts(*face), "01:34:56 01:34:57");
	// Progress moves on within the second, but the formatted texts stay until fNow changes.
	face->SetArmyTime(true);
	Tick(*face);
	EXPECT_EQ(Texts(*face), "01:34:56 01:34:57");
	fNow++;
	Tick(*face);
	EXPECT_EQ(Texts(*face), "13:34:57 13:34:58");
}

}  // namespace
