#ifndef KERNEL_TEST_UTIL_H
#define KERNEL_TEST_UTIL_H

#include <OS.h>

#include <thread>

// Polls until pred holds or ten seconds pass. Uses a plain sleep so that it works on a
// thread that has been killed.
template<typename Pred>
bool eventually(Pred pred)
{
	bigtime_t deadline = system_time() + 10000000;
	while (!pred()) {
		if (system_time() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

#endif
