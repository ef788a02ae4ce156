/*
 * Binds the face's clock to whole-second time() and blocking snooze().
 */
#include "FaceClock.h"

#include <OS.h>

FaceClock FaceClock::System()
{
	FaceClock clock;
	clock.now = [] { return time(NULL); };
	clock.sleep = [](bigtime_t microseconds) { snooze(microseconds); };
	return clock;
}
