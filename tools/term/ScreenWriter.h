/* Turns cells into the bytes a terminal shows them with. Between frames only the cells that
   changed are written, with as few cursor moves and colour changes as it takes, all into
   one buffer for one write. A cell of one colour is a space on that colour and two halves
   are always the upper half block, so that no glyph from the terminal's font fills a whole
   cell: where such a glyph stops short of the cell's edge it leaves a seam. */
#ifndef SCREEN_WRITER_H
#define SCREEN_WRITER_H

#include "CellGrid.h"
#include "TermCaps.h"
#include "TermPalette.h"

#include <optional>
#include <string>

class ScreenWriter {
public:
	explicit ScreenWriter(TermCaps caps);

	// Forgets what the terminal shows (after a resize, or when it may have been drawn
	// over): the next update writes every cell, from the left-top corner.
	void Invalidate();

	// Appends the bytes that change the terminal from the last frame written to this one;
	// nothing when the two look the same. A new size or palette writes the whole grid.
	void Update(const CellGrid& grid, const TermPalette& palette, std::string* out);

	// The whole grid as lines of text for a file or a pipe: no cursor moves, and each line
	// ends in a colour reset (where there is colour) and a newline.
	void WriteLines(const CellGrid& grid, const TermPalette& palette, std::string* out);

private:
	void PutCell(const Cell& cell, const TermPalette& palette, std::string* out);
	void MoveTo(int32 column, int32 row, std::string* out);
	void SetColors(std::optional<uint32> foreground, std::optional<uint32> background,
		std::string* out);
	void AppendColor(bool foreground, uint32 color, std::string* out) const;

	TermCaps fCaps;
	bool fShownValid = false;
	CellGrid fShown;
	std::optional<TermPalette> fShownPalette;
	// What the terminal has now; empty while unknown.
	std::optional<uint32> fForeground;
	std::optional<uint32> fBackground;
	int32 fColumn = -1;
	int32 fRow = -1;
	int32 fColumns = 0;
};

#endif
