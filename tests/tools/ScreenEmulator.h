/* A small terminal for the tests: it takes the bytes the terminal clock writes, or the
   lines that tmux's capture-pane -e gives, and keeps each cell's character and colours. */
#ifndef SCREEN_EMULATOR_H
#define SCREEN_EMULATOR_H

#include <SupportDefs.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A colour as select-graphic-rendition sets it.
struct TermColour {
	enum Kind { kDefault, kAnsi, kIndexed, kRgb };
	Kind kind = kDefault;
	// 0..15, 0..255, or 0xRRGGBB; for the terminal's own colours kOwnBackground or
	// kOwnForeground.
	uint32 value = 0;
	static constexpr uint32 kOwnBackground = 0;
	static constexpr uint32 kOwnForeground = 1;

	bool operator==(const TermColour&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TermColour& colour);

class TermPalette;
// The colour a terminal should show for a palette entry, by the palette's depth; without
// colour, its own foreground for ink and its own background for the rest.
TermColour shown_colour(const TermPalette& palette, uint8 entry);

// How many select-graphic-rendition sequences in the bytes set a colour (a reset does not).
int32 count_colour_settings(const std::string& bytes);

struct ScreenCell {
	std::string glyph = " ";
	TermColour foreground{TermColour::kDefault, TermColour::kOwnForeground};
	TermColour background{TermColour::kDefault, TermColour::kOwnBackground};
};

class ScreenEmulator {
public:
	ScreenEmulator(int32 columns, int32 rows);

	// Applies the bytes: characters, newlines (to the start of the next line), cursor
	// position (CSI H), cursor forward (CSI C) and colours (CSI m). Anything else is an
	// error, named in *error.
	bool Feed(const std::string& bytes, std::string* error);

	int32 Columns() const { return fColumns; }
	int32 Rows() const { return fRows; }
	const ScreenCell& At(int32 column, int32 row) const
	{
		return fCells[(size_t)row * fColumns + column];
	}

	// The colours of a cell's top and bottom half, from its character: a space, the
	// half and full blocks, or the ASCII marks '"' (above), ',' (below) and '#' (both).
	// False for any other character.
	bool Halves(int32 column, int32 row, TermColour* top, TermColour* bottom) const;

private:
	void Put(const std::string& glyph);
	bool Control(const std::string& parameters, char final, std::string* error);

	int32 fColumns;
	int32 fRows;
	std::vector<ScreenCell> fCells;
	int32 fColumn = 0;
	int32 fRow = 0;
	bool fWrapPending = false;
	TermColour fForeground{TermColour::kDefault, TermColour::kOwnForeground};
	TermColour fBackground{TermColour::kDefault, TermColour::kOwnBackground};
};

#endif
