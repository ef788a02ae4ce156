// Transactions between threads of one process: waiting without the registry lock, joining,
// and sets destroyed while a call waits.
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <NodeLock.h>
#include <OS.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kApp[] = "x-test-threads";

class TransactionThreadsTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);
	}

	// Another opening of the set's lock file, holding the set's lock.
	int LockFile()
	{
		int fd = open(lock_path(fSet->path).c_str(), O_RDWR);
		EXPECT_GE(fd, 0);
		EXPECT_EQ(_klock_node_(fd), B_OK);
		return fd;
	}

	PrefApp* fApp = NULL;
	PrefSet* fSet = NULL;
};

// Ends the whole test program when a deadlock keeps the body from finishing.
class Watchdog {
public:
	explicit Watchdog(std::chrono::seconds limit)
		:
		fThread([this, limit] {
			std::unique_lock<std::mutex> lock(fLock);
			if (!fCondition.wait_for(lock, limit, [this] { return fDone; })) {
				fprintf(stderr, "deadlock: no progress within %lld s\n",
					(long long)limit.count());
				abort();
			}
		})
	{
	}

	~Watchdog()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fDone = true;
		}
		fCondition.notify_one();
		fThread.join();
	}

private:
	std::mutex fLock;
	std::condition_variable fCondition;
	bool fDone = false;
	std::thread fThread;
};

bool
registry_lock_is_held()
{
	status_t status = acquire_sem_etc(prefs_sem(), 1, B_RELATIVE_TIMEOUT, 0);
	if (status == B_OK)
		release_sem(prefs_sem());
	return status == B_WOULD_BLOCK || status == B_TIMED_OUT;
}

std::atomic<int> sWaits{0};

// Installs a lock hook for one test and takes it away again.
class LockHook {
public:
	explicit LockHook(void (*hook)(PrefSet*, lock_step))
	{
		sWaits = 0;
		gLockHook = hook;
	}
	~LockHook() { gLockHook = NULL; }
};

void
count_wait(PrefSet*, lock_step step)
{
	if (step == kLockBusy)
		sWaits++;
}

// A save waits for the set's lock, held by another opening, without the registry lock: the
// other threads' calls go on, on that set and others, and a dispose of a second handle waits
// behind the save. Both finish once the lock is let go.
TEST_F(TransactionThreadsTest, WaitingForTheLockHoldsNoRegistryLock)
{
	Watchdog watchdog(std::chrono::seconds(60));
	PrefSet* second = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &second), B_OK);
	ASSERT_EQ(fSet->refCount, 2);

	LockHook hook(count_wait);
	int fd = LockFile();
	std::atomic<status_t> saved{1};
	std::atomic<status_t> disposed{1};
	std::thread saver([&] { saved = PREFSaveSet(fSet); });
	ASSERT_TRUE(PollUntil([] { return sWaits.load() >= 1; }));
	std::thread disposer([&] {
		PrefSet* handle = second;
		disposed = PREFDisposeSet(&handle);
	});
	ASSERT_TRUE(PollUntil([] { return sWaits.load() >= 2; }));

	EXPECT_FALSE(registry_lock_is_held());
	int32 value = 5;
	EXPECT_EQ(PREFSetData(fSet, "value", &value, sizeof(value), B_INT32_TYPE), B_OK);
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(fSet, "value", &data, &size, &type), B_OK);
	PrefSet* other = NULL;
	EXPECT_EQ(PREFLoadSet(fApp, "other", true, &other), B_OK);
	EXPECT_EQ(PREFSaveSet(other), B_OK);
	EXPECT_EQ(saved.load(), 1);
	EXPECT_EQ(disposed.load(), 1);

	close(fd);
	saver.join();
	disposer.join();
	EXPECT_EQ(saved, B_OK);
	EXPECT_EQ(disposed, B_OK);
	EXPECT_EQ(fSet->refCount, 1);
	EXPECT_EQ(fSet->transaction, nullptr);
}

// A set destroyed while a call waits for its lock: the call returns PREF_ERR_NO_LOCK once
// the lock comes free, whether another application keeps the store up or the store went.
TEST_F(TransactionThreadsTest, SetDestroyedWhileACallWaitsGivesNoLock)
{
	struct Case {
		const char* what;
		std::function<status_t(PrefSet*)> operation;
	} cases[] = {
		{"save", [](PrefSet* set) { return PREFSaveSet(set); }},
		{"reload", [](PrefSet* set) { return PREFReloadSet(set); }},
		{"begin", [](PrefSet* set) {
			PrefTransaction* transaction = NULL;
			return PREFBeginTransaction(set, &transaction);
		}},
		{"dispose", [](PrefSet* set) { return PREFDisposeSet(&set); }},
		{"remove", [](PrefSet* set) { return PREFRemoveSet(set); }},
		{"listen", [](PrefSet* set) {
			return PREFListen(set, [](PrefSet*, void*) {}, NULL);
		}},
	};
	for (bool storeStays : {true, false}) {
		for (const Case& test : cases) {
			SCOPED_TRACE(std::string(test.what) + (storeStays ? "" : ", store gone"));
			PrefApp* keeper = NULL;
			if (storeStays) {
				ASSERT_EQ(PREFInit("x-test-keeper", &keeper), B_OK);
			}
			if (fApp == NULL) {
				ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
				ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);
			}

			LockHook hook(count_wait);
			int fd = LockFile();
			std::atomic<status_t> result{1};
			PrefSet* set = fSet;
			std::thread waiter([&] { result = test.operation(set); });
			ASSERT_TRUE(PollUntil([] { return sWaits.load() >= 1; }));
			ASSERT_EQ(PREFShutdown(fApp), B_OK);
			fApp = NULL;
			fSet = NULL;
			EXPECT_EQ(result.load(), 1);
			close(fd);
			waiter.join();
			EXPECT_EQ(result, PREF_ERR_NO_LOCK);
			if (keeper != NULL) {
				ASSERT_EQ(PREFShutdown(keeper), B_OK);
			}
		}
	}
}

// Begins with a null variable, disposes and saves wait while another opening holds the
// lock.
TEST_F(TransactionThreadsTest, OperationsThatOpenTheFileWaitForItsLock)
{
	struct Case {
		const char* what;
		std::function<status_t(PrefSet*)> operation;
	} cases[] = {
		{"begin with a null variable", [](PrefSet* set) {
			PrefTransaction* transaction = NULL;
			status_t status = PREFBeginTransaction(set, &transaction);
			if (status == B_OK)
				status = PREFEndTransaction(transaction);
			return status;
		}},
		{"dispose", [](PrefSet* set) { return PREFDisposeSet(&set); }},
		{"save", [](PrefSet* set) { return PREFSaveSet(set); }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		PrefSet* extra = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &extra), B_OK);

		LockHook hook(count_wait);
		int fd = LockFile();
		std::atomic<bool> released{false};
		std::atomic<bool> finished{false};
		std::atomic<bool> returnedBeforeRelease{false};
		std::atomic<status_t> result{1};
		std::thread waiter([&] {
			result = test.operation(fSet);
			returnedBeforeRelease = !released.load();
			finished = true;
		});
		// The operation has found the set locked, and waits.
		EXPECT_TRUE(PollUntil([&] { return sWaits.load() >= 1 || finished.load(); }));
		EXPECT_GE(sWaits.load(), 1);
		released = true;
		close(fd);
		waiter.join();
		EXPECT_FALSE(returnedBeforeRelease);
		EXPECT_EQ(result, B_OK);
		if (fSet->refCount > 1) {
			ASSERT_EQ(PREFDisposeSet(&extra), B_OK);
		}
	}
}

// A client's transaction keeps the file locked across a save and a reload made by
// other threads: they join it instead of waiting.
TEST_F(TransactionThreadsTest, SaveAndReloadOfOtherThreadsJoinAClientsTransaction)
{
	PrefTransaction* transaction = NULL;
	ASSERT_EQ(PREFBeginTransaction(fSet, &transaction), B_OK);
	std::atomic<int> done{0};
	std::atomic<status_t> saved{1};
	std::atomic<status_t> reloaded{1};
	std::thread saver([&] {
		saved = PREFSaveSet(fSet);
		done++;
	});
	std::thread reloader([&] {
		reloaded = PREFReloadSet(fSet);
		done++;
	});
	EXPECT_TRUE(PollUntil([&] { return done.load() == 2; }));
	EXPECT_EQ(transaction->refCount, 1);
	EXPECT_EQ(PREFEndTransaction(transaction), B_OK);
	saver.join();
	reloader.join();
	EXPECT_EQ(saved, B_OK);
	// The file may hold the save's bytes or still be empty when the reload came first.
	EXPECT_TRUE(reloaded == B_OK || reloaded == B_ERROR) << reloaded;
	EXPECT_EQ(fSet->transaction, nullptr);
}

// Threads that each increment a counter under a transaction of their own.
TEST_F(TransactionThreadsTest, CounterIncrementedByEveryThreadIsExact)
{
	const int kThreads = 4;
	const int kRounds = 40;
	std::atomic<int> failures{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&] {
			for (int round = 0; round < kRounds; round++) {
				PrefTransaction* transaction = NULL;
				if (PREFBeginTransaction(fSet, &transaction) != B_OK) {
					failures++;
					continue;
				}
				status_t status = PREFReloadSet(fSet);
				if (status != B_OK && status != B_ERROR)
					failures++;
				const void* data;
				ssize_t size;
				type_code type;
				int32 value = 0;
				if (PREFGetData(fSet, "counter", &data, &size, &type) == B_OK)
					value = *static_cast<const int32*>(data);
				value++;
				if (PREFSetData(fSet, "counter", &value, sizeof(value), B_INT32_TYPE)
						!= B_OK || PREFSaveSet(fSet) != B_OK)
					failures++;
				if (PREFEndTransaction(transaction) != B_OK)
					failures++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(failures, 0);

	ASSERT_EQ(PREFReloadSet(fSet), B_OK);
	const void* data;
	ssize_t size;
	type_code type;
	ASSERT_EQ(PREFGetData(fSet, "counter", &data, &size, &type), B_OK);
	EXPECT_EQ(*static_cast<const int32*>(data), kThreads * kRounds);
}

}	// namespace
