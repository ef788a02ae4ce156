// The program image and libprefs.so.1 in two processes on the same set: values saved by
// either are loaded by the other, and a transaction in one keeps the other's waiting.
// Whether the image serves the store itself or, with the library found as its libprefs.so
// add-on, forwards every call to it, both are one store on one file with one lock. Each
// side loads its library by path, as another program would.
#include "ChildProcess.h"

#include <libprefs.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "x-test-interop";
const char kSet[] = "shared";
const char kStartupLines[] = "creating x-vnd.korvane-Morphodrome\nset_name = settings\nloading!\n";

// The PREF functions of one library, looked up by name.
struct Store {
	decltype(&PREFInit) init;
	decltype(&PREFLoadSet) loadSet;
	decltype(&PREFSaveSet) saveSet;
	decltype(&PREFReloadSet) reloadSet;
	decltype(&PREFSetData) setData;
	decltype(&PREFGetData) getData;
	decltype(&PREFBeginTransaction) beginTransaction;
	decltype(&PREFEndTransaction) endTransaction;
	bigtime_t* pollInterval;
};

bool
open_store(const char* path, int mode, Store* store)
{
	void* library = dlopen(path, RTLD_NOW | mode);
	if (library == NULL) {
		fprintf(stderr, "%s\n", dlerror());
		return false;
	}
	auto find = [&](auto& entry, const char* name) {
		entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
		return entry != NULL;
	};
	return find(store->init, "PREFInit") && find(store->loadSet, "PREFLoadSet")
		&& find(store->saveSet, "PREFSaveSet") && find(store->reloadSet, "PREFReloadSet")
		&& find(store->setData, "PREFSetData") && find(store->getData, "PREFGetData")
		&& find(store->beginTransaction, "PREFBeginTransaction")
		&& find(store->endTransaction, "PREFEndTransaction")
		&& find(store->pollInterval, "POLL_INTERVAL");
}

int32
stored_int(const Store& store, PrefSet* set, const char* key)
{
	const void* data;
	ssize_t size;
	type_code type;
	if (store.getData(set, key, &data, &size, &type) != B_OK || size != sizeof(int32))
		return -1;
	int32 value;
	memcpy(&value, data, sizeof(value));
	return value;
}

status_t
store_int(const Store& store, PrefSet* set, const char* key, int32 value)
{
	return store.setData(set, key, &value, sizeof(value), B_INT32_TYPE);
}

// A one-byte note from one side to the other.
struct Channel {
	int ends[2];
	Channel()
	{
		if (pipe(ends) != 0)
			abort();
	}
	~Channel()
	{
		close(ends[0]);
		close(ends[1]);
	}
	bool Send() { return write(ends[1], "n", 1) == 1; }
	// False when none came within a generous limit: the other side failed.
	bool Receive()
	{
		char note;
		return Arrives(20000) && read(ends[0], &note, 1) == 1;
	}
	// Whether a note arrives within the time, without taking it.
	bool Arrives(int milliseconds)
	{
		struct pollfd wait = {ends[0], POLLIN, 0};
		return poll(&wait, 1, milliseconds) == 1;
	}
};

class LibraryInteropTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "prefs-interop-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		setenv("XDG_CONFIG_HOME", fRoot.c_str(), 1);
		setenv("COMMON_SETTINGS_DIRECTORY", fRoot.c_str(), 1);
		unsetenv("POLL_INTERVAL");
		unsetenv("LIBRARY_PATH");
	}

	void TearDown() override { fs::remove_all(fRoot); }

	void RunBothWays(bool bound);

	std::string fRoot;
};

void
LibraryInteropTest::RunBothWays(bool bound)
{
	Channel libraryDone, imageDone, libraryRead, holding, waiting, gotIt;

	// The program image, loaded as the clock's executable loads it.
	ChildProcess image([&] {
		int failures = 0;
		if (bound)
			setenv("LIBRARY_PATH", MORPHODROME_OUTPUT_DIR, 1);
		// Read by the store's first PREFInit, which the image's start-up makes.
		setenv("POLL_INTERVAL", "7", 1);
		Store store;
		CHILD_CHECK(open_store(MORPHODROME_LIBRARY, RTLD_GLOBAL, &store));
		if (failures != 0)
			return failures;
		// Bound, the image has loaded the library, whose store read the period, and the
		// image's exported period says so.
		void* library = dlopen(PREFS_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
		CHILD_CHECK((library != NULL) == bound);
		CHILD_CHECK(*store.pollInterval == 7000000);

		PrefApp* app = NULL;
		PrefSet* set = NULL;
		CHILD_CHECK(libraryDone.Receive());
		CHILD_CHECK(store.init(kApp, &app) == B_OK);
		// A period set in the image's variable is the one the library's listeners read
		// from the next call on (PREFInit itself reads the environment's again).
		__atomic_store_n(store.pollInterval, 123456, __ATOMIC_RELAXED);
		CHILD_CHECK(store.loadSet(app, kSet, true, &set) == B_OK);
		if (library != NULL) {
			auto period = static_cast<bigtime_t*>(dlsym(library, "POLL_INTERVAL"));
			CHILD_CHECK(period != store.pollInterval);
			CHILD_CHECK(period != NULL && *period == 123456);
		}
		CHILD_CHECK(stored_int(store, set, "from the library") == 1);
		CHILD_CHECK(store_int(store, set, "from the image", 2) == B_OK);
		CHILD_CHECK(store.saveSet(set) == B_OK);
		CHILD_CHECK(imageDone.Send());

		// Holds the set's file while the other side asks for it.
		CHILD_CHECK(libraryRead.Receive());
		PrefTransaction* transaction = NULL;
		CHILD_CHECK(store.beginTransaction(set, &transaction) == B_OK);
		CHILD_CHECK(holding.Send());
		CHILD_CHECK(waiting.Receive());
		CHILD_CHECK(!gotIt.Arrives(300));
		CHILD_CHECK(store.reloadSet(set) == B_OK);
		CHILD_CHECK(store_int(store, set, "held by the image", 3) == B_OK);
		CHILD_CHECK(store.saveSet(set) == B_OK);
		CHILD_CHECK(store.endTransaction(transaction) == B_OK);
		return failures;
	});

	// Another program, linked with the library alone.
	ChildProcess library([&] {
		int failures = 0;
		Store store;
		CHILD_CHECK(open_store(PREFS_LIBRARY, RTLD_LOCAL, &store));
		if (failures != 0)
			return failures;
		PrefApp* app = NULL;
		PrefSet* set = NULL;
		CHILD_CHECK(store.init(kApp, &app) == B_OK);
		CHILD_CHECK(store.loadSet(app, kSet, true, &set) == B_OK);
		CHILD_CHECK(store_int(store, set, "from the library", 1) == B_OK);
		CHILD_CHECK(store.saveSet(set) == B_OK);
		CHILD_CHECK(libraryDone.Send());

		CHILD_CHECK(imageDone.Receive());
		CHILD_CHECK(store.reloadSet(set) == B_OK);
		CHILD_CHECK(stored_int(store, set, "from the image") == 2);
		CHILD_CHECK(libraryRead.Send());

		CHILD_CHECK(holding.Receive());
		CHILD_CHECK(waiting.Send());
		PrefTransaction* transaction = NULL;
		CHILD_CHECK(store.beginTransaction(set, &transaction) == B_OK);
		CHILD_CHECK(gotIt.Send());
		// Begun only once the image had saved and let go.
		CHILD_CHECK(store.reloadSet(set) == B_OK);
		CHILD_CHECK(stored_int(store, set, "held by the image") == 3);
		CHILD_CHECK(store.endTransaction(transaction) == B_OK);
		return failures;
	});

	EXPECT_TRUE(library.Wait()) << library.Errors();
	EXPECT_TRUE(image.Wait()) << image.Errors();
	// The image's start-up speaks; the library never does.
	EXPECT_EQ(image.Output(), kStartupLines);
	EXPECT_EQ(library.Output(), "");
}

}	// namespace

TEST_F(LibraryInteropTest, ImageBoundToTheLibraryAndTheLibraryShareOneStore)
{
	RunBothWays(true);
}

TEST_F(LibraryInteropTest, ImageWithItsOwnStoreAndTheLibraryShareOneStore)
{
	RunBothWays(false);
}
