/* Waiting in tests for what other threads or processes make true: polled with a generous
   limit instead of a fixed sleep, so that a slow machine only makes a test slower. And
   finding a window's widget by its title. */
#ifndef TEST_WAITS_H
#define TEST_WAITS_H

#include <OS.h>

#include <chrono>
#include <functional>
#include <thread>

class QWidget;

inline constexpr bigtime_t kWaitLimit = 10000000;

// Polls until the condition holds or the limit passes, every interval; true when it held.
// Sleeps through the C++ library, not snooze, so it also works on a thread that has been
// killed.
inline bool PollUntil(const std::function<bool()>& condition, bigtime_t limit = kWaitLimit,
	bigtime_t interval = 1000)
{
	const bigtime_t deadline = system_time() + limit;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::microseconds(interval));
	}
	return true;
}

// The tests that run the GUI (linked with gui_test_support) have these too.

// On the GUI thread: keeps the display running (Qt's events) until the condition holds or
// the limit passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, bigtime_t limit = kWaitLimit);

// The top-level widget of the window with that title, NULL while there is none; the second
// only takes one that is on screen.
QWidget* WidgetTitled(const char* title);
QWidget* ShownWidgetTitled(const char* title);

#endif
