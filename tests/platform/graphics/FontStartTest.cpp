// The font libraries read the environment as they start, on whatever thread first asks for
// a font, while the toolkit's start on another thread may change it: their start holds the
// environment lock. getenv is interposed here to see each read of a first font lookup.
#include "EnvironmentPrivate.h"
#include "FontEngine.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

std::atomic<bool> sWatching{false};
std::atomic<int> sReads{0};
std::atomic<int> sUnguardedReads{0};

}  // namespace

// As the C library's, over the same array; it notes whether the lock was held. A normal
// mutex locked by the calling thread itself refuses a try as well.
extern "C" char* getenv(const char* name)
{
	if (sWatching) {
		sReads++;
		std::mutex& lock = BPrivate::environment_lock();
		if (lock.try_lock()) {
			sUnguardedReads++;
			lock.unlock();
		}
	}
	size_t length = strlen(name);
	for (char** entry = environ; entry != NULL && *entry != NULL; entry++) {
		if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
			return *entry + length + 1;
	}
	return NULL;
}

TEST(FontStart, TheLibrariesReadTheEnvironmentOnlyUnderItsLock)
{
	// A child of its own: the libraries start once in a process.
	ChildProcess child([] {
		int failures = 0;
		std::thread first([] {
			sWatching = true;
			std::string family, style;
			BPrivate::resolve_system_font(BPrivate::kSystemPlain, &family, &style);
			sWatching = false;
		});
		first.join();
		CHILD_CHECK(sReads > 0);
		CHILD_CHECK(sUnguardedReads == 0);
		return failures;
	});
	EXPECT_TRUE(child.Wait()) << child.Errors();
}
