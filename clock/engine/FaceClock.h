/* Where the clock face gets the time from and how its sequencer pauses. The running clock
   uses the wall clock and really sleeps; tests and tools step through chosen seconds. */
#ifndef FACE_CLOCK_H
#define FACE_CLOCK_H

#include <SupportDefs.h>

#include <ctime>
#include <functional>

struct FaceClock {
	// The current second, as time() gives it.
	std::function<time_t()> now;
	// Sleeps the given number of microseconds, as snooze() does.
	std::function<void(bigtime_t)> sleep;

	static FaceClock System();
};

#endif
