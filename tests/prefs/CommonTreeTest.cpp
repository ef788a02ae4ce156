// The common settings tree, shared by every user: no link in it is followed, no directory
// another user could replace is trusted, and sets are shared as their files' modes say.
// The tests of two users run as root, which switches forked children to other uids.
#include "ChildProcess.h"
#include "OtherUser.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-common";
const gid_t kSharingGroup = 64500;

// Every entry below a directory, links as links, with what identifies its state.
std::map<std::string, std::string>
snapshot(const std::string& root)
{
	std::map<std::string, std::string> entries;
	for (const auto& entry : fs::recursive_directory_iterator(root)) {
		struct stat info;
		std::string path = entry.path().string();
		if (lstat(path.c_str(), &info) != 0)
			continue;
		std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
		if (S_ISREG(info.st_mode))
			state += " " + read_bytes(path);
		entries[path.substr(root.size())] = state;
	}
	return entries;
}

// A link at path to target, as an attacker plants it.
bool
planted(const std::string& target, const std::string& path)
{
	return symlink(target.c_str(), path.c_str()) == 0;
}

bool
refused(status_t status)
{
	return status == B_NOT_ALLOWED || status == B_PERMISSION_DENIED;
}

class CommonTreeTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		// Other users pass through the test's own directory.
		ASSERT_EQ(chmod(fRoot.c_str(), 0755), 0);
		ASSERT_TRUE(fs::create_directories(CommonSettings()));
		fOutside = fRoot + "/outside";
		MakeOutside();
	}

	// A home's files outside the store, as the victim keeps them.
	void MakeOutside()
	{
		fs::remove_all(fOutside);
		ASSERT_TRUE(fs::create_directories(fOutside + "/docs"));
		write_bytes(fOutside + "/.profile", "mine");
		write_bytes(fOutside + "/docs/precious", "kept");
	}

	std::string AppDirectory() const { return CommonSettings() + "/_LP_" + kApp; }
	std::string SetsDirectory() const { return CommonSetsDirectory(kApp); }

	// Makes the common tree as an administrator would, with these modes.
	void MakeTree(mode_t appMode, mode_t setsMode)
	{
		ASSERT_EQ(mkdir(AppDirectory().c_str(), 0), 0);
		ASSERT_EQ(chmod(AppDirectory().c_str(), appMode), 0);
		ASSERT_EQ(mkdir(SetsDirectory().c_str(), 0), 0);
		ASSERT_EQ(chmod(SetsDirectory().c_str(), setsMode), 0);
	}

	// Hands a directory of the test to a user.
	void GiveTo(const std::string& path, uid_t uid)
	{
		for (const auto& entry : fs::recursive_directory_iterator(path))
			ASSERT_EQ(lchown(entry.path().c_str(), uid, uid), 0);
		ASSERT_EQ(chown(path.c_str(), uid, uid), 0);
	}

	// The tree as a case of the two users' tests starts: no application directory, the
	// common settings directory writable by its owner only; then the case's preparation.
	void StartCase(const std::function<void()>& prepare)
	{
		fs::remove_all(AppDirectory());
		ASSERT_EQ(chmod(CommonSettings().c_str(), 0755), 0);
		prepare();
	}

	// Runs the attack in a child as the attacker, which must do all it tries.
	void RunAsAttacker(const std::function<void(int& failures)>& attack)
	{
		ChildProcess attacker([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kAttacker));
			attack(failures);
			return failures;
		});
		ASSERT_TRUE(attacker.Wait()) << attacker.Errors();
	}

	// A settings directory of the victim's own, for the victim's child to name.
	void MakeVictimConfig(std::string* config)
	{
		*config = fRoot + "/victim-config";
		fs::create_directories(*config);
		GiveTo(*config, kVictim);
	}

	std::string fOutside;
};

// Loads, saves and removals of common sets, by this process, when something in the tree is
// a link: each is refused, and nothing outside the tree changes.
TEST_F(CommonTreeTest, LinksAtAnyStepAreNeverFollowed)
{
	struct Case {
		const char* what;
		const char* set;
		// Where the link goes, below the common settings directory, and what it names.
		std::string link;
		std::string target;
	} cases[] = {
		{"the set file", "settings", "/_LP_x-test-common/(libprefs common)/settings",
			fRoot + "/outside/.profile"},
		{"a set name's directory", "part/settings",
			"/_LP_x-test-common/(libprefs common)/part", fRoot + "/outside/docs"},
		{"the common sets directory", "settings", "/_LP_x-test-common/(libprefs common)",
			fRoot + "/outside/docs"},
		{"the application directory", "settings", "/_LP_x-test-common",
			fRoot + "/outside/docs"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		// Loaded before the link came, and saved through it after.
		ASSERT_EQ(PREFLoadSet(app, test.set, false, &set), B_OK);
		ASSERT_EQ(PREFSetData(set, "value", "v", 2, B_STRING_TYPE), B_OK);
		auto before = snapshot(fOutside);
		fs::remove_all(CommonSettings() + test.link);
		ASSERT_EQ(symlink(test.target.c_str(), (CommonSettings() + test.link).c_str()), 0);

		EXPECT_EQ(PREFSaveSet(set), B_NOT_ALLOWED);
		EXPECT_EQ(PREFReloadSet(set), B_NOT_ALLOWED);
		PrefTransaction* transaction = NULL;
		EXPECT_EQ(PREFBeginTransaction(set, &transaction), B_NOT_ALLOWED);
		EXPECT_EQ(PREFRemoveSet(set), B_NOT_ALLOWED);
		ASSERT_EQ(PREFShutdown(app), B_OK);
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		EXPECT_EQ(PREFLoadSet(app, test.set, false, &set), B_NOT_ALLOWED);
		// Removes a link inside the tree as a link, and walks through none.
		EXPECT_EQ(PREFRemoveApp(app), B_OK);
		EXPECT_EQ(snapshot(fOutside), before);
		fs::remove_all(CommonSettings() + "/_LP_x-test-common");
	}
}

// Every name of a set or application listing, sorted.
std::vector<std::string>
listed(PrefApp* app, bool sets, bool user)
{
	_PREFSetIterator* cookie = NULL;
	char name[256];
	std::vector<std::string> names;
	while ((sets ? PREFListSets(app, user, &cookie, name, sizeof(name))
			: PREFListApplications(app, user, &cookie, name, sizeof(name))) == B_OK)
		names.push_back(name);
	if (cookie != NULL) {
		if (sets)
			PREFDisposeSetCookie(app, cookie);
		else
			PREFDisposeApplicationCookie(app, cookie);
	}
	std::sort(names.begin(), names.end());
	return names;
}

// Another user plants links, directories and files in the common tree: listings of the
// common settings walk it as loads do, follow no link and return only the store's own names.
TEST_F(CommonTreeTest, ListingsNeitherFollowNorReturnWhatOthersPlanted)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs root to act as two users";
	using Names = std::vector<std::string>;
	struct Case {
		const char* what;
		std::function<void()> prepare;
		// Runs as the attacker, counting what failed.
		std::function<void(int& failures)> attack;
		Names sets;
		bool appListed;
	} cases[] = {
		{"a link in place of the application's directory",
			[&] {
				ASSERT_EQ(chmod(CommonSettings().c_str(), 01777), 0);
				ASSERT_TRUE(fs::create_directories(fOutside + "/tree/(libprefs common)"));
				write_bytes(fOutside + "/tree/(libprefs common)/elsewhere", "kept");
			},
			[&](int& failures) { CHILD_CHECK(planted(fOutside + "/tree", AppDirectory())); },
			Names{}, false},
		{"a link in place of the common sets directory",
			[&] {
				ASSERT_EQ(mkdir(AppDirectory().c_str(), 0), 0);
				ASSERT_EQ(chmod(AppDirectory().c_str(), 01777), 0);
			},
			[&](int& failures) { CHILD_CHECK(planted(fOutside + "/docs", SetsDirectory())); },
			Names{}, true},
		{"another user's application directory",
			[&] { ASSERT_EQ(chmod(CommonSettings().c_str(), 01777), 0); },
			[&](int& failures) {
				CHILD_CHECK(mkdir(AppDirectory().c_str(), 0777) == 0);
				CHILD_CHECK(mkdir(SetsDirectory().c_str(), 0777) == 0);
				write_bytes(SetsDirectory() + "/settings", "theirs");
			}, Names{}, false},
		{"links, a directory and a file in a shared sets directory",
			[&] {
				MakeTree(0755, 01777);
				PrefApp* app = NULL;
				PrefSet* set = NULL;
				ASSERT_EQ(PREFInit(kApp, &app), B_OK);
				ASSERT_EQ(PREFLoadSet(app, "mine", false, &set), B_OK);
				ASSERT_EQ(PREFLoadSet(app, "part/mine", false, &set), B_OK);
				ASSERT_EQ(PREFShutdown(app), B_OK);
			},
			[&](int& failures) {
				CHILD_CHECK(planted(fOutside + "/docs", SetsDirectory() + "/linked"));
				CHILD_CHECK(planted(fOutside + "/.profile", SetsDirectory() + "/file link"));
				CHILD_CHECK(mkdir((SetsDirectory() + "/theirs").c_str(), 0777) == 0);
				write_bytes(SetsDirectory() + "/theirs/inside", "theirs");
				write_bytes(SetsDirectory() + "/planted", "theirs");
			}, Names{"mine", "part/mine"}, true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ASSERT_NO_FATAL_FAILURE(StartCase(test.prepare));
		ASSERT_NO_FATAL_FAILURE(RunAsAttacker(test.attack));

		PrefApp* app = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		EXPECT_EQ(listed(app, true, false), test.sets);
		Names apps = listed(app, false, false);
		EXPECT_EQ(std::count(apps.begin(), apps.end(), kApp), test.appListed ? 1 : 0);
		ASSERT_EQ(PREFShutdown(app), B_OK);
		fs::remove_all(AppDirectory());
	}
}

// In the user's own tree links are followed, as people keep configuration behind them.
TEST_F(CommonTreeTest, LinksInTheUsersOwnTreeAreFollowed)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_TRUE(fs::create_directories(UserAppDirectory(kApp)));
	std::string target = fOutside + "/docs/settings";
	write_bytes(target, "");
	ASSERT_EQ(symlink(target.c_str(), (UserAppDirectory(kApp) + "/settings").c_str()), 0);

	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	ASSERT_EQ(PREFSetData(set, "value", "v", 2, B_STRING_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_TRUE(fs::is_symlink(UserAppDirectory(kApp) + "/settings"));
	EXPECT_EQ(read_bytes(target), set_file_content(*set->message));
}

// A directory of the common tree is trusted when owned by root or by the caller, and not
// writable by group or others unless sticky.
TEST_F(CommonTreeTest, DirectoriesOthersCouldReplaceAreRefused)
{
	struct Case {
		const char* what;
		std::string directory;
		mode_t mode;
		uid_t owner;
		bool trusted;
	} cases[] = {
		{"the sets directory, 0755", SetsDirectory(), 0755, 0, true},
		{"the sets directory, group-writable", SetsDirectory(), 0775, 0, false},
		{"the sets directory, world-writable", SetsDirectory(), 0777, 0, false},
		{"the sets directory, world-writable and sticky", SetsDirectory(), 01777, 0, true},
		{"the sets directory, another user's", SetsDirectory(), 0755, kAttacker, false},
		{"the application directory, world-writable", AppDirectory(), 0777, 0, false},
		{"the common settings directory, group-writable", CommonSettings(), 0775, 0, false},
		{"the common settings directory, another user's", CommonSettings(), 0755, kAttacker,
			false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (test.owner != 0 && !running_as_root()) {
			printf("skipped %s: only root gives directories away\n", test.what);
			continue;
		}
		uid_t owner = test.owner == 0 ? geteuid() : test.owner;
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		ASSERT_EQ(PREFLoadSet(app, "settings", false, &set), B_OK);
		ASSERT_EQ(chmod(test.directory.c_str(), test.mode), 0);
		ASSERT_EQ(chown(test.directory.c_str(), owner, -1), 0);
		auto before = snapshot(CommonSettings());

		status_t expected = test.trusted ? B_OK : B_NOT_ALLOWED;
		EXPECT_EQ(PREFSaveSet(set), expected);
		PrefSet* other = NULL;
		EXPECT_EQ(PREFLoadSet(app, "other", false, &other), expected);
		if (!test.trusted) {
			EXPECT_EQ(snapshot(CommonSettings()), before);
		}
		ASSERT_EQ(chmod(test.directory.c_str(), 0755), 0);
		ASSERT_EQ(chown(test.directory.c_str(), geteuid(), -1), 0);
		ASSERT_EQ(PREFShutdown(app), B_OK);
		fs::remove_all(AppDirectory());
	}
}

// A second name of a common set file may lie anywhere.
TEST_F(CommonTreeTest, SetFileWithAnotherNameIsRefused)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "settings", false, &set), B_OK);
	ASSERT_EQ(unlink(set->path), 0);
	ASSERT_EQ(link((fOutside + "/.profile").c_str(), set->path), 0);

	EXPECT_EQ(PREFSaveSet(set), B_NOT_ALLOWED);
	EXPECT_EQ(read_bytes(fOutside + "/.profile"), "mine");
}

// Sharing: the administrator's common sets load for every user; only those whom the set
// file's mode lets write save them, and the others' saves are refused without a change.
TEST_F(CommonTreeTest, SharedSetsLoadForEveryUserAndSaveForTheirWriters)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs root to act as other users";
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	ASSERT_EQ(PREFInit(kApp, &app), B_OK);
	ASSERT_EQ(PREFLoadSet(app, "shared", false, &set), B_OK);
	ASSERT_EQ(PREFSetData(set, "value", "admin", 6, B_STRING_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	std::string path = set->path;
	ASSERT_EQ(PREFShutdown(app), B_OK);
	// The group that may write it.
	ASSERT_EQ(chown(path.c_str(), 0, kSharingGroup), 0);
	ASSERT_EQ(chmod(path.c_str(), 0664), 0);
	std::string before = read_bytes(path);

	struct Case {
		const char* what;
		uid_t uid;
		gid_t gid;
		status_t save;
		// The administrator uses the set once before this case, as the README says: its
		// lock file then takes the set file's group and mode.
		bool adminUsedItFirst;
	} cases[] = {
		{"a member before the administrator used the set again", kVictim, kSharingGroup,
			B_PERMISSION_DENIED, false},
		{"a user outside the group", kAttacker, kAttacker, B_PERMISSION_DENIED, true},
		{"a member of the group", kVictim, kSharingGroup, B_OK, true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (test.adminUsedItFirst) {
			ASSERT_EQ(PREFInit(kApp, &app), B_OK);
			ASSERT_EQ(PREFLoadSet(app, "shared", false, &set), B_OK);
			ASSERT_EQ(PREFShutdown(app), B_OK);
			struct stat lock;
			ASSERT_EQ(stat(lock_path(path).c_str(), &lock), 0);
			EXPECT_EQ(lock.st_uid, 0u);
			EXPECT_EQ(lock.st_gid, kSharingGroup);
			EXPECT_EQ(lock.st_mode & 07777, 0660u);
		}
		EXPECT_EQ(read_bytes(path), before);
		ChildProcess user([&] {
			int failures = 0;
			CHILD_CHECK(become_user(test.uid, test.gid));
			setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "shared", false, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			const void* data;
			ssize_t size;
			type_code type;
			CHILD_CHECK(PREFGetData(set, "value", &data, &size, &type) == B_OK);
			CHILD_CHECK(PREFSetData(set, "value", test.what, strlen(test.what) + 1,
				B_STRING_TYPE) == B_OK);
			CHILD_CHECK(PREFSaveSet(set) == test.save);
			// A set that is not there cannot be made in the administrator's directory.
			PrefSet* missing = NULL;
			CHILD_CHECK(PREFLoadSet(app, "missing", false, &missing) == B_PERMISSION_DENIED);
			return failures;
		});
		EXPECT_TRUE(user.Wait()) << user.Errors();
		EXPECT_FALSE(fs::exists(SetsDirectory() + "/missing"));
	}

	// The member's save went in; the file is the same file, as the administrator left it.
	struct stat info;
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_uid, 0u);
	EXPECT_EQ(info.st_gid, kSharingGroup);
	EXPECT_EQ(info.st_mode & 07777, 0664u);
	EXPECT_NE(read_bytes(path), before);
	EXPECT_NE(read_bytes(path).find("a member of the group"), std::string::npos);
}

// In a sticky, world-writable sets directory another user makes the victim's set file, or
// its lock file, first, for anyone to write: the victim refuses it, and writes nothing
// into it; its own sets there and root's stay usable.
TEST_F(CommonTreeTest, AnotherUsersFilesInAStickyDirectoryAreRefused)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs root to act as two users";
	BMessage theirs;
	theirs.AddString("value", "the attacker's");
	std::string planted = set_file_content(theirs);
	struct Case {
		const char* what;
		std::string file;
	} cases[] = {
		{"the set file", SetsDirectory() + "/settings"},
		{"the set's lock file", lock_path(SetsDirectory() + "/settings")},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		fs::remove_all(AppDirectory());
		MakeTree(0755, 01777);
		ASSERT_NO_FATAL_FAILURE(RunAsAttacker([&](int& failures) {
			write_bytes(test.file, planted);
			CHILD_CHECK(chmod(test.file.c_str(), 0666) == 0);
		}));
		auto before = snapshot(CommonSettings());

		std::string config;
		MakeVictimConfig(&config);
		ChildProcess victim([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kVictim));
			setenv("XDG_CONFIG_HOME", config.c_str(), 1);
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", false, &set) == B_NOT_ALLOWED);
			CHILD_CHECK(set == NULL);
			// A set of the victim's own beside it.
			CHILD_CHECK(PREFLoadSet(app, "own", false, &set) == B_OK);
			if (set != NULL)
				CHILD_CHECK(PREFSaveSet(set) == B_OK);
			return failures;
		});
		EXPECT_TRUE(victim.Wait()) << victim.Errors();
		auto after = snapshot(CommonSettings());
		after.erase("/_LP_x-test-common/(libprefs common)/own");
		after.erase("/_LP_x-test-common/(libprefs common)/.own (libprefs lock)");
		// Nothing but the victim's own set: the attacker's file is as it was, and no set file
		// was made under the name whose lock file the attacker holds.
		EXPECT_EQ(after, before);

		// Root's files count there.
		ASSERT_EQ(lchown(test.file.c_str(), 0, 0), 0);
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		ASSERT_EQ(PREFInit(kApp, &app), B_OK);
		EXPECT_EQ(PREFLoadSet(app, "settings", false, &set), B_OK);
		ASSERT_EQ(PREFShutdown(app), B_OK);
	}
}

// Another user prepares the tree; the victim's loads, saves and removal are refused, and
// nothing outside the store changes.
TEST_F(CommonTreeTest, AnotherUsersTrapsInTheTreeAreRefused)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs root to act as two users";
	struct Case {
		const char* what;
		// Run as root, then as the attacker.
		std::function<void()> prepare;
		// Runs as the attacker, counting what failed.
		std::function<void(int& failures)> attack;
		// A set of the victim's own beside the attacker's links is the victim's business.
		bool newSetRefused = true;
	} cases[] = {
		{"links planted in a shared sets directory",
			[&] { MakeTree(0755, 01777); },
			[&](int& failures) {
				CHILD_CHECK(planted(fOutside + "/.profile", SetsDirectory() + "/settings"));
				CHILD_CHECK(planted(fOutside + "/docs", SetsDirectory() + "/part"));
			}, false},
		{"the application's directory made first, full of links",
			[&] { ASSERT_EQ(chmod(CommonSettings().c_str(), 01777), 0); },
			[&](int& failures) {
				CHILD_CHECK(mkdir(AppDirectory().c_str(), 0777) == 0);
				CHILD_CHECK(mkdir(SetsDirectory().c_str(), 0777) == 0);
				CHILD_CHECK(planted(fOutside + "/.profile", SetsDirectory() + "/settings"));
				CHILD_CHECK(planted(fOutside + "/docs", SetsDirectory() + "/part"));
			}},
		{"the sets directory renamed and a link put in its place",
			[&] { MakeTree(0777, 0755); },
			[&](int& failures) {
				CHILD_CHECK(rename(SetsDirectory().c_str(), (AppDirectory() + "/old").c_str()) == 0);
				CHILD_CHECK(planted(fOutside + "/docs", SetsDirectory()));
			}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ASSERT_NO_FATAL_FAILURE(StartCase(test.prepare));
		ASSERT_NO_FATAL_FAILURE(RunAsAttacker(test.attack));

		std::string config;
		MakeVictimConfig(&config);
		MakeOutside();
		GiveTo(fOutside, kVictim);
		auto before = snapshot(fOutside);
		ChildProcess victim([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kVictim));
			setenv("XDG_CONFIG_HOME", config.c_str(), 1);
			PrefApp* app = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			for (const char* name : {"settings", "part/settings", "new"}) {
				PrefSet* set = NULL;
				status_t status = PREFLoadSet(app, name, false, &set);
				if (strcmp(name, "new") != 0 || test.newSetRefused)
					CHILD_CHECK(refused(status));
				if (set != NULL)
					PREFSaveSet(set);
			}
			CHILD_CHECK(PREFRemoveApp(app) == B_OK);
			return failures;
		});
		EXPECT_TRUE(victim.Wait()) << victim.Errors();
		EXPECT_EQ(snapshot(fOutside), before);
	}
}

// The attacker swaps, over and over, a directory of its own and a link out of the tree at
// one step of the victim's path while the victim loads, saves and removes: whichever it
// meets, the victim refuses, and nothing outside the store is written or created.
TEST_F(CommonTreeTest, DirectorySwappedForALinkInALoopIsRefused)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs root to act as two users";
	struct Case {
		const char* what;
		std::function<void()> prepare;
		// The entry that the attacker swaps.
		std::string swapped;
	} cases[] = {
		{"the application directory",
			[&] { ASSERT_EQ(chmod(CommonSettings().c_str(), 01777), 0); }, AppDirectory()},
		{"the common sets directory", [&] {
			ASSERT_EQ(mkdir(AppDirectory().c_str(), 0), 0);
			ASSERT_EQ(chmod(AppDirectory().c_str(), 01777), 0);
		}, SetsDirectory()},
		{"a set name's directory", [&] { MakeTree(0755, 01777); }, SetsDirectory() + "/part"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ASSERT_NO_FATAL_FAILURE(StartCase(test.prepare));
		std::string config;
		MakeVictimConfig(&config);
		MakeOutside();
		GiveTo(fOutside, kVictim);
		auto before = snapshot(fOutside);

		int stop[2];
		int ready[2];
		ASSERT_EQ(pipe(stop), 0);
		ASSERT_EQ(pipe(ready), 0);
		ChildProcess attacker([&] {
			int failures = 0;
			close(stop[1]);
			close(ready[0]);
			CHILD_CHECK(become_user(kAttacker));
			std::string link = test.swapped + ".link";
			CHILD_CHECK(mkdir(test.swapped.c_str(), 0777) == 0);
			CHILD_CHECK(symlink((fOutside + "/docs").c_str(), link.c_str()) == 0);
			CHILD_CHECK(write(ready[1], "r", 1) == 1);
			fcntl(stop[0], F_SETFL, O_NONBLOCK);
			long swaps = 0;
			char byte;
			while (read(stop[0], &byte, 1) < 0) {
				CHILD_CHECK(renameat2(AT_FDCWD, test.swapped.c_str(), AT_FDCWD, link.c_str(),
					RENAME_EXCHANGE) == 0);
				swaps++;
			}
			printf("%ld", swaps);
			return failures;
		});
		close(stop[0]);
		close(ready[1]);
		char byte;
		ASSERT_EQ(read(ready[0], &byte, 1), 1);
		close(ready[0]);

		ChildProcess victim([&] {
			int failures = 0;
			CHILD_CHECK(become_user(kVictim));
			setenv("XDG_CONFIG_HOME", config.c_str(), 1);
			for (int round = 0; round < 300; round++) {
				PrefApp* app = NULL;
				PrefSet* set = NULL;
				CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
				status_t status = PREFLoadSet(app, "part/settings", false, &set);
				CHILD_CHECK(refused(status));
				if (set != NULL)
					CHILD_CHECK(refused(PREFSaveSet(set)));
				CHILD_CHECK(PREFRemoveApp(app) == B_OK);
			}
			return failures;
		});
		EXPECT_TRUE(victim.Wait()) << victim.Errors();
		close(stop[1]);
		EXPECT_TRUE(attacker.Wait()) << attacker.Errors();
		EXPECT_GT(atol(attacker.Output().c_str()), 0);
		EXPECT_EQ(snapshot(fOutside), before);
		fs::remove_all(test.swapped + ".link");
	}
}

}	// namespace
