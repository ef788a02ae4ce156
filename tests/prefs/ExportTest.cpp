// The program's shared image exports the PREF functions with C linkage and POLL_INTERVAL,
// so that other programs can load it and call the store by name.
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

typedef const char* (*VersionFunction)(int32*, int32*);
typedef status_t (*InitFunction)(const char*, void**);
typedef status_t (*ShutdownFunction)(void*);

// Runs in a child of its own: loading the image runs its static initialisers.
int
load_and_call(const char* settings)
{
	setenv("XDG_CONFIG_HOME", settings, 1);
	setenv("COMMON_SETTINGS_DIRECTORY", settings, 1);
	unsetenv("LIBRARY_PATH");
	unsetenv("POLL_INTERVAL");

	void* image = dlopen(MORPHODROME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
	if (image == NULL) {
		fprintf(stderr, "dlopen: %s\n", dlerror());
		return 1;
	}
	auto version = (VersionFunction)dlsym(image, "PREFVersion");
	auto init = (InitFunction)dlsym(image, "PREFInit");
	auto shutdown = (ShutdownFunction)dlsym(image, "PREFShutdown");
	auto period = (bigtime_t*)dlsym(image, "POLL_INTERVAL");
	if (version == NULL || init == NULL || shutdown == NULL || period == NULL) {
		fprintf(stderr, "missing symbol: %s\n", dlerror());
		return 2;
	}

	int32 major = 0;
	int32 minor = 0;
	const char* text = version(&major, &minor);
	if (text == NULL || strcmp(text, "simple libprefs.so version 1.2.4") != 0
			|| major != 123 || minor != 120)
		return 3;
	if (*period != 9000000)
		return 4;

	// The exported period is the one the store sets.
	setenv("POLL_INTERVAL", "5", 1);
	void* app = NULL;
	if (init("x-test-export", &app) != B_OK || app == NULL)
		return 5;
	if (*period != 5000000)
		return 6;
	if (shutdown(app) != B_OK)
		return 7;
	return 0;
}

TEST(ExportTest, PrefFunctionsAndPollIntervalByName)
{
	std::string pattern = (std::filesystem::temp_directory_path() / "export-XXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);

	fflush(stdout);
	fflush(stderr);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0)
		_exit(load_and_call(pattern.c_str()));
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);

	std::error_code ignored;
	std::filesystem::remove_all(pattern, ignored);
}

}	// namespace
