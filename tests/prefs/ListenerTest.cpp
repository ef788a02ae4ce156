// The change listener: a thread per set that reports changes of its file's modification time.
#include "ChildProcess.h"
#include "LibprefsBinding.h"
#include "PrefsPrivate.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <OS.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

const char kApp[] = "x-test-listener";

// What one callback saw, and what it was asked to do on each call.
struct Recorder {
	std::atomic<int> calls{0};
	std::mutex lock;
	std::vector<PrefSet*> sets;
	std::vector<void*> cookies;
	std::vector<time_t> modificationTimes;
	std::vector<int32> reloadedCounts;
	bool reload = false;
	bool save = false;

	int Calls() const { return calls.load(); }
};

time_t
modification_time(const char* path)
{
	struct stat info;
	return stat(path, &info) == 0 ? info.st_mtime : -1;
}

void
record_change(PrefSet* set, void* cookie)
{
	Recorder* recorder = static_cast<Recorder*>(cookie);
	std::lock_guard<std::mutex> guard(recorder->lock);
	recorder->sets.push_back(set);
	recorder->cookies.push_back(cookie);
	recorder->modificationTimes.push_back(modification_time(set->path));
	// Store calls from the callback: they deadlock if a store lock were still held.
	if (recorder->reload) {
		int32 count = -1;
		const void* data;
		ssize_t size;
		type_code type;
		if (PREFReloadSet(set) == B_OK
			&& PREFGetData(set, "count", &data, &size, &type) == B_OK && size == sizeof(int32))
			count = *static_cast<const int32*>(data);
		recorder->reloadedCounts.push_back(count);
	}
	if (recorder->save)
		PREFSaveSet(set);
	recorder->calls++;
}

// Nanoseconds put a change inside a second.
void
set_modification_time(const char* path, time_t seconds, long nanoseconds = 0)
{
	timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
	ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

bool
thread_alive(thread_id thread)
{
	thread_info info;
	return get_thread_info(thread, &info) == B_OK;
}

// True once the listener has taken its baseline and sleeps in its poll wait.
bool
waits_for_poll(thread_id thread)
{
	return PollUntil([thread] {
		thread_info info;
		return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
	});
}

void
set_poll_interval(bigtime_t interval)
{
	__atomic_store_n(&POLL_INTERVAL, interval, __ATOMIC_RELAXED);
}

// True when condition stays true for the whole of duration.
bool
stays(const std::function<bool()>& condition, bigtime_t duration)
{
	return !PollUntil([&] { return !condition(); }, duration);
}

class ListenerTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		setenv("POLL_INTERVAL", "500000", 1);
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "watched", true, &fSet), B_OK);
		int32 count = 1;
		ASSERT_EQ(PREFSetData(fSet, "count", &count, sizeof(count), B_INT32_TYPE), B_OK);
		ASSERT_EQ(PREFSaveSet(fSet), B_OK);
		// A baseline well in the past, so that any later second differs from it.
		fBaseline = time(NULL) - 100;
		set_modification_time(fSet->path, fBaseline);
	}

	void TearDown() override
	{
		StoreFixture::TearDown();
		unsetenv("POLL_INTERVAL");
		set_poll_interval(9000000);
	}

	PrefApp* fApp = NULL;
	PrefSet* fSet = NULL;
	time_t fBaseline = 0;
};

}	// namespace

TEST_F(ListenerTest, ReportsASaveByAnotherProcessAtTheNextPoll)
{
	EXPECT_EQ(POLL_INTERVAL, 500000);

	// Forked before the listener thread exists; it saves once told to.
	int go[2];
	ASSERT_EQ(pipe(go), 0);
	ChildProcess saver([&] {
		int failures = 0;
		close(go[1]);
		char byte;
		CHILD_CHECK(read(go[0], &byte, 1) == 1);
		// A store of its own: the records copied from the parent are not this process's.
		gAppList = NULL;
		gPrefsSem = -1;
		gTransSem = -1;
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
		CHILD_CHECK(PREFLoadSet(app, "watched", true, &set) == B_OK);
		int32 count = 2;
		CHILD_CHECK(PREFSetData(set, "count", &count, sizeof(count), B_INT32_TYPE) == B_OK);
		// Lands in a later second than the baseline, which lies in the past.
		CHILD_CHECK(PREFSaveSet(set) == B_OK);
		CHILD_CHECK(PREFDisposeSet(&set) == B_OK);
		CHILD_CHECK(PREFShutdown(app) == B_OK);
		return failures;
	});
	close(go[0]);

	Recorder recorder;
	recorder.reload = true;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	EXPECT_EQ(fSet->listening.load(), 1);
	thread_info info;
	ASSERT_EQ(get_thread_info(fSet->listenThread, &info), B_OK);
	EXPECT_STREQ(info.name, "pref listen func");
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	ASSERT_TRUE(waits_for_poll(fSet->listenThread));

	ASSERT_EQ(write(go[1], "g", 1), 1);
	close(go[1]);
	ASSERT_TRUE(saver.Wait()) << saver.Errors();

	ASSERT_TRUE(PollUntil([&] { return recorder.Calls() >= 1; }));
	std::lock_guard<std::mutex> guard(recorder.lock);
	EXPECT_EQ(recorder.sets[0], fSet);
	EXPECT_EQ(recorder.cookies[0], &recorder);
	EXPECT_GT(recorder.modificationTimes[0], fBaseline);
	EXPECT_EQ(recorder.reloadedCounts[0], 2);
}

TEST_F(ListenerTest, TwoSavesWithinOneSecondAreBothReported)
{
	set_poll_interval(10000);
	Recorder recorder;
	recorder.reload = true;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	ASSERT_TRUE(waits_for_poll(fSet->listenThread));

	// Both saves carry times within the baseline's own second. A look between a save and
	// the setting of its time may report that save twice; it must never miss one.
	auto save = [&](int32 count, long nanoseconds) {
		ASSERT_EQ(PREFSetData(fSet, "count", &count, sizeof(count), B_INT32_TYPE), B_OK);
		ASSERT_EQ(PREFSaveSet(fSet), B_OK);
		set_modification_time(fSet->path, fBaseline, nanoseconds);
	};
	auto reloaded = [&](int32 count) {
		std::lock_guard<std::mutex> guard(recorder.lock);
		return !recorder.reloadedCounts.empty() && recorder.reloadedCounts.back() == count;
	};
	save(2, 100000000);
	ASSERT_TRUE(PollUntil([&] { return reloaded(2); }));
	save(3, 600000000);
	ASSERT_TRUE(PollUntil([&] { return reloaded(3); }));

	std::lock_guard<std::mutex> guard(recorder.lock);
	std::vector<int32> seen = recorder.reloadedCounts;
	seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
	EXPECT_EQ(seen, (std::vector<int32>{2, 3}));
}

TEST_F(ListenerTest, AFileReplacedByAnotherOfTheSameTimeIsReported)
{
	set_poll_interval(10000);
	Recorder recorder;
	recorder.reload = true;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	ASSERT_TRUE(waits_for_poll(fSet->listenThread));

	// Another set's file, with a count of 4 and the very time of the file it replaces.
	PrefSet* other = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "other", true, &other), B_OK);
	int32 count = 4;
	ASSERT_EQ(PREFSetData(other, "count", &count, sizeof(count), B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(other), B_OK);
	set_modification_time(other->path, fBaseline);
	ASSERT_EQ(rename(other->path, fSet->path), 0);

	ASSERT_TRUE(PollUntil([&] { return recorder.Calls() >= 1; }));
	std::lock_guard<std::mutex> guard(recorder.lock);
	EXPECT_EQ(recorder.modificationTimes[0], fBaseline);
	EXPECT_EQ(recorder.reloadedCounts[0], 4);
}

TEST_F(ListenerTest, TheCallbacksOwnSaveIsNotReported)
{
	set_poll_interval(10000);
	Recorder recorder;
	recorder.save = true;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	ASSERT_TRUE(waits_for_poll(fSet->listenThread));

	set_modification_time(fSet->path, fBaseline + 10);
	ASSERT_TRUE(PollUntil([&] { return recorder.Calls() == 1; }));
	// The callback saved the set: that new time is its baseline now.
	EXPECT_TRUE(stays([&] { return recorder.Calls() == 1; }, 300000));

	set_modification_time(fSet->path, fBaseline + 20);
	ASSERT_TRUE(PollUntil([&] { return recorder.Calls() == 2; }));
	std::lock_guard<std::mutex> guard(recorder.lock);
	EXPECT_EQ(recorder.modificationTimes,
		(std::vector<time_t>{fBaseline + 10, fBaseline + 20}));
}

TEST_F(ListenerTest, SecondListenReplacesTheFirst)
{
	set_poll_interval(10000);
	Recorder first;
	Recorder second;
	ASSERT_EQ(PREFListen(fSet, record_change, &first), B_OK);
	thread_id firstThread = fSet->listenThread;
	sem_id firstSem = fSet->listenSem;

	ASSERT_EQ(PREFListen(fSet, record_change, &second), B_OK);
	EXPECT_FALSE(thread_alive(firstThread));
	EXPECT_NE(fSet->listenThread, firstThread);
	int32 count;
	EXPECT_EQ(get_sem_count(firstSem, &count), B_BAD_SEM_ID);
	ASSERT_TRUE(waits_for_poll(fSet->listenThread));

	set_modification_time(fSet->path, fBaseline + 10);
	ASSERT_TRUE(PollUntil([&] { return second.Calls() == 1; }));
	EXPECT_EQ(first.Calls(), 0);
	std::lock_guard<std::mutex> guard(second.lock);
	EXPECT_EQ(second.cookies[0], &second);
}

TEST_F(ListenerTest, BadArgumentsLeaveTheRunningListenerAlone)
{
	set_poll_interval(10000);
	Recorder recorder;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	thread_id thread = fSet->listenThread;

	EXPECT_EQ(PREFListen(fSet, NULL, &recorder), B_BAD_VALUE);
	EXPECT_EQ(PREFListen(NULL, record_change, &recorder), B_BAD_VALUE);
	EXPECT_EQ(fSet->listening.load(), 1);
	EXPECT_EQ(fSet->listenThread, thread);
	EXPECT_TRUE(thread_alive(thread));

	ASSERT_TRUE(waits_for_poll(thread));
	set_modification_time(fSet->path, fBaseline + 10);
	EXPECT_TRUE(PollUntil([&] { return recorder.Calls() == 1; }));
}

TEST_F(ListenerTest, RemovedFileEndsTheListenerAndListeningAgainRecreatesIt)
{
	set_poll_interval(10000);
	Recorder recorder;
	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	thread_id thread = fSet->listenThread;

	ASSERT_EQ(unlink(fSet->path), 0);
	ASSERT_TRUE(PollUntil([&] { return !thread_alive(thread); }));
	EXPECT_EQ(recorder.Calls(), 0);
	// Ended on its own: it stays marked until the next listen or the set's end.
	EXPECT_EQ(fSet->listening.load(), 1);

	ASSERT_EQ(PREFListen(fSet, record_change, &recorder), B_OK);
	struct stat info;
	ASSERT_EQ(stat(fSet->path, &info), 0);
	EXPECT_EQ(info.st_size, 0);
	// Whenever the new thread took its baseline, a time that keeps moving differs from it.
	time_t next = fBaseline;
	EXPECT_TRUE(PollUntil([&] {
		timespec times[2] = {{++next, 0}, {next, 0}};
		utimensat(AT_FDCWD, fSet->path, times, 0);
		return recorder.Calls() >= 1;
	}));
}

// Every way a set record ends stops its listener first; the period is an hour, so a stop
// that waited for the poll would never return in time.
TEST_F(ListenerTest, DestroyingTheSetStopsItsListener)
{
	struct Case {
		const char* name;
		std::function<status_t(PrefApp*, PrefSet*)> destroy;
	};
	const Case cases[] = {
		{"dispose", [](PrefApp*, PrefSet* set) { return PREFDisposeSet(&set); }},
		{"remove set", [](PrefApp*, PrefSet* set) { return PREFRemoveSet(set); }},
		{"shutdown", [](PrefApp* app, PrefSet*) { return PREFShutdown(app); }},
		{"remove app", [](PrefApp* app, PrefSet*) { return PREFRemoveApp(app); }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit("x-test-destroyed", &app), B_OK);
		ASSERT_EQ(PREFLoadSet(app, "doomed", true, &set), B_OK);
		set_poll_interval(3600000000LL);
		Recorder recorder;
		ASSERT_EQ(PREFListen(set, record_change, &recorder), B_OK);
		thread_id thread = set->listenThread;
		ASSERT_TRUE(thread_alive(thread));

		EXPECT_EQ(test.destroy(app, set), B_OK);
		EXPECT_FALSE(thread_alive(thread));
		EXPECT_EQ(recorder.Calls(), 0);
		// After a set-only end the application is still registered.
		bool registered = false;
		for (PrefApp* record = gAppList; record != NULL; record = record->next)
			registered = registered || record == app;
		if (registered) {
			EXPECT_EQ(PREFShutdown(app), B_OK);
		}
	}
}
