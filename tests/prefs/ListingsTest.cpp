// Listings of applications, sets and value names.
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-listings";

// Registers one application before each test and gives the tests helpers that walk a whole
// listing. Names come back sorted, because the order in which a file system returns directory
// entries is not fixed; a test can then compare them with a plain vector.
class ListingsTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	}

	// Every name of a listing, sorted; the end code must be PREF_ERR_NOT_FOUND, and stay.
	std::vector<std::string> Applications(bool user, int32 size = 256)
	{
		// Starts as NULL so that the first call makes the cookie; later calls carry the position
		// in it.
		_PREFSetIterator* cookie = NULL;
		std::vector<char> buffer(size);
		std::vector<std::string> names;
		status_t status;
		while ((status = PREFListApplications(fApp, user, &cookie, buffer.data(), size))
				== B_OK)
			names.push_back(buffer.data());
		// The loop stops at whatever is not B_OK, so this check is what tells a regular end from a
		// failure half-way.
		EXPECT_EQ(status, PREF_ERR_NOT_FOUND);
		EXPECT_EQ(PREFListApplications(fApp, user, &cookie, buffer.data(), size),
			PREF_ERR_NOT_FOUND);
		// Even an empty listing leaves a cookie behind, and the caller has to dispose of it.
		EXPECT_NE(cookie, nullptr);
		EXPECT_EQ(PREFDisposeApplicationCookie(fApp, cookie), B_OK);
		std::sort(names.begin(), names.end());
		return names;
	}

	// Takes the application as an argument, unlike Applications(), so that a test can list the
	// sets of one other than fApp.
	std::vector<std::string> Sets(PrefApp* app, bool user, int32 size = 256)
	{
		_PREFSetIterator* cookie = NULL;
		std::vector<char> buffer(size);
		std::vector<std::string> names;
		status_t status;
		while ((status = PREFListSets(app, user, &cookie, buffer.data(), size)) == B_OK)
			names.push_back(buffer.data());
		EXPECT_EQ(status, PREF_ERR_NOT_FOUND);
		EXPECT_NE(cookie, nullptr);
		EXPECT_EQ(PREFDisposeSetCookie(app, cookie), B_OK);
		std::sort(names.begin(), names.end());
		return names;
	}

	// Loading alone creates the set's file, so a test needs no save to make a set show up in a
	// listing. A failed load is recorded but does not end the test.
	PrefSet* Load(const char* name, bool user = true)
	{
		PrefSet* set = NULL;
		EXPECT_EQ(PREFLoadSet(fApp, name, user, &set), B_OK);
		return set;
	}

	PrefApp* fApp = NULL;
};

using Names = std::vector<std::string>;

TEST_F(ListingsTest, ApplicationsAreDirectoriesBeginningWithPrefix)
{
	std::string settings = UserSettings();
	fs::create_directories(settings + "/_LP_alpha");
	fs::create_directories(settings + "/_LP_beta/sub");
	// The bare prefix counts as an application whose name is the empty string, which sorts first
	// below.
	fs::create_directories(settings + "/_LP_");
	fs::create_directories(settings + "/other");
	// The prefix is matched with its case, so this directory is left out.
	fs::create_directories(settings + "/_lp_lower");
	write_bytes(settings + "/_LP_file", "x");
	// A link is not listed, even though it has the prefix and leads to a directory that is.
	ASSERT_EQ(symlink("_LP_alpha", (settings + "/_LP_link").c_str()), 0);

	// fApp itself is absent: PREFInit registers an application without making its directory.
	EXPECT_EQ(Applications(true), (Names{"", "alpha", "beta"}));
	// The common side has nothing yet, not even its directory.
	EXPECT_EQ(Applications(false), Names{});

	// Loading a common set makes the application's directory on that side, and with it the entry.
	Load("s", false);
	EXPECT_EQ(Applications(false), Names{kApp});
}

TEST_F(ListingsTest, NamesAreCutToTheBuffer)
{
	fs::create_directories(UserSettings() + "/_LP_abcdef");
	fs::create_directories(UserSettings() + "/_LP_xy");
	// One byte holds only the terminator, yet each application still gives an entry of its own.
	EXPECT_EQ(Applications(true, 1), (Names{"", ""}));
	// Three bytes leave two for the name: "abcdef" is cut to "ab", while "xy" just fits.
	EXPECT_EQ(Applications(true, 3), (Names{"ab", "xy"}));

	// A shorter name is followed by NULs to the end of the buffer.
	_PREFSetIterator* cookie = NULL;
	char buffer[8];
	std::vector<std::string> raw;
	while (true) {
		// Refilled before each call, so that neither an earlier name nor a stray zero can pass for
		// the padding.
		memset(buffer, '#', sizeof(buffer));
		if (PREFListApplications(fApp, true, &cookie, buffer, sizeof(buffer)) != B_OK)
			break;
		// The explicit length keeps the NULs, at the first of which a plain conversion would stop.
		raw.push_back(std::string(buffer, sizeof(buffer)));
	}
	PREFDisposeApplicationCookie(fApp, cookie);
	std::sort(raw.begin(), raw.end());
	EXPECT_EQ(raw, (Names{std::string("abcdef\0\0", 8), std::string("xy\0\0\0\0\0\0", 8)}));
}

TEST_F(ListingsTest, SetsOfAnApplication)
{
	PrefSet* settings = Load("settings");
	ASSERT_EQ(PREFSaveSet(settings), B_OK);
	// Loaded and never saved: its file exists, empty.
	Load("fresh");
	// A slash in a set's name makes subdirectories. The listing descends into them and gives the
	// path from the application's directory, without entries for "a" or "a/c" themselves.
	Load("a/b");
	Load("a/c/d");
	Load("common one", false);
	ASSERT_EQ(symlink("settings", (UserAppDirectory(kApp) + "/link").c_str()), 0);
	// A directory without files adds nothing to the listing.
	fs::create_directories(UserAppDirectory(kApp) + "/empty dir");

	EXPECT_EQ(Sets(fApp, true), (Names{"a/b", "a/c/d", "fresh", "settings"}));
	EXPECT_EQ(Sets(fApp, false), Names{"common one"});
	// The sets' lock files lie beside them, unlisted.
	EXPECT_TRUE(fs::exists(lock_path(UserAppDirectory(kApp) + "/settings")));
	EXPECT_TRUE(fs::exists(lock_path(UserAppDirectory(kApp) + "/a/c/d")));
	EXPECT_TRUE(fs::exists(lock_path(CommonSetsDirectory(kApp) + "/common one")));
}

TEST_F(ListingsTest, SetsOfAnApplicationWithoutDirectory)
{
	PrefApp* other = NULL;
	ASSERT_EQ(PREFInit("x-never-stored", &other), B_OK);
	_PREFSetIterator* cookie = NULL;
	char buffer[64];
	// The very first call already reports the end, but still makes the cookie.
	EXPECT_EQ(PREFListSets(other, true, &cookie, buffer, sizeof(buffer)), PREF_ERR_NOT_FOUND);
	ASSERT_NE(cookie, nullptr);
	EXPECT_EQ(PREFDisposeSetCookie(other, cookie), B_OK);
	EXPECT_FALSE(fs::exists(UserAppDirectory("x-never-stored")));

	// A name too long to be a directory's gives an empty listing too.
	PrefApp* longName = NULL;
	// 300 characters exceed the 255 bytes that common file systems allow for one name. PREFInit
	// accepts the name all the same, since it touches no directory.
	ASSERT_EQ(PREFInit(std::string(300, 'L').c_str(), &longName), B_OK);
	EXPECT_EQ(Sets(longName, true), Names{});
}

TEST_F(ListingsTest, MissingSettingsDirectoriesAreListedEmptyAndNotMade)
{
	for (bool user : {true, false}) {
		SCOPED_TRACE(user ? "user" : "common");
		EXPECT_EQ(Applications(user, 64), Names{});
		EXPECT_EQ(Sets(fApp, user), Names{});
	}
	EXPECT_FALSE(fs::exists(UserSettings()));
	EXPECT_FALSE(fs::exists(CommonSettings()));
}

TEST_F(ListingsTest, OneSettingsDirectoryForUserAndCommon)
{
	// Set after the fixture's PREFInit, so this relies on the variable being read again when a set
	// is loaded or listed.
	setenv("COMMON_SETTINGS_DIRECTORY", UserSettings().c_str(), 1);
	Load("mine");
	Load("ours", false);
	// Common sets lie in a subdirectory of the application's directory. With both sides in one
	// place the user listing walks into it and shows the prefix, while the common listing starts
	// inside it and gives the bare name.
	EXPECT_EQ(Sets(fApp, true), (Names{"(libprefs common)/ours", "mine"}));
	EXPECT_EQ(Sets(fApp, false), Names{"ours"});
}

TEST_F(ListingsTest, ListingIsASnapshotOfTheFirstCall)
{
	Load("first");
	_PREFSetIterator* cookie = NULL;
	char buffer[64];
	ASSERT_EQ(PREFListSets(fApp, true, &cookie, buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "first");
	Load("second");
	// The first call gathered the names, so "second" is missing here; only a new cookie finds it.
	EXPECT_EQ(PREFListSets(fApp, true, &cookie, buffer, sizeof(buffer)), PREF_ERR_NOT_FOUND);
	EXPECT_EQ(PREFDisposeSetCookie(fApp, cookie), B_OK);
	EXPECT_EQ(Sets(fApp, true), (Names{"first", "second"}));
}

TEST_F(ListingsTest, ManySetsGrowTheList)
{
	Names expected;
	for (int i = 0; i < 70; i++) {
		// Every third set goes into a subdirectory: 3 gives "sub/set3", 4 gives "set4". That makes
		// 24 nested and 46 direct names, so the list grows across directory levels too.
		std::string name = (i % 3 == 0 ? "sub/" : "") + std::string("set") + std::to_string(i);
		Load(name.c_str());
		expected.push_back(name);
	}
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(Sets(fApp, true), expected);
}

TEST_F(ListingsTest, DataNamesWithTypesThenTheMessagesCode)
{
	PrefSet* set = Load("settings");
	int32 number = 1;
	bool flag = true;
	char text[] = "t";
	ASSERT_EQ(PREFSetData(set, "number", &number, 4, B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "flag", &flag, 1, B_BOOL_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "text", text, 2, B_STRING_TYPE), B_OK);

	char* name;
	type_code unused;
	// The three values have the indices 0 to 2, so index 3 yields the message's own code for a
	// missing entry, which PREFListData must pass on.
	status_t endCode = set->message->GetInfo(B_ANY_TYPE, 3, &name, &unused);
	ASSERT_NE(endCode, B_OK);
	// If the two codes were equal, the checks below could not tell whose code was returned.
	ASSERT_NE(endCode, PREF_ERR_NOT_FOUND);

	PrefDataCookie* cookie = NULL;
	char buffer[32];
	type_code type = 0;
	std::vector<std::pair<std::string, type_code>> listed;
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), B_OK);
		listed.push_back({buffer, type});
	}
	// Compared unsorted: values are listed in the order in which they were added.
	EXPECT_EQ(listed, (std::vector<std::pair<std::string, type_code>>{
		{"number", B_INT32_TYPE}, {"flag", B_BOOL_TYPE}, {"text", B_STRING_TYPE}}));
	EXPECT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), endCode);
	EXPECT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), endCode);
	// Calls past the end advance the index as well: three values and two failed calls make 5.
	EXPECT_EQ(cookie->index, 5);
	EXPECT_EQ(PREFDisposeDataCookie(set, cookie), B_OK);

	// A cut name and a one-byte buffer.
	cookie = NULL;
	char small[3];
	ASSERT_EQ(PREFListData(set, &cookie, small, sizeof(small), &type), B_OK);
	EXPECT_STREQ(small, "nu");
	char tiny[1] = {'#'};
	// The second call moves on to "flag". Its type is reported even though nothing of the name
	// fits.
	ASSERT_EQ(PREFListData(set, &cookie, tiny, sizeof(tiny), &type), B_OK);
	EXPECT_EQ(tiny[0], '\0');
	EXPECT_EQ(type, (type_code)B_BOOL_TYPE);
	EXPECT_EQ(PREFDisposeDataCookie(set, cookie), B_OK);
}

TEST_F(ListingsTest, DataListingReadsTheLiveMessage)
{
	PrefSet* set = Load("settings");
	int32 number = 1;
	ASSERT_EQ(PREFSetData(set, "a", &number, 4, B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "b", &number, 4, B_INT32_TYPE), B_OK);
	PrefDataCookie* cookie = NULL;
	char buffer[32];
	type_code type;
	ASSERT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), B_OK);
	EXPECT_STREQ(buffer, "a");
	// Added in the middle of the listing and still found. The cookie holds only an index into the
	// set's message, unlike the cookie of a set listing, which keeps the names of its first call.
	ASSERT_EQ(PREFSetData(set, "c", &number, 4, B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), B_OK);
	EXPECT_STREQ(buffer, "b");
	ASSERT_EQ(PREFListData(set, &cookie, buffer, sizeof(buffer), &type), B_OK);
	EXPECT_STREQ(buffer, "c");
	EXPECT_EQ(PREFDisposeDataCookie(set, cookie), B_OK);
}

TEST_F(ListingsTest, BadArguments)
{
	PrefSet* set = Load("settings");
	_PREFSetIterator* iterator = NULL;
	PrefDataCookie* dataCookie = NULL;
	char buffer[8];
	type_code type;
	// The calls run while the array is being initialised, before any check. They share the two
	// cookies, so one look at each afterwards covers them all.
	struct Case {
		const char* what;
		status_t result;
	} cases[] = {
		{"apps: no app", PREFListApplications(NULL, true, &iterator, buffer, 8)},
		{"apps: no cookie", PREFListApplications(fApp, true, NULL, buffer, 8)},
		{"apps: no buffer", PREFListApplications(fApp, true, &iterator, NULL, 8)},
		{"apps: size 0", PREFListApplications(fApp, true, &iterator, buffer, 0)},
		{"apps: size -1", PREFListApplications(fApp, true, &iterator, buffer, -1)},
		{"sets: no app", PREFListSets(NULL, true, &iterator, buffer, 8)},
		{"sets: no cookie", PREFListSets(fApp, true, NULL, buffer, 8)},
		{"sets: no buffer", PREFListSets(fApp, true, &iterator, NULL, 8)},
		{"sets: size 0", PREFListSets(fApp, true, &iterator, buffer, 0)},
		{"data: no set", PREFListData(NULL, &dataCookie, buffer, 8, &type)},
		{"data: no cookie", PREFListData(set, NULL, buffer, 8, &type)},
		{"data: no buffer", PREFListData(set, &dataCookie, NULL, 8, &type)},
		{"data: size 0", PREFListData(set, &dataCookie, buffer, 0, &type)},
		{"data: no type", PREFListData(set, &dataCookie, buffer, 8, NULL)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		EXPECT_EQ(test.result, B_BAD_VALUE);
	}
	// No cookie was made by a refused call.
	EXPECT_EQ(iterator, nullptr);
	EXPECT_EQ(dataCookie, nullptr);

	// Disposing of a NULL cookie gives B_ERROR, not the B_BAD_VALUE of the listing calls.
	EXPECT_EQ(PREFDisposeApplicationCookie(fApp, NULL), B_ERROR);
	EXPECT_EQ(PREFDisposeSetCookie(fApp, NULL), B_ERROR);
	EXPECT_EQ(PREFDisposeDataCookie(set, NULL), B_ERROR);
}

TEST_F(ListingsTest, UninitialisedStore)
{
	// Ends the only registered application, which leaves the store without its lock. fApp is not
	// to be used from here on, hence the zeroed records made below.
	ASSERT_EQ(PREFShutdown(fApp), B_OK);
	PrefApp fake{};
	fake.name = const_cast<char*>(kApp);
	PrefSet fakeSet{};
	_PREFSetIterator* iterator = NULL;
	PrefDataCookie* dataCookie = NULL;
	char buffer[8];
	type_code type;
	// Applications checks its arguments under the lock; the other two before it.
	EXPECT_EQ(PREFListApplications(NULL, true, &iterator, buffer, 8), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFListApplications(&fake, true, &iterator, buffer, 8), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFListSets(NULL, true, &iterator, buffer, 8), B_BAD_VALUE);
	EXPECT_EQ(PREFListSets(&fake, true, &iterator, buffer, 8), PREF_ERR_NO_LOCK);
	// Size 0 is refused before the lock is tried; with a valid size the next call gets as far as
	// the lock.
	EXPECT_EQ(PREFListData(&fakeSet, &dataCookie, buffer, 0, &type), B_BAD_VALUE);
	EXPECT_EQ(PREFListData(&fakeSet, &dataCookie, buffer, 8, &type), PREF_ERR_NO_LOCK);
	EXPECT_EQ(iterator, nullptr);
	EXPECT_EQ(dataCookie, nullptr);
}

}	// namespace
