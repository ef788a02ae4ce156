// The terminal clock in a real terminal (tmux): the cells at a second set through the time
// seam, in each colour depth, and after the window is resized.
#include "TermFixture.h"

#include "../e2e/ProgramSettings.h"

#include <StoredSettings.h>

#include <FaceCells.h>

#include <ClockFace.h>
#include <Waits.h>

namespace {

// 5 March 2024, 13:59:58 UTC.
constexpr time_t kSecond = 1709647198;

// No state of its own: every test here shares the fixture's directory, where the shown second and
// the settings lie, and sets both before Start so that the clock comes up with them.
class TermScreenTest : public TermFixture {};

}  // namespace

TEST_F(TermScreenTest, TheCellsOfAGivenSecondFollowTheHalfCellRule)
{
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	ASSERT_TRUE(WaitUntilRunning(*session));
	EXPECT_EQ(session->Format("#{cursor_flag}"), "0");
	EXPECT_TRUE(WaitForScreen(*session, 80, 24,
		expected_halves(settled_frame("", kSecond, false, kStateTime), 80, 24,
			ColorDepth::kTrueColor)));
}

TEST_F(TermScreenTest, EachColourDepthAndCharacterSetShowsTheSameFace)
{
	// COLORTERM outranks TERM: "screen" with 24bit expects true colour, while xterm-256color
	// without it expects 256. The locale comes in turn from LC_ALL, LANG and LC_CTYPE.
	const struct Case {
		const char* environment;
		ColorDepth depth;
		const char* kind;
	} cases[] = {
		{"COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8", ColorDepth::kTrueColor,
			"24-bit"},
		{"COLORTERM=24bit TERM=screen LANG=C.UTF-8", ColorDepth::kTrueColor, "24-bit"},
		{"TERM=xterm-256color LC_ALL=C.UTF-8", ColorDepth::k256, "256 colours"},
		{"TERM=linux LC_ALL=C.UTF-8", ColorDepth::k8, "the Linux console"},
		{"TERM=linux LC_ALL=C", ColorDepth::k8, "the Linux console, ASCII"},
		{"TERM=tmux-256color LC_CTYPE=POSIX", ColorDepth::k256, "256 colours, ASCII"},
	};
	with_program_settings(fConfigDirectory, [](PrefSet* set) {
		ASSERT_EQ(store_color_name(set, "DeepPink"), B_OK);
	}, true);
	ShowSecond(kSecond);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.kind);
		// Ends with its case: the destructor waits for the pane's programs before the next clock
		// starts in the same directory.
		auto session = Start(80, 24, c.environment);
		EXPECT_TRUE(WaitForScreen(*session, 80, 24, expected_halves(settled_frame("DeepPink",
			kSecond, false, kStateTime), 80, 24, c.depth)));
		// ASCII, where the locale says so: no byte beyond it on the screen.
		const bool ascii = std::string(c.kind).find("ASCII") != std::string::npos;
		const std::string screen = session->Capture();
		bool onlyAscii = true;
		// The cast matters where char is signed: a byte such as 0xE2 would be negative there and
		// pass for ASCII. Colour escapes in the capture are ASCII themselves, so they don't
		// disturb the check.
		for (char byte : screen)
			onlyAscii = onlyAscii && (unsigned char)byte < 0x80;
		EXPECT_EQ(onlyAscii, ascii);
	}
}

TEST_F(TermScreenTest, AResizedWindowGetsTheFaceRefittedOrAMessage)
{
	ShowSecond(kSecond);
	auto session = Start(80, 24, kTrueColorUtf8);
	const FaceFrame frame = settled_frame("", kSecond, false, kStateTime);
	ASSERT_TRUE(WaitForScreen(*session, 80, 24,
		expected_halves(frame, 80, 24, ColorDepth::kTrueColor)));

	// The second stands still, so one frame serves every size and only the fitting differs. The
	// first pair spells out its type, which fixes that of the bare braces after it.
	for (auto [columns, rows] : {std::pair{132, 43}, {61, 30}, {100, 10}}) {
		session->Resize(columns, rows);
		EXPECT_TRUE(WaitForScreen(*session, columns, rows,
			expected_halves(frame, columns, rows, ColorDepth::kTrueColor)))
			<< columns << " x " << rows;
	}

	session->Resize(30, 8);
	std::string middle;
	EXPECT_TRUE(PollUntil([&] {
		// A fresh emulator for each try, so nothing of an earlier capture remains; one that cannot
		// be fed counts as not there yet.
		ScreenEmulator screen(30, 8);
		std::string error;
		if (!screen.Feed(session->Capture(), &error))
			return false;
		middle.clear();
		for (int32 column = 0; column < 30; column++)
			middle += screen.At(column, 4).glyph;
		return middle.find(kTooSmallMessage) != std::string::npos;
	}, 30000000, 20000)) << middle;
}

// A mid grey is its own inverse: the digits are black in every depth, as on the desktop.
TEST_F(TermScreenTest, OnAGreyThatIsItsOwnInverseTheDigitsAreBlack)
{
	// In the 256-colour palette 16 is the colour cube's black, and 244 lies on the grey ramp at 8
	// + 10 * (244 - 232) = 128, or 0x80.
	const struct Case {
		const char* environment;
		ColorDepth depth;
		TermColour black, grey;
	} cases[] = {
		{kTrueColorUtf8, ColorDepth::kTrueColor, {TermColour::kRgb, 0},
			{TermColour::kRgb, 0x808080}},
		{"TERM=xterm-256color LC_ALL=C.UTF-8", ColorDepth::k256, {TermColour::kIndexed, 16},
			{TermColour::kIndexed, 244}},
		{"TERM=linux LC_ALL=C.UTF-8", ColorDepth::k8, {TermColour::kAnsi, 0},
			{TermColour::kAnsi, 7}},
	};
	with_program_settings(fConfigDirectory, [](PrefSet* set) {
		ASSERT_EQ(store_color_name(set, "Gray50"), B_OK);
	}, true);
	ShowSecond(kSecond);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.environment);
		auto session = Start(80, 24, c.environment);
		const std::vector<TermColour> expected = expected_halves(settled_frame("Gray50",
			kSecond, false, kStateTime), 80, 24, c.depth);
		ASSERT_TRUE(WaitForScreen(*session, 80, 24, expected));
		// Counting the expected halves is enough, since the screen has just been found equal to
		// them. The sum, 80 * 24 * 2 = 3840, rules out a third colour, and the lower bound a face
		// without digits.
		int32 black = 0, grey = 0;
		for (const TermColour& half : expected) {
			black += half == c.black;
			grey += half == c.grey;
		}
		EXPECT_GT(black, 300);
		EXPECT_EQ(black + grey, (int32)expected.size());
	}
}

// NO_COLOR: the same face in the terminal's own colours, not one colour written, from the
// first frame to the last; an empty NO_COLOR counts as none.
TEST_F(TermScreenTest, WithNoColorTheFaceIsInkInTheTerminalsOwnColours)
{
	with_program_settings(fConfigDirectory, [](PrefSet* set) {
		ASSERT_EQ(store_color_name(set, "DeepPink"), B_OK);
	}, true);
	ShowSecond(kSecond);
	const FaceFrame frame = settled_frame("DeepPink", kSecond, false, kStateTime);
	const struct Case {
		const char* environment;
		ColorDepth depth;
	} cases[] = {
		{"NO_COLOR=1 COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8", ColorDepth::kNone},
		{"NO_COLOR=1 TERM=linux LC_ALL=C", ColorDepth::kNone},
		{"NO_COLOR= COLORTERM=truecolor TERM=xterm-256color LC_ALL=C.UTF-8",
			ColorDepth::kTrueColor},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.environment);
		// The cases share a directory: a status left by the last one would end the wait below
		// early, and Record appends to its file, so old bytes would be counted again.
		remove((fDirectory + "/status").c_str());
		const std::string written = fDirectory + "/written";
		remove(written.c_str());
		auto session = Start(80, 24, c.environment);
		ASSERT_TRUE(WaitUntilRunning(*session));
		// Everything from here on; a new size makes the clock write the whole window.
		session->Record(written);
		session->Resize(100, 30);
		ASSERT_TRUE(WaitForScreen(*session, 100, 30, expected_halves(frame, 100, 30,
			c.depth)));
		// Taken before q, which gives the normal screen back.
		const std::string screen = session->Capture();
		session->SendKeys({"q"});
		EXPECT_EQ(WaitForStatus(), 0);
		const std::string bytes = ReadFile("written");
		// At least a byte for each of 3000 cells: without this, an empty recording would pass as
		// one free of colours.
		EXPECT_GT(bytes.size(), 100u * 30);
		if (c.depth == ColorDepth::kNone) {
			EXPECT_EQ(screen.find('\x1b'), std::string::npos);
			EXPECT_EQ(count_colour_settings(bytes), 0);
		} else {
			EXPECT_GT(count_colour_settings(bytes), 0);
		}
	}
}
