// The bytes between frames: exact for small cases, and for many random frames played into
// a small terminal, which must then show each frame exactly.
#include "ScreenEmulator.h"

#include <ScreenWriter.h>

#include <ColorMap.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// These are indices into the system colour map, looked up when the program starts rather than
// written as numbers, so the grids and the palettes below are sure to speak of the same entries.
const uint8 kBlack = index_for_color(0, 0, 0);
const uint8 kWhite = index_for_color(255, 255, 255);
const uint8 kRed = index_for_color(255, 0, 0);

// Both halves of each cell take the same entry and the text is 0, so the grid starts as solid
// cells and a test has only to set what differs.
CellGrid grid_of(int32 columns, int32 rows, uint8 fill)
{
	CellGrid grid;
	grid.Reset(columns, rows, Cell{fill, fill, 0});
	return grid;
}

// Counts the wrong cells and reports them once, with the label, so that a bad 23 by 7 frame gives
// one failure and not up to 161.
void expect_shows(const ScreenEmulator& screen, const CellGrid& grid,
	const TermPalette& palette, const std::string& label)
{
	int32 wrong = 0;
	for (int32 row = 0; row < grid.rows; row++) {
		for (int32 column = 0; column < grid.columns; column++) {
			const Cell& cell = grid.At(column, row);
			// A text cell is compared by its character, with the top entry as its foreground and
			// the bottom entry as its background. The tests joined by || come to 0 or 1, so a cell
			// counts once even when character and colours are all wrong.
			if (cell.text != 0) {
				const ScreenCell& shown = screen.At(column, row);
				// Without colour, text is in the terminal's own.
				const bool colour = palette.Depth() != ColorDepth::kNone;
				wrong += shown.glyph != std::string(1, cell.text)
					|| shown.foreground != (colour ? shown_colour(palette, cell.top)
						: TermColour{TermColour::kDefault, TermColour::kOwnForeground})
					|| shown.background != (colour ? shown_colour(palette, cell.bottom)
						: TermColour{TermColour::kDefault, TermColour::kOwnBackground});
				continue;
			}
			TermColour top, bottom;
			// Graphic cells are compared by the colours of their halves and not by character, so a
			// white space on black and an upper half block of black on black pass alike. A letter
			// left over from an earlier frame has no halves and counts as wrong.
			if (!screen.Halves(column, row, &top, &bottom)) {
				wrong++;
				continue;
			}
			wrong += top != shown_colour(palette, cell.top)
				|| bottom != shown_colour(palette, cell.bottom);
		}
	}
	EXPECT_EQ(wrong, 0) << label;
}

}  // namespace

TEST(ScreenWriterTest, TheFirstFrameIsWrittenWholeAndAnUnchangedOneNotAtAll)
{
	const TermPalette palette(ColorDepth::k8, kBlack, kWhite);
	ScreenWriter writer(TermCaps{ColorDepth::k8, true});
	CellGrid grid = grid_of(3, 1, kBlack);
	grid.At(1, 0).top = kWhite;
	std::string out;
	writer.Update(grid, palette, &out);
	// Home; a black space; the upper half block in white on black; a space on the same
	// black, with no colour change.
	EXPECT_EQ(out, "\x1b[1;1H\x1b[40m \x1b[37m\xE2\x96\x80 ");

	// Emptied first, so that an empty string afterwards means the second call added no bytes.
	out.clear();
	writer.Update(grid, palette, &out);
	EXPECT_EQ(out, "");
}

TEST(ScreenWriterTest, OnlyChangedCellsAreWrittenWithTheShortestMoves)
{
	const TermPalette palette(ColorDepth::k256, kBlack, kWhite);
	ScreenWriter writer(TermCaps{ColorDepth::k256, true});
	CellGrid grid = grid_of(6, 3, kBlack);
	std::string out;
	writer.Update(grid, palette, &out);

	// The steps share one writer and depend on their order: each starts with the cells, cursor and
	// colours the one before left. The gap step sets no colour for its first two cells because the
	// step before ended on white. After writing column 1 the cursor is at column 2, so reaching
	// column 4 takes a forward move of 2.
	const struct Step {
		const char* label;
		std::vector<std::pair<int32, int32>> whiteCells;
		const char* bytes;
	} steps[] = {
		// White is 231 and black 16 in the xterm cube. A solid cell is a space on its
		// colour.
		{"one cell", {{2, 1}}, "\x1b[2;3H\x1b[48;5;231m "},
		{"the same cell again", {{2, 1}}, ""},
		{"back to black, and the next row's start", {{0, 2}},
			"\x1b[2;3H\x1b[48;5;16m \x1b[3;1H\x1b[48;5;231m "},
		{"two cells with a gap: a forward move", {{1, 0}, {4, 0}},
			"\x1b[1;2H \x1b[2C \x1b[3;1H\x1b[48;5;16m "},
		{"neighbours need no move", {{1, 0}, {2, 0}, {3, 0}, {4, 0}},
			"\x1b[1;3H\x1b[48;5;231m  "},
	};
	for (const Step& step : steps) {
		// Built from black each time, so a cell that an earlier step made white and this one
		// doesn't list is a change back to black. Positions here count from 0 and those in the
		// bytes from 1: cell {2, 1} is at row 2, column 3.
		CellGrid next = grid_of(6, 3, kBlack);
		for (auto [column, row] : step.whiteCells)
			next.At(column, row) = Cell{kWhite, kWhite, 0};
		out.clear();
		writer.Update(next, palette, &out);
		EXPECT_EQ(out, step.bytes) << step.label;
	}
}

// Never a glyph that fills a whole cell, nor the lower half block: a font's block glyph may
// stop short of the cell's edge, and the background then shows as a seam.
TEST(ScreenWriterTest, HalfCellsAreUpperHalfBlocksAndWholeCellsSpaces)
{
	const TermPalette palette(ColorDepth::k8, kBlack, kWhite);
	// With block glyphs, ink below is written by swapping the colours, 37;40 becoming 30;47, and
	// the same glyph serves. The ASCII marks have one for each half, so the comma follows under
	// the same colours with no sequence between.
	const struct Case {
		const char* label;
		TermCaps caps;
		Cell first;
		Cell second;
		const char* bytes;
	} cases[] = {
		{"ink above, then ink below: both upper halves", {ColorDepth::k8, true},
			{kWhite, kBlack, 0}, {kBlack, kWhite, 0},
			"\x1b[1;1H\x1b[37;40m\xE2\x96\x80\x1b[30;47m\xE2\x96\x80"},
		{"a cell of ink after an upper half: a space on the ink", {ColorDepth::k8, true},
			{kWhite, kBlack, 0}, {kWhite, kWhite, 0},
			"\x1b[1;1H\x1b[37;40m\xE2\x96\x80\x1b[47m "},
		{"ASCII marks ink above and below on the background", {ColorDepth::k8, false},
			{kWhite, kBlack, 0}, {kBlack, kWhite, 0},
			"\x1b[1;1H\x1b[37;40m\",", },
		{"ASCII has no full block: a space on the ink", {ColorDepth::k8, false},
			{kWhite, kBlack, 0}, {kWhite, kWhite, 0}, "\x1b[1;1H\x1b[37;40m\"\x1b[47m "},
		{"text in its colours", {ColorDepth::k8, true}, {kWhite, kBlack, 'O'},
			{kWhite, kBlack, 'K'}, "\x1b[1;1H\x1b[37;40mOK"},
	};
	for (const Case& c : cases) {
		// A new writer for each case has shown nothing yet, so the expected bytes begin with the
		// move home and a full colour setting.
		ScreenWriter writer(c.caps);
		CellGrid grid = grid_of(2, 1, kBlack);
		grid.At(0, 0) = c.first;
		grid.At(1, 0) = c.second;
		std::string out;
		writer.Update(grid, palette, &out);
		EXPECT_EQ(out, c.bytes) << c.label;
	}
}

TEST(ScreenWriterTest, ColoursAreWrittenInTheTerminalsDepth)
{
	// Red above black needs a foreground and a background, so each row shows both forms in one
	// sequence. In the 256 colours red is 16 + 36 * 5 = 196 and black is 16.
	const struct Case {
		ColorDepth depth;
		const char* bytes;
	} cases[] = {
		{ColorDepth::kTrueColor, "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;0m\xE2\x96\x80"},
		{ColorDepth::k256, "\x1b[1;1H\x1b[38;5;196;48;5;16m\xE2\x96\x80"},
		{ColorDepth::k8, "\x1b[1;1H\x1b[31;40m\xE2\x96\x80"},
	};
	for (const Case& c : cases) {
		ScreenWriter writer(TermCaps{c.depth, true});
		CellGrid grid = grid_of(1, 1, kBlack);
		grid.At(0, 0).top = kRed;
		std::string out;
		writer.Update(grid, TermPalette(c.depth, kBlack, kWhite), &out);
		EXPECT_EQ(out, c.bytes);
	}
}

TEST(ScreenWriterTest, ANewSizePaletteOrInvalidationWritesTheWholeGrid)
{
	const TermPalette black(ColorDepth::k8, kBlack, kWhite);
	const TermPalette red(ColorDepth::k8, kRed, kWhite);
	ScreenWriter writer(TermCaps{ColorDepth::k8, true});
	std::string out;
	writer.Update(grid_of(2, 1, kBlack), black, &out);
	const char whole[] = "\x1b[1;1H\x1b[40m  ";

	out.clear();
	writer.Invalidate();
	writer.Update(grid_of(2, 1, kBlack), black, &out);
	EXPECT_EQ(out, whole);

	// Black cells are still colour 40 under the red palette, so the bytes equal the first ones.
	// The grid itself is unchanged, and only the new palette can be the cause of any output.
	out.clear();
	writer.Update(grid_of(2, 1, kBlack), red, &out);
	EXPECT_EQ(out, whole) << "the palette changed";

	// The red palette is kept here, so that the size is all that differs from the call before.
	out.clear();
	writer.Update(grid_of(3, 1, kBlack), red, &out);
	EXPECT_EQ(out, "\x1b[1;1H\x1b[40m   ") << "the size changed";
}

TEST(ScreenWriterTest, RandomFramesPlayedIntoATerminalShowEachFrame)
{
	// The fixed seed brings a failing frame back on the next run. The generator isn't restarted
	// for each terminal, so they get different frames.
	std::mt19937 random(17);
	const uint8 entries[] = {kBlack, kWhite, kRed, index_for_color(127, 127, 127),
		index_for_color(0, 0, 255)};
	for (TermCaps caps : {TermCaps{ColorDepth::kTrueColor, true}, TermCaps{ColorDepth::k256,
			true}, TermCaps{ColorDepth::k8, true}, TermCaps{ColorDepth::k8, false},
			TermCaps{ColorDepth::kNone, true}, TermCaps{ColorDepth::kNone, false}}) {
		const TermPalette palette(caps.depth, kBlack, kWhite);
		ScreenWriter writer(caps);
		// Screen, writer and grid last through all 200 frames. A change the writer misses stays
		// visible on the screen and fails the comparison.
		ScreenEmulator screen(23, 7);
		CellGrid grid = grid_of(23, 7, kBlack);
		for (int32 frame = 0; frame < 200; frame++) {
			// Mostly small changes, as between frames of the morph; now and then many.
			const int32 changes = frame % 25 == 0 ? 120 : (int32)(random() % 6);
			// Every 25th frame, from 0, makes 120 picks and the others 0 to 5. A cell may be
			// picked twice, and then the last pick counts.
			for (int32 i = 0; i < changes; i++) {
				Cell& cell = grid.At(random() % 23, random() % 7);
				cell.top = entries[random() % 5];
				cell.bottom = entries[random() % 5];
				// About one pick in forty sets a letter. The others clear it, so letters also have
				// to disappear from the screen.
				cell.text = random() % 40 == 0 ? 'x' : 0;
			}
			if (frame == 100)
				writer.Invalidate();
			std::string out, error;
			writer.Update(grid, palette, &out);
			ASSERT_TRUE(screen.Feed(out, &error)) << error;
			expect_shows(screen, grid, palette, "frame " + std::to_string(frame));
			// The only letter the grid ever holds is x, so an m in the output could only end a
			// colour sequence.
			if (caps.depth == ColorDepth::kNone) {
				ASSERT_EQ(out.find('m'), std::string::npos) << "a colour was set";
			}
		}
	}
}

TEST(ScreenWriterTest, LinesStandAloneForAFileOrAPipe)
{
	const TermPalette palette(ColorDepth::k8, kBlack, kWhite);
	ScreenWriter writer(TermCaps{ColorDepth::k8, true});
	CellGrid grid = grid_of(2, 2, kBlack);
	// White below black is written as a black upper half on white, hence 30;47 in the second line.
	grid.At(1, 1).bottom = kWhite;
	std::string out;
	writer.WriteLines(grid, palette, &out);
	// Each line sets its colours afresh, so that any one line shows right on its own.
	EXPECT_EQ(out, "\x1b[40m  \x1b[0m\n\x1b[40m \x1b[30;47m\xE2\x96\x80\x1b[0m\n");
}

TEST(ScreenWriterTest, WithoutColourInkIsBlocksInTheTerminalsOwnColours)
{
	// The background, and three other entries that are all ink alike.
	const TermPalette palette(ColorDepth::kNone, kBlack, kWhite);
	// The five cells cover background alone, ink above, ink below, ink in both halves, and text.
	// White over grey still counts as one full block.
	CellGrid grid = grid_of(5, 1, kBlack);
	grid.At(1, 0).top = kWhite;
	grid.At(2, 0).bottom = kRed;
	grid.At(3, 0) = Cell{kWhite, index_for_color(127, 127, 127), 0};
	grid.At(4, 0) = Cell{kWhite, kBlack, 'k'};
	const struct Case {
		bool utf8;
		const char* update;
		const char* lines;
	} cases[] = {
		{true, "\x1b[1;1H \xE2\x96\x80\xE2\x96\x84\xE2\x96\x88k",
			" \xE2\x96\x80\xE2\x96\x84\xE2\x96\x88k\n"},
		{false, "\x1b[1;1H \",#k", " \",#k\n"},
	};
	for (const Case& c : cases) {
		// No colours can be swapped here, so ink below needs the lower half block or the comma,
		// and a full cell needs a glyph of its own.
		ScreenWriter writer(TermCaps{ColorDepth::kNone, c.utf8});
		std::string out;
		writer.Update(grid, palette, &out);
		EXPECT_EQ(out, c.update);
		// The lines hold the whole grid although Update has just shown it. They have no cursor
		// move, and no reset since no colour was set.
		out.clear();
		writer.WriteLines(grid, palette, &out);
		EXPECT_EQ(out, c.lines);
	}
}
