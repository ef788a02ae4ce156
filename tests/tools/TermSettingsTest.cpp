// The settings the terminal clock shares with the desktop clock: read at start, and at
// quit only what was changed here is written, into whatever the file holds by then.
#include "TermFixture.h"

#include "../e2e/ProgramSettings.h"

#include <StoredSettings.h>

#include <ClockFace.h>
#include <Rect.h>
#include <Waits.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// 5 March 2024, 13:59:58 UTC.
constexpr time_t kSecond = 1709647198;
// The key of the window frame, which Store writes as the bytes of a BRect beside the options.
const char kFrameKey[] = "Morphodrome";

class TermSettingsTest : public TermFixture {
protected:
	struct Stored {
		std::string color;
		// Kept apart from the text because the stored size can be larger than the name.
		ssize_t colorSize = 0;
		bool armyTime = false;
		bool showsDate = false;
		BRect frame;
	};

	// Plays the part of another program that saves all four entries. A failed ASSERT leaves only
	// the lambda, so the test itself goes on after it.
	void Store(const char* color, bool armyTime, bool showsDate, BRect frame)
	{
		with_program_settings(fConfigDirectory, [&](PrefSet* set) {
			ASSERT_EQ(store_color_name(set, color), B_OK);
			ASSERT_EQ(store_flag(set, kArmyTimeKey, armyTime), B_OK);
			ASSERT_EQ(store_flag(set, kButtonOneShowsDateKey, showsDate), B_OK);
			ASSERT_EQ(PREFSetData(set, kFrameKey, &frame, sizeof(frame), B_RECT_TYPE), B_OK);
		}, true);
	}

	Stored Read()
	{
		Stored stored;
		with_program_settings(fConfigDirectory, [&](PrefSet* set) {
			char color[64] = "";
			EXPECT_TRUE(read_stored_string(set, kColorNameKey, color, sizeof(color)));
			stored.color = color;
			const void* data;
			type_code type;
			// The entry is asked for a second time to get its size in the file, which the string
			// read above does not give.
			EXPECT_EQ(PREFGetData(set, kColorNameKey, &data, &stored.colorSize, &type), B_OK);
			EXPECT_TRUE(read_stored_flag(set, kArmyTimeKey, &stored.armyTime));
			EXPECT_TRUE(read_stored_flag(set, kButtonOneShowsDateKey, &stored.showsDate));
			EXPECT_TRUE(read_stored_frame(set, kFrameKey, &stored.frame));
		}, false);
		return stored;
	}

	// The tests use this path to look at the file's times and to damage it without going through
	// the settings library.
	std::string SettingsFile() const
	{
		return fConfigDirectory + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET;
	}
};

}  // namespace

TEST_F(TermSettingsTest, ChangesMadeHereAreStoredBesideThoseOfTheDesktopClock)
{
	Store("Red", false, true, BRect(300, 200, 524, 264));
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	// Seeing Red proves that the program has read its settings; only then may the file change
	// under it.
	ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("Red", kSecond,
		false, kStateTime), 80, 24, ColorDepth::kTrueColor)));

	// The desktop clock quits meanwhile, with its window elsewhere and the date option off.
	Store("Red", false, false, BRect(10, 20, 234, 84));

	// Keys typed just before the quit count too.
	session->SendKeys({"c", "t", "q"});
	ASSERT_EQ(WaitForStatus(), 0);

	const Stored stored = Read();
	EXPECT_EQ(stored.color, "Black");
	// The colour is stored as a fixed 64 bytes, not as the 6 that "Black" and its final zero need.
	EXPECT_EQ(stored.colorSize, 64);
	EXPECT_TRUE(stored.armyTime);
	// What the desktop clock stored is still there.
	EXPECT_FALSE(stored.showsDate);
	EXPECT_EQ(stored.frame, BRect(10, 20, 234, 84));
}

// The program started with 24-hour time off and ends with it off, while the file has it on by
// then. Writing the program's own value at quit would undo the other program's change.
TEST_F(TermSettingsTest, OptionsChangedAndChangedBackAreNotWritten)
{
	Store("DeepPink", false, true, BRect(300, 200, 524, 264));
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("DeepPink",
		kSecond, false, kStateTime), 80, 24, ColorDepth::kTrueColor)));

	// Another program turns 24-hour time on while this one toggles it twice and goes
	// round all nine colours.
	Store("DeepPink", true, true, BRect(300, 200, 524, 264));
	// The time is taken after the second Store, so any later write to the file must come from the
	// clock.
	struct stat before;
	ASSERT_EQ(stat(SettingsFile().c_str(), &before), 0);
	session->SendKeys({"t", "t", "c", "c", "c", "c", "c", "c", "c", "c", "c"});
	session->SendKeys({"q"});
	ASSERT_EQ(WaitForStatus(), 0);

	struct stat after;
	ASSERT_EQ(stat(SettingsFile().c_str(), &after), 0);
	// Seconds and nanoseconds are both compared, so even a write of the same content would show.
	EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
	EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
	const Stored stored = Read();
	EXPECT_EQ(stored.color, "DeepPink");
	EXPECT_TRUE(stored.armyTime);
}

TEST_F(TermSettingsTest, ASettingsFileDamagedMeanwhileIsLeftAloneAndTheFailureReported)
{
	Store("Red", false, true, BRect(300, 200, 524, 264));
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("Red", kSecond,
		false, kStateTime), 80, 24, ColorDepth::kTrueColor)));

	// A size that promises 12 bytes, and 12 bytes that are no message.
	const std::string damaged("\x0c\0\0\0garbagegarba", 16);
	std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << damaged;
	// The colour step gives the quit something to save; with nothing changed it would leave the
	// file alone and have no failure to report.
	session->SendKeys({"c", "q"});
	EXPECT_EQ(WaitForStatus(), 1);
	EXPECT_NE(session->History().find("cannot save the settings"), std::string::npos)
		<< session->History();
	std::ifstream file(SettingsFile(), std::ios::binary);
	std::stringstream content;
	content << file.rdbuf();
	EXPECT_EQ(content.str(), damaged);
}

TEST_F(TermSettingsTest, TheSameSignalAgainEndsAQuitThatWaitsForTheSettingsFile)
{
	Store("Red", false, true, BRect(300, 200, 524, 264));
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("Red", kSecond,
		false, kStateTime), 80, 24, ColorDepth::kTrueColor)));
	session->SendKeys({"c"});
	// Waiting for Black makes sure the key has been read, so there is a change to save when the
	// signal comes.
	ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("Black",
		kSecond, false, kStateTime), 80, 24, ColorDepth::kTrueColor)));
	const pid_t pid = ProgramPid(*session);
	ASSERT_GT(pid, 0);

	struct stat before;
	ASSERT_EQ(stat(SettingsFile().c_str(), &before), 0);
	with_program_settings(fConfigDirectory, [&](PrefSet* set) {
		// Another program holds the file; the quit waits for it, until told again.
		PrefTransaction* transaction = nullptr;
		ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);
		ASSERT_EQ(kill(pid, SIGTERM), 0);
		// The program leaves the alternate screen before it waits for the file, which also shows
		// that the first signal was acted on. Sent at once, the second could merge with a pending
		// first, because ordinary signals do not queue.
		EXPECT_TRUE(PollUntil([&] {
			return session->Format("#{alternate_on}") == "0";
		}));
		ASSERT_EQ(kill(pid, SIGTERM), 0);
		// The status must come while the transaction is still open: ending it first would let the
		// program save and quit normally.
		EXPECT_EQ(WaitForStatus(), 128 + SIGTERM);
		EXPECT_EQ(PREFEndTransaction(transaction), B_OK);
	}, false);
	EXPECT_EQ(session->Format("#{alternate_on} #{cursor_flag}"), "0 1");
	EXPECT_EQ(ReadFile("after"), ReadFile("before"));
	struct stat after;
	ASSERT_EQ(stat(SettingsFile().c_str(), &after), 0);
	EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
	// The step to Black is lost, as the quit was cut short before it could save.
	EXPECT_EQ(Read().color, "Red");
}
