// Changing a set in a transaction, on real files: what other processes saved meanwhile stays,
// processes that change one value at once lose none of their changes, and each way the
// reload or the change can fail leaves what its policy says.
#include "ChangeInTransaction.h"
#include "ChildProcess.h"
#include "ClockSetFixture.h"
#include "Int32Values.h"
#include "SetFileBytes.h"

#include <Errors.h>
#include <Message.h>
#include <TypeConstants.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The value as the set's file holds it: a size, then the flattened message.
int32
number_in_file(const std::string& path, const char* key)
{
	std::string bytes = read_bytes(path);
	int32 size;
	if (bytes.size() < sizeof(size))
		return -1;
	memcpy(&size, bytes.data(), sizeof(size));
	BMessage message;
	if (size < 0 || bytes.size() - sizeof(size) < (size_t)size
		|| message.Unflatten(bytes.data() + sizeof(size), size) != B_OK)
		return -1;
	int32 value;
	return message.FindInt32(key, &value) == B_OK ? value : -1;
}

class ChangeInTransactionTest : public ClockSetFixture {};

}  // namespace

// Each process adds one to the same value many times over, each time in a transaction of
// its own: a change made between another's reload and its save would be lost.
TEST_F(ChangeInTransactionTest, ChangesFromSeveralProcessesAtOnceAreAllKept)
{
	const int kProcesses = 4;
	const int kRounds = 40;
	std::vector<std::unique_ptr<ChildProcess>> children;
	for (int p = 0; p < kProcesses; p++) {
		children.push_back(std::make_unique<ChildProcess>([&] {
			int failures = 0;
			PrefApp* app = nullptr;
			PrefSet* set = nullptr;
			CHILD_CHECK(PREFInit(MORPHODROME_PREFS_APP, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, MORPHODROME_SETTINGS_SET, true, &set) == B_OK);
			for (int round = 0; set != nullptr && round < kRounds; round++) {
				TransactionSteps steps = change_in_transaction(set, ReloadFailure::kGiveUp,
					[](PrefSet* changed, bool reloaded) -> status_t {
						if (!reloaded)
							return B_ERROR;
						int32 now = int_value(changed, "counter");
						return set_int(changed, "counter", now < 0 ? 1 : now + 1);
					});
				CHILD_CHECK(steps.ResultWithEnd() == B_OK);
			}
			if (set != nullptr)
				PREFDisposeSet(&set);
			if (app != nullptr)
				PREFShutdown(app);
			return failures;
		}));
	}
	for (auto& child : children)
		EXPECT_TRUE(child->Wait()) << child->Errors();
	EXPECT_EQ(number_in_file(SetFile(), "counter"), kProcesses * kRounds);
}

// The set was loaded, then the file changed under it in each of the ways below; the change
// sets "mine" to 2.
TEST_F(ChangeInTransactionTest, EachStateOfTheFileGetsWhatItsPolicyPromises)
{
	enum class File { kSavedByAnother, kNeverSaved, kDamaged, kDirectory };
	const struct {
		const char* name;
		File file;
		ReloadFailure policy;
		bool changeRuns;
		bool reloaded;
		// What the file holds afterwards: -1 for no such value, -2 for bytes unchanged.
		int32 mine;
		int32 theirs;
		bool saveFails;
	} cases[] = {
		{"another program's save stays", File::kSavedByAnother, ReloadFailure::kGiveUp,
			true, true, 2, 7, false},
		{"the same when a failure would change as loaded", File::kSavedByAnother,
			ReloadFailure::kChangeAsLoaded, true, true, 2, 7, false},
		{"a file never saved keeps the set as loaded", File::kNeverSaved,
			ReloadFailure::kGiveUp, true, true, 2, 1, false},
		{"a damaged file is left alone", File::kDamaged, ReloadFailure::kGiveUp, false, false,
			-2, -2, false},
		{"a damaged file gets the set as loaded", File::kDamaged,
			ReloadFailure::kChangeAsLoaded, true, false, 2, 1, false},
		{"no file to lock", File::kDirectory, ReloadFailure::kGiveUp, false, false, -2, -2,
			false},
		{"no file to lock, changed as loaded", File::kDirectory,
			ReloadFailure::kChangeAsLoaded, true, false, -2, -2, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// As loaded: "theirs" 1 (another program's value), "mine" 1.
		ASSERT_EQ(set_int(fSet, "theirs", 1), B_OK);
		ASSERT_EQ(set_int(fSet, "mine", 1), B_OK);
		Reopen();

		std::string before;
		switch (c.file) {
			case File::kSavedByAnother:
			{
				ChildProcess other([] {
					int failures = 0;
					PrefApp* app = nullptr;
					PrefSet* set = nullptr;
					CHILD_CHECK(PREFInit(MORPHODROME_PREFS_APP, &app) == B_OK);
					CHILD_CHECK(PREFLoadSet(app, MORPHODROME_SETTINGS_SET, true, &set)
						== B_OK);
					CHILD_CHECK(set_int(set, "theirs", 7) == B_OK);
					CHILD_CHECK(PREFSaveSet(set) == B_OK);
					PREFDisposeSet(&set);
					PREFShutdown(app);
					return failures;
				});
				ASSERT_TRUE(other.Wait()) << other.Errors();
				break;
			}
			case File::kNeverSaved:
				write_bytes(SetFile(), "");
				break;
			case File::kDamaged:
				write_bytes(SetFile(), size_field(8) + std::string(8, '\xff'));
				break;
			case File::kDirectory:
				std::filesystem::remove(SetFile());
				std::filesystem::create_directory(SetFile());
				break;
		}
		if (c.file != File::kDirectory)
			before = read_bytes(SetFile());

		bool ran = false;
		bool sawReloaded = false;
		TransactionSteps steps = change_in_transaction(fSet, c.policy,
			[&](PrefSet* set, bool reloaded) {
				ran = true;
				sawReloaded = reloaded;
				return set_int(set, "mine", 2);
			});
		EXPECT_EQ(ran, c.changeRuns);
		if (ran) {
			EXPECT_EQ(sawReloaded, c.reloaded);
		}
		EXPECT_EQ(steps.save != B_OK, c.saveFails);
		EXPECT_EQ(steps.Result() == B_OK, c.reloaded);
		if (c.file != File::kDirectory) {
			if (c.mine == -2) {
				EXPECT_EQ(read_bytes(SetFile()), before);
			} else {
				EXPECT_EQ(number_in_file(SetFile(), "mine"), c.mine);
				EXPECT_EQ(number_in_file(SetFile(), "theirs"), c.theirs);
			}
		}

		// A fresh file for the next case.
		std::filesystem::remove_all(SetFile());
		Close();
		Open();
	}
}

TEST_F(ChangeInTransactionTest, AFailedChangeIsNotSaved)
{
	ASSERT_EQ(set_int(fSet, "mine", 1), B_OK);
	Reopen();
	std::string before = read_bytes(SetFile());
	for (ReloadFailure policy : {ReloadFailure::kGiveUp, ReloadFailure::kChangeAsLoaded}) {
		TransactionSteps steps = change_in_transaction(fSet, policy, [](PrefSet* set, bool) {
			set_int(set, "mine", 2);
			return B_BAD_VALUE;
		});
		EXPECT_EQ(steps.change, B_BAD_VALUE);
		EXPECT_EQ(steps.save, B_OK);
		EXPECT_EQ(steps.Result(), B_BAD_VALUE);
		EXPECT_EQ(read_bytes(SetFile()), before);
	}
}

// Which step's failure a program hears of: the first, and the end only when it asks.
TEST(TransactionStepsTest, TheFirstFailureInTheStepsOrderIsTheResult)
{
	const struct {
		TransactionSteps steps;
		status_t result;
		status_t withEnd;
	} cases[] = {
		{{}, B_OK, B_OK},
		{{B_BUSY, B_OK, B_OK, B_OK, B_OK}, B_BUSY, B_BUSY},
		{{B_OK, B_BAD_DATA, B_OK, B_IO_ERROR, B_OK}, B_BAD_DATA, B_BAD_DATA},
		{{B_OK, B_OK, B_BAD_VALUE, B_OK, B_NO_MEMORY}, B_BAD_VALUE, B_BAD_VALUE},
		{{B_OK, B_OK, B_OK, B_IO_ERROR, B_NO_MEMORY}, B_IO_ERROR, B_IO_ERROR},
		{{B_OK, B_OK, B_OK, B_OK, PREF_ERR_NO_LOCK}, B_OK, PREF_ERR_NO_LOCK},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.steps.Result(), c.result);
		EXPECT_EQ(c.steps.ResultWithEnd(), c.withEnd);
	}
}
