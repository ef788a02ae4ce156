/*
 * Picks a due time, then snaps it to the wall clock's tenths.
 */
#include "TickSchedule.h"

bigtime_t next_tick(bigtime_t previous, bigtime_t now, bigtime_t toWall)
{
	bigtime_t due = previous >= 0 && previous + 2 * kTickPeriod > now
		? previous + kTickPeriod : now + kTickPeriod / 2;
	bigtime_t wall = due + toWall - kTickPhase;
	// Adding half a period makes the truncating division round to nearest.
	bigtime_t tenth = (wall + kTickPeriod / 2) / kTickPeriod * kTickPeriod;
	return tenth + kTickPhase - toWall;
}
