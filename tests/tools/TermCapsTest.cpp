// What the environment says the terminal can show, and the colours chosen for each depth.
#include <TermCaps.h>
#include <TermPalette.h>

#include <ClockFace.h>
#include <ColorMap.h>
#include <DigitColor.h>
#include <NamedColors.h>

#include "CompiledTerminfo.h"
#include "ScopedVariables.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(TermCapsTest, ColourDepthCharactersAndCursorFollowTheEnvironment)
{
	using D = ColorDepth;
	using A = CursorAddressing;
	// Each row gives COLORTERM, TERM, the codeset, the cursor addressing and, where present,
	// NO_COLOR, then the depth, UTF-8 and cursor expected. A COLORTERM that names no depth, such
	// as yes, leaves the choice to TERM, and utf8 counts without its hyphen.
	const struct Case {
		TermEnvironment environment;
		TermCaps caps;
	} cases[] = {
		{{"truecolor", "xterm-256color", "UTF-8", A::kYes}, {D::kTrueColor, true, true}},
		{{"24bit", "xterm", "UTF-8", A::kYes}, {D::kTrueColor, true, true}},
		{{"TrueColor", "screen", "ANSI_X3.4-1968", A::kYes}, {D::kTrueColor, false, true}},
		{{"", "xterm-256color", "UTF-8", A::kYes}, {D::k256, true, true}},
		{{NULL, "tmux-256color", "ANSI_X3.4-1968", A::kYes}, {D::k256, false, true}},
		{{"yes", "screen-256color", "utf8", A::kYes}, {D::k256, true, true}},
		{{NULL, "linux", "UTF-8", A::kYes}, {D::k8, true, true}},
		{{NULL, "linux", "ANSI_X3.4-1968", A::kYes}, {D::k8, false, true}},
		{{NULL, "xterm", "ISO-8859-1", A::kYes}, {D::k8, false, true}},
		// A terminal whose entry this machine lacks is believed.
		{{"truecolor", "xterm-kitty", "UTF-8", A::kNoEntry}, {D::kTrueColor, true, true}},
		// No cursor, and no colour: TERM unset, empty or dumb, or an entry without cursor
		// addressing.
		{{NULL, NULL, NULL, A::kNoEntry}, {D::kNone, false, false}},
		{{NULL, "", "UTF-8", A::kNoEntry}, {D::kNone, true, false}},
		{{"truecolor", "dumb", "UTF-8", A::kNo}, {D::kNone, true, false}},
		{{NULL, "dumb", "UTF-8", A::kNoEntry}, {D::kNone, true, false}},
		{{NULL, "glass-tty", "UTF-8", A::kNo}, {D::kNone, true, false}},
		// NO_COLOR with any value but the empty one.
		{{"truecolor", "xterm-256color", "UTF-8", A::kYes, "1"}, {D::kNone, true, true}},
		{{NULL, "linux", "ANSI_X3.4-1968", A::kYes, "0"}, {D::kNone, false, true}},
		{{NULL, "xterm-256color", "UTF-8", A::kYes, "no"}, {D::kNone, true, true}},
		{{"truecolor", "xterm-256color", "UTF-8", A::kYes, ""}, {D::kTrueColor, true, true}},
	};
	// Null values are printed as a dash, since a null character pointer must not be put into a
	// stream.
	for (const Case& c : cases) {
		const TermEnvironment& e = c.environment;
		EXPECT_EQ(caps_from(e), c.caps) << (e.colorTerm ? e.colorTerm : "-") << " "
			<< (e.term ? e.term : "-") << " " << (e.codeset ? e.codeset : "-") << " "
			<< (int)e.addressing << " " << (e.noColor ? e.noColor : "-");
	}
	// From the environment too.
	ScopedVariables variables({{"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}});
	// The same rule through the real environment: set, set but empty, and not set at all. Only the
	// first takes the colour away.
	for (auto [noColor, depth] : {std::pair{"1", D::kNone}, {"", D::kTrueColor},
			{(const char*)NULL, D::kTrueColor}}) {
		ScopedVariables variable("NO_COLOR", noColor);
		EXPECT_EQ(detect_caps().depth, depth) << (noColor ? noColor : "unset");
	}
	// Leaves the character locale at C whatever the calls above did to it, so that later tests in
	// this process start alike.
	setlocale(LC_CTYPE, "C");
}

// Read from the machine's terminfo and from entries compiled for the test.
TEST(TermCapsTest, CursorAddressingComesFromTheTerminfoEntry)
{
	// mkdtemp changes the string's own characters, so the directory holds the final name from here
	// on.
	std::string directory = ::testing::TempDir() + "terminfo-XXXXXX";
	ASSERT_NE(mkdtemp(directory.data()), nullptr);
	// The entries have to be there before TERMINFO points at them. A terminal not found in that
	// directory is still looked up in the system's own, which is how both kinds appear in one
	// table.
	ASSERT_TRUE(compile_test_terminfo(directory));
	ScopedVariables terminfo("TERMINFO", directory.c_str());
	const struct Case {
		const char* term;
		CursorAddressing addressing;
	} cases[] = {
		{"xterm", CursorAddressing::kYes},
		{"xterm-256color", CursorAddressing::kYes},
		{"linux", CursorAddressing::kYes},
		{"screen", CursorAddressing::kYes},
		{"tmux-256color", CursorAddressing::kYes},
		{"vt100", CursorAddressing::kYes},
		{"dumb", CursorAddressing::kNo},
		{kCursorTerminal, CursorAddressing::kYes},
		{kNoCursorTerminal, CursorAddressing::kNo},
		{"morphodrome-test-no-such-terminal", CursorAddressing::kNoEntry},
	};
	for (const Case& c : cases)
		EXPECT_EQ(cursor_addressing(c.term), c.addressing) << c.term;

	// detect_caps reads the same: the entry without cup leaves the cursor where it is.
	for (const Case& c : cases) {
		ScopedVariables term("TERM", c.term);
		// Only an entry that lacks addressing, or the name dumb, takes the cursor away. The
		// made-up terminal has no entry and is therefore still expected to have one.
		EXPECT_EQ(detect_caps().cursor, c.addressing != CursorAddressing::kNo
			&& std::string(c.term) != "dumb") << c.term;
	}
	// The quotes keep a temporary path with spaces in one piece for the shell.
	std::string command = "rm -rf '" + directory + "'";
	ASSERT_EQ(system(command.c_str()), 0);
}

TEST(TermCapsTest, TheLocaleIsTakenFromLcAllThenLcCtypeThenLang)
{
	// Each row lets a stronger variable disagree with a weaker one: in the second, LC_ALL is C and
	// wins over two UTF-8 values. With none set the result is not UTF-8.
	const struct Case {
		const char* lcAll;
		const char* lcCtype;
		const char* lang;
		bool utf8;
	} cases[] = {
		{"C.UTF-8", NULL, NULL, true},
		{"C", "C.UTF-8", "C.UTF-8", false},
		{NULL, "C", "C.UTF-8", false},
		{NULL, NULL, "C.UTF-8", true},
		{NULL, NULL, NULL, false},
	};
	for (const Case& c : cases) {
		// All three are given each time, so the locale of the machine running the test can't show
		// through.
		ScopedVariables locale({{"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}});
		EXPECT_EQ(detect_caps().utf8, c.utf8) << (c.lcAll ? c.lcAll : "-") << " "
			<< (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
	}
	setlocale(LC_CTYPE, "C");
}

TEST(TermPaletteTest, EachDepthGivesItsOwnKindOfColour)
{
	const rgb_color* list = system_colors()->color_list;
	const uint8 black = index_for_color(0, 0, 0);
	const uint8 white = index_for_color(255, 255, 255);
	const TermPalette trueColor(ColorDepth::kTrueColor, black, white);
	const TermPalette xterm(ColorDepth::k256, black, white);
	const TermPalette ansi(ColorDepth::k8, black, white);
	const TermPalette none(ColorDepth::kNone, black, white);
	// Goes through the whole system colour map, so no entry may fall outside the range of its
	// depth.
	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = list[i];
		// The value is packed as 0xRRGGBB, so pure red is 0xFF0000.
		EXPECT_EQ(trueColor.Color(i), ((uint32)c.red << 16) | ((uint32)c.green << 8) | c.blue);
		// The cube and the grey ramp only: the first 16 follow the user's theme.
		EXPECT_GE(xterm.Color(i), 16u);
		EXPECT_LE(xterm.Color(i), 255u);
		EXPECT_LE(ansi.Color(i), 7u);
		// Without colour everything but the background is ink.
		EXPECT_EQ(none.Color(i), i == black ? 0u : 1u) << i;
	}
	EXPECT_EQ(none.Background(), 0u);
	// The cube's index is 16 + 36r + 6g + b with steps from 0 to 5: yellow is 16 + 180 + 30 = 226.
	// Grey 128 is step 12 of the ramp that starts at 232, since 8 + 10 * 12 = 128. The eight
	// colours add 1 for red, 2 for green and 4 for blue, so yellow is 3.
	const struct Case {
		rgb_color colour;
		uint32 xterm, ansi;
	} cases[] = {
		{{0, 0, 0, 255}, 16, 0}, {{255, 255, 255, 255}, 231, 7}, {{255, 0, 0, 255}, 196, 1},
		{{0, 255, 0, 255}, 46, 2}, {{0, 0, 255, 255}, 21, 4}, {{255, 255, 0, 255}, 226, 3},
		{{128, 128, 128, 255}, 244, 7},
	};
	for (const Case& c : cases) {
		const uint8 entry = index_for_color(c.colour.red, c.colour.green, c.colour.blue);
		// The map must hold the colour exactly. If it gave only a near one, the expected numbers
		// below would belong to another colour.
		ASSERT_EQ(list[entry].red, c.colour.red);
		ASSERT_EQ(list[entry].green, c.colour.green);
		ASSERT_EQ(list[entry].blue, c.colour.blue);
		EXPECT_EQ(xterm.Color(entry), c.xterm) << (int)entry;
		EXPECT_EQ(ansi.Color(entry), c.ansi) << (int)entry;
	}
}

TEST(TermPaletteTest, InEightColoursTheDigitsNeverTakeTheBackgroundsColour)
{
	// Hands back both entries along with the palette, because the callers ask the palette for the
	// colour of each. The digit's entry is derived from the background's, so the background has to
	// be set first.
	auto palette_for = [](const char* name, uint8* background, uint8* digit) {
		const rgb_color c = ClockFace::BeRgbColorFromName(name);
		*background = index_for_color(c.red, c.green, c.blue);
		*digit = digit_index_for(*background);
		return TermPalette(ColorDepth::k8, *background, *digit);
	};
	uint8 background, digit;
	// Tries every named background, since any of them could share its nearest of the eight colours
	// with its digits.
	for (int32 i = 0; i < gNamedColorCount; i++) {
		const TermPalette palette = palette_for(gNamedColors[i].name, &background, &digit);
		EXPECT_NE(palette.Color(digit), palette.Color(background)) << gNamedColors[i].name;
		EXPECT_EQ(palette.Background(), palette.Color(background));
	}
	// Where the nearest colours differ they stay: magenta, and cyan for its inverse.
	TermPalette palette = palette_for("DeepPink", &background, &digit);
	// Magenta is red and blue, 1 + 4 = 5, and cyan is green and blue, 2 + 4 = 6.
	EXPECT_EQ(palette.Color(background), 5u);
	EXPECT_EQ(palette.Color(digit), 6u);
	// A mid grey's inverse is a mid grey, both nearest to light grey: the digits go black.
	palette = palette_for("Gray40", &background, &digit);
	EXPECT_EQ(palette.Color(background), 7u);
	EXPECT_EQ(palette.Color(digit), 0u);
}
