// Several processes on one set file: the file lock, and saves cut short by SIGKILL.
#include "ChildProcess.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char kApp[] = "x-test-processes";

using ProcessTest = StoreFixture;

int32
counter_of(PrefSet* set)
{
	const void* data;
	ssize_t size;
	type_code type;
	if (PREFGetData(set, "counter", &data, &size, &type) != B_OK || type != B_INT32_TYPE
			|| size != sizeof(int32))
		return -1;
	return *static_cast<const int32*>(data);
}

// Each process increments the counter under its own transaction, many times over.
TEST_F(ProcessTest, CounterIncrementedByEveryProcessIsExact)
{
	const int kProcesses = 4;
	const int kRounds = 60;
	std::vector<std::unique_ptr<ChildProcess>> children;
	for (int p = 0; p < kProcesses; p++) {
		children.push_back(std::make_unique<ChildProcess>([&] {
			int failures = 0;
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "counter", true, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			for (int round = 0; round < kRounds; round++) {
				PrefTransaction* transaction = NULL;
				CHILD_CHECK(PREFBeginTransaction(set, &transaction) == B_OK);
				// A file that has never been saved reloads with B_ERROR: counter 0.
				status_t status = PREFReloadSet(set);
				CHILD_CHECK(status == B_OK || status == B_ERROR);
				int32 value = counter_of(set);
				if (value < 0)
					value = 0;
				value++;
				CHILD_CHECK(PREFSetData(set, "counter", &value, sizeof(value),
					B_INT32_TYPE) == B_OK);
				CHILD_CHECK(PREFSaveSet(set) == B_OK);
				CHILD_CHECK(PREFEndTransaction(transaction) == B_OK);
			}
			CHILD_CHECK(PREFDisposeSet(&set) == B_OK);
			CHILD_CHECK(PREFShutdown(app) == B_OK);
			return failures;
		}));
	}
	for (auto& child : children)
		EXPECT_TRUE(child->Wait()) << child->Errors();

	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "counter", true, &set), B_OK);
	EXPECT_EQ(counter_of(set), kProcesses * kRounds);
}

// A process killed at any moment of a save leaves a file that loads: the old content or
// the new one, never a new size in front of an old message.
TEST_F(ProcessTest, SaveKilledAtRandomMomentsLeavesALoadableFile)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	int32 zero = 0;
	ASSERT_EQ(PREFSetData(set, "counter", &zero, sizeof(zero), B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	ASSERT_EQ(PREFDisposeSet(&set), B_OK);
	ASSERT_EQ(PREFShutdown(app), B_OK);

	std::mt19937 random(12345);
	const int kKills = 150;
	for (int kill = 0; kill < kKills; kill++) {
		int ready[2];
		ASSERT_EQ(pipe(ready), 0);
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			close(ready[0]);
			PrefApp* childApp = NULL;
			PrefSet* childSet = NULL;
			if (PREFInit(kApp, &childApp) != B_OK
					|| PREFLoadSet(childApp, "settings", true, &childSet) != B_OK)
				_exit(1);
			if (write(ready[1], "r", 1) != 1)
				_exit(1);
			// Sizes that change with every save, so that a size and a message of two
			// different saves never fit together.
			for (int32 round = 1;; round++) {
				std::string padding((round * 7919) % 3000, 'x');
				PREFSetData(childSet, "padding", padding.c_str(), padding.size() + 1,
					B_STRING_TYPE);
				PREFSetData(childSet, "counter", &round, sizeof(round), B_INT32_TYPE);
				PREFSaveSet(childSet);
			}
		}
		close(ready[1]);
		char byte;
		ASSERT_EQ(read(ready[0], &byte, 1), 1);
		close(ready[0]);
		usleep(std::uniform_int_distribution<int>(0, 3000)(random));
		::kill(pid, SIGKILL);
		int status;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);

		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		status_t loaded = PREFLoadSet(app, "settings", true, &set);
		ASSERT_EQ(loaded, B_OK) << "after kill " << kill;
		EXPECT_GE(counter_of(set), 0) << "after kill " << kill;
		ASSERT_EQ(PREFDisposeSet(&set), B_OK);
		ASSERT_EQ(PREFShutdown(app), B_OK);
	}
}

}	// namespace
