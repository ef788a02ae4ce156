// Where set files lie, the directories made for them, and names that are refused.
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks which paths make_set_path builds, which directories come into being on the way, and which
// status a refused name gets. Most checks go through Build, which asks for a path without opening
// a set; PREFLoadSet is used where the set file, its mode or the returned handle matters. The
// fixture gives every test a fresh root and an application handle, so a check that something does
// not exist depends on what that same test built earlier.
const char kApp[] = "x-test-paths";

class SetPathTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		// The creation mask belongs to the whole process, so the old one is kept for TearDown,
		// which gtest runs even after a failed assertion. A fixed 022 keeps directory modes
		// independent of the caller's shell.
		fOldMask = umask(022);
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	}

	void TearDown() override
	{
		umask(fOldMask);
		StoreFixture::TearDown();
	}

	// On failure *path keeps its old value, so callers must check the status before they use it.
	status_t Build(const std::string& name, bool user, std::string* path = NULL)
	{
		char buffer[PREF_PATH_SIZE];
		status_t status = make_set_path(fApp, name.c_str(), user, buffer, sizeof(buffer));
		if (path != NULL && status == B_OK)
			*path = buffer;
		return status;
	}

	// Not shut down here: StoreFixture::TearDown shuts down whatever is left in gAppList.
	PrefApp* fApp = NULL;
	mode_t fOldMask = 0;
};

mode_t
mode_of(const std::string& path)
{
	struct stat info;
	// lstat reports on a link itself, not its target. A missing entry gives 0, which matches none
	// of the expected modes.
	if (lstat(path.c_str(), &info) != 0)
		return 0;
	return info.st_mode;
}

TEST_F(SetPathTest, LayoutOfUserAndCommonSets)
{
	struct Case {
		const char* name;
		bool user;
		std::string expected;
	} cases[] = {
		{"settings", true, UserAppDirectory(kApp) + "/settings"},
		{"settings", false, CommonSetsDirectory(kApp) + "/settings"},
		{"a/b/c", true, UserAppDirectory(kApp) + "/a/b/c"},
		{"a/b", false, CommonSetsDirectory(kApp) + "/a/b"},
		{".", true, UserAppDirectory(kApp) + "/."},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.name) + (test.user ? " (user)" : " (common)"));
		std::string path;
		ASSERT_EQ(Build(test.name, test.user, &path), B_OK);
		EXPECT_EQ(path, test.expected);
	}
	// The directories of a name's parts exist; the set file itself does not yet.
	EXPECT_TRUE(fs::is_directory(UserAppDirectory(kApp) + "/a/b"));
	// The "a/b/c" case made "a" and "a/b" but left the last part alone, as that is the set's file.
	EXPECT_FALSE(fs::exists(UserAppDirectory(kApp) + "/a/b/c"));
	EXPECT_TRUE(fs::is_directory(CommonSetsDirectory(kApp) + "/a"));
	EXPECT_FALSE(fs::exists(UserAppDirectory(kApp) + "/settings"));
}

// The user's own tree leaves modes to the creation mask; the common tree is for every user
// to read and no one else to change, whatever the mask of the process that made it.
TEST_F(SetPathTest, ModesOfWhatTheStoreCreates)
{
	// User modes are 0777 or 0666 with the mask's bits cleared: 0777 under 022 gives 0755, 0666
	// under 077 gives 0600. The common tree must come out as 0755 and 0644 in all three rounds.
	struct Case {
		mode_t mask;
		mode_t userDirectory;
		mode_t userFile;
	} cases[] = {
		{022, 0755, 0644},
		{077, 0700, 0600},
		{0, 0777, 0666},
	};
	for (const Case& test : cases) {
		// The trace prints the mask in decimal, so 022 shows as 18.
		SCOPED_TRACE(test.mask);
		// A mask acts only when an entry is created. Trees left from the previous round would keep
		// that round's modes.
		fs::remove_all(UserSettings());
		fs::remove_all(CommonSettings());
		umask(test.mask);
		PrefSet* user = NULL;
		PrefSet* common = NULL;
		ASSERT_EQ(PREFLoadSet(fApp, "part/settings", true, &user), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "part/settings", false, &common), B_OK);
		umask(022);

		EXPECT_EQ(mode_of(UserAppDirectory(kApp)) & 07777, test.userDirectory);
		EXPECT_EQ(mode_of(UserAppDirectory(kApp) + "/part") & 07777, test.userDirectory);
		EXPECT_EQ(mode_of(UserAppDirectory(kApp) + "/part/settings") & 07777, test.userFile);
		for (const std::string& directory : {CommonSettings() + "/_LP_" + kApp,
				CommonSetsDirectory(kApp), CommonSetsDirectory(kApp) + "/part"}) {
			SCOPED_TRACE(directory);
			EXPECT_EQ(mode_of(directory) & 07777, 0755u);
		}
		EXPECT_EQ(mode_of(CommonSetsDirectory(kApp) + "/part/settings") & 07777, 0644u);
		// Loading a set that is still open shares its record, so both must be closed before the
		// next round removes their files.
		ASSERT_EQ(PREFDisposeSet(&user), B_OK);
		ASSERT_EQ(PREFDisposeSet(&common), B_OK);
	}
}

TEST_F(SetPathTest, PathLengthLimit)
{
	// Parts short enough to be file names; only the total is at its limit.
	auto name_of_length = [](size_t length) {
		std::string name;
		while (name.size() < length) {
			if (!name.empty())
				name += '/';
			// Length 102 gives 100 letters, a slash and one letter. Length 101 would end in a
			// slash, which the line after the loop turns into a letter, making one part of 101.
			name += std::string(std::min<size_t>(100, length - name.size()), 'n');
		}
		if (name.back() == '/')
			name.back() = 'n';
		return name;
	};
	const size_t kSettings = UserSettings().size();
	const size_t kAppLength = strlen(kApp);
	// The fixed parts are "/_LP_" (5), the application's name (12), "/(libprefs common)" (18) for
	// common sets, and the slash before the name (1). With a user settings path of 20 characters,
	// the longest name is 1023 - 38 = 985.
	struct Case {
		bool user;
		size_t longest;
	} cases[] = {
		{true, 1023 - (kSettings + 5 + kAppLength + 1)},
		{false, 1023 - (CommonSettings().size() + 5 + kAppLength + 18 + 1)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.user ? "user" : "common");
		fs::remove_all(fRoot + "/user");
		fs::remove_all(fRoot + "/common");

		// The refused name has to come first: the accepted one creates the directory whose absence
		// is checked.
		std::string tooLong = name_of_length(test.longest + 1);
		ASSERT_EQ(tooLong.size(), test.longest + 1);
		EXPECT_EQ(Build(tooLong, test.user), PREF_ERR_PATH_TOO_LONG);
		// Nothing was created for the refused name.
		std::string appDirectory = (test.user ? UserSettings() : CommonSettings())
			+ "/_LP_" + kApp;
		EXPECT_FALSE(fs::exists(appDirectory));

		std::string path;
		std::string longest = name_of_length(test.longest);
		ASSERT_EQ(longest.size(), test.longest);
		ASSERT_EQ(Build(longest, test.user, &path), B_OK);
		EXPECT_EQ(path.size(), 1023u);
	}
}

TEST_F(SetPathTest, NamesClimbingOutOfTheApplicationAreRefused)
{
	// "a/.." and "x/../y" would end up inside the application's directory, yet they are refused
	// too: a ".." part is enough.
	for (const char* name : {"..", "../x", "../../escape", "a/../../x", "a/..", "x/../y",
			"/../x"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Build(name, true), B_BAD_VALUE);
		EXPECT_EQ(Build(name, false), B_BAD_VALUE);
		PrefSet* set = NULL;
		EXPECT_EQ(PREFLoadSet(fApp, name, true, &set), B_BAD_VALUE);
		EXPECT_EQ(set, nullptr);
	}
	// Refused before anything was made, inside the settings or beside them.
	EXPECT_FALSE(fs::exists(UserAppDirectory(kApp)));
	// Taken from the user's application directory, "../x" would land here and "../../escape"
	// directly under the root.
	EXPECT_FALSE(fs::exists(fRoot + "/user/x"));
	EXPECT_FALSE(fs::exists(fRoot + "/escape"));
	EXPECT_FALSE(fs::exists(fRoot + "/x"));
}

// A set whose file would be another set's lock file is refused; names that only look alike
// are sets of their own.
TEST_F(SetPathTest, NamesOfLockFilesAreRefused)
{
	// The last part of these names is a dot, at least one character, then the suffix. In the
	// third, that character is itself a dot.
	for (const char* name : {".settings (libprefs lock)", "a/.b (libprefs lock)",
			".. (libprefs lock)"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Build(name, true), B_BAD_VALUE);
		EXPECT_EQ(Build(name, false), B_BAD_VALUE);
	}
	// In order: no leading dot, text after the suffix, the pattern in a directory part only, and
	// nothing between dot and suffix.
	for (const char* name : {"settings (libprefs lock)", ".settings (libprefs lock) 2",
			".x (libprefs lock)/y", ". (libprefs lock)"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Build(name, true), B_OK);
	}
}

TEST_F(SetPathTest, DotsThatStayInsideAreAccepted)
{
	for (const char* name : {".", "..x", "x..", "...", "a/./b", ".hidden", "a/..b"}) {
		SCOPED_TRACE(name);
		std::string path;
		EXPECT_EQ(Build(name, true, &path), B_OK);
		// The name is kept as written, so "a/./b" is not shortened to "a/b".
		EXPECT_EQ(path, UserAppDirectory(kApp) + "/" + name);
	}
}

TEST_F(SetPathTest, LeadingSlashStaysInsideTheApplicationDirectory)
{
	PrefSet* set = NULL;
	ASSERT_EQ(PREFLoadSet(fApp, "/rooted", true, &set), B_OK);
	// The name is appended after a slash of its own, hence two in a row; the file system treats
	// them as one.
	EXPECT_STREQ(set->path, (UserAppDirectory(kApp) + "//rooted").c_str());
	EXPECT_TRUE(fs::is_regular_file(UserAppDirectory(kApp) + "/rooted"));
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST_F(SetPathTest, PartsThatCannotBeDirectories)
{
	ASSERT_EQ(Build("ok", true), B_OK);
	std::string appDirectory = UserAppDirectory(kApp);
	write_bytes(appDirectory + "/file", "x");
	// The target is relative to the link's directory, so following it leads to "nowhere" beside
	// it, which must stay absent.
	ASSERT_EQ(symlink("nowhere", (appDirectory + "/dangling").c_str()), 0);

	EXPECT_EQ(Build("file/set", true), B_NOT_A_DIRECTORY);
	// A plain file blocks only its own path; "file" under "deeper" is a different entry and
	// becomes a directory.
	EXPECT_EQ(Build("deeper/file/x", true), B_OK);
	EXPECT_EQ(Build("dangling/set", true), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(fs::exists(appDirectory + "/nowhere"));

	PrefSet* set = NULL;
	EXPECT_EQ(PREFLoadSet(fApp, "file/set", true, &set), B_NOT_A_DIRECTORY);
	EXPECT_EQ(set, nullptr);
}

TEST_F(SetPathTest, ApplicationDirectoryThatCannotBeMade)
{
	// A dangling link where the application's directory should be.
	ASSERT_EQ(Build("ok", true), B_OK);
	PrefApp* other = NULL;
	ASSERT_EQ(PREFInit("x-blocked", &other), B_OK);
	// PREFInit does not make the application's directory, so the link can still take its place.
	// The earlier Build made the settings directory that holds it.
	ASSERT_EQ(symlink("nowhere", (UserSettings() + "/_LP_x-blocked").c_str()), 0);
	char buffer[PREF_PATH_SIZE];
	EXPECT_EQ(make_set_path(other, "settings", true, buffer, sizeof(buffer)),
		B_ENTRY_NOT_FOUND);
}

TEST_F(SetPathTest, SettingsDirectoryThatCannotBeFound)
{
	write_bytes(fRoot + "/plain", "x");
	// Set after PREFInit, so the test relies on the variable being read when the set is loaded.
	// The next SetUp sets it afresh.
	setenv("XDG_CONFIG_HOME", (fRoot + "/plain/settings").c_str(), 1);
	PrefSet* set = NULL;
	EXPECT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_NOT_A_DIRECTORY);
	EXPECT_EQ(set, nullptr);
}

TEST_F(SetPathTest, NullArguments)
{
	char buffer[PREF_PATH_SIZE];
	EXPECT_EQ(make_set_path(NULL, "x", true, buffer, sizeof(buffer)), B_BAD_VALUE);
	EXPECT_EQ(make_set_path(fApp, NULL, true, buffer, sizeof(buffer)), B_BAD_VALUE);
	// A failed PREFInit leaves a null handle that callers still pass on.
	PrefSet* set = NULL;
	EXPECT_EQ(PREFLoadSet(NULL, "settings", true, &set), B_BAD_VALUE);
	EXPECT_EQ(set, nullptr);
	EXPECT_EQ(PREFLoadSet(fApp, "settings", true, NULL), B_BAD_VALUE);
}

}	// namespace
