/*
 * Replays terminal output on a grid of cells, so that the glyph and colours of each cell can be
 * inspected. Feed walks the bytes and passes control sequences to Control and characters to Put;
 * the cursor, current colours and pending wrap carry over from one call to the next. Halves then
 * reads a cell as two stacked pixels. The free functions need no emulator: one states a palette
 * entry's colour in the cells' own terms, the other scans raw bytes.
 */
#include "ScreenEmulator.h"

#include <TermPalette.h>

#include <cstdlib>
#include <iomanip>

std::ostream& operator<<(std::ostream& out, const TermColour& colour)
{
	switch (colour.kind) {
		case TermColour::kDefault:
			return out << (colour.value == TermColour::kOwnForeground ? "own foreground"
				: colour.value == TermColour::kOwnBackground ? "own background" : "none");
		case TermColour::kAnsi:
			return out << "ansi " << colour.value;
		case TermColour::kIndexed:
			return out << "256:" << colour.value;
		case TermColour::kRgb:
			// The width holds for one value only, but hex stays set on the stream, hence the dec
			// afterwards. The value 0xff07 prints as #00ff07.
			return out << "#" << std::hex << std::setw(6) << std::setfill('0') << colour.value
				<< std::dec;
	}
	return out;
}

TermColour shown_colour(const TermPalette& palette, uint8 entry)
{
	const uint32 value = palette.Color(entry);
	switch (palette.Depth()) {
		case ColorDepth::kTrueColor:
			return {TermColour::kRgb, value};
		case ColorDepth::k256:
			return {TermColour::kIndexed, value};
		case ColorDepth::k8:
			return {TermColour::kAnsi, value};
		// Without colours only two results remain: a nonzero value is the terminal's own
		// foreground, zero its own background.
		case ColorDepth::kNone:
			return {TermColour::kDefault,
				value != 0 ? TermColour::kOwnForeground : TermColour::kOwnBackground};
	}
	return {};
}

// Counts sequences, not parameters: "1;31;44" before an m adds one, while a plain "0" adds
// nothing.
int32 count_colour_settings(const std::string& bytes)
{
	int32 count = 0;
	for (size_t start = bytes.find("\x1b["); start != std::string::npos;
			start = bytes.find("\x1b[", start + 2)) {
		size_t end = start + 2;
		while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9')
				|| bytes[end] == ';'))
			end++;
		if (end >= bytes.size() || bytes[end] != 'm')
			continue;
		bool colour = false;
		size_t at = start + 2;
		while (at < end) {
			const uint32 n = (uint32)strtoul(bytes.c_str() + at, NULL, 10);
			colour = colour || (n >= 30 && n <= 49) || (n >= 90 && n <= 107);
			const size_t semicolon = bytes.find(';', at);
			// A semicolon beyond end belongs to later text, so it finishes this sequence.
			at = semicolon == std::string::npos || semicolon > end ? end : semicolon + 1;
		}
		count += colour;
	}
	return count;
}

ScreenEmulator::ScreenEmulator(int32 columns, int32 rows)
	: fColumns(columns), fRows(rows), fCells((size_t)columns * rows)
{
}

void ScreenEmulator::Put(const std::string& glyph)
{
	// The wrap put off by the previous character happens now. On the bottom row nothing scrolls:
	// writing goes on at the start of the same row.
	if (fWrapPending) {
		fWrapPending = false;
		fColumn = 0;
		if (fRow + 1 < fRows)
			fRow++;
	}
	ScreenCell& cell = fCells[(size_t)fRow * fColumns + fColumn];
	cell.glyph = glyph;
	cell.foreground = fForeground;
	cell.background = fBackground;
	// As terminals do: the last column keeps the cursor until the next character.
	if (fColumn + 1 < fColumns)
		fColumn++;
	else
		fWrapPending = true;
}

// Stops at the first thing it does not know and returns false with a reason; cells written before
// that keep their new content.
bool ScreenEmulator::Feed(const std::string& bytes, std::string* error)
{
	size_t i = 0;
	while (i < bytes.size()) {
		const unsigned char c = bytes[i];
		if (c == 0x1b) {
			if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
				*error = "escape without a control sequence at byte " + std::to_string(i);
				return false;
			}
			size_t end = i + 2;
			while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9')
					|| bytes[end] == ';'))
				end++;
			if (end >= bytes.size()) {
				*error = "unfinished control sequence";
				return false;
			}
			if (!Control(bytes.substr(i + 2, end - i - 2), bytes[end], error))
				return false;
			i = end + 1;
		} else if (c == '\n') {
			// A newline also returns to column 0, and it replaces a pending wrap, so a full row
			// followed by a newline moves down one row and not two.
			fWrapPending = false;
			fColumn = 0;
			if (fRow + 1 < fRows)
				fRow++;
			i++;
		} else if (c >= 0x20 && c < 0x7f) {
			Put(std::string(1, (char)c));
			i++;
		} else if (c >= 0xc0) {
			// The lead byte gives the length: 0xE2 starts three bytes, which make up one glyph in
			// one cell.
			const size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
			if (i + length > bytes.size()) {
				*error = "cut UTF-8 sequence";
				return false;
			}
			Put(bytes.substr(i, length));
			i += length;
		} else {
			*error = "unexpected byte " + std::to_string(c) + " at " + std::to_string(i);
			return false;
		}
	}
	return true;
}

bool ScreenEmulator::Control(const std::string& parameters, char final, std::string* error)
{
	std::vector<uint32> numbers;
	size_t start = 0;
	// The <= makes empty parameters yield a single 0, so numbers is never empty and numbers[0] can
	// be read below.
	while (start <= parameters.size()) {
		size_t semicolon = parameters.find(';', start);
		if (semicolon == std::string::npos)
			semicolon = parameters.size();
		numbers.push_back((uint32)strtoul(parameters.substr(start, semicolon - start).c_str(),
			NULL, 10));
		start = semicolon + 1;
	}
	switch (final) {
		case 'H': {
			// Positions count from 1 on the wire and from 0 in the fields; a missing or zero
			// number means 1.
			const int32 row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
			const int32 column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
			if (row > fRows || column > fColumns) {
				*error = "cursor moved off the screen";
				return false;
			}
			fRow = row - 1;
			fColumn = column - 1;
			fWrapPending = false;
			return true;
		}
		case 'C': {
			const int32 count = numbers[0] > 0 ? numbers[0] : 1;
			// With 80 columns and the cursor at 78, moving by 1 is accepted and by 2 is an error.
			if (fColumn + count >= fColumns) {
				*error = "cursor moved past the last column";
				return false;
			}
			fColumn += count;
			fWrapPending = false;
			return true;
		}
		case 'm':
			for (size_t i = 0; i < numbers.size(); i++) {
				const uint32 n = numbers[i];
				const TermColour ownForeground{TermColour::kDefault, TermColour::kOwnForeground};
				const TermColour ownBackground{TermColour::kDefault, TermColour::kOwnBackground};
				if (n == 0) {
					fForeground = ownForeground;
					fBackground = ownBackground;
				} else if (n == 39) {
					fForeground = ownForeground;
				} else if (n == 49) {
					fBackground = ownBackground;
				} else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
					// Bright colours follow the eight normal ones: 31 gives 1, 90 gives 8 and 97
					// gives 15.
					fForeground = {TermColour::kAnsi, n >= 90 ? n - 82 : n - 30};
				} else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
					fBackground = {TermColour::kAnsi, n >= 100 ? n - 92 : n - 40};
				} else if (n == 38 || n == 48) {
					// The numbers after 38 or 48 are operands, so i skips them; otherwise the 31
					// in "38;5;31" would be taken for a colour code of its own. For RGB, 255, 128
					// and 0 combine to 0xff8000.
					TermColour colour;
					if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
						colour = {TermColour::kIndexed, numbers[i + 2]};
						i += 2;
					} else if (i + 4 < numbers.size() && numbers[i + 1] == 2) {
						colour = {TermColour::kRgb,
							(numbers[i + 2] << 16) | (numbers[i + 3] << 8) | numbers[i + 4]};
						i += 4;
					} else {
						*error = "bad extended colour";
						return false;
					}
					(n == 38 ? fForeground : fBackground) = colour;
				}
				// Other attributes (bold, and so on) do not concern the cells' colours.
			}
			return true;
		default:
			*error = std::string("unexpected control sequence ending in ") + final;
			return false;
	}
}

// Block glyphs and their ASCII counterparts are treated alike. For any other glyph it returns
// false and leaves top and bottom untouched.
bool ScreenEmulator::Halves(int32 column, int32 row, TermColour* top, TermColour* bottom) const
{
	const ScreenCell& cell = At(column, row);
	const TermColour& fg = cell.foreground;
	const TermColour& bg = cell.background;
	if (cell.glyph == " ") {
		*top = *bottom = bg;
	} else if (cell.glyph == "\xE2\x96\x80" || cell.glyph == "\"") {
		*top = fg;
		*bottom = bg;
	} else if (cell.glyph == "\xE2\x96\x84" || cell.glyph == ",") {
		*top = bg;
		*bottom = fg;
	} else if (cell.glyph == "\xE2\x96\x88" || cell.glyph == "#") {
		*top = *bottom = fg;
	} else {
		return false;
	}
	return true;
}
