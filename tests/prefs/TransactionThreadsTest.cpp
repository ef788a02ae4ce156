// Transactions between threads of one process: waiting, joining, and no deadlock between
// a save that holds the registry lock and a dispose that holds the file lock.
#include "PrefsPrivate.h"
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

	// Another opening of the set's file, holding its lock.
	int LockFile()
	{
		int fd = open(fSet->path, O_RDWR);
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

// A thread queued for the registry lock, which someone holds.
bool
registry_lock_has_waiter()
{
	int32 count = 0;
	return get_sem_count(prefs_sem(), &count) == B_OK && count < 0;
}

// The part a thread plays, for the lock hooks below.
enum Role { kNone, kSaver, kDisposer };
thread_local Role tRole = kNone;

std::atomic<int> sWaits{0};
std::atomic<int> sSaverWaits{0};
std::atomic<int> sDisposerWaits{0};
std::atomic<bool> sDisposerTookTheFileFirst{false};

// Installs a lock hook for one test and takes it away again.
class LockHook {
public:
	explicit LockHook(void (*hook)(PrefSet*, lock_step))
	{
		sWaits = 0;
		sSaverWaits = 0;
		sDisposerWaits = 0;
		sDisposerTookTheFileFirst = false;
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

// Holds the saver in its first pause, with the registry lock, until the disposer has
// taken the file and queued for the registry lock: the order in which the two would wait
// on each other for ever.
void
order_disposer_before_saver(PrefSet*, lock_step step)
{
	if (step != kLockBusy)
		return;
	if (tRole == kDisposer)
		sDisposerWaits++;
	if (tRole != kSaver || sSaverWaits++ > 0)
		return;
	sDisposerTookTheFileFirst = PollUntil(registry_lock_has_waiter);
}

// A save holds the registry lock while it waits for the file; a dispose that gets the
// file first then waits for the registry lock. The save must join the dispose's
// transaction instead of waiting for its file lock for ever.
TEST_F(TransactionThreadsTest, SaveWaitingWhileDisposeHoldsTheFileDoesNotDeadlock)
{
	Watchdog watchdog(std::chrono::seconds(60));
	const int kRounds = 3;
	for (int round = 0; round < kRounds; round++) {
		SCOPED_TRACE(round);
		PrefSet* second = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &second), B_OK);
		ASSERT_EQ(fSet->refCount, 2);

		LockHook hook(order_disposer_before_saver);
		int fd = LockFile();
		std::atomic<status_t> saved{1};
		std::atomic<status_t> disposed{1};
		std::thread saver([&] {
			tRole = kSaver;
			saved = PREFSaveSet(fSet);
		});
		ASSERT_TRUE(PollUntil([] { return sSaverWaits.load() > 0; }));
		EXPECT_TRUE(registry_lock_is_held());
		std::thread disposer([&] {
			tRole = kDisposer;
			PrefSet* handle = second;
			disposed = PREFDisposeSet(&handle);
		});
		ASSERT_TRUE(PollUntil([] { return sDisposerWaits.load() > 0; }));
		// The disposer's next try takes the file; the saver then has to join it.
		close(fd);
		saver.join();
		disposer.join();

		EXPECT_TRUE(sDisposerTookTheFileFirst);
		EXPECT_EQ(saved, B_OK);
		EXPECT_EQ(disposed, B_OK);
		EXPECT_EQ(fSet->refCount, 1);
		EXPECT_EQ(fSet->transaction, nullptr);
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
		// The operation has found the file locked, and is still waiting after two tries.
		EXPECT_TRUE(PollUntil([&] { return sWaits.load() >= 2 || finished.load(); }));
		EXPECT_GE(sWaits.load(), 2);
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
