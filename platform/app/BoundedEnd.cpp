/*
 * A second thread waits on a shared flag while the caller runs the step; flag or timeout,
 * whichever comes first, decides whether the process goes on.
 */
#include "BoundedEndPrivate.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

struct EndWatch {
	std::mutex lock;
	std::condition_variable finished;
	bool done = false;
};

}  // namespace

void BPrivate::EndWithin(const std::function<void()>& end, bigtime_t timeout, int exitStatus)
{
	auto watch = std::make_shared<EndWatch>();
	std::thread watchdog([watch, timeout, exitStatus] {
		std::unique_lock<std::mutex> lock(watch->lock);
		// Testing done also covers an end that returned before this wait began, its notify
		// unheard.
		if (!watch->finished.wait_for(lock, std::chrono::microseconds(timeout),
				[&] { return watch->done; })) {
			// _exit skips exit handlers and stdio's flush, so buffered output goes out first.
			fflush(NULL);
			_exit(exitStatus);
		}
	});
	end();
	{
		std::lock_guard<std::mutex> lock(watch->lock);
		watch->done = true;
	}
	watch->finished.notify_one();
	watchdog.join();
}
