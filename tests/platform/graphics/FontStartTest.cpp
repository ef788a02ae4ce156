// The font libraries read the environment as they start, on whatever thread first asks for
// a font, while the toolkit's start on another thread may change it: their start holds the
// environment lock. getenv is interposed here to see each read of a first font lookup.
#include "EnvironmentPrivate.h"
#include "FontEngine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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
	int report[2];
	ASSERT_EQ(pipe(report), 0);
	fflush(stdout);
	fflush(stderr);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		std::thread first([] {
			sWatching = true;
			std::string family, style;
			BPrivate::resolve_system_font(BPrivate::kSystemPlain, &family, &style);
			sWatching = false;
		});
		first.join();
		int counts[2] = {sReads, sUnguardedReads};
		ssize_t written = write(report[1], counts, sizeof(counts));
		_exit(written == sizeof(counts) ? 0 : 1);
	}
	close(report[1]);
	int counts[2] = {-1, -1};
	ASSERT_EQ(read(report[0], counts, sizeof(counts)), (ssize_t)sizeof(counts));
	close(report[0]);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_GT(counts[0], 0) << "no read of the environment seen";
	EXPECT_EQ(counts[1], 0) << "reads made without the lock";
}
