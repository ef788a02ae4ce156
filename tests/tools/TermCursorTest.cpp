// A terminal that cannot move the cursor, in tmux: TERM unset, empty or dumb, or an entry
// without cursor addressing. The clock says so in one line and takes nothing over; one whose
// entry this machine lacks runs as before.
#include "CompiledTerminfo.h"
#include "TermFixture.h"

#include <ClockFace.h>

namespace {

// 5 March 2024, 13:59:58 UTC.
constexpr time_t kSecond = 1709647198;

class TermCursorTest : public TermFixture {
protected:
	void SetUp() override
	{
		TermFixture::SetUp();
		fTerminfo = fDirectory + "/terminfo";
		ASSERT_TRUE(compile_test_terminfo(fTerminfo));
	}

	std::string fTerminfo;
};

}  // namespace

TEST_F(TermCursorTest, WithoutCursorMovesTheClockSaysSoInOneLineAndStops)
{
	const struct Case {
		const char* environment;
		const char* named;
	} cases[] = {
		{"TERM=dumb", "TERM=dumb"},
		{"TERM=", "TERM is not set"},
		// env's own option, after the fixture's variables: no TERM at all.
		{"env -u TERM", "TERM is not set"},
		{"TERM=morphodrome-test-nocup", "TERM=morphodrome-test-nocup"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.environment);
		remove((fDirectory + "/status").c_str());
		// Wide enough for the message on one line.
		auto session = Start(160, 24, "COLORTERM=truecolor LC_ALL=C.UTF-8 TERMINFO="
			+ shell_quote(fTerminfo) + " " + c.environment);
		EXPECT_EQ(WaitForStatus(), 1);
		const std::string message = std::string("morphodrome-term: the terminal cannot move the "
			"cursor (") + c.named + "); --once prints a frame as plain text\n";
		const std::string shown = session->History();
		EXPECT_NE(shown.find("the-shell-was-here\n" + message), std::string::npos) << shown;
		// Nothing taken over: no alternate screen, no escape, the modes as they were.
		const std::string screen = session->Capture();
		EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
		EXPECT_EQ(session->Format("#{alternate_on} #{cursor_flag}"), "0 1");
		EXPECT_EQ(ReadFile("after"), ReadFile("before"));
	}
}

TEST_F(TermCursorTest, ATerminalWithCursorAddressingOrWithoutAnEntryHereRuns)
{
	const struct Case {
		const char* term;
		const char* kind;
	} cases[] = {
		{"morphodrome-test-cup", "an entry with cursor addressing"},
		{"morphodrome-test-no-such-terminal", "no entry on this machine"},
	};
	ShowSecond(kSecond);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.kind);
		remove((fDirectory + "/status").c_str());
		auto session = Start(80, 24, "LC_ALL=C.UTF-8 TERMINFO=" + shell_quote(fTerminfo)
			+ " TERM=" + c.term);
		EXPECT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("",
			kSecond, false, kStateTime), 80, 24, ColorDepth::k8)));
		session->SendKeys({"q"});
		EXPECT_EQ(WaitForStatus(), 0);
	}
}
