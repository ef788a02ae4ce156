// Loading, saving, reloading and disposing of sets, against real files.
#include "ChildProcess.h"
#include "Int32Values.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>
#include <NodeLock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-sets";

// Each test starts with the app registered under kApp. Tests change set files behind the store's
// back with write_bytes, then compare the status codes, the PrefSet records and the bytes on disk.
class SetFilesTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	}

	// The name may hold a slash, as in "a/b"; it is appended to the app's directory as it is.
	std::string UserSet(const std::string& name) const
	{
		return UserAppDirectory(kApp) + "/" + name;
	}

	// Registers afresh, so that the next load reads the file again.
	void Restart()
	{
		// The loop ends because a shutdown takes the app off gAppList. The assertion leaves this
		// function on a failed shutdown, which would otherwise be tried forever. Set and app
		// pointers from before the call are stale afterwards, so callers load again.
		while (gAppList != NULL)
			ASSERT_EQ(PREFShutdown(gAppList), B_OK);
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	}

	PrefApp* fApp = NULL;
};

// Whether the set's lock is held: the lock of its lock file.
bool
file_is_locked(const std::string& path)
{
	// Without O_CREAT the probe makes no lock file; a missing one counts as not locked.
	int fd = open(lock_path(path).c_str(), O_RDWR);
	if (fd < 0)
		return false;
	// Tries to take the lock through a descriptor of its own. If that succeeds, nobody held it,
	// and the close gives it back. The tests ask this in the very process that holds the
	// transaction, so it relies on the lock being refused to a second descriptor there too. A
	// failure of another kind also reads as locked.
	bool locked = _klock_node_(fd) != B_OK;
	close(fd);
	return locked;
}

// The same length gives the same bytes on each call, so a status probed with garbage(16) also
// holds for a file written with garbage(16). The first bytes are 0x5a, 0x7f and 0x10; the pattern
// repeats after 256.
std::string
garbage(size_t length)
{
	std::string bytes;
	for (size_t i = 0; i < length; i++)
		bytes += char(0x5a ^ (i * 37));
	return bytes;
}

TEST_F(SetFilesTest, NewSetCreatesEmptyFileAndFirstSaveWritesSizeAndMessage)
{
	// With this mask a file created with mode 0666 ends up as 0640, which is checked below: the
	// store must leave the mode to the umask.
	mode_t oldMask = umask(027);
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	umask(oldMask);
	ASSERT_NE(set, nullptr);
	EXPECT_EQ(set->refCount, 1);
	EXPECT_EQ(set->app, fApp);
	EXPECT_EQ(fApp->sets, set);
	EXPECT_EQ(set->transaction, nullptr);
	ASSERT_NE(set->message, nullptr);
	EXPECT_TRUE(set->message->IsEmpty());

	struct stat info;
	ASSERT_EQ(stat(UserSet("settings").c_str(), &info), 0);
	EXPECT_TRUE(S_ISREG(info.st_mode));
	// The load creates the file but writes no size field into it, so an empty file has to count as
	// an empty set in later loads.
	EXPECT_EQ(info.st_size, 0);
	EXPECT_EQ(info.st_mode & 0777, 0640u);
	// The load closed the file again.
	EXPECT_FALSE(file_is_locked(UserSet("settings")));

	ASSERT_EQ(set_int(set, "answer", 42), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	std::string bytes = read_bytes(UserSet("settings"));
	ASSERT_EQ(bytes, set_file_content(*set->message));
	// The size field counts the message alone, not its own four bytes.
	EXPECT_EQ((size_t)size_in(bytes) + 4, bytes.size());
	EXPECT_FALSE(file_is_locked(UserSet("settings")));

	// While the set is still registered, a load hands out the record in memory. Without the
	// restart the value 42 would prove nothing about the file.
	Restart();
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	EXPECT_EQ(int_value(set, "answer"), 42);
}

TEST_F(SetFilesTest, SameNameSameHandleUserAndCommonApart)
{
	PrefSet* user = NULL;
	PrefSet* again = NULL;
	PrefSet* common = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "shared", true, &user), B_OK);
	ASSERT_EQ(set_int(user, "side", 1), B_OK);
	ASSERT_EQ(PREFSaveSet(user), B_OK);

	// A second load reads nothing: a file changed meanwhile goes unnoticed.
	write_bytes(UserSet("shared"), "garbage that no load would take");
	ASSERT_EQ(PREFLoadSet(fApp, "shared", true, &again), B_OK);
	EXPECT_EQ(again, user);
	EXPECT_EQ(user->refCount, 2);
	EXPECT_EQ(int_value(again, "side"), 1);

	ASSERT_EQ(PREFLoadSet(fApp, "shared", false, &common), B_OK);
	EXPECT_NE(common, user);
	EXPECT_EQ(common->refCount, 1);
	EXPECT_STREQ(common->path, (CommonSetsDirectory(kApp) + "/shared").c_str());
	EXPECT_TRUE(fs::is_regular_file(CommonSetsDirectory(kApp) + "/shared"));
	// The user's set holds 1 under this name; the common set has a file and a message of its own
	// and does not see it.
	EXPECT_EQ(int_value(common, "side"), -1);
	// The most recently loaded set comes first.
	EXPECT_EQ(fApp->sets, common);
	EXPECT_EQ(common->next, user);
}

TEST_F(SetFilesTest, NameWithSlashMakesDirectory)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "a/b", true, &set), B_OK);
	// The part before the slash becomes a directory below the app's own, made by the load itself.
	EXPECT_TRUE(fs::is_directory(UserSet("a")));
	EXPECT_TRUE(fs::is_regular_file(UserSet("a/b")));
}

// A completed save leaves exactly its size and message: no tail of a longer, earlier
// content, and no copy of its own.
TEST_F(SetFilesTest, SaveLeavesExactlyItsContent)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	std::string padding(500, 'p');
	ASSERT_EQ(PREFSetData(set, "padding", padding.c_str(), padding.size() + 1,
		B_STRING_TYPE), B_OK);
	ASSERT_EQ(set_int(set, "kept", 5), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(read_bytes(UserSet("settings")), set_file_content(*set->message));

	// Dropping the value makes the content more than 500 bytes shorter, so a save that rewrote the
	// start without cutting the file would leave a tail for the next comparison to find.
	ASSERT_EQ(PREFDelete(set, "padding"), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(read_bytes(UserSet("settings")), set_file_content(*set->message));

	Restart();
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	EXPECT_EQ(int_value(set, "kept"), 5);
	type_code type;
	EXPECT_NE(set->message->GetInfo("padding", &type), B_OK);
}

// Files that earlier writers left with the tail of a longer content load without it, and
// the next save cuts it away.
TEST_F(SetFilesTest, OldTailIsIgnoredAndCutByTheNextSave)
{
	BMessage onDisk;
	onDisk.AddInt32("kept", 5);
	// Nothing has been loaded yet, so the app's directory may not exist, and write_bytes does not
	// report a file it could not open.
	fs::create_directories(UserAppDirectory(kApp));
	write_bytes(UserSet("settings"), set_file_content(onDisk) + garbage(700));

	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	EXPECT_EQ(int_value(set, "kept"), 5);
	// One name means that none of the 700 bytes after the message were taken for values.
	EXPECT_EQ(set->message->CountNames(B_ANY_TYPE), 1);
	EXPECT_EQ(PREFReloadSet(set), B_OK);
	EXPECT_EQ(int_value(set, "kept"), 5);

	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(read_bytes(UserSet("settings")), set_file_content(*set->message));
}

// A file as something other than the store left it.
struct FileCase {
	const char* what;
	std::string bytes;
	status_t load;			// B_OK means an empty set
	// Differs from the load for short files: a load takes them as a new, empty set, while a reload
	// reports an error, since there is nothing to replace the values with.
	status_t reload;
	// Values survive when the file is turned down for its length or a negative size. They are gone
	// when the bytes the size field covers, even none of them, turn out to be no message.
	bool reloadKeepsValues;
};


// The cases fall into two groups. Files shorter than the size field, or than what it claims, load
// as empty sets. Files with a negative or zero size, or with enough bytes that do not form a
// message, fail to load with B_NO_MEMORY.
std::vector<FileCase>
file_cases()
{
	BMessage message;
	message.AddInt32("value", 3);
	message.AddString("text", "some text of a message");
	std::string whole = flattened(message);
	// Six bytes are missing from the message, but its case below writes a size field that matches
	// the shortened length. The file is therefore long enough, and the fault shows up in the
	// message alone.
	std::string truncated = whole.substr(0, whole.size() - 6);

	// The codes a reload passes on from the message are asked of BMessage here instead of being
	// written down, so the table follows whatever the library returns.
	BMessage probe;
	status_t notAMessage = probe.Unflatten(garbage(16).data(), 16);
	status_t truncatedCode = probe.Unflatten(truncated.data(), truncated.size());
	// What the message says of bytes too few to be a message.
	status_t tooShort = probe.Unflatten("", 0);

	return {
		{"empty", "", B_OK, B_ERROR, true},
		{"one byte", "\x01", B_OK, B_ERROR, true},
		{"three bytes", std::string("\x10\0\0", 3), B_OK, B_ERROR, true},
		{"size promises more than follows", size_field(100) + whole.substr(0, 50), B_OK,
			B_IO_ERROR, true},
		{"size promises 2 GiB", size_field(INT32_MAX) + whole, B_OK, B_IO_ERROR, true},
		{"size one byte beyond the file", size_field(whole.size() + 1) + whole, B_OK,
			B_IO_ERROR, true},
		{"negative size", size_field(-8) + whole, B_NO_MEMORY, tooShort, true},
		{"most negative size", size_field(INT32_MIN) + whole, B_NO_MEMORY, tooShort, true},
		{"bytes that are no message", size_field(16) + garbage(16), B_NO_MEMORY,
			notAMessage, false},
		{"truncated message", size_field(truncated.size()) + truncated, B_NO_MEMORY,
			truncatedCode, false},
		{"size zero", size_field(0) + whole, B_NO_MEMORY, tooShort, false},
	};
}

// Values another writer stored with odd sizes load, keep their bytes, and are saved back.
TEST_F(SetFilesTest, OddValuesOfOtherWritersLoadAndSurviveASave)
{
	// Sizes that do not fit their types: two bytes for a bool, three floats where a rect has four,
	// and 64 characters without a closing NUL.
	const uint8 wideBool[2] = { 1, 0 };
	const float shortRect[3] = { 10, 20, 234 };
	const std::string openColor(64, 'r');
	// Four bytes under the bool type. The number is not zero, yet its lowest byte is, so storing
	// it as a one-byte bool would lose the value.
	const int32 boolAsInt = 0x100;
	BMessage written;
	written.AddData("armytime", B_BOOL_TYPE, wideBool, sizeof(wideBool));
	written.AddData("Morphodrome", B_RECT_TYPE, shortRect, sizeof(shortRect));
	written.AddData("numColor", B_STRING_TYPE, openColor.data(), openColor.size());
	written.AddInt32("answer", 42);
	// The results of the adds above are not looked at; the count shows that the message took the
	// odd sizes.
	ASSERT_EQ(written.CountNames(B_ANY_TYPE), 4);
	fs::create_directories(UserAppDirectory(kApp));
	write_bytes(UserSet("other"), set_file_content(written));

	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "other", true, &set), B_OK);
	struct Expected {
		const char* name;
		type_code type;
		std::string bytes;
	};
	// Compared after the restart. "flag" is not in the file written above; it joins the set
	// through PREFSetData before the save.
	const Expected expected[] = {
		{ "armytime", B_BOOL_TYPE, std::string((const char*)wideBool, sizeof(wideBool)) },
		{ "Morphodrome", B_RECT_TYPE,
			std::string((const char*)shortRect, sizeof(shortRect)) },
		{ "numColor", B_STRING_TYPE, openColor },
		{ "flag", B_BOOL_TYPE, std::string((const char*)&boolAsInt, sizeof(boolAsInt)) },
	};
	// A client may store any bytes under any type too.
	ASSERT_EQ(PREFSetData(set, "flag", &boolAsInt, sizeof(boolAsInt), B_BOOL_TYPE), B_OK);
	EXPECT_EQ(int_value(set, "answer"), 42);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(read_bytes(UserSet("other")), set_file_content(*set->message));

	Restart();
	ASSERT_EQ(PREFLoadSet(fApp, "other", true, &set), B_OK);
	EXPECT_EQ(int_value(set, "answer"), 42);
	// The set was read afresh, so these bytes have been through a load, a save and another load.
	for (const Expected& value : expected) {
		const void* data = NULL;
		ssize_t size = 0;
		type_code type = 0;
		ASSERT_EQ(PREFGetData(set, value.name, &data, &size, &type), B_OK) << value.name;
		EXPECT_EQ(type, value.type) << value.name;
		EXPECT_EQ(std::string(static_cast<const char*>(data), size), value.bytes)
			<< value.name;
	}
	bool flag;
	// Keeping the bytes does not make them valid: the message's typed getters still refuse a bool
	// of two bytes and a string without a NUL, while PREFGetData returns both.
	EXPECT_EQ(set->message->FindBool("armytime", &flag), B_BAD_DATA);
	EXPECT_EQ(set->message->FindString("numColor"), nullptr);
}

TEST_F(SetFilesTest, LoadOfFilesNotAsSaved)
{
	for (const FileCase& test : file_cases()) {
		SCOPED_TRACE(test.what);
		fs::create_directories(UserAppDirectory(kApp));
		write_bytes(UserSet("odd"), test.bytes);

		// A pointer that is neither NULL nor usable, so that the check for NULL after a failed
		// load shows that the load itself cleared it.
		PrefSet* set = reinterpret_cast<PrefSet*>(0x1);
		EXPECT_EQ(PREFLoadSet(fApp, "odd", true, &set), test.load);
		if (test.load == B_OK) {
			ASSERT_NE(set, nullptr);
			EXPECT_TRUE(set->message->IsEmpty());
			// Gives up the single reference, so the next case reads its own file instead of
			// getting this set back.
			EXPECT_EQ(PREFDisposeSet(&set), B_OK);
		} else {
			// No record is kept, and the file stays as it was.
			EXPECT_EQ(set, nullptr);
			EXPECT_EQ(fApp->sets, nullptr);
			EXPECT_EQ(read_bytes(UserSet("odd")), test.bytes);
		}
		EXPECT_FALSE(file_is_locked(UserSet("odd")));
	}
}

TEST_F(SetFilesTest, ReloadOfFilesNotAsSaved)
{
	for (const FileCase& test : file_cases()) {
		SCOPED_TRACE(test.what);
		fs::create_directories(UserAppDirectory(kApp));
		// An empty file is one that loads, which gives a set to reload. The case's bytes replace
		// it afterwards.
		write_bytes(UserSet("odd"), "");
		PrefSet* set = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "odd", true, &set), B_OK);
		// Set in memory and not saved, so finding 11 later means the reload left the message
		// alone.
		ASSERT_EQ(set_int(set, "before", 11), B_OK);
		write_bytes(UserSet("odd"), test.bytes);

		status_t status = PREFReloadSet(set);
		EXPECT_EQ(status, test.reload);
		// Some expected codes come from probing BMessage. Had it accepted the bytes, the
		// comparison above would pass with B_OK on both sides; this one would not.
		EXPECT_NE(status, B_OK);
		if (test.reloadKeepsValues)
			EXPECT_EQ(int_value(set, "before"), 11);
		else
			EXPECT_TRUE(set->message->IsEmpty());
		EXPECT_EQ(set->transaction, nullptr);
		EXPECT_FALSE(file_is_locked(UserSet("odd")));
		// The name is used again in the next case, and a set still loaded would be returned
		// without a look at the file.
		ASSERT_EQ(PREFDisposeSet(&set), B_OK);
	}
}

TEST_F(SetFilesTest, ReloadReplacesValuesWithThoseOfTheFile)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	ASSERT_EQ(set_int(set, "memory only", 1), B_OK);

	BMessage onDisk;
	onDisk.AddInt32("from file", 2);
	// The four bytes of tail lie beyond the size field's claim, and a reload ignores them as a
	// load does.
	write_bytes(UserSet("settings"), set_file_content(onDisk) + "tail");
	ASSERT_EQ(PREFReloadSet(set), B_OK);
	EXPECT_EQ(int_value(set, "from file"), 2);
	status_t status;
	// A reload replaces the values and does not merge them: one that is in memory but not in the
	// file is lost.
	int_value(set, "memory only", &status);
	EXPECT_EQ(status, PREF_ERR_NOT_FOUND);
}

// In a child: leaves room for what the process has and 'extra' bytes more. The sanitizers
// reserve more address space than that leaves, so under them the test runs unlimited.
int
limit_address_space(size_t extra)
{
	int failures = 0;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
	std::ifstream status("/proc/self/status");
	std::string line;
	long sizeKiB = 0;
	while (std::getline(status, line)) {
		// The search from position 0 is a test for a prefix. Seven characters are skipped, and
		// atol stops at the unit: "VmSize: 5000 kB" gives 5000, which with 256 MiB extra makes a
		// limit of 5,120,000 + 268,435,456 = 273,555,456 bytes.
		if (line.rfind("VmSize:", 0) == 0)
			sizeKiB = atol(line.c_str() + 7);
	}
	rlim_t limit = (rlim_t)sizeKiB * 1024 + extra;
	// The hard limit goes down with the soft one, which an ordinary process cannot undo; this is
	// why it belongs in a child.
	struct rlimit rl = {limit, limit};
	CHILD_CHECK(setrlimit(RLIMIT_AS, &rl) == 0);
#else
	(void)extra;
#endif
	return failures;
}

// The claimed size must not decide how much is allocated: with little address space
// left, a 2 GiB claim still reads as the short file it is.
TEST_F(SetFilesTest, HugeSizeDoesNotDriveAnAllocation)
{
	fs::create_directories(UserAppDirectory(kApp));
	// The largest claim whose sum with the four bytes of the size field still fits an int32. The
	// file really has 68 bytes.
	write_bytes(UserSet("huge"), size_field(INT32_MAX - 4) + garbage(64));
	PrefSet* loaded = NULL;
	// Loaded before the child starts, while its file is still empty, so the child has a set to
	// reload under the limit.
	ASSERT_EQ(PREFLoadSet(fApp, "other", true, &loaded), B_OK);

	ChildProcess child([&] {
		// 256 MiB is ample for the short file and far too little for a buffer of the claimed size.
		int failures = limit_address_space(256 << 20);
		PrefSet* set = NULL;
		CHILD_CHECK(PREFLoadSet(fApp, "huge", true, &set) == B_OK);
		CHILD_CHECK(set != NULL && set->message->IsEmpty());
		CHILD_CHECK(PREFDisposeSet(&set) == B_OK);

		// A reload of the same file: the short file's code, not B_NO_MEMORY.
		write_bytes(UserSet("other"), size_field(INT32_MAX - 4) + garbage(64));
		CHILD_CHECK(PREFReloadSet(loaded) == B_IO_ERROR);
		return failures;
	});
	EXPECT_TRUE(child.Wait()) << child.Errors();
}

// Sparse files hold what they claim, as zeros, in a few blocks of the disk. Claims above
// the limit are refused before anything is allocated; one at the limit costs no more than
// the limit.
TEST_F(SetFilesTest, SparseFilesAboveTheLimitAreRefusedWithinASmallBudget)
{
	struct Case {
		const char* what;
		int32 claim;
		off_t fileSize;
		status_t load;
		status_t reload;
	};
	// What the message says of zeros.
	BMessage probe;
	std::string zeros(64, '\0');
	status_t notAMessage = probe.Unflatten(zeros.data(), zeros.size());
	// Each file is at least four bytes longer than its claim, so none is merely short: 0x88000000
	// exceeds 0x7ffffff0 + 4, and the limit plus 5 is exactly a claim of one byte too many and its
	// size field. The refusals can come from the limit alone.
	const Case cases[] = {
		{"2 GiB claimed and held", 0x7ffffff0, 0x88000000ll, PREF_ERR_TOO_LARGE,
			PREF_ERR_TOO_LARGE},
		{"one byte above the limit", PREF_MAX_SET_SIZE + 1, PREF_MAX_SET_SIZE + 5,
			PREF_ERR_TOO_LARGE, PREF_ERR_TOO_LARGE},
		// Read whole, and no message.
		{"at the limit", PREF_MAX_SET_SIZE, PREF_MAX_SET_SIZE + 4, B_NO_MEMORY, notAMessage},
	};
	fs::create_directories(UserAppDirectory(kApp));
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		write_bytes(UserSet("other"), "");
		PrefSet* loaded = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "other", true, &loaded), B_OK);
		ASSERT_EQ(set_int(loaded, "before", 11), B_OK);
		std::string sparse = size_field(test.claim);
		// One file is for a first load in the child, the other lies under the set that is already
		// loaded and is reloaded there.
		for (const char* name : {"sparse", "other"}) {
			write_bytes(UserSet(name), sparse);
			// Truncating to a greater length extends the file, and the gap reads as zeros without
			// being written.
			ASSERT_EQ(truncate(UserSet(name).c_str(), test.fileSize), 0);
		}

		ChildProcess child([&] {
			// A load or reload at the limit must manage with three times the limit, buffers and
			// message together.
			int failures = limit_address_space(3 * PREF_MAX_SET_SIZE);
			PrefSet* set = NULL;
			CHILD_CHECK(PREFLoadSet(fApp, "sparse", true, &set) == test.load);
			CHILD_CHECK(set == NULL);
			status_t reloaded = PREFReloadSet(loaded);
			CHILD_CHECK(reloaded == test.reload);
			// At the limit the zeros reach the message, and values are not expected to outlive
			// that; a refusal for size comes before the message is touched.
			if (reloaded == PREF_ERR_TOO_LARGE)
				CHILD_CHECK(int_value(loaded, "before") == 11);
			return failures;
		});
		EXPECT_TRUE(child.Wait()) << child.Errors();
		ASSERT_EQ(PREFDisposeSet(&loaded), B_OK);
	}
}

// A set whose message is above the limit is not saved: every saved file loads.
TEST_F(SetFilesTest, SaveAboveTheLimitIsRefusedAndChangesNothing)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	ASSERT_EQ(set_int(set, "kept", 5), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	std::string before = read_bytes(UserSet("settings"));

	// The value alone is as long as the limit, so the message around it must be longer. Setting it
	// succeeds; the limit is applied by the save.
	std::string big(PREF_MAX_SET_SIZE, 'b');
	ASSERT_EQ(PREFSetData(set, "big", big.data(), big.size(), B_RAW_TYPE), B_OK);
	EXPECT_EQ(PREFSaveSet(set), PREF_ERR_TOO_LARGE);
	EXPECT_EQ(read_bytes(UserSet("settings")), before);
}

// Something other than a regular file where the set file should be: refused, at once
// (a FIFO that blocked would end the child by its alarm), and left as it is.
TEST_F(SetFilesTest, NodesThatAreNotRegularFilesAreRefused)
{
	struct Case {
		const char* what;
		bool user;
		std::function<bool(const std::string& path)> make;
		// The one code that save, reload, begin, dispose and a fresh load must all give for this
		// node.
		status_t code;
	} cases[] = {
		{"device, through a link", true, [](const std::string& path) {
			return symlink("/dev/null", path.c_str()) == 0;
		}, PREF_ERR_NOT_A_FILE},
		{"FIFO", true, [](const std::string& path) {
			return mkfifo(path.c_str(), 0644) == 0;
		}, PREF_ERR_NOT_A_FILE},
		{"FIFO in the common tree", false, [](const std::string& path) {
			return mkfifo(path.c_str(), 0644) == 0;
		}, PREF_ERR_NOT_A_FILE},
		{"socket", true, [](const std::string& path) {
			int fd = socket(AF_UNIX, SOCK_STREAM, 0);
			sockaddr_un address = {};
			address.sun_family = AF_UNIX;
			// The path needs room for its NUL as well. One that is too long fails the test's
			// assertion instead of running past the array in the strcpy.
			if (path.size() >= sizeof(address.sun_path))
				return false;
			strcpy(address.sun_path, path.c_str());
			return bind(fd, (sockaddr*)&address, sizeof(address)) == 0;
		}, PREF_ERR_NOT_A_FILE},
		{"directory", true, [](const std::string& path) {
			return mkdir(path.c_str(), 0755) == 0;
		}, B_IS_A_DIRECTORY},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		PrefSet* set = NULL;
		// The set is loaded from a regular file first, and the node then takes that file's place.
		// This way the operations on a loaded set can be tried as well as a load.
		ASSERT_EQ(PREFLoadSet(fApp, "node", test.user, &set), B_OK);
		ASSERT_EQ(set_int(set, "before", 11), B_OK);
		std::string path = set->path;
		ASSERT_EQ(unlink(path.c_str()), 0);
		ASSERT_TRUE(test.make(path));
		struct stat made;
		// Looks at the link itself; stat would follow it to the device, and a replaced link would
		// go unnoticed.
		ASSERT_EQ(lstat(path.c_str(), &made), 0);

		ChildProcess child([&] {
			int failures = 0;
			alarm(30);
			PrefSet* other = NULL;
			PrefTransaction* transaction = NULL;
			CHILD_CHECK(PREFSaveSet(set) == test.code);
			CHILD_CHECK(PREFReloadSet(set) == test.code);
			CHILD_CHECK(int_value(set, "before") == 11);
			CHILD_CHECK(PREFBeginTransaction(set, &transaction) == test.code);
			CHILD_CHECK(PREFDisposeSet(&set) == test.code);
			// The failed dispose leaves the set registered. Shutting down and starting again drops
			// it, so the load below has to open the node instead of returning the record.
			CHILD_CHECK(PREFShutdown(fApp) == B_OK);
			PrefApp* app = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "node", test.user, &other) == test.code);
			CHILD_CHECK(other == NULL);
			return failures;
		});
		EXPECT_TRUE(child.Wait()) << child.Errors();
		struct stat after;
		ASSERT_EQ(lstat(path.c_str(), &after), 0);
		// The same inode and mode, which includes the node's type, mean it was neither replaced
		// nor altered.
		EXPECT_EQ(after.st_ino, made.st_ino);
		EXPECT_EQ(after.st_mode, made.st_mode);
		// Handles the directory as well as the other nodes, and removes a link without following
		// it. The path must be free before the next case, whose load creates a regular file there.
		fs::remove_all(path);
		Restart();
	}
}

// A file that cannot take the whole save makes the save fail, not report success, and
// stays as it was.
TEST_F(SetFilesTest, SaveThatCannotWriteEverythingFails)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	std::string text(200, 't');
	ASSERT_EQ(PREFSetData(set, "text", text.c_str(), text.size() + 1, B_STRING_TYPE), B_OK);

	ChildProcess child([&] {
		int failures = 0;
		// Passing the file size limit raises a signal that would end the child; with it ignored,
		// the write fails and the save can report that.
		signal(SIGXFSZ, SIG_IGN);
		// Two bytes do not even hold the size field, so no part of the save fits whole.
		struct rlimit rl = {2, 2};
		CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &rl) == 0);
		status_t status = PREFSaveSet(set);
		CHILD_CHECK(status != B_OK);
		// Error codes are negative here, so a byte count passed on as a status would be caught.
		CHILD_CHECK(status < 0);
		return failures;
	});
	EXPECT_TRUE(child.Wait()) << child.Errors();
	// As it was: empty.
	EXPECT_EQ(read_bytes(UserSet("settings")), "");
}

TEST_F(SetFilesTest, DisposeCountsDownThenDestroysWithoutSaving)
{
	PrefSet* first = NULL;
	PrefSet* second = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &first), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &second), B_OK);
	ASSERT_EQ(set_int(first, "unsaved", 9), B_OK);

	PrefSet* handle = first;
	EXPECT_EQ(PREFDisposeSet(&handle), B_OK);
	// As long as references remain, the handle is left as it is; the last dispose sets it to NULL.
	EXPECT_EQ(handle, first);
	EXPECT_EQ(first->refCount, 1);
	EXPECT_EQ(fApp->sets, first);
	EXPECT_EQ(first->transaction, nullptr);
	EXPECT_FALSE(file_is_locked(UserSet("settings")));

	EXPECT_EQ(PREFDisposeSet(&handle), B_OK);
	EXPECT_EQ(handle, nullptr);
	EXPECT_EQ(fApp->sets, nullptr);
	EXPECT_FALSE(file_is_locked(UserSet("settings")));

	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &first), B_OK);
	status_t status;
	int_value(first, "unsaved", &status);
	EXPECT_EQ(status, PREF_ERR_NOT_FOUND);

	EXPECT_EQ(PREFDisposeSet(NULL), B_BAD_VALUE);
	// Both a missing handle and a handle that holds NULL are refused, so disposing twice through
	// one variable gives an error and not a second release.
	PrefSet* none = NULL;
	EXPECT_EQ(PREFDisposeSet(&none), B_BAD_VALUE);
}

// Another program removed the file meanwhile: giving the set back, counted down or
// destroyed, in the user's tree or the common one, does not make it again.
TEST_F(SetFilesTest, DisposeOfASetWhoseFileIsGoneMakesNoFile)
{
	for (bool user : {true, false}) {
		SCOPED_TRACE(user ? "user" : "common");
		PrefSet* first = NULL;
		PrefSet* second = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "gone", user, &first), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "gone", user, &second), B_OK);
		// Copied, because the second dispose destroys the record before the path is used for the
		// last time.
		std::string path = first->path;
		ASSERT_EQ(unlink(path.c_str()), 0);

		EXPECT_EQ(PREFDisposeSet(&first), B_OK);
		EXPECT_EQ(first, second);
		EXPECT_EQ(PREFDisposeSet(&second), B_OK);
		EXPECT_EQ(second, nullptr);
		EXPECT_EQ(fApp->sets, nullptr);
		EXPECT_FALSE(std::filesystem::exists(path));
	}
}

TEST_F(SetFilesTest, DisposeUnlinksOnlyThatSet)
{
	PrefSet* a = NULL;
	PrefSet* b = NULL;
	PrefSet* c = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "a", true, &a), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "b", true, &b), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "c", true, &c), B_OK);
	ASSERT_EQ(PREFDisposeSet(&b), B_OK);
	// Loading puts new sets in front, so the list was c, b, a. Taking out the middle one must join
	// c to a and leave both ends alone.
	EXPECT_EQ(fApp->sets, c);
	EXPECT_EQ(c->next, a);
	EXPECT_EQ(a->next, nullptr);
}

TEST_F(SetFilesTest, NestedTransactionsAndAJoiningSave)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	ASSERT_EQ(set_int(set, "n", 1), B_OK);

	PrefTransaction* transaction = NULL;
	ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);
	ASSERT_NE(transaction, nullptr);
	EXPECT_EQ(set->transaction, transaction);
	EXPECT_EQ(transaction->refCount, 1);
	EXPECT_EQ(transaction->set, set);
	EXPECT_TRUE(file_is_locked(UserSet("settings")));

	// Passing in the set's open transaction makes the call a nested one: it raises the count and
	// returns the same record.
	PrefTransaction* nested = transaction;
	ASSERT_EQ(PREFBeginTransaction(set, &nested), B_OK);
	EXPECT_EQ(nested, transaction);
	EXPECT_EQ(transaction->refCount, 2);

	// Joins the open transaction, so it neither waits nor closes the file.
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	ASSERT_EQ(PREFReloadSet(set), B_OK);
	EXPECT_EQ(transaction->refCount, 2);
	EXPECT_EQ(set->transaction, transaction);
	EXPECT_TRUE(file_is_locked(UserSet("settings")));
	// The save writes at once and does not wait for the transaction to end.
	EXPECT_EQ(read_bytes(UserSet("settings")), set_file_content(*set->message));

	EXPECT_EQ(PREFEndTransaction(nested), B_OK);
	EXPECT_EQ(transaction->refCount, 1);
	// Ends are counted: the first brings the count from 2 to 1 and keeps the lock, the second
	// closes the transaction.
	EXPECT_TRUE(file_is_locked(UserSet("settings")));
	EXPECT_EQ(PREFEndTransaction(transaction), B_OK);
	EXPECT_EQ(set->transaction, nullptr);
	EXPECT_FALSE(file_is_locked(UserSet("settings")));
}

TEST_F(SetFilesTest, BeginWithAnotherValueOpensItsOwn)
{
	PrefSet* a = NULL;
	PrefSet* b = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "a", true, &a), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "b", true, &b), B_OK);
	PrefTransaction* onA = NULL;
	ASSERT_EQ(PREFBeginTransaction(a, &onA), B_OK);

	// The variable holds a's transaction, not b's: b's file is opened and locked.
	PrefTransaction* onB = onA;
	ASSERT_EQ(PREFBeginTransaction(b, &onB), B_OK);
	EXPECT_NE(onB, onA);
	// Had b joined the transaction it was handed, this count would be 2 and b's file would be
	// unlocked.
	EXPECT_EQ(onA->refCount, 1);
	EXPECT_EQ(b->transaction, onB);
	EXPECT_TRUE(file_is_locked(UserSet("b")));
	EXPECT_EQ(PREFEndTransaction(onB), B_OK);
	EXPECT_EQ(PREFEndTransaction(onA), B_OK);
	EXPECT_FALSE(file_is_locked(UserSet("a")));
	EXPECT_FALSE(file_is_locked(UserSet("b")));
}

TEST_F(SetFilesTest, TransactionArgumentsAndFailures)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	EXPECT_EQ(PREFBeginTransaction(set, NULL), B_BAD_VALUE);
	EXPECT_EQ(PREFEndTransaction(NULL), B_BAD_VALUE);

	// An open that fails for good is reported, not retried.
	fs::remove(UserSet("settings"));
	fs::create_directory(UserSet("settings"));
	PrefTransaction* transaction = NULL;
	EXPECT_EQ(PREFBeginTransaction(set, &transaction), B_IS_A_DIRECTORY);
	EXPECT_EQ(transaction, nullptr);
	EXPECT_EQ(PREFSaveSet(set), B_IS_A_DIRECTORY);
	EXPECT_EQ(PREFReloadSet(set), B_IS_A_DIRECTORY);
	// The dispose fails along with the open, and the set stays loaded: the handle is not cleared
	// and the record remains in the list.
	EXPECT_EQ(PREFDisposeSet(&set), B_IS_A_DIRECTORY);
	EXPECT_EQ(fApp->sets, set);
}

TEST_F(SetFilesTest, UninitialisedStoreHasNoLock)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	// A copy of the records, since the shutdown frees the real ones.
	PrefApp app = *fApp;
	// The copied pointers would dangle after the shutdown, so the list is emptied here, and the
	// name and path are duplicated while the originals still exist.
	app.sets = NULL;
	app.name = strdup(kApp);
	PrefSet copy{};
	copy.app = &app;
	copy.path = strdup(set->path);
	copy.message = new BMessage();
	copy.refCount = 1;
	copy.holds = 1;
	copy.transaction = NULL;
	copy.listening = 0;
	ASSERT_EQ(PREFShutdown(fApp), B_OK);
	// The record is freed, and no later step may reach it through the fixture.
	fApp = NULL;

	PrefSet* loaded = NULL;
	// Without a registered app there is no lock to take, and each operation must stop there,
	// before it uses the set or its file.
	EXPECT_EQ(PREFLoadSet(&app, "settings", true, &loaded), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFSaveSet(&copy), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFReloadSet(&copy), PREF_ERR_NO_LOCK);
	PrefSet* handle = &copy;
	// The handle points to a record on the stack, so the refusal must come before anything is
	// freed.
	EXPECT_EQ(PREFDisposeSet(&handle), PREF_ERR_NO_LOCK);
	PrefTransaction* transaction = NULL;
	EXPECT_EQ(PREFBeginTransaction(&copy, &transaction), PREF_ERR_NO_LOCK);
	EXPECT_EQ(transaction, nullptr);
	EXPECT_FALSE(file_is_locked(copy.path));

	// The refused dispose released nothing, so the copies are still owned here: free for what
	// strdup made, delete for the message.
	free(app.name);
	free(copy.path);
	delete copy.message;
}

}	// namespace
