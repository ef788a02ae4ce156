/*
 * Draws a single frame without taking over the terminal. once_size settles the dimensions.
 * once_frame then ticks a ClockFace held at the given second, has FaceCells compose its back
 * buffer into cells, and has ScreenWriter turn those into lines.
 */
#include "OnceFrame.h"

#include "CommandLine.h"
#include "FaceCells.h"
#include "ScreenWriter.h"
#include "Terminal.h"

#include <ClockFace.h>

#include <cstdlib>
#include <cstring>

namespace {

// A dimension from the environment, when it is one that --size would take.
void dimension_from(const char* variable, int32* value)
{
	const char* text = getenv(variable);
	int32 columns, rows;
	if (text == NULL)
		return;
	// parse_size takes only a pair, so a row count is added: "120" becomes "120x1", and just the
	// 120 is kept.
	std::string size = std::string(text) + "x1";
	if (parse_size(size.c_str(), &columns, &rows))
		*value = columns;
}

}  // namespace

void once_size(int32 sizeColumns, int32 sizeRows, int32* columns, int32* rows)
{
	if (sizeColumns > 0) {
		*columns = sizeColumns;
		*rows = sizeRows;
		return;
	}
	if (Terminal::Size(columns, rows))
		return;
	*columns = 80;
	*rows = 24;
	dimension_from("COLUMNS", columns);
	dimension_from("LINES", rows);
}

std::string once_frame(int32 columns, int32 rows, TermCaps caps, const ClockOptions& options,
	time_t second)
{
	FaceClock clock;
	// Time stands still and sleeping returns at once, so the frame depends on the given second and
	// not on when it is drawn.
	clock.now = [second] { return second; };
	clock.sleep = [](bigtime_t) {};
	// A BRect includes both edges: 0 to 224 is 225 pixels.
	ClockFace face(BRect(0, 0, kFacePixelWidth - 1, kFacePixelHeight - 1), options.colorName,
		options.armyTime, clock);
	// The first tick of a second shows its own text at rest.
	face.Tick();

	FaceCells cells;
	cells.Resize(columns, rows);
	const uint8 background = face.BackgroundIndex();
	const uint8 digit = face.DigitIndex();
	const CellGrid& grid = cells.Compose(*face.BackBuffer(), background, digit);
	std::string text;
	ScreenWriter(caps).WriteLines(grid, TermPalette(caps.depth, background, digit), &text);
	return text;
}
