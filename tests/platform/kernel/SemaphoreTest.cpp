/*
 * Checks the counting, waiting and deletion rules of the semaphore calls. The first tests run on
 * one thread and look at counts, names, error codes and timeouts. The threaded ones start a
 * waiter, poll until the count shows that it is queued, and then release, delete or fork. This
 * works because the count drops below zero by the amount that waiters still ask for, so a test can
 * tell a blocked thread from one that has not got there yet.
 */
#include <OS.h>

#include "Waits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The count starts at 0 so that a failed call still returns a defined value. EXPECT is used
// because gtest's ASSERT macros need a function returning void.
int32 count_of(sem_id sem)
{
	int32 count = 0;
	EXPECT_EQ(B_OK, get_sem_count(sem, &count));
	return count;
}

}  // namespace

TEST(Semaphore, KeepsCountAndName)
{
	sem_id sem = create_sem(3, "prefs trans sem");
	ASSERT_GT(sem, 0);
	sem_info info;
	ASSERT_EQ(B_OK, get_sem_info(sem, &info));
	EXPECT_STREQ("prefs trans sem", info.name);
	EXPECT_EQ(3, info.count);

	EXPECT_EQ(B_OK, acquire_sem(sem));
	// One call can take or give several units: 3 - 1 - 2 is 0, then 5 come back at once and one
	// more makes 6.
	EXPECT_EQ(B_OK, acquire_sem_etc(sem, 2, 0, 0));
	EXPECT_EQ(0, count_of(sem));
	EXPECT_EQ(B_OK, release_sem_etc(sem, 5, 0));
	EXPECT_EQ(5, count_of(sem));
	EXPECT_EQ(B_OK, release_sem(sem));
	EXPECT_EQ(6, count_of(sem));
	EXPECT_EQ(B_OK, delete_sem(sem));
}

TEST(Semaphore, LongNameIsCutToFit)
{
	// The name is longer than the info field, so one byte less than B_OS_NAME_LENGTH remains
	// beside the terminator.
	std::string name(100, 'n');
	sem_id sem = create_sem(0, name.c_str());
	ASSERT_GT(sem, 0);
	sem_info info;
	ASSERT_EQ(B_OK, get_sem_info(sem, &info));
	EXPECT_EQ(std::string(B_OS_NAME_LENGTH - 1, 'n'), info.name);
	delete_sem(sem);
}

TEST(Semaphore, RejectsBadArguments)
{
	EXPECT_EQ(B_BAD_VALUE, create_sem(-1, "negative"));
	sem_id sem = create_sem(1, "args");
	ASSERT_GT(sem, 0);
	EXPECT_EQ(B_BAD_VALUE, acquire_sem_etc(sem, 0, 0, 0));
	EXPECT_EQ(B_BAD_VALUE, acquire_sem_etc(sem, -2, 0, 0));
	EXPECT_EQ(B_BAD_VALUE, release_sem_etc(sem, 0, 0));
	EXPECT_EQ(B_BAD_VALUE, get_sem_count(sem, NULL));
	// A count beyond 32 bits would wrap.
	EXPECT_EQ(B_BAD_VALUE, release_sem_etc(sem, INT32_MAX, 0));
	// The refused calls must leave the count as it was created.
	EXPECT_EQ(1, count_of(sem));
	delete_sem(sem);
}

TEST(Semaphore, DeletedAndUnknownIdsFail)
{
	sem_id sem = create_sem(1, "gone");
	ASSERT_GT(sem, 0);
	ASSERT_EQ(B_OK, delete_sem(sem));
	int32 count;
	sem_info info;
	EXPECT_EQ(B_BAD_SEM_ID, delete_sem(sem));
	EXPECT_EQ(B_BAD_SEM_ID, acquire_sem(sem));
	EXPECT_EQ(B_BAD_SEM_ID, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000));
	EXPECT_EQ(B_BAD_SEM_ID, release_sem(sem));
	EXPECT_EQ(B_BAD_SEM_ID, get_sem_count(sem, &count));
	EXPECT_EQ(B_BAD_SEM_ID, get_sem_info(sem, &info));
	EXPECT_EQ(B_BAD_SEM_ID, acquire_sem(-1));
	EXPECT_EQ(B_BAD_SEM_ID, release_sem(0));

	// The old id must not come back as a new semaphore.
	sem_id next = create_sem(1, "next");
	EXPECT_GT(next, sem);
	EXPECT_EQ(B_BAD_SEM_ID, release_sem(sem));
	delete_sem(next);
}

TEST(Semaphore, TimeoutsEndTheWait)
{
	sem_id sem = create_sem(0, "timeouts");
	ASSERT_GT(sem, 0);

	bigtime_t start = system_time();
	EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000));
	EXPECT_GE(system_time() - start, 20000);

	// A relative timeout of zero is a try without waiting and has its own error code, unlike the
	// expired absolute deadline below.
	EXPECT_EQ(B_WOULD_BLOCK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0));

	start = system_time();
	EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 20000));
	EXPECT_GE(system_time(), start + 20000);
	EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1));

	// A timed-out waiter leaves the queue and takes nothing.
	EXPECT_EQ(0, count_of(sem));
	// One release must be enough for the next acquire; a timed-out waiter still in the queue would
	// take that unit.
	ASSERT_EQ(B_OK, release_sem(sem));
	EXPECT_EQ(B_OK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0));
	ASSERT_EQ(B_OK, release_sem(sem));
	// The count is 1 here, so this checks that the infinite value is accepted, not that it waits.
	EXPECT_EQ(B_OK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, B_INFINITE_TIMEOUT));
	delete_sem(sem);
}

TEST(SemaphoreThreaded, ReleaseWakesATimedWaiter)
{
	sem_id sem = create_sem(0, "timed wake");
	ASSERT_GT(sem, 0);
	std::atomic<status_t> result{1};
	std::thread waiter([&] {
		result = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 60000000);
	});
	// Releasing before the waiter is queued would let it acquire without blocking, and no wake-up
	// would be tested.
	ASSERT_TRUE(PollUntil([&] { return count_of(sem) == -1; }));
	ASSERT_EQ(B_OK, release_sem(sem));
	waiter.join();
	EXPECT_EQ(B_OK, result.load());
	EXPECT_EQ(0, count_of(sem));
	delete_sem(sem);
}

TEST(SemaphoreThreaded, DeleteFailsEveryWaiterAtOnce)
{
	sem_id sem = create_sem(0, "doomed");
	ASSERT_GT(sem, 0);
	const int kWaiters = 4;
	std::vector<std::thread> threads;
	// Each thread writes its own element, and the elements are read after the joins, so they need
	// no atomics. The preset 1 differs from the expected code.
	std::vector<status_t> results(kWaiters, 1);
	for (int i = 0; i < kWaiters; i++) {
		// The index is captured by value because the loop changes i while the threads run. Even
		// ones wait without a timeout, odd ones with one, so both kinds of wait are covered.
		threads.emplace_back([&, i] {
			results[i] = i % 2 == 0 ? acquire_sem(sem)
				: acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 60000000);
		});
	}
	// With four waiters for one unit each the count is -4. A thread arriving after the delete
	// would get the same error without having been woken.
	ASSERT_TRUE(PollUntil([&] { return count_of(sem) == -kWaiters; }));
	ASSERT_EQ(B_OK, delete_sem(sem));
	for (std::thread& t : threads)
		t.join();
	for (int i = 0; i < kWaiters; i++)
		EXPECT_EQ(B_BAD_SEM_ID, results[i]) << "waiter " << i;
}

TEST(SemaphoreThreaded, MultiCountWaitsForTheWholeCount)
{
	sem_id sem = create_sem(0, "multi");
	ASSERT_GT(sem, 0);
	std::atomic<bool> done{false};
	std::thread waiter([&] {
		EXPECT_EQ(B_OK, acquire_sem_etc(sem, 3, 0, 0));
		done = true;
	});
	ASSERT_TRUE(PollUntil([&] { return count_of(sem) == -3; }));
	ASSERT_EQ(B_OK, release_sem_etc(sem, 2, 0));
	// The waiter asked for 3 and 2 have arrived, so 0 - 3 + 2 is -1: it is one unit short and must
	// stay blocked.
	EXPECT_EQ(-1, count_of(sem));
	EXPECT_FALSE(done.load());
	ASSERT_EQ(B_OK, release_sem(sem));
	waiter.join();
	EXPECT_TRUE(done.load());
	EXPECT_EQ(0, count_of(sem));
	delete_sem(sem);
}

// The clock's thread releases and at once takes its semaphore again; a thread waiting for
// that semaphore (a setter, the destructor) must still get it.
TEST(SemaphoreThreaded, WaiterIsServedBeforeAGreedyReacquirer)
{
	sem_id sem = create_sem(1, "clock sem");
	ASSERT_GT(sem, 0);
	std::atomic<bool> stop{false};
	std::atomic<bool> holding{false};
	std::thread greedy([&] {
		while (!stop) {
			if (acquire_sem(sem) != B_OK)
				break;
			holding = true;
			release_sem(sem);
		}
	});
	// The flag is not cleared again; it shows that the other thread is up and has had the
	// semaphore at least once.
	ASSERT_TRUE(PollUntil([&] { return holding.load(); }));
	for (int i = 0; i < 50; i++) {
		// The ten second limit turns starvation into a failure instead of a hang.
		ASSERT_EQ(B_OK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000)) << i;
		ASSERT_EQ(B_OK, release_sem(sem));
	}
	stop = true;
	greedy.join();
	delete_sem(sem);
}

TEST(SemaphoreThreaded, ManyThreadsKeepTheCountExact)
{
	sem_id mutex = create_sem(1, "counter lock");
	ASSERT_GT(mutex, 0);
	// A plain int on purpose: the semaphore is its sole protection, so a lapse in mutual exclusion
	// can show up as a total below 12000.
	int counter = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 6; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 2000; i++) {
				ASSERT_EQ(B_OK, acquire_sem(mutex));
				counter++;
				ASSERT_EQ(B_OK, release_sem(mutex));
			}
		});
	}
	for (std::thread& t : threads)
		t.join();
	EXPECT_EQ(6 * 2000, counter);
	EXPECT_EQ(1, count_of(mutex));
	delete_sem(mutex);
}

// A forked child has none of the parent's other threads: their waits must not swallow
// the child's releases.
TEST(SemaphoreThreaded, ForkedChildIgnoresWaitersOfTheParent)
{
	sem_id sem = create_sem(0, "shared before fork");
	ASSERT_GT(sem, 0);
	std::atomic<status_t> parentWaiter{1};
	std::thread waiter([&] { parentWaiter = acquire_sem(sem); });
	ASSERT_TRUE(PollUntil([&] { return count_of(sem) == -1; }));

	pid_t child = fork();
	ASSERT_GE(child, 0);
	// The child leaves through _exit so that it neither runs the parent's exit handlers nor goes
	// on with the remaining tests. The exit code tells which step failed.
	if (child == 0) {
		if (release_sem(sem) != B_OK)
			_exit(1);
		// If the release went to the parent's waiter, which does not run here, this would time out
		// and give exit code 2.
		if (acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 5000000) != B_OK)
			_exit(2);
		// The forking thread is the child's main thread, so on Linux its id must now equal the
		// process id, not the id it had in the parent.
		if (find_thread(NULL) != getpid())
			_exit(3);
		_exit(0);
	}
	int status;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(0, WEXITSTATUS(status));

	// The parent's waiter is untouched by the child.
	EXPECT_EQ(-1, count_of(sem));
	// Deleting is what ends the parent's waiter; joining it first would block.
	ASSERT_EQ(B_OK, delete_sem(sem));
	waiter.join();
	EXPECT_EQ(B_BAD_SEM_ID, parentWaiter.load());
}
