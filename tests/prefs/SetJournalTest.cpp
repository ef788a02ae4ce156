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
#include <climits>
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

// What a value may hold: bytes that end in a whole copy of other content and a trailer that
// checks, as a forger writes them.
std::string
forged_ending(const std::string& copy, size_t copyOffset)
{
	return copy + trailer_for(copy, copyOffset);
}

// Content that is no message but whose size field fits its length.
std::string
not_a_message(size_t size)
{
	return size_field(size) + std::string(size, '\x5a');
}

// A saved set whose last value ends in a copy of other content and its trailer lies where
// a save cut short would leave them; the next load still gives exactly what was saved, and
// the file stays as the save left it.
TEST_F(SetJournalTest, ValuesEndingInACopyAndItsTrailerStayValues)
{
	std::string intruder = content_with("intruder", 30);
	struct Case {
		const char* what;
		type_code type;
		// Bytes before the forged ending: a string's text and NUL, or raw bytes.
		std::string start;
		std::string copy;
	} cases[] = {
		{"a raw value", B_RAW_TYPE, std::string(200, 'r'), intruder},
		{"a string with bytes after its NUL", B_STRING_TYPE,
			std::string("text\0", 5) + std::string(200, 't'), intruder},
		{"a raw value whose copy is no message", B_RAW_TYPE, std::string(200, 'r'),
			not_a_message(40)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		std::string valueSize(test.start.size() + test.copy.size() + sizeof(JournalTrailer),
			'\0');
		BMessage planned;
		planned.AddInt32("first", 7);
		planned.AddData("last", test.type, valueSize.data(), valueSize.size(), true, 1);
		size_t fileSize = set_file_content(planned).size();
		std::string value = test.start
			+ forged_ending(test.copy, fileSize - sizeof(JournalTrailer) - test.copy.size());

		PrefSet* set = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
		int32 first = 7;
		ASSERT_EQ(PREFSetData(set, "first", &first, sizeof(first), B_INT32_TYPE), B_OK);
		ASSERT_EQ(PREFSetData(set, "last", value.data(), value.size(), test.type), B_OK);
		ASSERT_EQ(PREFSaveSet(set), B_OK);
		std::string saved = read_bytes(SetPath());
		ASSERT_EQ(saved.size(), fileSize);
		ASSERT_EQ(saved.substr(saved.size() - value.size()), value);
		ASSERT_EQ(PREFDisposeSet(&set), B_OK);

		for (int load = 0; load < 2; load++) {
			ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
			const void* data;
			ssize_t size;
			type_code type;
			ASSERT_EQ(PREFGetData(set, "last", &data, &size, &type), B_OK);
			EXPECT_EQ(type, test.type);
			EXPECT_EQ(std::string(static_cast<const char*>(data), size), value);
			EXPECT_FALSE(holds(set, "intruder"));
			EXPECT_EQ(PREFReloadSet(set), B_OK);
			EXPECT_TRUE(holds(set, "first"));
			EXPECT_EQ(read_bytes(SetPath()), saved);
			ASSERT_EQ(PREFDisposeSet(&set), B_OK);
		}
		ASSERT_EQ(unlink(SetPath().c_str()), 0);
	}
}

// Files no completed save leaves, made by hand: a load takes a copy at the end only when it
// lies past the head and holds a message, never writes anything else, and leaves every
// file it does not finish as it was.
TEST_F(SetJournalTest, DamagedFilesAreNeverMadeWorseByALoad)
{
	// A head longer than the copy, and a place for the copy past both.
	std::string head = content_with("head", 300);
	std::string copy = content_with("copy", 70);
	size_t past = head.size() + 16;
	size_t overlapping = head.size() - 8;
	// The head's message holds a whole copy as its last value.
	BMessage holding;
	holding.AddString("head", std::string(300, 'h').c_str());
	holding.AddData("carried", B_RAW_TYPE, copy.data(), copy.size(), true, 1);
	std::string carrier = set_file_content(holding);
	size_t carried = carrier.find(copy);
	ASSERT_NE(carried, std::string::npos);
	std::string damagedHead = not_a_message(60);

	auto trailer = [](int64 offset, int64 length, uint64 checksum) {
		JournalTrailer trailer;
		memcpy(trailer.magic, kJournalMagic, sizeof(trailer.magic));
		trailer.offset = offset;
		trailer.length = length;
		trailer.checksum = checksum;
		return std::string(reinterpret_cast<const char*>(&trailer), sizeof(trailer));
	};
	auto with_wrong_checksum = [](std::string bytes) {
		bytes[bytes.size() - 1] ^= 1;
		return bytes;
	};
	JournalTrailer right = make_trailer(copy.data(), copy.size(), past);

	enum Outcome { kHead, kCopy, kFails };
	struct Case {
		const char* what;
		std::string bytes;
		Outcome outcome;
	} cases[] = {
		{"a copy past the head", with_copy(head, copy, past) + trailer_for(copy, past), kCopy},
		{"a copy past a damaged head", with_copy(damagedHead, copy, past)
			+ trailer_for(copy, past), kCopy},
		{"a copy inside the head's message", carrier + trailer_for(copy, carried), kHead},
		{"a copy overlapping the head's end", head.substr(0, overlapping) + copy
			+ trailer_for(copy, overlapping), kHead},
		{"a copy that is no message", with_copy(head, not_a_message(70), past)
			+ trailer_for(not_a_message(70), past), kHead},
		{"a damaged head and a copy that is no message", with_copy(damagedHead,
			not_a_message(70), past) + trailer_for(not_a_message(70), past), kFails},
		{"a copy with a wrong checksum", with_wrong_checksum(with_copy(head, copy, past)
			+ trailer_for(copy, past)), kHead},
		{"an offset that overflows", head + copy + trailer(INT64_MAX - 20, copy.size(),
			right.checksum), kHead},
		{"a negative offset", head + copy + trailer(-(int64)copy.size(), copy.size(),
			right.checksum), kHead},
		{"a length that overflows", head + copy + trailer(past, INT64_MAX, right.checksum),
			kHead},
		{"a negative length", head + copy + trailer(past, -40, right.checksum), kHead},
		{"a length of nothing", head + trailer(head.size(), 0, right.checksum), kHead},
		{"a short head and a copy inside what it promises",
			with_copy(size_field(4000) + std::string(30, 'x'), copy, past)
				+ trailer_for(copy, past), kHead},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		write_bytes(SetPath(), test.bytes);
		for (int load = 0; load < 2; load++) {
			PrefSet* set = NULL;
			status_t status = PREFLoadSet(fApp, "settings", true, &set);
			std::string after = read_bytes(SetPath());
			if (test.outcome == kFails) {
				EXPECT_EQ(status, B_NO_MEMORY);
				EXPECT_EQ(after, test.bytes);
				if (set != NULL)
					PREFDisposeSet(&set);
				continue;
			}
			ASSERT_EQ(status, B_OK);
			if (test.outcome == kCopy) {
				EXPECT_TRUE(holds(set, "copy"));
				EXPECT_EQ(after, copy);
			} else {
				EXPECT_FALSE(holds(set, "copy"));
				EXPECT_FALSE(holds(set, "intruder"));
				EXPECT_EQ(after, test.bytes);
			}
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
