// Set files as a save cut short leaves them: a copy of the new content at the end, whole or
// not, with the head untouched, half rewritten or rewritten.
#include "ChildProcess.h"
#include "OtherUser.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "SetJournal.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-journal";

std::string
content_with(const char* name, size_t length)
{
	BMessage message;
	message.AddString(name, std::string(length, name[0]).c_str());
	return set_file_content(message);
}

std::string
trailer_for(const std::string& copy, size_t offset)
{
	JournalTrailer trailer = make_trailer(copy.data(), copy.size(), offset);
	return std::string(reinterpret_cast<const char*>(&trailer), sizeof(trailer));
}

// The head, then zeros up to the copy's place past both ends, then the copy.
std::string
with_copy(const std::string& head, const std::string& copy, size_t end)
{
	std::string bytes = head;
	bytes.resize(std::max(end, copy.size()), '\0');
	return bytes + copy;
}

struct Cut {
	const char* what;
	bool loadsNew;
	// The file's bytes, from the old content and the new one.
	std::function<std::string(const std::string&, const std::string&)> bytes;
};

std::vector<Cut>
cuts()
{
	return {
		{"copy cut short", false, [](const std::string& old, const std::string& next) {
			return with_copy(old, next.substr(0, next.size() / 2), old.size());
		}},
		{"copy without its trailer", false, [](const std::string& old, const std::string& next) {
			return with_copy(old, next, old.size());
		}},
		{"trailer cut short", false, [](const std::string& old, const std::string& next) {
			size_t at = std::max(old.size(), next.size());
			return with_copy(old, next, old.size()) + trailer_for(next, at).substr(0, 20);
		}},
		{"copy with a byte changed", false, [](const std::string& old, const std::string& next) {
			size_t at = std::max(old.size(), next.size());
			std::string bytes = with_copy(old, next, old.size()) + trailer_for(next, at);
			bytes[at + next.size() / 2] ^= 1;
			return bytes;
		}},
		{"copy complete, head untouched", true,
			[](const std::string& old, const std::string& next) {
				size_t at = std::max(old.size(), next.size());
				return with_copy(old, next, old.size()) + trailer_for(next, at);
			}},
		{"copy complete, head half rewritten", true,
			[](const std::string& old, const std::string& next) {
				size_t at = std::max(old.size(), next.size());
				std::string bytes = with_copy(old, next, old.size()) + trailer_for(next, at);
				std::copy(next.begin(), next.begin() + next.size() / 2, bytes.begin());
				return bytes;
			}},
		{"copy complete, head rewritten", true,
			[](const std::string& old, const std::string& next) {
				size_t at = std::max(old.size(), next.size());
				std::string bytes = with_copy(old, next, old.size()) + trailer_for(next, at);
				std::copy(next.begin(), next.end(), bytes.begin());
				return bytes;
			}},
	};
}

class SetJournalTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
		fs::create_directories(UserAppDirectory(kApp));
	}

	std::string SetPath() const { return UserAppDirectory(kApp) + "/settings"; }

	PrefApp* fApp = NULL;
};

bool
holds(PrefSet* set, const char* name)
{
	type_code type;
	return set->message->GetInfo(name, &type) == B_OK;
}

// New content both longer and shorter than the old, each cut short at every step.
struct Sizes {
	size_t old;
	size_t next;
};
const Sizes kSizes[] = {{100, 9000}, {9000, 100}};

TEST_F(SetJournalTest, LoadFindsTheOldSetOrTheCommittedNewOneAndPutsItInPlace)
{
	for (const Sizes& sizes : kSizes) {
		std::string old = content_with("old", sizes.old);
		std::string next = content_with("new", sizes.next);
		for (const Cut& cut : cuts()) {
			SCOPED_TRACE(std::string(cut.what) + ", new content of "
				+ std::to_string(sizes.next));
			std::string bytes = cut.bytes(old, next);
			write_bytes(SetPath(), bytes);

			PrefSet* set = NULL;
			ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
			EXPECT_EQ(holds(set, "new"), cut.loadsNew);
			EXPECT_EQ(holds(set, "old"), !cut.loadsNew);
			// A committed copy is finished; anything else is left for the next save.
			EXPECT_EQ(read_bytes(SetPath()), cut.loadsNew ? next : bytes);

			write_bytes(SetPath(), bytes);
			EXPECT_EQ(PREFReloadSet(set), B_OK);
			EXPECT_EQ(holds(set, "new"), cut.loadsNew);

			// A save over either leaves exactly its own content.
			write_bytes(SetPath(), bytes);
			ASSERT_EQ(PREFSetData(set, "third", "3", 2, B_STRING_TYPE), B_OK);
			ASSERT_EQ(PREFSaveSet(set), B_OK);
			EXPECT_EQ(read_bytes(SetPath()), set_file_content(*set->message));
			ASSERT_EQ(PREFDisposeSet(&set), B_OK);
		}
	}
}

// A process that may not write the file reads the committed copy where it lies.
TEST_F(SetJournalTest, ReaderThatMayNotWriteUsesTheCopyAndChangesNothing)
{
	ASSERT_EQ(chmod(fRoot.c_str(), 0755), 0);
	std::string old = content_with("old", 100);
	std::string next = content_with("new", 9000);
	for (const Cut& cut : cuts()) {
		SCOPED_TRACE(cut.what);
		std::string bytes = cut.bytes(old, next);
		write_bytes(SetPath(), bytes);
		ASSERT_EQ(chmod(SetPath().c_str(), 0444), 0);

		ChildProcess reader([&] {
			int failures = 0;
			// Root writes whatever the mode says.
			if (running_as_root())
				CHILD_CHECK(become_user(kAttacker));
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", true, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			CHILD_CHECK(holds(set, cut.loadsNew ? "new" : "old"));
			CHILD_CHECK(PREFReloadSet(set) == B_OK);
			CHILD_CHECK(holds(set, cut.loadsNew ? "new" : "old"));
			CHILD_CHECK(PREFSaveSet(set) == B_PERMISSION_DENIED);
			return failures;
		});
		EXPECT_TRUE(reader.Wait()) << reader.Errors();
		EXPECT_EQ(read_bytes(SetPath()), bytes);
		ASSERT_EQ(chmod(SetPath().c_str(), 0644), 0);
	}
}

}	// namespace
