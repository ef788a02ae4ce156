#include <OS.h>
#include <ThreadPrivate.h>

#include "Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The clock view's thread: take the semaphore, draw, sleep holding it, give it back.
struct Clock {
	sem_id sem = -1;
	std::atomic<int> draws{0};
	// Where the loop is: set by Draw, so a test can stop it inside Draw.
	std::atomic<bool> spinInDraw{false};
	std::atomic<bool> inDraw{false};
	bigtime_t snoozeTime = 100000;
	std::atomic<status_t> leftWith{1};
	// Work after the loop that takes a while without any blocking call: kill_thread must
	// wait for it.
	std::atomic<bool> finished{false};

	void Draw()
	{
		draws++;
		while (spinInDraw) {
			inDraw = true;
			std::this_thread::yield();
		}
	}
};

status_t run_clock(void* data)
{
	Clock* clock = static_cast<Clock*>(data);
	status_t status;
	while ((status = acquire_sem(clock->sem)) == B_OK) {
		clock->Draw();
		snooze(clock->snoozeTime);
		release_sem(clock->sem);
	}
	clock->leftWith = status;
	bigtime_t busyUntil = system_time() + 50000;
	while (system_time() < busyUntil)
		;
	clock->finished = true;
	return 0;
}

class KillTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		clock.sem = create_sem(1, "clock sem");
		ASSERT_GT(clock.sem, 0);
	}

	void TearDown() override { delete_sem(clock.sem); }

	thread_id Start()
	{
		thread_id thread = spawn_thread(run_clock, "Clocker", B_DISPLAY_PRIORITY, &clock);
		EXPECT_GT(thread, 0);
		EXPECT_EQ(B_OK, resume_thread(thread));
		return thread;
	}

	thread_state StateOf(thread_id thread)
	{
		thread_info info;
		if (get_thread_info(thread, &info) != B_OK)
			return (thread_state)0;
		return info.state;
	}

	Clock clock;
};

}  // namespace

TEST_F(KillTest, WhileInsideSnooze)
{
	// A long sleep: unless kill wakes it, the test would sit here for a minute.
	clock.snoozeTime = 60000000;
	thread_id thread = Start();
	ASSERT_TRUE(PollUntil([&] { return StateOf(thread) == B_THREAD_ASLEEP; }));

	bigtime_t start = system_time();
	ASSERT_EQ(B_OK, kill_thread(thread));
	EXPECT_LT(system_time() - start, 30000000);
	EXPECT_TRUE(clock.finished.load());
	EXPECT_EQ(B_INTERRUPTED, clock.leftWith.load());
	EXPECT_EQ(1, clock.draws.load());
	EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(thread, NULL));

	// It left holding nothing more than it had: the semaphore was released once after the
	// interrupted sleep, so it is free again.
	int32 count;
	ASSERT_EQ(B_OK, get_sem_count(clock.sem, &count));
	EXPECT_EQ(1, count);
}

TEST_F(KillTest, WhileBlockedInAcquire)
{
	ASSERT_EQ(B_OK, acquire_sem(clock.sem));
	thread_id thread = Start();
	ASSERT_TRUE(PollUntil([&] { return StateOf(thread) == B_THREAD_WAITING; }));

	ASSERT_EQ(B_OK, kill_thread(thread));
	EXPECT_TRUE(clock.finished.load());
	EXPECT_EQ(B_INTERRUPTED, clock.leftWith.load());
	EXPECT_EQ(0, clock.draws.load());

	// The interrupted waiter took nothing and left the queue.
	int32 count;
	ASSERT_EQ(B_OK, get_sem_count(clock.sem, &count));
	EXPECT_EQ(0, count);
	ASSERT_EQ(B_OK, release_sem(clock.sem));
	ASSERT_EQ(B_OK, get_sem_count(clock.sem, &count));
	EXPECT_EQ(1, count);
}

TEST_F(KillTest, WhileRunning)
{
	clock.spinInDraw = true;
	thread_id thread = Start();
	ASSERT_TRUE(PollUntil([&] { return clock.inDraw.load(); }));

	std::atomic<bool> killReturned{false};
	std::thread killer([&] {
		EXPECT_EQ(B_OK, kill_thread(thread));
		killReturned = true;
	});
	ASSERT_TRUE(PollUntil([&] { return thread_is_killed(thread); }));
	// The thread is still inside Draw: kill_thread must not have returned yet.
	EXPECT_FALSE(killReturned.load());
	EXPECT_FALSE(clock.finished.load());
	clock.spinInDraw = false;
	killer.join();
	EXPECT_TRUE(clock.finished.load());
	EXPECT_EQ(B_INTERRUPTED, clock.leftWith.load());
	EXPECT_EQ(1, clock.draws.load());
}

TEST_F(KillTest, LoopThatRunsForAWhile)
{
	clock.snoozeTime = 1000;
	thread_id thread = Start();
	ASSERT_TRUE(PollUntil([&] { return clock.draws.load() >= 5; }));
	ASSERT_EQ(B_OK, kill_thread(thread));
	EXPECT_TRUE(clock.finished.load());
	EXPECT_EQ(B_INTERRUPTED, clock.leftWith.load());
	EXPECT_EQ(B_BAD_THREAD_ID, kill_thread(thread));
}

TEST_F(KillTest, BeforeResumeTheFunctionNeverRuns)
{
	thread_id thread = spawn_thread(run_clock, "Clocker", B_DISPLAY_PRIORITY, &clock);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(B_OK, kill_thread(thread));
	EXPECT_EQ(0, clock.draws.load());
	EXPECT_FALSE(clock.finished.load());
	EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(thread));
}

namespace {

struct SelfKill {
	std::atomic<bool> killedBefore{true};
	std::atomic<bool> killedAfter{false};
	status_t killResult = 1;
	status_t snoozeResult = 1;
	status_t acquireResult = 1;
	bigtime_t snoozeTook = -1;
	sem_id sem = -1;
};

status_t kill_self(void* data)
{
	auto* s = static_cast<SelfKill*>(data);
	s->killedBefore = current_thread_killed();
	s->killResult = kill_thread(find_thread(NULL));
	s->killedAfter = current_thread_killed();
	bigtime_t start = system_time();
	s->snoozeResult = snooze(60000000);
	s->snoozeTook = system_time() - start;
	s->acquireResult = acquire_sem(s->sem);
	return 0;
}

}  // namespace

TEST(Kill, OwnThreadReturnsAtOnceAndLaterCallsAreInterrupted)
{
	SelfKill s;
	s.sem = create_sem(5, "free sem");
	ASSERT_GT(s.sem, 0);
	thread_id thread = spawn_thread(kill_self, "self killer", B_NORMAL_PRIORITY, &s);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(B_OK, resume_thread(thread));
	ASSERT_EQ(B_OK, wait_for_thread(thread, NULL));
	EXPECT_FALSE(s.killedBefore.load());
	EXPECT_TRUE(s.killedAfter.load());
	EXPECT_EQ(B_OK, s.killResult);
	EXPECT_EQ(B_INTERRUPTED, s.snoozeResult);
	EXPECT_LT(s.snoozeTook, 30000000);
	// Even an acquire that could succeed at once is refused.
	EXPECT_EQ(B_INTERRUPTED, s.acquireResult);
	int32 count;
	ASSERT_EQ(B_OK, get_sem_count(s.sem, &count));
	EXPECT_EQ(5, count);
	delete_sem(s.sem);
}

namespace {

struct Waiter {
	thread_id target = -1;
	status_t result = 1;
};

status_t wait_for_target(void* data)
{
	auto* w = static_cast<Waiter*>(data);
	w->result = wait_for_thread(w->target, NULL);
	return 0;
}

status_t sleep_long(void*)
{
	return snooze(60000000);
}

}  // namespace

TEST(Kill, InterruptsAWaitForAnotherThread)
{
	Waiter w;
	w.target = spawn_thread(sleep_long, "sleeper", B_NORMAL_PRIORITY, NULL);
	ASSERT_GT(w.target, 0);
	ASSERT_EQ(B_OK, resume_thread(w.target));
	thread_id waiter = spawn_thread(wait_for_target, "waiter", B_NORMAL_PRIORITY, &w);
	ASSERT_GT(waiter, 0);
	ASSERT_EQ(B_OK, resume_thread(waiter));
	thread_info info;
	ASSERT_TRUE(PollUntil([&] {
		return get_thread_info(waiter, &info) == B_OK && info.state == B_THREAD_WAITING;
	}));
	ASSERT_EQ(B_OK, kill_thread(waiter));
	EXPECT_EQ(B_INTERRUPTED, w.result);

	// The sleeper was not disturbed by that and is still there to be killed.
	EXPECT_FALSE(thread_is_killed(w.target));
	ASSERT_EQ(B_OK, kill_thread(w.target));
}

TEST(Kill, ForeignThreadIsAskedAndWaitedFor)
{
	thread_id id = -1;
	std::atomic<bool> ready{false};
	std::atomic<status_t> snoozeResult{1};
	std::thread worker([&] {
		id = find_thread(NULL);
		ready = true;
		snoozeResult = snooze(60000000);
	});
	ASSERT_TRUE(PollUntil([&] { return ready.load(); }));
	ASSERT_EQ(B_OK, kill_thread(id));
	EXPECT_EQ(B_INTERRUPTED, snoozeResult.load());
	worker.join();
}

TEST(Kill, UnknownThreadsAreNotKilled)
{
	EXPECT_FALSE(thread_is_killed(-1));
	EXPECT_FALSE(current_thread_killed());
}
