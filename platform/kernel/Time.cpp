#include <OS.h>

#include "KernelPrivate.h"

#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

using namespace BKernelPrivate;

namespace {

// The futex calls take the word as a plain 32-bit integer.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t)
	&& std::atomic<uint32_t>::is_always_lock_free);

// Longest single wait; long timeouts wait in slices so that no clock arithmetic overflows.
const bigtime_t kMaxSlice = 3600LL * 1000000LL;

}  // namespace

bigtime_t system_time(void)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

namespace BKernelPrivate {

bigtime_t deadline_after(bigtime_t timeout)
{
	bigtime_t now = system_time();
	if (timeout <= 0)
		return now;
	// Comparing by subtraction keeps now + timeout from overflowing: with now at 5000000, a
	// timeout of B_INFINITE_TIMEOUT - 1 becomes an infinite deadline.
	if (timeout >= B_INFINITE_TIMEOUT - now)
		return B_INFINITE_TIMEOUT;
	return now + timeout;
}

// May return before the deadline, after a slice, a notify or a spurious wakeup, so the caller must
// test its condition and the clock again.
void wait_slice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline)
{
	bigtime_t now = system_time();
	bigtime_t slice = kMaxSlice;
	if (deadline != B_INFINITE_TIMEOUT && deadline - now < slice)
		slice = deadline - now;
	if (slice <= 0)
		return;
	// steady_clock is CLOCK_MONOTONIC, the clock of system_time.
	cv.wait_for(lock, std::chrono::microseconds(slice));
}

}  // namespace BKernelPrivate

bigtime_t real_time_clock_usecs(void)
{
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	return snooze_until(deadline_after(microseconds), B_SYSTEM_TIMEBASE);
}

status_t snooze_until(bigtime_t deadline, int timebase)
{
	if (timebase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	ThreadRecord* self = current_record();
	if (self == nullptr) {
		// A thread without an id cannot be killed: a plain sleep will do.
		for (;;) {
			bigtime_t left = deadline == B_INFINITE_TIMEOUT ? kMaxSlice
				: deadline - system_time();
			if (left <= 0)
				break;
			if (left > kMaxSlice)
				left = kMaxSlice;
			timespec ts{(time_t)(left / 1000000), (long)(left % 1000000) * 1000};
			nanosleep(&ts, nullptr);
		}
		return B_OK;
	}

	self->state = B_THREAD_ASLEEP;
	status_t result = B_OK;
	for (;;) {
		// Read before killed: a kill after this changes the word, and the wait then
		// returns at once.
		uint32_t word = self->sleepWord.load();
		if (self->killed) {
			result = B_INTERRUPTED;
			break;
		}
		if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
			break;
		// The deadline itself, on CLOCK_MONOTONIC (system_time's clock): no slices, no
		// drift from recomputing what is left.
		timespec until{(time_t)(deadline / 1000000), (long)(deadline % 1000000) * 1000};
		syscall(SYS_futex, reinterpret_cast<uint32_t*>(&self->sleepWord),
			FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, word,
			deadline == B_INFINITE_TIMEOUT ? nullptr : &until, nullptr,
			FUTEX_BITSET_MATCH_ANY);
	}
	self->state = B_THREAD_RUNNING;
	return result;
}

namespace BKernelPrivate {

void wake_sleeper(ThreadRecord& record)
{
	record.sleepWord.fetch_add(1);
	syscall(SYS_futex, reinterpret_cast<uint32_t*>(&record.sleepWord),
		FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT32_MAX, nullptr, nullptr, 0);
}

}  // namespace BKernelPrivate
