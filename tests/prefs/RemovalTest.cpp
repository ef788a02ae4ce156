// Removing sets and applications: records, files and the directories the store made.
#include "LibprefsBinding.h"
#include "PrefsPrivate.h"
#include "StoreFixture.h"

#include <Errors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks that removing sets and applications clears both the records in memory and the files on
// disk, and that a refused removal changes neither. The fixture registers one application before
// each test, and Load opens its sets on the user or the common side. Removal is refused while a
// record has more than one reference. Paths are copied out of a set before its removal, because
// the record cannot be read afterwards. The last test calls clear_directory on its own, without a
// registered application.
const char kApp[] = "x-test-removal";

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool
exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}

bool
is_empty_directory(const std::string& path)
{
	// The overloads taking an error code give false for a missing path, where the others could
	// throw.
	std::error_code error;
	return fs::is_directory(path, error) && fs::is_empty(path, error);
}

// The temporary stream is closed at the end of the statement, so the text is in the file when this
// returns.
void
write_file(const std::string& path, const char* text = "x")
{
	std::ofstream(path) << text;
}

// Compares addresses only, so 'set' may be a handle that has already been removed; 'app' must
// still be registered, as its list is walked.
bool
is_loaded(PrefApp* app, PrefSet* set)
{
	for (PrefSet* loaded = app->sets; loaded != NULL; loaded = loaded->next) {
		if (loaded == set)
			return true;
	}
	return false;
}

// Like is_loaded, never reads through the handle it looks for, which lets tests ask about an
// application after its removal.
bool
is_registered(PrefApp* app)
{
	for (PrefApp* record = gAppList; record != NULL; record = record->next) {
		if (record == app)
			return true;
	}
	return false;
}

class RemovalTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		// A fatal failure here makes the test framework skip the test body, so tests can rely on
		// fApp.
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	}

	// Every call adds a reference, so loading one name twice leaves a count of 2. A failure is
	// recorded without ending the test, since ASSERT macros need a function returning void.
	PrefSet* Load(const char* name, bool user = true)
	{
		PrefSet* set = NULL;
		EXPECT_EQ(PREFLoadSet(fApp, name, user, &set), B_OK) << name;
		return set;
	}

	PrefApp* fApp = NULL;
};

}	// namespace

TEST_F(RemovalTest, SetLoadedTwiceIsInUseUntilDisposedOnce)
{
	PrefSet* set = Load("shared");
	ASSERT_EQ(Load("shared"), set);
	int32 value = 7;
	ASSERT_EQ(PREFSetData(set, "value", &value, sizeof(value), B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	std::string path = set->path;

	EXPECT_EQ(PREFRemoveSet(set), PREF_ERR_IN_USE);
	EXPECT_TRUE(exists(path));
	EXPECT_TRUE(is_loaded(fApp, set));
	EXPECT_EQ(set->refCount, 2);
	// The refused attempt must not leave a transaction open on the set.
	EXPECT_EQ(set->transaction, nullptr);
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(set, "value", &data, &size, &type), B_OK);

	// PREFDisposeSet takes the address of a handle, so it gets a copy and 'set' stays usable for
	// the removal that follows.
	PrefSet* handle = set;
	ASSERT_EQ(PREFDisposeSet(&handle), B_OK);
	EXPECT_EQ(PREFRemoveSet(set), B_OK);
	EXPECT_FALSE(exists(path));
	EXPECT_EQ(fApp->sets, nullptr);
	EXPECT_TRUE(is_empty_directory(UserAppDirectory(kApp)));

	// The name is free again: a new, empty set.
	PrefSet* fresh = Load("shared");
	EXPECT_EQ(PREFGetData(fresh, "value", &data, &size, &type), PREF_ERR_NOT_FOUND);
}

// Directories made for a name with '/' go once empty; the set directory itself stays.
TEST_F(RemovalTest, SetInSubdirectoriesTakesItsEmptiedDirectoriesAlong)
{
	struct Case {
		bool user;
		std::string base;
	};
	const Case cases[] = {
		{true, UserAppDirectory(kApp)},
		{false, CommonSetsDirectory(kApp)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.base);
		PrefSet* deep = Load("a/b/c", test.user);
		PrefSet* sibling = Load("a/d", test.user);
		ASSERT_TRUE(exists(test.base + "/a/b/c"));

		EXPECT_EQ(PREFRemoveSet(deep), B_OK);
		// Removing a/b/c empties a/b, which goes too; a still holds d and stays until the sibling
		// is removed.
		EXPECT_FALSE(exists(test.base + "/a/b"));
		EXPECT_TRUE(exists(test.base + "/a/d"));

		EXPECT_EQ(PREFRemoveSet(sibling), B_OK);
		EXPECT_FALSE(exists(test.base + "/a"));
		EXPECT_TRUE(is_empty_directory(test.base));
	}
	EXPECT_TRUE(is_empty_directory(CommonSettings() + "/_LP_" + kApp + "/(libprefs common)"));
}

TEST_F(RemovalTest, RemoveAppEmptiesItsDirectoriesButNotWhatLinksPointTo)
{
	// A second application keeps the store initialised when fApp goes, so its record, file and the
	// lock can be checked at the end.
	PrefApp* other = NULL;
	ASSERT_EQ(PREFInit("x-test-bystander", &other), B_OK);
	PrefSet* kept = NULL;
	ASSERT_EQ(PREFLoadSet(other, "kept", true, &kept), B_OK);

	Load("top");
	Load("nested/deeper/set");
	Load("common/set", false);
	Load("plain", false);
	// Never ended here: PREFRemoveApp has to cope with a set whose transaction is still open.
	PrefTransaction* open = NULL;
	ASSERT_EQ(PREFBeginTransaction(Load("locked"), &open), B_OK);

	std::string outside = fRoot + "/outside";
	ASSERT_TRUE(fs::create_directories(outside + "/inner"));
	write_file(outside + "/inner/file");
	write_file(outside + "/file");
	std::string user = UserAppDirectory(kApp);
	// Clearing must delete the links themselves: following this one would empty a directory
	// outside the application.
	ASSERT_EQ(symlink(outside.c_str(), (user + "/link-to-directory").c_str()), 0);
	ASSERT_EQ(symlink((outside + "/file").c_str(), (user + "/nested/link-to-file").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", (user + "/dangling").c_str()), 0);

	EXPECT_EQ(PREFRemoveApp(fApp), B_OK);
	EXPECT_FALSE(is_registered(fApp));
	EXPECT_TRUE(is_empty_directory(user));
	EXPECT_TRUE(is_empty_directory(CommonSetsDirectory(kApp)));
	EXPECT_TRUE(exists(outside + "/inner/file"));
	EXPECT_TRUE(exists(outside + "/file"));

	// The other application and the store live on.
	EXPECT_TRUE(is_registered(other));
	EXPECT_TRUE(is_loaded(other, kept));
	EXPECT_TRUE(exists(kept->path));
	EXPECT_NE(prefs_sem(), -1);
}

TEST_F(RemovalTest, CommonSetsStayWhenTheUserSideCouldNotBeEmptied)
{
	Load("user");
	PrefSet* common = Load("common", false);
	std::string commonPath = common->path;

	// Deeper than a path of the store can name: clearing leaves it and fails.
	std::string deep = UserAppDirectory(kApp);
	// Each step adds 201 characters, a slash and a 200-character name, until the path exceeds
	// PREF_PATH_SIZE by at least 100. The length comes from depth because file systems commonly
	// limit a single name to 255 bytes.
	while (deep.size() < PREF_PATH_SIZE + 100)
		deep += "/" + std::string(200, 'd');
	ASSERT_TRUE(fs::create_directories(deep));
	write_file(deep + "/file");

	// The call still returns B_OK although part of the user side remains; the surviving common set
	// is the sign that clearing stopped there.
	EXPECT_EQ(PREFRemoveApp(fApp), B_OK);
	EXPECT_FALSE(exists(UserAppDirectory(kApp) + "/user"));
	EXPECT_TRUE(exists(deep + "/file"));
	EXPECT_TRUE(exists(commonPath));
}

TEST_F(RemovalTest, RemoveAppRefusedOrUnknown)
{
	PrefApp* again = NULL;
	ASSERT_EQ(PREFInit(kApp, &again), B_OK);
	ASSERT_EQ(again, fApp);
	PrefSet* set = Load("set");
	std::string path = set->path;

	EXPECT_EQ(PREFRemoveApp(fApp), PREF_ERR_IN_USE);
	EXPECT_TRUE(is_registered(fApp));
	EXPECT_TRUE(is_loaded(fApp, set));
	EXPECT_EQ(fApp->refCount, 2);
	EXPECT_TRUE(exists(path));

	PrefApp stranger = {};
	EXPECT_EQ(PREFRemoveApp(&stranger), PREF_ERR_NOT_FOUND);
	EXPECT_TRUE(exists(path));
}

TEST_F(RemovalTest, RemovingTheLastAppLeavesTheStoreUninitialised)
{
	PrefSet* set = Load("set");
	std::string path = set->path;
	ASSERT_EQ(PREFRemoveApp(fApp), B_OK);
	EXPECT_EQ(gAppList, nullptr);
	EXPECT_EQ(prefs_sem(), -1);
	EXPECT_EQ(trans_sem(), -1);
	EXPECT_FALSE(exists(path));
	// The last removal deleted the lock, so the answer is PREF_ERR_NO_LOCK and not
	// PREF_ERR_NOT_FOUND.
	EXPECT_EQ(PREFShutdown(fApp), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFRemoveApp(fApp), PREF_ERR_NO_LOCK);

	// A new registration starts the store afresh.
	PrefApp* app = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	EXPECT_NE(prefs_sem(), -1);
}

TEST(ClearDirectory, ReportsWhatItCannotOpen)
{
	std::string pattern = (fs::temp_directory_path() / "prefs-clear-XXXXXX").string();
	// mkdtemp writes the generated name over the X characters in place, so from here 'pattern'
	// holds the real directory.
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	std::string file = pattern + "/file";
	write_file(file);

	EXPECT_EQ(clear_directory((pattern + "/missing").c_str()), B_ENTRY_NOT_FOUND);
	// A plain file is refused and must survive the attempt.
	EXPECT_EQ(clear_directory(file.c_str()), B_NOT_A_DIRECTORY);
	EXPECT_TRUE(exists(file));

	// Only the contents go; the directory itself stays and is deleted separately below.
	EXPECT_EQ(clear_directory(pattern.c_str()), B_OK);
	EXPECT_TRUE(is_empty_directory(pattern));
	fs::remove_all(pattern);
}
