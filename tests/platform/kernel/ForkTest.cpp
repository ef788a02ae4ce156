// A fork from a threaded process: the child may not allocate or free before it execs
// (another thread may have held the allocator's lock), and its first calls into the kernel
// kit find none of the parent's threads.
#include <OS.h>

#include "Waits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <thread>

namespace {

// Allocations and frees of the calling thread while it counts. Thread-local, so that what
// the parent's other threads do meanwhile does not count, and a forked child inherits the
// forking thread's figure.
thread_local bool tCounting = false;
thread_local int tAllocatorCalls = 0;

void count_and_free(void* memory)
{
	if (tCounting && memory != nullptr)
		tAllocatorCalls++;
	std::free(memory);
}

status_t block_on_sem(void* data)
{
	return acquire_sem(*static_cast<sem_id*>(data));
}

// What the child found, sent back on a pipe.
struct ChildReport {
	int allocatorCallsInFork = -1;
	thread_id self = -1;
	thread_id parentsThreadByName = -1;
	status_t parentsThreadInfo = B_OK;
	status_t parentsSemaphoreAcquired = B_ERROR;
};

}  // namespace

void* operator new(std::size_t size)
{
	if (tCounting)
		tAllocatorCalls++;
	if (void* memory = std::malloc(size == 0 ? 1 : size))
		return memory;
	throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
	count_and_free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
	count_and_free(memory);
}

// The parent holds what the child's tables must be rid of: a spawned thread blocked on a
// semaphore, a thread of its own blocked on another one, and the main thread's record.
TEST(Fork, TheChildAllocatesNothingAndKnowsNoneOfTheParentsThreads)
{
	thread_id parentSelf = find_thread(NULL);
	sem_id gate = create_sem(0, "gate");
	ASSERT_GT(gate, 0);
	thread_id blocked = spawn_thread(block_on_sem, "parent's thread", B_NORMAL_PRIORITY, &gate);
	ASSERT_GT(blocked, 0);
	ASSERT_EQ(resume_thread(blocked), B_OK);
	sem_id other = create_sem(0, "other");
	ASSERT_GT(other, 0);
	std::thread waiter([&] { acquire_sem(other); });
	ASSERT_TRUE(PollUntil([&] {
		int32 gateCount = 0, otherCount = 0;
		return get_sem_count(gate, &gateCount) == B_OK && gateCount == -1
			&& get_sem_count(other, &otherCount) == B_OK && otherCount == -1;
	}));

	int report[2];
	ASSERT_EQ(pipe(report), 0);
	fflush(stdout);
	fflush(stderr);
	tAllocatorCalls = 0;
	tCounting = true;
	pid_t child = fork();
	tCounting = false;
	ASSERT_GE(child, 0);
	if (child == 0) {
		ChildReport found;
		found.allocatorCallsInFork = tAllocatorCalls;
		found.self = find_thread(NULL);
		found.parentsThreadByName = find_thread("parent's thread");
		thread_info info;
		found.parentsThreadInfo = get_thread_info(blocked, &info);
		// The parent's waiter would take the count if it were still queued.
		release_sem(gate);
		found.parentsSemaphoreAcquired = acquire_sem_etc(gate, 1, B_RELATIVE_TIMEOUT, 0);
		ssize_t written = write(report[1], &found, sizeof(found));
		_exit(written == sizeof(found) ? 0 : 1);
	}
	close(report[1]);
	ChildReport found;
	ASSERT_EQ(read(report[0], &found, sizeof(found)), (ssize_t)sizeof(found));
	close(report[0]);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	EXPECT_EQ(found.allocatorCallsInFork, 0);
	EXPECT_EQ(found.self, child);
	EXPECT_NE(found.self, parentSelf);
	EXPECT_EQ(found.parentsThreadByName, B_NAME_NOT_FOUND);
	EXPECT_EQ(found.parentsThreadInfo, B_BAD_THREAD_ID);
	EXPECT_EQ(found.parentsSemaphoreAcquired, B_OK);

	// The parent's own threads are as they were.
	EXPECT_EQ(find_thread(NULL), parentSelf);
	EXPECT_EQ(find_thread("parent's thread"), blocked);
	ASSERT_EQ(release_sem(gate), B_OK);
	status_t exitValue = B_ERROR;
	EXPECT_EQ(wait_for_thread(blocked, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_OK);
	ASSERT_EQ(release_sem(other), B_OK);
	waiter.join();
	delete_sem(gate);
	delete_sem(other);
}
