// Several processes on one set file: the file lock, and saves cut short by SIGKILL.
#include "ChildProcess.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "SetJournal.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// What round r of the kill test stores: the round, and a payload whose length and bytes
// both follow from it, so that a mix of two saves cannot pass for either.
std::string
payload_of(int32 round, size_t base)
{
	size_t length = base - (size_t)(round * 7919) % (base / 4);
	return std::string(length, char('a' + round % 26));
}

status_t
store_round(PrefSet* set, int32 round, size_t base)
{
	std::string payload = payload_of(round, base);
	status_t status = PREFSetData(set, "payload", payload.c_str(), payload.size() + 1,
		B_STRING_TYPE);
	if (status == B_OK)
		status = PREFSetData(set, "round", &round, sizeof(round), B_INT32_TYPE);
	return status;
}

// The round a loaded set holds, or -1 when it is not one whole round.
int32
whole_round(PrefSet* set, size_t base)
{
	const void* data;
	ssize_t size;
	type_code type;
	if (PREFGetData(set, "round", &data, &size, &type) != B_OK || type != B_INT32_TYPE
			|| size != sizeof(int32))
		return -1;
	int32 round = *static_cast<const int32*>(data);
	if (PREFGetData(set, "payload", &data, &size, &type) != B_OK || type != B_STRING_TYPE)
		return -1;
	std::string payload = payload_of(round, base);
	if ((size_t)size != payload.size() + 1 || memcmp(data, payload.c_str(), size) != 0)
		return -1;
	return round;
}

// What the file looked like when its writer died.
enum KilledState { kClean, kCopyCutShort, kCopyComplete, kStates };
const char* const kStateNames[kStates] = {"clean", "copy cut short", "copy complete"};

KilledState
state_of(const std::string& bytes)
{
	if (bytes.size() == 4 + (size_t)size_in(bytes))
		return kClean;
	JournalTrailer trailer;
	if (bytes.size() >= sizeof(trailer)) {
		memcpy(&trailer, bytes.data() + bytes.size() - sizeof(trailer), sizeof(trailer));
		if (memcmp(trailer.magic, kJournalMagic, sizeof(kJournalMagic)) == 0
				&& trailer.offset + trailer.length + sizeof(trailer) == bytes.size()
				&& make_trailer(bytes.data() + trailer.offset, trailer.length,
					trailer.offset).checksum == trailer.checksum)
			return kCopyComplete;
	}
	return kCopyCutShort;
}

// A child saving rounds of one size until it is killed; it reports each round whose save
// returned B_OK on 'committed'.
[[noreturn]] void
save_rounds_until_killed(size_t base, int ready, int committed)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	if (PREFInit(kApp, &app) != B_OK || PREFLoadSet(app, "settings", true, &set) != B_OK)
		_exit(1);
	int32 round = whole_round(set, base);
	if (round < 0 || write(ready, "r", 1) != 1)
		_exit(1);
	while (true) {
		round++;
		if (store_round(set, round, base) == B_OK && PREFSaveSet(set) == B_OK
				&& write(committed, &round, sizeof(round)) != sizeof(round))
			_exit(1);
	}
}

// A process killed at any moment of a save leaves a file that loads as one whole
// committed set: the last save that returned, or the one under way.
TEST_F(ProcessTest, SaveKilledAtRandomMomentsLeavesTheOldSetOrTheNew)
{
	struct Case {
		const char* what;
		size_t base;
		const char* sync;
		int kills;
	} cases[] = {
		{"3 KB", 3000, "1", 150},
		{"64 KB", 64 * 1024, "1", 150},
		{"64 KB, no sync", 64 * 1024, "0", 150},
		{"1 MB", 1024 * 1024, "1", 100},
		{"1 MB, no sync", 1024 * 1024, "0", 100},
	};
	std::mt19937 random(12345);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		setenv("PREFS_SYNC", test.sync, 1);
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
		// A save's own length sets the range of the moments to kill at.
		ASSERT_EQ(store_round(set, 0, test.base), B_OK);
		bigtime_t start = system_time();
		ASSERT_EQ(PREFSaveSet(set), B_OK);
		bigtime_t saveTime = std::max<bigtime_t>(system_time() - start, 200);
		std::string path = set->path;
		ASSERT_EQ(PREFShutdown(app), B_OK);

		int states[kStates] = {};
		int old = 0;
		int32 committed = 0;
		for (int kill = 0; kill < test.kills; kill++) {
			SCOPED_TRACE(kill);
			int ready[2];
			int rounds[2];
			ASSERT_EQ(pipe(ready), 0);
			ASSERT_EQ(pipe(rounds), 0);
			pid_t pid = fork();
			ASSERT_GE(pid, 0);
			if (pid == 0) {
				close(ready[0]);
				close(rounds[0]);
				save_rounds_until_killed(test.base, ready[1], rounds[1]);
			}
			close(ready[1]);
			close(rounds[1]);
			char byte;
			ASSERT_EQ(read(ready[0], &byte, 1), 1);
			close(ready[0]);
			usleep(std::uniform_int_distribution<bigtime_t>(0, 3 * saveTime)(random));
			::kill(pid, SIGKILL);
			int status;
			ASSERT_EQ(waitpid(pid, &status, 0), pid);
			int32 round;
			while (read(rounds[0], &round, sizeof(round)) == sizeof(round))
				committed = round;
			close(rounds[0]);

			states[state_of(read_bytes(path))]++;
			ASSERT_EQ(PREFInit(kApp, &app), B_OK);
			ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
			int32 loaded = whole_round(set, test.base);
			ASSERT_TRUE(loaded == committed || loaded == committed + 1)
				<< "loaded " << loaded << ", last committed " << committed;
			old += loaded == committed;
			committed = loaded;
			ASSERT_EQ(PREFShutdown(app), B_OK);
		}
		printf("%s: %d kills; files %s %d, %s %d, %s %d; loaded the last returned save %d"
			" times, the one under way %d times\n", test.what, test.kills, kStateNames[0],
			states[0], kStateNames[1], states[1], kStateNames[2], states[2], old,
			test.kills - old);
	}
	unsetenv("PREFS_SYNC");
}

}	// namespace
