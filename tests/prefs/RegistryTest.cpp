// Registering and releasing applications, the store's locks and the poll period.
#include "PrefsPrivate.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <NodeLock.h>
#include <OS.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

// Checks how PREFInit and PREFShutdown count references to an application record, create and
// delete the store's two semaphores, and take the poll period from the environment. The tests read
// gAppList, gPrefsSem, gTransSem and POLL_INTERVAL directly; a NULL list and semaphore ids of -1
// mean an uninitialised store. POLL_INTERVAL outlives a test, so the fixture saves and restores
// it, and unsets the environment variable of the same name before and after each test.
class RegistryTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		fSavedPeriod = POLL_INTERVAL;
		unsetenv("POLL_INTERVAL");
	}

	void TearDown() override
	{
		unsetenv("POLL_INTERVAL");
		POLL_INTERVAL = fSavedPeriod;
		StoreFixture::TearDown();
	}

	bigtime_t fSavedPeriod = 0;
};

// A marker the store must overwrite with NULL.
PrefApp* const kUntouched = reinterpret_cast<PrefApp*>(0x1);

TEST_F(RegistryTest, NameWithSlashIsRefusedAndLeavesStoreUninitialised)
{
	for (const char* name : {"a/b", "/", "app/", "/app"}) {
		SCOPED_TRACE(name);
		PrefApp* app = kUntouched;
		EXPECT_EQ(PREFInit(name, &app), B_BAD_VALUE);
		EXPECT_EQ(app, nullptr);
		EXPECT_EQ(gPrefsSem, -1);
		EXPECT_EQ(gTransSem, -1);
		EXPECT_EQ(gAppList, nullptr);
	}
}

TEST_F(RegistryTest, SameNameGivesSameHandleUntilLastShutdown)
{
	PrefApp* first = NULL;
	PrefApp* second = NULL;
	ASSERT_EQ(PREFInit("x-test-app", &first), B_OK);
	// The ids are copied because the last shutdown resets the globals to -1, and the end of the
	// test still needs the old ids.
	sem_id prefsSem = gPrefsSem;
	sem_id transSem = gTransSem;
	EXPECT_GE(prefsSem, 0);
	EXPECT_GE(transSem, 0);
	ASSERT_EQ(PREFInit("x-test-app", &second), B_OK);
	EXPECT_EQ(first, second);
	EXPECT_EQ(first->refCount, 2);
	EXPECT_STREQ(first->name, "x-test-app");

	// The count drops from 2 to 1, so record and semaphores stay; the next shutdown takes it to 0
	// and removes them.
	EXPECT_EQ(PREFShutdown(first), B_OK);
	EXPECT_EQ(gAppList, first);
	EXPECT_EQ(first->refCount, 1);
	EXPECT_EQ(gPrefsSem, prefsSem);

	EXPECT_EQ(PREFShutdown(first), B_OK);
	EXPECT_EQ(gAppList, nullptr);
	EXPECT_EQ(gPrefsSem, -1);
	EXPECT_EQ(gTransSem, -1);
	// Really deleted, not only forgotten.
	EXPECT_EQ(release_sem(prefsSem), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(transSem), B_BAD_SEM_ID);
}

TEST_F(RegistryTest, NamesAreComparedExactly)
{
	PrefApp* lower = NULL;
	PrefApp* upper = NULL;
	PrefApp* empty = NULL;
	ASSERT_EQ(PREFInit("app", &lower), B_OK);
	ASSERT_EQ(PREFInit("App", &upper), B_OK);
	// An empty name is valid and distinct, unlike a NULL one.
	ASSERT_EQ(PREFInit("", &empty), B_OK);
	EXPECT_NE(lower, upper);
	EXPECT_NE(empty, lower);
	EXPECT_NE(empty, upper);
	// The most recently registered comes first.
	EXPECT_EQ(gAppList, empty);

	// Releasing one leaves the others and the locks.
	EXPECT_EQ(PREFShutdown(upper), B_OK);
	EXPECT_NE(gPrefsSem, -1);
	EXPECT_EQ(gAppList, empty);
	// The list was "", "App", "app"; taking out the middle record must join its neighbours.
	EXPECT_EQ(gAppList->next, lower);
	EXPECT_EQ(lower->next, nullptr);
}

TEST_F(RegistryTest, ShutdownOfUnknownHandle)
{
	PrefApp* app = NULL;
	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	PrefApp stranger = {};
	EXPECT_EQ(PREFShutdown(&stranger), PREF_ERR_NOT_FOUND);
	EXPECT_EQ(PREFShutdown(NULL), PREF_ERR_NOT_FOUND);
	EXPECT_EQ(app->refCount, 1);

	ASSERT_EQ(PREFShutdown(app), B_OK);
	// Uninitialised now: the lock is gone.
	EXPECT_EQ(PREFShutdown(&stranger), PREF_ERR_NO_LOCK);
	// The missing lock is reported ahead of any lookup, so a handle that is no longer registered
	// gives the same answer as one that never was.
	EXPECT_EQ(PREFShutdown(app), PREF_ERR_NO_LOCK);
}

TEST_F(RegistryTest, InitAfterLastShutdownMakesNewLocks)
{
	PrefApp* app = NULL;
	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	sem_id oldSem = gPrefsSem;
	ASSERT_EQ(PREFShutdown(app), B_OK);

	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	EXPECT_NE(gPrefsSem, -1);
	EXPECT_NE(gTransSem, -1);
	EXPECT_EQ(app->refCount, 1);
	// The registry lock is free again after PREFInit.
	EXPECT_EQ(acquire_sem_etc(gPrefsSem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	// Given back at once, or a later call that takes this lock would block.
	release_sem(gPrefsSem);
	// With a timeout of 0, a lock still held shows up as an error instead of hanging the test.
	EXPECT_EQ(acquire_sem_etc(gTransSem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	release_sem(gTransSem);
	EXPECT_EQ(acquire_sem_etc(oldSem, 1, B_RELATIVE_TIMEOUT, 0), B_BAD_SEM_ID);
}

TEST_F(RegistryTest, ShutdownDestroysEverySetAndClosesItsTransaction)
{
	PrefApp* app = NULL;
	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	PrefSet* set = NULL;
	PrefSet* again = NULL;
	PrefSet* other = NULL;
	ASSERT_EQ(PREFLoadSet(app, "one", true, &set), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "one", true, &again), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "two", true, &other), B_OK);
	// Both loads of "one" share a record, so shutdown must destroy it with two references
	// outstanding, not just drop one.
	ASSERT_EQ(set->refCount, 2);
	int32 value = 7;
	ASSERT_EQ(PREFSetData(set, "unsaved", &value, sizeof(value), B_INT32_TYPE), B_OK);
	PrefTransaction* transaction = NULL;
	ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);

	// The transaction is deliberately still open and the value exists only in memory.
	ASSERT_EQ(PREFShutdown(app), B_OK);

	// The file lock went with the transaction.
	std::string path = UserAppDirectory("x-test-app") + "/one";
	int fd = open(path.c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	EXPECT_EQ(_klock_node_(fd), B_OK);
	close(fd);

	// Nothing was saved.
	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "one", true, &set), B_OK);
	EXPECT_EQ(set->refCount, 1);
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(set, "unsaved", &data, &size, &type), PREF_ERR_NOT_FOUND);
}

struct PeriodCase {
	const char* text;
	bigtime_t expected;	// -1: unchanged
};

TEST_F(RegistryTest, PollIntervalFromEnvironment)
{
	const bigtime_t kBefore = 1234567;
	// Numbers below 4000 count as seconds, those from 4000 to 499999 as milliseconds, and larger
	// ones as microseconds: 3999 gives 3999000000, 4000 gives 4000000 and 500000 stays as it is.
	// Parsing stops at the first character that is not a digit, and a result of 0 leaves the
	// period alone. Negative numbers are read as unsigned 32-bit values, so -1 becomes 4294967295
	// microseconds.
	const PeriodCase kCases[] = {
		{"5", 5000000},
		{"1", 1000000},
		{"3999", 3999000000LL},
		{"4000", 4000000},
		{"499999", 499999000},
		{"500000", 500000},
		{"2000000", 2000000},
		{"12abc", 12000000},
		{"  7", 7000000},
		{"+8", 8000000},
		{"-1", 4294967295LL},
		// Saturated at the 32-bit limits before the unsigned reading.
		{"99999999999", INT32_MAX},
		{"-99999999999", 2147483648LL},
		{"0", -1},
		{"", -1},
		{"abc", -1},
		{"-0", -1},
	};
	for (const PeriodCase& test : kCases) {
		SCOPED_TRACE(std::string("POLL_INTERVAL=\"") + test.text + "\"");
		// Set afresh for each case, or an "unchanged" case would be compared with the previous
		// case's result. No case expects this number as its own.
		POLL_INTERVAL = kBefore;
		setenv("POLL_INTERVAL", test.text, 1);
		PrefApp* app = NULL;
		ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
		EXPECT_EQ(POLL_INTERVAL, test.expected == -1 ? kBefore : test.expected);
		ASSERT_EQ(PREFShutdown(app), B_OK);
	}
}

TEST_F(RegistryTest, PollIntervalIsReadBeforeTheNameIsChecked)
{
	POLL_INTERVAL = 9000000;
	setenv("POLL_INTERVAL", "3", 1);
	PrefApp* app = NULL;
	EXPECT_EQ(PREFInit("bad/name", &app), B_BAD_VALUE);
	EXPECT_EQ(POLL_INTERVAL, 3000000);

	unsetenv("POLL_INTERVAL");
	ASSERT_EQ(PREFInit("x-test-app", &app), B_OK);
	// With the variable unset, PREFInit keeps the period the refused call had stored; it does not
	// fall back to a default.
	EXPECT_EQ(POLL_INTERVAL, 3000000);
}

TEST_F(RegistryTest, NullArgumentsAreRefused)
{
	PrefApp* app = kUntouched;
	EXPECT_EQ(PREFInit(NULL, &app), B_BAD_VALUE);
	EXPECT_EQ(app, nullptr);
	EXPECT_EQ(PREFInit("x-test-app", NULL), B_BAD_VALUE);
	EXPECT_EQ(gPrefsSem, -1);
}

}	// namespace
