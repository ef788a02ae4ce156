/* When the Clocker ticks: on the tenths of the wall clock's second, 10 ms in, to absolute
   deadlines, so that every second's morph keeps its place in the second and what each wait
   overshoots never adds up. */
#ifndef TICK_SCHEDULE_H
#define TICK_SCHEDULE_H

#include <SupportDefs.h>

inline constexpr bigtime_t kTickPeriod = 100000;
inline constexpr bigtime_t kTickPhase = 10000;

// The system time of the tick after the one due at previous (negative: none yet), now being
// the system time and toWall what the wall clock reads ahead of it (real_time_clock_usecs()
// - system_time()). A tick late by less than a period, as after the sequencer's pause, is
// followed at once by the next, which keeps its place; one later than that (a stalled
// machine) starts afresh. The tenth nearest to the time due is taken, so that the ticks
// follow the wall clock when it is set or slewed.
bigtime_t next_tick(bigtime_t previous, bigtime_t now, bigtime_t toWall);

#endif
