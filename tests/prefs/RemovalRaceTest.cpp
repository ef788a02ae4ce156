// Removals racing saves in other processes: no save may land in a removed file while
// reporting success.
#include "ChildProcess.h"
#include "Int32Values.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>
#include <OS.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-removal-race";

using RemovalRaceTest = StoreFixture;

// Whether the path names the file the transaction holds, and that file is still linked.
bool
holds_the_named_file(PrefTransaction* transaction, const char* path)
{
	auto names = [](int fd, const std::string& path) {
		struct stat held;
		struct stat named;
		return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path.c_str(), &named) == 0
			&& held.st_dev == named.st_dev && held.st_ino == named.st_ino;
	};
	return names(transaction->fd, path) && transaction->lockFd >= 0
		&& names(transaction->lockFd, lock_path(path));
}

// The saver's lock steps: at the first opening of the file, it waits until another process
// has removed that file.
std::atomic<bool> sOpened{false};
std::atomic<bool> sRemoved{false};
std::atomic<int> sStale{0};

void
remove_between_open_and_lock(PrefSet*, lock_step step)
{
	if (step == kLockStale)
		sStale++;
	if (step != kLockOpened || sOpened.exchange(true))
		return;
	PollUntil([] { return sRemoved.load(); });
}

// Holds each opening a moment before its lock, which lets removals of other processes fall
// between the two, and counts the locks that had to be taken again.
void
pause_before_lock(PrefSet*, lock_step step)
{
	if (step == kLockStale)
		sStale++;
	if (step == kLockOpened)
		snooze(2000);
}

// A process that opened the set file just before another one removed it takes the lock
// after the removal: it must take it again on the file the path names now.
TEST_F(RemovalRaceTest, LockTakenOnARemovedFileIsTakenAgainOnTheNamedOne)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	std::string path = set->path;

	gLockHook = remove_between_open_and_lock;
	std::atomic<status_t> saved{1};
	std::atomic<bool> heldNamedFile{false};
	std::thread saver([&] {
		PrefTransaction* transaction = NULL;
		if (PREFBeginTransaction(set, &transaction) != B_OK)
			return;
		heldNamedFile = holds_the_named_file(transaction, path.c_str());
		int32 value = 42;
		PREFSetData(set, "value", &value, sizeof(value), B_INT32_TYPE);
		saved = PREFSaveSet(set);
		PREFEndTransaction(transaction);
	});
	ASSERT_TRUE(PollUntil([] { return sOpened.load(); }));
	ChildProcess remover([&] {
		int failures = 0;
		gLockHook = NULL;
		// The records copied from the parent stay the parent's.
		CHILD_CHECK(PREFShutdown(app) == B_OK);
		PrefApp* other = NULL;
		PrefSet* doomed = NULL;
		CHILD_CHECK(PREFInit(kApp, &other) == B_OK);
		CHILD_CHECK(PREFLoadSet(other, "settings", true, &doomed) == B_OK);
		CHILD_CHECK(PREFRemoveSet(doomed) == B_OK);
		return failures;
	});
	EXPECT_TRUE(remover.Wait()) << remover.Errors();
	sRemoved = true;
	saver.join();
	gLockHook = NULL;

	EXPECT_EQ(sStale.load(), 1);
	EXPECT_TRUE(heldNamedFile);
	EXPECT_EQ(saved, B_OK);
	// The save is in the file the path names.
	ASSERT_EQ(PREFShutdown(app), B_OK);
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	EXPECT_EQ(int_value(set, "value"), 42);
}

std::atomic<bool> sRemoverWaits{false};

void
note_removal_waiting(PrefSet* set, lock_step step)
{
	if (set == NULL && step == kLockBusy)
		sRemoverWaits = true;
}

// Removing an application waits for the transactions of other processes on its files.
TEST_F(RemovalRaceTest, RemovingTheApplicationWaitsForOtherProcessesTransactions)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	std::string path = set->path;

	int held[2];
	int go[2];
	ASSERT_EQ(pipe(held), 0);
	ASSERT_EQ(pipe(go), 0);
	ChildProcess saver([&] {
		int failures = 0;
		close(held[0]);
		close(go[1]);
		CHILD_CHECK(PREFShutdown(app) == B_OK);
		PrefApp* other = NULL;
		PrefSet* mine = NULL;
		PrefTransaction* transaction = NULL;
		CHILD_CHECK(PREFInit(kApp, &other) == B_OK);
		CHILD_CHECK(PREFLoadSet(other, "settings", true, &mine) == B_OK);
		CHILD_CHECK(PREFBeginTransaction(mine, &transaction) == B_OK);
		char byte = 'h';
		CHILD_CHECK(write(held[1], &byte, 1) == 1);
		CHILD_CHECK(read(go[0], &byte, 1) == 1);
		CHILD_CHECK(PREFSaveSet(mine) == B_OK);
		CHILD_CHECK(holds_the_named_file(transaction, path.c_str()));
		CHILD_CHECK(PREFEndTransaction(transaction) == B_OK);
		return failures;
	});
	close(held[1]);
	close(go[0]);
	char byte;
	ASSERT_EQ(read(held[0], &byte, 1), 1);

	gLockHook = note_removal_waiting;
	std::atomic<status_t> removed{1};
	std::thread remover([&] { removed = PREFRemoveApp(app); });
	EXPECT_TRUE(PollUntil([] { return sRemoverWaits.load(); }));
	EXPECT_EQ(write(go[1], "g", 1), 1);
	EXPECT_TRUE(saver.Wait()) << saver.Errors();
	remover.join();
	gLockHook = NULL;
	close(held[0]);
	close(go[1]);

	EXPECT_EQ(removed, B_OK);
	EXPECT_FALSE(fs::exists(path));
}

// Several processes remove the set while several others save it under their own
// transactions: each saver checks, while it holds the lock, that the lock is on the file
// the path names; at the end the file is gone or holds one saver's whole round.
TEST_F(RemovalRaceTest, RemoversAndSaversInManyProcesses)
{
	const int kSavers = 3;
	const bigtime_t kDuration = 1500000;
	bigtime_t end = system_time() + kDuration;
	std::vector<std::unique_ptr<ChildProcess>> children;
	for (int saver = 0; saver < kSavers; saver++) {
		children.push_back(std::make_unique<ChildProcess>([=] {
			int failures = 0;
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", true, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			gLockHook = pause_before_lock;
			int32 round = 0;
			for (; system_time() < end; round++) {
				PrefTransaction* transaction = NULL;
				CHILD_CHECK(PREFBeginTransaction(set, &transaction) == B_OK);
				if (transaction == NULL)
					break;
				CHILD_CHECK(holds_the_named_file(transaction, set->path));
				PREFSetData(set, "saver", &saver, sizeof(saver), B_INT32_TYPE);
				PREFSetData(set, "round", &round, sizeof(round), B_INT32_TYPE);
				CHILD_CHECK(PREFSaveSet(set) == B_OK);
				CHILD_CHECK(holds_the_named_file(transaction, set->path));
				CHILD_CHECK(PREFEndTransaction(transaction) == B_OK);
				// Saves of their own transaction too, which nothing can check from here.
				CHILD_CHECK(PREFSaveSet(set) == B_OK);
				// Others, who poll for the lock, get their turn.
				snooze(1000);
			}
			printf("%d %d", round, sStale.load());
			return failures;
		}));
	}
	// One remover removes the set, the other the whole application.
	for (bool wholeApp : {false, true}) {
		children.push_back(std::make_unique<ChildProcess>([=] {
			int failures = 0;
			int rounds = 0;
			for (; system_time() < end; rounds++) {
				PrefApp* app = NULL;
				PrefSet* set = NULL;
				CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
				CHILD_CHECK(PREFLoadSet(app, "settings", true, &set) == B_OK);
				if (wholeApp)
					CHILD_CHECK(PREFRemoveApp(app) == B_OK);
				else {
					CHILD_CHECK(PREFRemoveSet(set) == B_OK);
					CHILD_CHECK(PREFShutdown(app) == B_OK);
				}
				snooze(1000);
			}
			printf("%d", rounds);
			return failures;
		}));
	}
	int stale = 0;
	for (auto& child : children) {
		EXPECT_TRUE(child->Wait()) << child->Errors();
		int rounds = 0;
		int staleHere = 0;
		sscanf(child->Output().c_str(), "%d %d", &rounds, &staleHere);
		EXPECT_GT(rounds, 0) << child->Output();
		stale += staleHere;
	}
	printf("locks taken again on a file removed meanwhile: %d\n", stale);
	// The race under test happened.
	EXPECT_GT(stale, 0);

	// Nothing but the set and its lock file is left.
	std::string directory = UserAppDirectory(kApp);
	for (const auto& entry : fs::directory_iterator(directory)) {
		EXPECT_TRUE(entry.path().filename() == "settings"
			|| entry.path() == lock_path(directory + "/settings")) << entry.path();
	}
	if (!fs::exists(directory + "/settings"))
		return;
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	if (!set->message->IsEmpty()) {
		EXPECT_GE(int_value(set, "saver"), 0);
		EXPECT_LT(int_value(set, "saver"), kSavers);
		EXPECT_GE(int_value(set, "round"), 0);
	}
}

// Sets in sibling subdirectories of one parent, in many processes: removers keep taking the
// shared parent away with their sets while loaders make new sets beside them, and a saver
// keeps saving a set that another process keeps removing. No load, save or removal fails.
TEST_F(RemovalRaceTest, SiblingRemovalsNeverBreakALoadOrASave)
{
	const bigtime_t kDuration = 1500000;
	for (bool user : {true, false}) {
		SCOPED_TRACE(user ? "user sets" : "common sets");
		bigtime_t end = system_time() + kDuration;
		std::vector<std::unique_ptr<ChildProcess>> children;
		auto start = [&](const std::function<int(PrefApp*)>& body) {
			children.push_back(std::make_unique<ChildProcess>([=] {
				int failures = 0;
				PrefApp* app = NULL;
				CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
				int rounds = body(app);
				printf("%d", rounds);
				return failures + (rounds < 0 ? 1 : 0);
			}));
		};
		// Loads a set and removes it again, taking its emptied directories along.
		auto load_and_remove = [=](PrefApp* app, const std::string& name, bool save) {
			PrefSet* set = NULL;
			status_t status = PREFLoadSet(app, name.c_str(), user, &set);
			if (status != B_OK) {
				fprintf(stderr, "load of %s: %s\n", name.c_str(), status_name(status));
				return false;
			}
			if (save && (status = PREFSaveSet(set)) != B_OK) {
				fprintf(stderr, "save of %s: %s\n", name.c_str(), status_name(status));
				return false;
			}
			if ((status = PREFRemoveSet(set)) != B_OK) {
				fprintf(stderr, "removal of %s: %s\n", name.c_str(), status_name(status));
				return false;
			}
			return true;
		};
		for (int remover = 0; remover < 2; remover++) {
			start([=](PrefApp* app) {
				int rounds = 0;
				for (; system_time() < end; rounds++) {
					if (!load_and_remove(app, "shared/r" + std::to_string(remover) + "/x", false))
						return -1;
				}
				return rounds;
			});
		}
		for (int loader = 0; loader < 2; loader++) {
			start([=](PrefApp* app) {
				int rounds = 0;
				for (; system_time() < end; rounds++) {
					std::string name = "shared/l" + std::to_string(loader) + "/n"
						+ std::to_string(rounds);
					if (!load_and_remove(app, name, true))
						return -1;
				}
				return rounds;
			});
		}
		start([=](PrefApp* app) {
			PrefSet* set = NULL;
			if (PREFLoadSet(app, "shared/t/x", user, &set) != B_OK)
				return -1;
			int rounds = 0;
			for (; system_time() < end; rounds++) {
				status_t status = PREFSaveSet(set);
				if (status != B_OK) {
					fprintf(stderr, "save: %s\n", status_name(status));
					return -1;
				}
			}
			return rounds;
		});
		start([=](PrefApp* app) {
			int rounds = 0;
			for (; system_time() < end; rounds++) {
				if (!load_and_remove(app, "shared/t/x", false))
					return -1;
			}
			return rounds;
		});
		for (auto& child : children) {
			EXPECT_TRUE(child->Wait()) << child->Errors();
			EXPECT_GT(atoi(child->Output().c_str()), 0) << child->Output();
		}
	}
}

}	// namespace
