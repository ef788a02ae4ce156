/*
 * Gives each test a fresh temporary directory and points the settings of both sides at it. SetUp()
 * changes this process's environment for the store used directly, while Environment() passes the
 * same directories to the tool, so the two must agree. LoadSet() registers applications in this
 * process, and TearDown() shuts them down before it deletes the directory.
 */
#include "PrefsToolFixture.h"

#include "PrefsPrivate.h"

#include <fstream>
#include <sstream>

#include <stdlib.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

void
PrefsToolTest::SetUp()
{
	std::string pattern = (fs::temp_directory_path() / "prefs-tool-XXXXXX").string();
	// mkdtemp() writes the chosen name over the XXXXXX in place, so the pattern must be a writable
	// buffer.
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	fRoot = pattern;
	unsetenv("LIBRARY_PATH");
	setenv("XDG_CONFIG_HOME", UserSettings().c_str(), 1);
	setenv("COMMON_SETTINGS_DIRECTORY", CommonSettings().c_str(), 1);
}

void
PrefsToolTest::TearDown()
{
	// Every registration of this process ends with its test.
	while (gAppList != NULL) {
		// The loop relies on a shutdown taking the head off the list. A failure ends it, as the
		// same head would otherwise come up forever.
		if (PREFShutdown(gAppList) != B_OK)
			break;
	}
	// With an error code, remove_all() reports a failure there instead of throwing.
	std::error_code ignored;
	fs::remove_all(fRoot, ignored);
}

std::vector<std::string>
PrefsToolTest::Environment() const
{
	return {"HOME=" + fRoot, "XDG_CONFIG_HOME=" + UserSettings(),
		"COMMON_SETTINGS_DIRECTORY=" + CommonSettings()};
}

ProcessResult
PrefsToolTest::Tool(const std::vector<std::string>& arguments, const std::string& input)
{
	return run_process(MORPHODROME_PREFS_TOOL, arguments, Environment(), input);
}

std::string
PrefsToolTest::File(const std::string& path) const
{
	std::ifstream stream(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << stream.rdbuf();
	return bytes.str();
}

std::string
PrefsToolTest::Tree() const
{
	std::ostringstream tree;
	for (const auto& entry : fs::recursive_directory_iterator(fRoot)) {
		struct stat info;
		// lstat() describes a link itself, not its target.
		if (lstat(entry.path().c_str(), &info) != 0)
			continue;
		tree << entry.path().string() << " " << (info.st_mode & S_IFMT) << " " << info.st_size
			<< " " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
		// Reading is kept to regular files, since opening a FIFO without a writer would block.
		if (S_ISREG(info.st_mode))
			tree << " " << File(entry.path());
		tree << "\n";
	}
	return tree.str();
}

PrefSet*
PrefsToolTest::LoadSet(const std::string& app, const std::string& set, bool user)
{
	PrefApp* registration = NULL;
	PrefSet* loaded = NULL;
	if (PREFInit(app.c_str(), &registration) != B_OK)
		return NULL;
	if (PREFLoadSet(registration, set.c_str(), user, &loaded) != B_OK)
		return NULL;
	return loaded;
}
