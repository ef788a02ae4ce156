// Processes of a user who may only read a set: whatever they call, a lock of theirs on the
// set file itself included, writers never wait for them, and they never see a set that no
// save wrote. The tests of two users run as root, which switches forked children to other
// uids.
#include "ChildProcess.h"
#include "Int32Values.h"
#include "OtherUser.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>
#include <OS.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-readers";

// Long enough for any loaded machine, far shorter than waiting for ever.
const int kBoundMilliseconds = 30000;

// A one-way pipe for a byte at a time between the test's processes.
struct Signal {
	int ends[2] = {-1, -1};
	Signal() { EXPECT_EQ(pipe(ends), 0); }
	~Signal()
	{
		for (int end : ends)
			close(end);
	}
	bool Send(char byte = 's') { return write(ends[1], &byte, 1) == 1; }
	// The byte sent, or 0 when none came within the bound.
	char Receive(int milliseconds = kBoundMilliseconds)
	{
		struct pollfd wait = {ends[0], POLLIN, 0};
		char byte = 0;
		if (poll(&wait, 1, milliseconds) == 1 && read(ends[0], &byte, 1) != 1)
			byte = 0;
		return byte;
	}
};

class ReadersTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		if (!running_as_root())
			GTEST_SKIP() << "needs root to act as two users";
		// Other users pass through the test's own directory.
		ASSERT_EQ(chmod(fRoot.c_str(), 0755), 0);
		fConfig = fRoot + "/victim-config";
		ASSERT_TRUE(fs::create_directories(fConfig));
		ASSERT_EQ(chown(fConfig.c_str(), kVictim, kVictim), 0);
		// The victim's common set, made by the administrator and given to the victim; the
		// administrator's next use passes the owner on to its lock file.
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		ASSERT_EQ(PREFLoadSet(app, "settings", false, &set), B_OK);
		ASSERT_EQ(PREFShutdown(app), B_OK);
		ASSERT_EQ(chown(SetPath(false, "settings").c_str(), kVictim, kVictim), 0);
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		ASSERT_EQ(PREFLoadSet(app, "settings", false, &set), B_OK);
		ASSERT_EQ(PREFShutdown(app), B_OK);
	}

	// In a child: the victim, with its own settings directory and the usual creation mask,
	// so that its set files are readable by all.
	bool BecomeVictim()
	{
		umask(022);
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
		return become_user(kVictim);
	}

	std::string SetPath(bool user, const char* name) const
	{
		return (user ? fConfig + "/_LP_" + kApp : CommonSetsDirectory(kApp)) + "/" + name;
	}

	std::string fConfig;
};

// Another user, who may only read the victim's set, holds flock on the set file through a
// read-only descriptor: the victim's loads, saves, transactions and other threads' calls
// all finish while the other user still holds it.
TEST_F(ReadersTest, ALockHeldByAReaderDelaysNoWriter)
{
	for (bool user : {true, false}) {
		SCOPED_TRACE(user ? "a user set" : "a common set");
		Signal ready;
		Signal holding;
		Signal done;
		Signal release;
		ChildProcess victim([&] {
			int failures = 0;
			CHILD_CHECK(BecomeVictim());
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", user, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			int32 value = 1;
			CHILD_CHECK(PREFSetData(set, "value", &value, sizeof(value), B_INT32_TYPE) == B_OK);
			CHILD_CHECK(PREFSaveSet(set) == B_OK);
			CHILD_CHECK(ready.Send());
			CHILD_CHECK(holding.Receive() == 'h');

			std::atomic<int> otherFailures{0};
			std::thread other([&] {
				PrefSet* another = NULL;
				int32 number = 9;
				if (PREFLoadSet(app, "another", true, &another) != B_OK
						|| PREFSetData(another, "n", &number, sizeof(number), B_INT32_TYPE)
							!= B_OK
						|| PREFSaveSet(another) != B_OK || PREFDisposeSet(&another) != B_OK)
					otherFailures++;
			});
			value = 2;
			CHILD_CHECK(PREFSetData(set, "value", &value, sizeof(value), B_INT32_TYPE) == B_OK);
			CHILD_CHECK(PREFSaveSet(set) == B_OK);
			CHILD_CHECK(PREFReloadSet(set) == B_OK);
			PrefTransaction* transaction = NULL;
			CHILD_CHECK(PREFBeginTransaction(set, &transaction) == B_OK);
			CHILD_CHECK(transaction != NULL && transaction->lockFd >= 0);
			CHILD_CHECK(PREFEndTransaction(transaction) == B_OK);
			CHILD_CHECK(PREFDisposeSet(&set) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", user, &set) == B_OK);
			CHILD_CHECK(set != NULL && int_value(set, "value") == 2);
			other.join();
			CHILD_CHECK(otherFailures == 0);
			CHILD_CHECK(done.Send());
			return failures;
		});
		ASSERT_EQ(ready.Receive(), 's') << victim.Errors();

		std::string path = SetPath(user, "settings");
		ChildProcess attacker([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kAttacker));
			int fd = open(path.c_str(), O_RDONLY);
			CHILD_CHECK(fd >= 0);
			CHILD_CHECK(flock(fd, LOCK_EX | LOCK_NB) == 0);
			// The set's lock is out of reach.
			CHILD_CHECK(open(lock_path(path).c_str(), O_RDONLY) < 0 && errno == EACCES);
			CHILD_CHECK(holding.Send('h'));
			CHILD_CHECK(release.Receive() == 'r');
			return failures;
		});

		// The victim is done, or the bound ran out, while the attacker holds its lock.
		char finished = done.Receive();
		EXPECT_EQ(finished, 's') << "the victim waited for the reader's lock";
		ASSERT_TRUE(release.Send('r'));
		EXPECT_TRUE(attacker.Wait()) << attacker.Errors();
		EXPECT_TRUE(victim.Wait()) << victim.Errors();
	}
}

// While the victim saves over and over, sets of equal size whose every value is the round's
// number, a user who may only read the set loads and reloads it: every read is one round's
// set, whole.
TEST_F(ReadersTest, AReaderWithoutTheLockSeesOnlyWholeSets)
{
	const int kValues = 400;
	const bigtime_t kDuration = 1500000;
	for (bool user : {true, false}) {
		SCOPED_TRACE(user ? "a user set" : "a common set");
		Signal ready;
		Signal stop;
		ChildProcess writer([&] {
			int failures = 0;
			CHILD_CHECK(BecomeVictim());
			// Saves as fast as they go, so that many fall inside one tick of the clock.
			setenv("PREFS_SYNC", "0", 1);
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", user, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			int32 round = 0;
			for (; round == 0 || stop.Receive(0) == 0; round++) {
				for (int i = 0; i < kValues; i++) {
					std::string name = "v" + std::to_string(i);
					CHILD_CHECK(PREFSetData(set, name.c_str(), &round, sizeof(round),
						B_INT32_TYPE) == B_OK);
				}
				CHILD_CHECK(PREFSaveSet(set) == B_OK);
				if (round == 0)
					CHILD_CHECK(ready.Send());
			}
			printf("%d", round);
			return failures;
		});
		ASSERT_EQ(ready.Receive(), 's') << writer.Errors();

		ChildProcess reader([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kAttacker));
			setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
			PrefApp* app = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			int reads = 0;
			int lastRound = -1;
			int rounds = 0;
			bigtime_t end = system_time() + kDuration;
			while (system_time() < end) {
				PrefSet* set = NULL;
				CHILD_CHECK(PREFLoadSet(app, "settings", user, &set) == B_OK);
				if (set == NULL)
					return failures + 1;
				for (int reload = 0; reload < 4; reload++, reads++) {
					if (reload > 0)
						CHILD_CHECK(PREFReloadSet(set) == B_OK);
					int32 first = int_value(set, "v0");
					CHILD_CHECK(first >= 0);
					for (int i = 1; i < kValues; i++) {
						std::string name = "v" + std::to_string(i);
						if (int_value(set, name.c_str()) != first) {
							fprintf(stderr, "read %d: v%d is not %d\n", reads, i, first);
							failures++;
							break;
						}
					}
					rounds += first != lastRound;
					lastRound = first;
				}
				PrefTransaction* transaction = NULL;
				CHILD_CHECK(PREFBeginTransaction(set, &transaction) == B_OK);
				CHILD_CHECK(transaction != NULL && transaction->lockFd < 0);
				CHILD_CHECK(PREFEndTransaction(transaction) == B_OK);
				CHILD_CHECK(PREFSaveSet(set) == B_PERMISSION_DENIED);
				CHILD_CHECK(PREFDisposeSet(&set) == B_OK);
			}
			printf("%d %d", reads, rounds);
			return failures;
		});
		EXPECT_TRUE(reader.Wait()) << reader.Errors();
		ASSERT_TRUE(stop.Send());
		EXPECT_TRUE(writer.Wait()) << writer.Errors();
		int reads = 0;
		int rounds = 0;
		sscanf(reader.Output().c_str(), "%d %d", &reads, &rounds);
		printf("%d reads saw %d of the writer's %s rounds\n", reads, rounds,
			writer.Output().c_str());
		// The reads met saves under way.
		EXPECT_GT(rounds, 1);
	}
}

}	// namespace
