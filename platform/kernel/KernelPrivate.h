// Shared state of the kernel kit's semaphores, threads and sleeps. Not installed.
#ifndef _KERNEL_PRIVATE_H
#define _KERNEL_PRIVATE_H

#include <OS.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace BKernelPrivate {

// One per thread that has an id: made by spawn_thread, or on first need for a thread
// started elsewhere (the main thread, Qt's threads).
struct ThreadRecord {
	thread_id id = -1;
	pthread_t handle{};
	bool spawned = false;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_func func = nullptr;
	void* data = nullptr;

	bool resumed = false;
	// Also read without the kernel lock, by the thread's own sleeps.
	std::atomic<bool> killed{false};
	bool ended = false;
	// Someone has taken the record out of the table and joins (or detached) the thread.
	bool claimed = false;
	status_t exitValue = B_OK;
	std::atomic<thread_state> state{B_THREAD_RUNNING};

	// Where the thread sleeps now, so that kill_thread can wake it.
	std::condition_variable* blockedOn = nullptr;
	// The start gate.
	std::condition_variable wake;
	// Snooze's sleeps wait on this word alone, without the kernel lock or any other, so that
	// threads that wake together (clocks ticking on one schedule) do not queue for a lock,
	// and a sleep costs one call into the kernel; kill_thread bumps it to wake the sleeper.
	std::atomic<uint32_t> sleepWord{0};
	// Waiters for this thread: its id being known, its end.
	std::condition_variable done;
};

// One lock for all semaphores and thread records: a kill must reach a thread whatever it
// is blocked on, and waits here are short.
std::mutex& kernel_lock();
// The kernel lock, taken after a short spin: it is held for well under a microsecond, and
// threads that wake together (clocks ticking on one schedule) would otherwise sleep in the
// kernel to wait for it.
std::unique_lock<std::mutex> lock_kernel();

// The calling thread's record, or null when it has none (it then cannot be killed).
ThreadRecord* current_record();

// True, once, when the process forked since forks was last brought up to date: a table
// that keeps forks then still holds the parent's threads. kernel_lock held.
bool forked_since(uint32& forks);

// Sleeps on cv (under kernel_lock, held by lock) until pred() holds (B_OK), the calling
// thread is killed (B_INTERRUPTED) or system_time() reaches deadline (B_TIMED_OUT).
// B_INFINITE_TIMEOUT as deadline waits without end.
template<typename Pred>
status_t block_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline, thread_state state, Pred pred);

// A deadline now + timeout that saturates at B_INFINITE_TIMEOUT.
bigtime_t deadline_after(bigtime_t timeout);

// Wakes record's thread from its snooze, killed having been set first.
void wake_sleeper(ThreadRecord& record);

// Waits one slice on cv, no longer than deadline and never so far ahead that the clock's
// arithmetic could overflow.
void wait_slice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline);

template<typename Pred>
status_t block_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline, thread_state state, Pred pred)
{
	ThreadRecord* self = current_record();
	if (self != nullptr) {
		self->blockedOn = &cv;
		self->state = state;
	}
	status_t result;
	for (;;) {
		if (pred()) {
			result = B_OK;
			break;
		}
		if (self != nullptr && self->killed) {
			result = B_INTERRUPTED;
			break;
		}
		if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline) {
			result = B_TIMED_OUT;
			break;
		}
		wait_slice(lock, cv, deadline);
	}
	if (self != nullptr) {
		self->blockedOn = nullptr;
		self->state = B_THREAD_RUNNING;
	}
	return result;
}

}  // namespace BKernelPrivate

#endif
