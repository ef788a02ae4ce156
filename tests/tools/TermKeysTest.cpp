// The terminal clock's keys, typed into tmux, and the terminal it leaves behind however it
// ends.
#include "TermFixture.h"

#include <ClockFace.h>

#include <csignal>

namespace {

// 5 March 2024, 13:59:58 UTC.
constexpr time_t kSecond = 1709647198;

class TermKeysTest : public TermFixture {};

}  // namespace

TEST_F(TermKeysTest, KeysStepTheColourToggle24HourTimeShowTheDateAndQuit)
{
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	auto expect_settled = [&](const char* color, time_t second, bool army, int32 state) {
		return WaitForScreen(*session, 80, 24, expected_halves(settled_frame(color, second,
			army, state), 80, 24, ColorDepth::kTrueColor));
	};
	// No stored colour: black, as on the desktop.
	ASSERT_TRUE(expect_settled("", kSecond, false, kStateTime));

	// The colour shows at once; 24-hour time from the next second on. Seeing the colour
	// tells that the key typed with it has been read as well.
	session->SendKeys({"t", "c"});
	ASSERT_TRUE(expect_settled("White", kSecond, false, kStateTime));
	ShowSecond(kSecond + 1);
	ASSERT_TRUE(expect_settled("White", kSecond + 1, true, kStateTime));

	// The date from the next second, then back to the time.
	session->SendKeys({"d", "c"});
	ASSERT_TRUE(expect_settled("CadetBlue", kSecond + 1, true, kStateTime));
	ShowSecond(kSecond + 2);
	ASSERT_TRUE(expect_settled("CadetBlue", kSecond + 2, true, kStateDate));
	ShowSecond(kSecond + 3);
	ASSERT_TRUE(expect_settled("CadetBlue", kSecond + 3, true, kStateDateToTime));
	ShowSecond(kSecond + 4);
	ASSERT_TRUE(expect_settled("CadetBlue", kSecond + 4, true, kStateTime));

	// Other keys change nothing, not even those whose sequences end in a key's letter
	// (Right sends ESC [ C); ten steps of nine colours come one past where they began.
	session->SendKeys({"x", "Right", "Up", "F5", "c", "c", "c", "c", "c", "c", "c", "c", "c",
		"c"});
	EXPECT_TRUE(expect_settled("DarkKhaki", kSecond + 4, true, kStateTime));
	session->SendKeys({"Escape"});
	EXPECT_EQ(WaitForStatus(), 0);
}

TEST_F(TermKeysTest, TheTerminalIsPutBackHoweverTheClockEnds)
{
	const struct Case {
		const char* label;
		const char* key;	// or else the signal
		int signal;
		int status;		// -1: any failure
	} cases[] = {
		{"q", "q", 0, 0},
		{"Escape", "Escape", 0, 0},
		{"SIGTERM", NULL, SIGTERM, 128 + SIGTERM},
		{"SIGHUP", NULL, SIGHUP, 128 + SIGHUP},
		{"SIGINT", NULL, SIGINT, 128 + SIGINT},
		// A crash: the sanitizers report it in their own way, and exit rather than die.
		{"SIGSEGV", NULL, SIGSEGV, -1},
	};
	ShowSecond(kSecond);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		remove((fDirectory + "/status").c_str());
		auto session = Start(80, 24, kTrueColorUtf8);
		ASSERT_TRUE(WaitUntilRunning(*session));
		EXPECT_EQ(session->Format("#{cursor_flag}"), "0");
		if (c.key != NULL) {
			session->SendKeys({c.key});
		} else {
			const pid_t pid = ProgramPid(*session);
			ASSERT_GT(pid, 0);
			ASSERT_EQ(kill(pid, c.signal), 0);
		}
		const int status = WaitForStatus();
		if (c.status >= 0)
			EXPECT_EQ(status, c.status);
		else
			EXPECT_GT(status, 0);
		// The normal screen with what the shell wrote (a sanitizer's report may have
		// scrolled it up), the cursor, and the modes.
		EXPECT_EQ(session->Format("#{alternate_on} #{cursor_flag}"), "0 1");
		EXPECT_NE(session->History().find("the-shell-was-here"), std::string::npos);
		EXPECT_FALSE(ReadFile("before").empty());
		EXPECT_EQ(ReadFile("after"), ReadFile("before"));
	}
}
