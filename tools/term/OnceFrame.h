/* One frame of the clock as text, for --once: for scripts, tests, and terminals the clock
   cannot take over. */
#ifndef ONCE_FRAME_H
#define ONCE_FRAME_H

#include "SharedSettings.h"
#include "TermCaps.h"

#include <SupportDefs.h>

#include <ctime>
#include <string>

// The frame's size: --size when given (columns above 0), else the terminal's, else
// $COLUMNS and $LINES, else 80 x 24; each of the two variables counts on its own.
void once_size(int32 sizeColumns, int32 sizeRows, int32* columns, int32* rows);

// The window's cells at the start of the given second, as lines of text.
std::string once_frame(int32 columns, int32 rows, TermCaps caps, const ClockOptions& options,
	time_t second);

#endif
