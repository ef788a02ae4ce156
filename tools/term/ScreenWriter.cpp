#include "ScreenWriter.h"

namespace {

const char kUpperHalf[] = "\xE2\x96\x80";	// U+2580
const char kLowerHalf[] = "\xE2\x96\x84";	// U+2584
const char kFullBlock[] = "\xE2\x96\x88";	// U+2588

// Without colour, by the ink in the cell: none, above, below, both. With no background
// colour to fill it, a cell of ink takes the full block.
const char* const kInkBlocks[4] = {" ", kUpperHalf, kLowerHalf, kFullBlock};
const char* const kInkMarks[4] = {" ", "\"", ",", "#"};

void append_number(uint32 value, std::string* out)
{
	// Ten digits hold the largest uint32, 4294967295. They are produced lowest first and written
	// out in reverse.
	char digits[10];
	int32 count = 0;
	do {
		digits[count++] = (char)('0' + value % 10);
		value /= 10;
	} while (value != 0);
	while (count > 0)
		out->push_back(digits[--count]);
}

// How a cell is drawn: the characters, and the colours they need (none: any will do).
struct Drawing {
	const char* glyph;
	std::optional<uint32> foreground;
	std::optional<uint32> background;
};

}  // namespace

ScreenWriter::ScreenWriter(TermCaps caps)
	: fCaps(caps)
{
}

void ScreenWriter::Invalidate()
{
	fShownValid = false;
	fForeground.reset();
	fBackground.reset();
	// With no known position, the next MoveTo has to use an absolute move.
	fColumn = fRow = -1;
}

void ScreenWriter::Update(const CellGrid& grid, const TermPalette& palette, std::string* out)
{
	if (!fShownValid || fShown.columns != grid.columns || fShown.rows != grid.rows
		|| !fShownPalette || !(*fShownPalette == palette))
		Invalidate();
	fColumns = grid.columns;
	for (int32 row = 0; row < grid.rows; row++) {
		for (int32 column = 0; column < grid.columns; column++) {
			const Cell& cell = grid.At(column, row);
			// fShownValid is tested first: after Invalidate the old grid may have another size and
			// must not be indexed.
			if (fShownValid && cell == fShown.At(column, row))
				continue;
			MoveTo(column, row, out);
			PutCell(cell, palette, out);
		}
	}
	fShown = grid;
	fShownPalette = palette;
	fShownValid = true;
}

void ScreenWriter::WriteLines(const CellGrid& grid, const TermPalette& palette,
	std::string* out)
{
	for (int32 row = 0; row < grid.rows; row++) {
		fForeground.reset();
		fBackground.reset();
		for (int32 column = 0; column < grid.columns; column++)
			PutCell(grid.At(column, row), palette, out);
		if (fCaps.depth != ColorDepth::kNone)
			out->append("\x1b[0m");
		out->push_back('\n');
	}
	fForeground.reset();
	fBackground.reset();
}

void ScreenWriter::MoveTo(int32 column, int32 row, std::string* out)
{
	if (row == fRow && column == fColumn)
		return;
	// Going right in the same row takes the shorter relative move: from column 4 to 9 is ESC [5C.
	// A single step leaves the number out, as 1 is the default.
	if (row == fRow && column > fColumn && fColumn >= 0) {
		out->append("\x1b[");
		if (column - fColumn > 1)
			append_number(column - fColumn, out);
		out->push_back('C');
	} else {
		out->append("\x1b[");
		// The terminal counts rows and columns from 1, the grid from 0.
		append_number(row + 1, out);
		out->push_back(';');
		append_number(column + 1, out);
		out->push_back('H');
	}
	fColumn = column;
	fRow = row;
}

void ScreenWriter::PutCell(const Cell& cell, const TermPalette& palette, std::string* out)
{
	const uint32 top = palette.Color(cell.top);
	const uint32 bottom = palette.Color(cell.bottom);
	char text[2] = {cell.text, 0};
	Drawing drawing;
	if (fCaps.depth == ColorDepth::kNone) {
		// The terminal's own colours: ink is its foreground, the rest its background.
		const int32 ink = (top != palette.Background()) + 2 * (bottom != palette.Background());
		drawing = {cell.text != 0 ? text : fCaps.utf8 ? kInkBlocks[ink] : kInkMarks[ink],
			std::nullopt, std::nullopt};
	} else if (cell.text != 0) {
		drawing = {text, top, bottom};
	} else if (top == bottom) {
		// No glyph: a cell's background reaches its edges in every terminal, where a block
		// from the font (xterm's) may stop a fraction of a pixel short and show a seam.
		drawing = {" ", std::nullopt, top};
	} else if (fCaps.utf8) {
		// Always the upper half, so that the lower half is background, exact at the cell's
		// bottom edge.
		drawing = {kUpperHalf, top, bottom};
	} else if (top == palette.Background()) {
		// ASCII: a mark low in the cell for ink below, high in it for ink above.
		drawing = {",", bottom, top};
	} else {
		drawing = {"\"", top, bottom};
	}
	SetColors(drawing.foreground, drawing.background, out);
	out->append(drawing.glyph);

	// Past the last column the cursor waits to wrap, which terminals handle differently:
	// the next cell moves it explicitly.
	if (fColumn >= 0 && ++fColumn >= fColumns)
		fColumn = -1;
}

void ScreenWriter::SetColors(std::optional<uint32> foreground, std::optional<uint32> background,
	std::string* out)
{
	const bool setForeground = foreground && foreground != fForeground;
	const bool setBackground = background && background != fBackground;
	if (!setForeground && !setBackground)
		return;
	out->append("\x1b[");
	if (setForeground) {
		AppendColor(true, *foreground, out);
		fForeground = foreground;
	}
	if (setBackground) {
		// Both colours share one sequence, as in ESC [38;5;16;48;5;231m.
		if (setForeground)
			out->push_back(';');
		AppendColor(false, *background, out);
		fBackground = background;
	}
	out->push_back('m');
}

void ScreenWriter::AppendColor(bool foreground, uint32 color, std::string* out) const
{
	switch (fCaps.depth) {
		case ColorDepth::kTrueColor:
			out->append(foreground ? "38;2;" : "48;2;");
			append_number(color >> 16, out);
			out->push_back(';');
			append_number((color >> 8) & 0xff, out);
			out->push_back(';');
			append_number(color & 0xff, out);
			break;
		case ColorDepth::k256:
			out->append(foreground ? "38;5;" : "48;5;");
			append_number(color, out);
			break;
		case ColorDepth::k8:
			out->push_back(foreground ? '3' : '4');
			append_number(color, out);
			break;
		case ColorDepth::kNone:
			// Never asked for: cells without colour set none.
			break;
	}
}
