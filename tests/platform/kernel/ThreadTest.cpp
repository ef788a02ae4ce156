/*
 * Checks the life of a thread from spawn through resume to the wait that collects it, along with
 * names, priorities, ids and the clock calls. Most tests hand a Probe to a spawned thread, which
 * records what it sees of itself, and read it after wait_for_thread has returned. A spawned thread
 * does not run until it is resumed or waited for, so a test can inspect or rename it first. Once
 * it has been collected, its id and name are no longer found.
 */
#include <OS.h>

#include "Waits.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

// The probe lives on the test's stack, so the test has to wait for the thread before returning.
// The initial nice of -100 lies outside the system's range and so cannot pass for a measured
// value; systemName has room for 15 characters and the terminator.
struct Probe {
	std::atomic<bool> ran{false};
	std::atomic<thread_id> seenId{-1};
	std::atomic<int> nice{-100};
	char systemName[16] = "";
	status_t result = 0;
};

// Runs on the spawned thread and stores its own view: id, kernel name and nice value. On Linux
// getpriority with a thread id gives the value of that one thread. The result set beforehand by
// the test becomes the exit value.
status_t probe_func(void* data)
{
	auto* probe = static_cast<Probe*>(data);
	probe->seenId = find_thread(NULL);
	pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName));
	errno = 0;
	probe->nice = getpriority(PRIO_PROCESS, gettid());
	probe->ran = true;
	return probe->result;
}

// The status of the acquire becomes the exit value, so whoever waits for the thread learns how the
// blocking ended. The pointed-to id must outlive the thread's start.
status_t block_on_sem(void* data)
{
	return acquire_sem(*static_cast<sem_id*>(data));
}

}  // namespace

TEST(Thread, StartsSuspendedAndReturnsItsExitValue)
{
	Probe probe;
	probe.result = 4711;
	thread_id thread = spawn_thread(probe_func, "probe", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(thread, 0);

	thread_info info;
	// A suspended thread can already be looked up, and its function has not been entered.
	ASSERT_EQ(B_OK, get_thread_info(thread, &info));
	EXPECT_EQ(B_THREAD_SUSPENDED, info.state);
	EXPECT_FALSE(probe.ran.load());

	ASSERT_EQ(B_OK, resume_thread(thread));
	status_t exitValue = 0;
	ASSERT_EQ(B_OK, wait_for_thread(thread, &exitValue));
	EXPECT_EQ(4711, exitValue);
	EXPECT_TRUE(probe.ran.load());
	EXPECT_EQ(thread, probe.seenId.load());

	// The thread has been collected: it is gone.
	EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(thread, &exitValue));
	EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(thread, &info));
	EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(thread));
	EXPECT_EQ(B_BAD_THREAD_ID, kill_thread(thread));
}

TEST(Thread, UnknownIdsAndArguments)
{
	thread_info info;
	EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(-5, NULL));
	EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(0));
	EXPECT_EQ(B_BAD_THREAD_ID, kill_thread(-1));
	EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(-1, &info));
	EXPECT_EQ(B_BAD_THREAD_ID, rename_thread(-1, "x"));
	EXPECT_EQ(B_BAD_VALUE, spawn_thread(NULL, "none", B_NORMAL_PRIORITY, NULL));
	EXPECT_EQ(B_BAD_VALUE, get_thread_info(find_thread(NULL), NULL));
	EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("no thread has this name"));
}

TEST(Thread, ResumeTwiceIsABadState)
{
	Probe probe;
	thread_id thread = spawn_thread(probe_func, "twice", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(B_OK, resume_thread(thread));
	// The first resume may have let the thread finish by now, so two answers are possible.
	status_t second = resume_thread(thread);
	// Either still running (bad state) or already ended (gone); never a second start.
	EXPECT_TRUE(second == B_BAD_THREAD_STATE || second == B_BAD_THREAD_ID) << second;
	// Ending is not the same as being collected: the wait succeeds even if the second resume
	// already reported the id as bad.
	EXPECT_EQ(B_OK, wait_for_thread(thread, NULL));
}

TEST(Thread, WaitingStartsAThreadNeverResumed)
{
	Probe probe;
	probe.result = -7;
	thread_id thread = spawn_thread(probe_func, "waited", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(thread, 0);
	status_t exitValue = 0;
	// There is no resume_thread here; without the implied start this wait would never end.
	ASSERT_EQ(B_OK, wait_for_thread(thread, &exitValue));
	EXPECT_EQ(-7, exitValue);
	EXPECT_TRUE(probe.ran.load());
}

TEST(Thread, NamesAndInfo)
{
	Probe probe;
	// With its terminator this name fills 32 bytes, so it must come back uncut.
	const char* longName = "a thread name of thirty-one ch.";  // 31 characters
	ASSERT_EQ(31u, strlen(longName));
	thread_id thread = spawn_thread(probe_func, longName, B_DISPLAY_PRIORITY, &probe);
	ASSERT_GT(thread, 0);

	thread_info info;
	ASSERT_EQ(B_OK, get_thread_info(thread, &info));
	EXPECT_EQ(thread, info.thread);
	EXPECT_EQ(getpid(), info.team);
	EXPECT_STREQ(longName, info.name);
	EXPECT_EQ(B_DISPLAY_PRIORITY, info.priority);
	EXPECT_EQ(thread, find_thread(longName));

	// Renaming happens before the start, so the name that the probe later reads from the system
	// has to be the new one, and the old one must stop matching.
	ASSERT_EQ(B_OK, rename_thread(thread, "Clocker"));
	EXPECT_EQ(thread, find_thread("Clocker"));
	EXPECT_EQ(B_NAME_NOT_FOUND, find_thread(longName));

	ASSERT_EQ(B_OK, resume_thread(thread));
	ASSERT_EQ(B_OK, wait_for_thread(thread, NULL));
	// The kernel's copy of the name holds 15 characters.
	EXPECT_STREQ("Clocker", probe.systemName);
	EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("Clocker"));
}

TEST(Thread, SystemNameIsCutToFifteen)
{
	Probe probe;
	// This name has 16 characters, one too many. pthread_setname_np refuses such a name instead of
	// shortening it, so it has to be cut beforehand.
	thread_id thread = spawn_thread(probe_func, "pref listen func", B_LOW_PRIORITY, &probe);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(B_OK, resume_thread(thread));
	ASSERT_EQ(B_OK, wait_for_thread(thread, NULL));
	EXPECT_STREQ("pref listen fun", probe.systemName);
}

TEST(Thread, LowPriorityRunsNicer)
{
	// getpriority may return -1 as a valid value, so errno is cleared first and decides whether
	// the call failed.
	errno = 0;
	int ours = getpriority(PRIO_PROCESS, gettid());
	ASSERT_EQ(0, errno);

	Probe low;
	thread_id thread = spawn_thread(probe_func, "low", B_LOW_PRIORITY, &low);
	ASSERT_GT(thread, 0);
	resume_thread(thread);
	ASSERT_EQ(B_OK, wait_for_thread(thread, NULL));
	// Lower priority becomes a higher nice value, the distance from normal: 10 - 5 gives 5. A
	// process that already runs at nice 10 keeps 10, since the value is not lowered.
	EXPECT_EQ(std::max(ours, B_NORMAL_PRIORITY - B_LOW_PRIORITY), low.nice.load());

	Probe urgent;
	thread = spawn_thread(probe_func, "urgent", B_URGENT_DISPLAY_PRIORITY, &urgent);
	ASSERT_GT(thread, 0);
	resume_thread(thread);
	ASSERT_EQ(B_OK, wait_for_thread(thread, NULL));
	// A priority above normal leaves the nice value as inherited.
	EXPECT_EQ(ours, urgent.nice.load());
}

TEST(Thread, ThreadsMadeElsewhereGetIds)
{
	thread_id mainId = find_thread(NULL);
	EXPECT_GT(mainId, 0);
	EXPECT_EQ(mainId, find_thread(NULL));

	thread_id otherId = -1;
	thread_info otherInfo{};
	status_t infoStatus = B_ERROR;
	// This thread does not come from spawn_thread, yet asking for its own id must make it known.
	// The name is set before that, and the info is fetched while the thread is still alive.
	std::thread other([&] {
		pthread_setname_np(pthread_self(), "qt worker");
		otherId = find_thread(NULL);
		infoStatus = get_thread_info(otherId, &otherInfo);
	});
	other.join();
	EXPECT_GT(otherId, 0);
	EXPECT_NE(mainId, otherId);
	ASSERT_EQ(B_OK, infoStatus);
	EXPECT_STREQ("qt worker", otherInfo.name);
	EXPECT_EQ(getpid(), otherInfo.team);
	// Once that thread has ended its id is gone.
	thread_info info;
	EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(otherId, &info));
}

TEST(Thread, WaitForSelfIsRefused)
{
	EXPECT_EQ(B_DONT_DO_THAT, wait_for_thread(find_thread(NULL), NULL));
}

TEST(Thread, ThreadIdsDifferBetweenProcesses)
{
	int pipeFds[2];
	ASSERT_EQ(0, pipe(pipeFds));
	// Asking before the fork matters: an id remembered by the parent must not be handed on to the
	// child.
	thread_id parentId = find_thread(NULL);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The child's one thread is its main thread, so the id sent through the pipe is expected
		// to equal the child's process id.
		thread_id id = find_thread(NULL);
		ssize_t written = write(pipeFds[1], &id, sizeof(id));
		_exit(written == sizeof(id) ? 0 : 1);
	}
	thread_id childId = -1;
	ASSERT_EQ((ssize_t)sizeof(childId), read(pipeFds[0], &childId, sizeof(childId)));
	int status;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	close(pipeFds[0]);
	close(pipeFds[1]);
	EXPECT_EQ(child, childId);
	EXPECT_NE(parentId, childId);
}

TEST(Thread, StatesOfABlockedThread)
{
	sem_id sem = create_sem(0, "blocker");
	ASSERT_GT(sem, 0);
	thread_id thread = spawn_thread(block_on_sem, "blocked", B_NORMAL_PRIORITY, &sem);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(B_OK, resume_thread(thread));
	thread_info info;
	// The thread needs a moment to reach the semaphore, so its state is polled; a single look
	// could still find it running.
	ASSERT_TRUE(PollUntil([&] {
		return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
	}));
	ASSERT_EQ(B_OK, release_sem(sem));
	// The preset 1 differs from B_OK, so the check below shows that the exit value was really
	// written.
	status_t exitValue = 1;
	ASSERT_EQ(B_OK, wait_for_thread(thread, &exitValue));
	EXPECT_EQ(B_OK, exitValue);
	delete_sem(sem);
}

TEST(Thread, SnoozeAndSystemTime)
{
	bigtime_t start = system_time();
	EXPECT_EQ(B_OK, snooze(20000));
	bigtime_t elapsed = system_time() - start;
	// There is no upper limit, because a sleeping thread may be woken late on a busy machine.
	EXPECT_GE(elapsed, 20000);
	// Zero and negative times count as already over and are not errors.
	EXPECT_EQ(B_OK, snooze(0));
	EXPECT_EQ(B_OK, snooze(-5));
	EXPECT_LE(start, system_time());
}

TEST(Thread, SnoozeUntilAnAbsoluteDeadline)
{
	bigtime_t deadline = system_time() + 20000;
	EXPECT_EQ(B_OK, snooze_until(deadline, B_SYSTEM_TIMEBASE));
	EXPECT_GE(system_time(), deadline);
	// A deadline already past returns at once.
	bigtime_t before = system_time();
	EXPECT_EQ(B_OK, snooze_until(before - 1000000, B_SYSTEM_TIMEBASE));
	EXPECT_LT(system_time() - before, 1000000);
	// The last argument is the timebase; a value other than B_SYSTEM_TIMEBASE is refused.
	EXPECT_EQ(B_BAD_VALUE, snooze_until(system_time(), 1));
}

TEST(Thread, RealTimeClockIsTheWallClock)
{
	time_t before = time(NULL);
	// The reading is taken between two calls of time() and must fall between them once its
	// microseconds are cut to seconds, with one second of slack on either side.
	bigtime_t now = real_time_clock_usecs();
	time_t after = time(NULL);
	// time() reads a coarser clock that may lag by a kernel tick.
	EXPECT_GE(now / 1000000, (bigtime_t)before - 1);
	EXPECT_LE(now / 1000000, (bigtime_t)after + 1);
}
