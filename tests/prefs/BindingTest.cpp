// Binding to a libprefs.so add-on. The outcome is settled once per process, so every case
// runs in a forked child whose output is captured.
#include "ChildProcess.h"
#include "LibprefsBinding.h"
#include "PrefsPrivate.h"
#include "addons/FixtureControl.h"

#include <Errors.h>
#include <image.h>

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The add-ons are built into folders beside this test.
std::string
test_directory()
{
	// The path comes from the running binary, not from the working directory, so a chdir() does
	// not change it.
	return fs::canonical("/proc/self/exe").parent_path().string();
}

std::string
addon(const char* folder)
{
	return test_directory() + "/" + folder;
}

// Looks the name up among the image's code symbols. The cast is unchecked, so Function must match
// the signature the fixture really has. An absent symbol gives NULL, which callers test before
// calling.
template<typename Function>
Function
fixture_function(image_id image, const char* name)
{
	void* address = NULL;
	if (get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &address) != B_OK)
		return NULL;
	return reinterpret_cast<Function>(address);
}

// Which add-on serves the store, or "" for the built-in one.
std::string
serving_addon()
{
	// Only a positive image id stands for a bound add-on; the failed bindings in these tests leave
	// a negative value here.
	if (gLibprefsImage <= 0)
		return "";
	auto name = fixture_function<FixtureNameFunc>(gLibprefsImage, "fixture_name");
	// The "?" keeps a bound library without fixture_name apart from the built-in store's "".
	return name != NULL ? name() : "?";
}

// Runs body in a child with LIBRARY_PATH set (or unset, for NULL) and settings of its own.
ChildProcess
run_with_library_path(const char* libraryPath, const std::function<int()>& body)
{
	// The fork happens inside the constructor, so libraryPath may point into a temporary of the
	// caller's expression: it is still alive when the child reads it. Returning the object
	// directly also matters, as ChildProcess cannot be copied.
	return ChildProcess([=] {
		if (libraryPath != NULL)
			setenv("LIBRARY_PATH", libraryPath, 1);
		else
			unsetenv("LIBRARY_PATH");
		// mkdtemp() replaces the X's in place, which is why it gets the string's own buffer.
		std::string settings = (fs::temp_directory_path() / "prefs-binding-XXXXXX").string();
		if (mkdtemp(settings.data()) == NULL)
			return 1;
		// Both variables name the same fresh directory and are set before body runs, so its first
		// PREF call already sees them.
		setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
		setenv("COMMON_SETTINGS_DIRECTORY", settings.c_str(), 1);
		// body has to return rather than exit, or the directory stays behind.
		int failures = body();
		fs::remove_all(settings);
		return failures;
	});
}

}	// namespace

TEST(Binding, WithoutAnAddOnTheBuiltInStoreServesForGood)
{
	ChildProcess child = run_with_library_path(NULL, [] {
		int failures = 0;
		PrefApp* app = NULL;
		CHILD_CHECK(PREFInit("x-test-binding", &app) == B_OK);
		CHILD_CHECK(gLibprefsImage < 0);
		CHILD_CHECK(gAppList == app && app != NULL);
		int32 outcome = gLibprefsImage;

		// Final: an add-on that appears later is never looked for.
		setenv("LIBRARY_PATH", addon("addon-complete").c_str(), 1);
		// LIBRARY_PATH now names a complete add-on, so a second search would bind it and change
		// the answer.
		CHILD_CHECK(bind_libprefs() == outcome);
		CHILD_CHECK(PREFShutdown(app) == B_OK);
		CHILD_CHECK(gLibprefsImage == outcome);
		std::string loaded = addon("addon-complete") + "/libprefs.so";
		// RTLD_NOLOAD yields a handle only for a library that is already loaded. NULL therefore
		// shows that the add-on was never opened, and the check does not load it itself.
		CHILD_CHECK(dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD) == NULL);
		return failures;
	});
	// Wait() must come before Errors() and Output(), because it is what fills them.
	EXPECT_TRUE(child.Wait()) << child.Errors();
	EXPECT_EQ(child.Output(), "");
}

TEST(Binding, EveryCallReachesTheAddOnUnchanged)
{
	ChildProcess child = run_with_library_path(addon("addon-complete").c_str(), [] {
		int failures = 0;
		// Binding comes first because the fixture's own functions can be looked up only once
		// gLibprefsImage holds the loaded image.
		CHILD_CHECK(bind_libprefs() == B_OK);
		CHILD_CHECK(serving_addon() == "complete");
		auto answer = fixture_function<FixtureAnswerFunc>(gLibprefsImage, "fixture_answer");
		auto callCount = fixture_function<FixtureCallCountFunc>(gLibprefsImage,
			"fixture_call_count");
		auto callAt = fixture_function<FixtureCallFunc>(gLibprefsImage, "fixture_call");
		CHILD_CHECK(answer != NULL && callCount != NULL && callAt != NULL);
		// The loop below calls through these three pointers, so a missing one ends the child here
		// with a count instead of a crash.
		if (failures != 0)
			return failures;

		// Made-up handles: the add-on only records them, the store must not touch them.
		auto app = reinterpret_cast<PrefApp*>(0x1100);
		auto set = reinterpret_cast<PrefSet*>(0x2200);
		auto transaction = reinterpret_cast<PrefTransaction*>(0x3300);
		auto iterator = reinterpret_cast<_PREFSetIterator*>(0x4400);
		auto dataCookie = reinterpret_cast<PrefDataCookie*>(0x5500);
		// Only the addresses of these variables are passed and compared; the test never reads
		// their values, so they stay uninitialised.
		PrefApp* appOut;
		PrefSet* setOut;
		PrefTransaction* transactionOut;
		_PREFSetIterator* iteratorOut;
		PrefDataCookie* dataCookieOut;
		const void* dataOut;
		ssize_t sizeOut;
		type_code typeOut;
		char name[16];
		int32 major;
		int32 minor;
		const char* text = "payload";
		PrefListenFunc listener = [](PrefSet*, void*) {};
		static char version[] = "fixture 9.1";
		static int messageTarget;
		BMessage* message = reinterpret_cast<BMessage*>(&messageTarget);

		// Results and expected arguments go through the same conversion, so pointers, flags and
		// negative numbers all compare as one word type.
		auto w = [](auto value) { return fixture_word(value); };
		// The call is stored as a function so that the loop can set the add-on's answer before
		// making it. The arguments are listed in the order of the parameters.
		struct Case {
			const char* function;
			std::function<uintptr_t()> call;
			std::vector<uintptr_t> arguments;
		};
		// Expected numbers are cast to the parameter's type, as -5 to ssize_t and -3 to int32, so
		// that both sides are widened alike. The negative sizes also show that they are passed on
		// without being checked.
		const std::vector<Case> cases = {
			{"PREFVersion", [&] { return w(PREFVersion(&major, &minor)); }, {w(&major), w(&minor)}},
			{"PREFInit", [&] { return w(PREFInit(text, &appOut)); }, {w(text), w(&appOut)}},
			{"PREFShutdown", [&] { return w(PREFShutdown(app)); }, {w(app)}},
			{"PREFLoadSet", [&] { return w(PREFLoadSet(app, text, false, &setOut)); },
				{w(app), w(text), w(false), w(&setOut)}},
			{"PREFSaveSet", [&] { return w(PREFSaveSet(set)); }, {w(set)}},
			{"PREFReloadSet", [&] { return w(PREFReloadSet(set)); }, {w(set)}},
			{"PREFDisposeSet", [&] { return w(PREFDisposeSet(&setOut)); }, {w(&setOut)}},
			{"PREFSetData", [&] { return w(PREFSetData(set, text, name, -5, B_RECT_TYPE)); },
				{w(set), w(text), w(name), w((ssize_t)-5), w(B_RECT_TYPE)}},
			{"PREFDelete", [&] { return w(PREFDelete(set, text)); }, {w(set), w(text)}},
			{"PREFGetData",
				[&] { return w(PREFGetData(set, text, &dataOut, &sizeOut, &typeOut)); },
				{w(set), w(text), w(&dataOut), w(&sizeOut), w(&typeOut)}},
			{"PREFGetMessage", [&] { return w(PREFGetMessage(set)); }, {w(set)}},
			{"PREFListApplications",
				[&] { return w(PREFListApplications(app, true, &iteratorOut, name, 16)); },
				{w(app), w(true), w(&iteratorOut), w(name), w((int32)16)}},
			{"PREFDisposeApplicationCookie",
				[&] { return w(PREFDisposeApplicationCookie(app, iterator)); },
				{w(app), w(iterator)}},
			{"PREFListSets", [&] { return w(PREFListSets(app, false, &iteratorOut, name, -3)); },
				{w(app), w(false), w(&iteratorOut), w(name), w((int32)-3)}},
			{"PREFDisposeSetCookie", [&] { return w(PREFDisposeSetCookie(app, iterator)); },
				{w(app), w(iterator)}},
			{"PREFBeginTransaction", [&] { return w(PREFBeginTransaction(set, &transactionOut)); },
				{w(set), w(&transactionOut)}},
			{"PREFEndTransaction", [&] { return w(PREFEndTransaction(transaction)); },
				{w(transaction)}},
			{"PREFListen", [&] { return w(PREFListen(set, listener, name)); },
				{w(set), w(listener), w(name)}},
			{"PREFListData",
				[&] { return w(PREFListData(set, &dataCookieOut, name, 16, &typeOut)); },
				{w(set), w(&dataCookieOut), w(name), w((int32)16), w(&typeOut)}},
			{"PREFDisposeDataCookie", [&] { return w(PREFDisposeDataCookie(set, dataCookie)); },
				{w(set), w(dataCookie)}},
			{"PREFRemoveApp", [&] { return w(PREFRemoveApp(app)); }, {w(app)}},
			{"PREFRemoveSet", [&] { return w(PREFRemoveSet(set)); }, {w(set)}},
		};

		// The index selects both the case and the recorded call, so each case must reach the
		// add-on exactly once and nothing may be recorded earlier. The codes alternate in sign:
		// case 0 answers 0x7000, case 1 answers -0x7001, case 2 answers 0x7002. A result left over
		// from the previous case therefore cannot match.
		for (size_t i = 0; i < cases.size(); i++) {
			const Case& test = cases[i];
			// A distinct answer per call, some of them codes the store never gives.
			status_t code = (status_t)(0x7000 + i) * (i % 2 == 0 ? 1 : -1);
			// PREFVersion returns text and gets the version string. The other cases get the
			// message pointer, though only PREFGetMessage's result is compared with it.
			void* pointer = strcmp(test.function, "PREFVersion") == 0 ? (void*)version
				: (void*)message;
			answer(code, pointer);
			uintptr_t result = test.call();
			bool returnsPointer = strcmp(test.function, "PREFVersion") == 0
				|| strcmp(test.function, "PREFGetMessage") == 0;
			if (returnsPointer)
				CHILD_CHECK(result == w(pointer));
			else
				CHILD_CHECK(result == w(code));

			const FixtureCall* call = callAt((int32)i);
			CHILD_CHECK(call != NULL);
			if (call == NULL)
				continue;
			if (strcmp(call->function, test.function) != 0) {
				fprintf(stderr, "call %zu went to %s, not %s\n", i, call->function,
					test.function);
				failures++;
				// The arguments of a different function would say nothing about this case, so they
				// are not compared.
				continue;
			}
			CHILD_CHECK(call->argumentCount == (int32)test.arguments.size());
			for (size_t a = 0; a < test.arguments.size(); a++) {
				if (call->arguments[a] != test.arguments[a]) {
					fprintf(stderr, "%s: argument %zu changed\n", test.function, a);
					failures++;
				}
			}
		}
		// An extra call after the last case would escape the loop's checks by index; the total
		// catches it.
		CHILD_CHECK(callCount() == (int32)cases.size());

		// Nothing of the built-in store was set up or touched.
		CHILD_CHECK(gAppList == NULL);
		CHILD_CHECK(prefs_sem() == -1);
		CHILD_CHECK(trans_sem() == -1);
		return failures;
	});
	EXPECT_TRUE(child.Wait()) << child.Errors();
	EXPECT_EQ(child.Output(), "");
}

// An add-on that lacks an entry is loaded, named once, and never used.
TEST(Binding, MissingEntryIsNamedOnceAndTheBuiltInStoreServes)
{
	struct Case {
		const char* folder;
		const char* output;
	};
	// The output is compared whole, so naming the entry a second time would fail as surely as not
	// naming it.
	const Case cases[] = {
		{"addon-no-removeset", "PREFRemoveSet\n"},
		{"addon-no-version", "PREFVersion\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.folder);
		std::string folder = addon(test.folder);
		ChildProcess child = run_with_library_path(folder.c_str(), [&] {
			int failures = 0;
			PrefApp* app = NULL;
			// No explicit bind_libprefs() here: the first PREF call has to settle the binding by
			// itself.
			CHILD_CHECK(PREFInit("x-test-binding", &app) == B_OK);
			CHILD_CHECK(gLibprefsImage == B_ERROR);
			CHILD_CHECK(gAppList == app && app != NULL);
			PrefSet* set = NULL;
			CHILD_CHECK(PREFLoadSet(app, "set", true, &set) == B_OK);
			// This call and PREFVersion below are the entries that the two add-ons are reported to
			// lack, so the built-in store is seen to answer for both.
			CHILD_CHECK(PREFRemoveSet(set) == B_OK);
			int32 major = 0;
			int32 minor = 0;
			PREFVersion(&major, &minor);
			CHILD_CHECK(PREFShutdown(app) == B_OK);

			// Still loaded, and it saw none of the calls.
			std::string path = folder + "/libprefs.so";
			void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
			CHILD_CHECK(handle != NULL);
			if (handle != NULL) {
				// The counter is looked up through the dlopen() handle because gLibprefsImage
				// holds an error here, not an image.
				auto count = reinterpret_cast<FixtureCallCountFunc>(
					dlsym(handle, "fixture_call_count"));
				CHILD_CHECK(count != NULL && count() == 0);
			}
			return failures;
		});
		EXPECT_TRUE(child.Wait()) << child.Errors();
		EXPECT_EQ(child.Output(), test.output);
	}
}

// Which entry of LIBRARY_PATH ends the search.
TEST(Binding, SearchOrderOfLibraryPath)
{
	std::string complete = addon("addon-complete");
	std::string other = addon("addon-other");
	std::string noVersion = addon("addon-no-version");

	// "%A/" joins the executable's directory (its slash kept) with the entry from its '/';
	// the result, "/" and "libprefs.so" and the NUL must fit 1024 bytes.
	size_t directoryLength = test_directory().size() + 1;
	// With a directory of 100 characters including its slash, fixed is 100 + 12 + 12 + 1 = 125.
	// The first path below then gets 899 extra slashes and fills exactly 1024 bytes with its NUL;
	// the second needs 1025. Repeated slashes count as one in a path, so the padded entry still
	// names addon-other.
	size_t fixed = directoryLength + strlen("/addon-other") + strlen("/libprefs.so") + 1;
	// The subtractions below are unsigned and would wrap to an enormous padding if the directory
	// were too long.
	ASSERT_LT(fixed, (size_t)PREF_PATH_SIZE);
	std::string fits = "%A/" + std::string(PREF_PATH_SIZE - fixed, '/') + "addon-other";
	std::string tooLong = "%A/" + std::string(PREF_PATH_SIZE - fixed + 1, '/') + "addon-other";
	std::string farTooLong = "%A/" + std::string(3 * PREF_PATH_SIZE, 'x');

	struct Case {
		std::string libraryPath;
		std::string servedBy;
		std::string output;
	};
	// Where a second add-on follows, it differs from the expected one, so the name served tells
	// which entry was taken. An empty servedBy means that the built-in store serves.
	const Case cases[] = {
		{complete, "complete", ""},
		{"/no/such/folder:" + other + ":" + complete, "other", ""},
		{":" + complete, "complete", ""},
		{complete + "::", "complete", ""},
		{"%A/addon-other", "other", ""},
		{"%A/no-such-folder:%A/addon-complete", "complete", ""},
		// Taken literally: a folder named "%Alib" in the working directory.
		{"%Alib:" + complete, "other", ""},
		// The first add-on that loads ends the search, bound or not.
		{noVersion + ":" + complete, "", "PREFVersion\n"},
		{"/no/such/folder::", "", ""},
		{fits + ":" + complete, "other", ""},
		{tooLong + ":" + complete, "complete", ""},
		{farTooLong + ":" + other, "other", ""},
	};
	std::string work = (fs::temp_directory_path() / "prefs-search-XXXXXX").string();
	ASSERT_NE(mkdtemp(work.data()), nullptr);
	// The link leads to addon-other, so if the literal entry were skipped, the next one would
	// serve and "complete" would give it away.
	fs::create_directory_symlink(other, work + "/%Alib");

	for (const Case& test : cases) {
		SCOPED_TRACE(test.libraryPath);
		ChildProcess child = run_with_library_path(test.libraryPath.c_str(), [&] {
			int failures = 0;
			// Relative entries resolve from here. The change stays in the child, so the test
			// runner keeps its own working directory.
			CHILD_CHECK(chdir(work.c_str()) == 0);
			bool bound = bind_libprefs() == B_OK;
			CHILD_CHECK(bound == !test.servedBy.empty());
			std::string served = serving_addon();
			if (served != test.servedBy) {
				fprintf(stderr, "served by \"%s\"\n", served.c_str());
				failures++;
			}
			if (!bound)
				CHILD_CHECK(gLibprefsImage < 0);
			return failures;
		});
		EXPECT_TRUE(child.Wait()) << child.Errors();
		EXPECT_EQ(child.Output(), test.output);
	}
	// This removes the %Alib link itself and leaves the add-on folder it points to alone.
	fs::remove_all(work);
}
