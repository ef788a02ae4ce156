/*
 * Tests find_directory() against a scratch tree: which environment variable decides the user and
 * the common settings directory, what the create flag makes on disk, and which status a failure
 * gives. The tests place paths under a TempDir, put them into the environment through
 * ScopedVariables objects that stay in scope across the call, and then compare the returned BPath
 * with the expected string. The disk is checked separately with stat(), so a correct path alone
 * does not pass for a created directory.
 */
#include <FindDirectory.h>
#include <Path.h>

#include "ScopedVariables.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

bool is_directory(const std::string& path)
{
	// A missing path and a path of another kind both give false; a link to a directory gives true,
	// since stat() follows it.
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST(FindDirectory, ChoosesTheDirectoryFromTheEnvironment)
{
	TempDir dir;
	ASSERT_FALSE(dir.Path().empty());
	// The table keeps c_str() pointers into these strings, so they must outlive it and stay
	// unchanged.
	std::string home = dir / "home";
	std::string config = dir / "config";
	std::string common = dir / "common";
	struct Case {
		directory_which which;
		const char* home;
		const char* xdg;
		const char* common;
		std::string expected;
	};
	const Case cases[] = {
		{B_USER_SETTINGS_DIRECTORY, home.c_str(), config.c_str(), NULL, config},
		{B_USER_SETTINGS_DIRECTORY, home.c_str(), NULL, NULL, home + "/.config"},
		// A relative XDG_CONFIG_HOME is not to be used.
		{B_USER_SETTINGS_DIRECTORY, home.c_str(), "relative/config", NULL, home + "/.config"},
		{B_USER_SETTINGS_DIRECTORY, home.c_str(), "", NULL, home + "/.config"},
		{B_COMMON_SETTINGS_DIRECTORY, home.c_str(), config.c_str(), common.c_str(), common},
		// The configured installation's state directory.
		{B_COMMON_SETTINGS_DIRECTORY, home.c_str(), NULL, NULL,
			CONFIGURED_STATE_DIRECTORY "/lib/morphodrome"},
	};
	for (const Case& c : cases) {
		ScopedVariables h("HOME", c.home);
		ScopedVariables x("XDG_CONFIG_HOME", c.xdg);
		ScopedVariables s("COMMON_SETTINGS_DIRECTORY", c.common);
		BPath path;
		// Has to be fatal: an unset BPath returns NULL from Path(), which cannot be compared with
		// a std::string.
		ASSERT_EQ(B_OK, find_directory(c.which, &path, false)) << c.expected;
		EXPECT_EQ(c.expected, path.Path());
	}
	// Without create nothing was made.
	EXPECT_FALSE(is_directory(config));
	EXPECT_FALSE(is_directory(home));
}

TEST(FindDirectory, CreateMakesMissingParents)
{
	TempDir dir;
	std::string config = dir / "deep/er/config";
	std::string common = dir / "var/lib/morphodrome/";
	ScopedVariables x("XDG_CONFIG_HOME", config.c_str());
	ScopedVariables s("COMMON_SETTINGS_DIRECTORY", common.c_str());

	BPath path;
	// A fixed mask makes the mode checked below predictable: 0777 without 022 is 0755. It is
	// restored before the first ASSERT, which could leave the function early.
	mode_t oldMask = umask(022);
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, true);
	umask(oldMask);
	ASSERT_EQ(B_OK, status);
	EXPECT_EQ(config, path.Path());
	EXPECT_TRUE(is_directory(config));
	struct stat st;
	ASSERT_EQ(0, stat(config.c_str(), &st));
	EXPECT_EQ(0755u, st.st_mode & 0777) << std::oct << (st.st_mode & 0777);

	ASSERT_EQ(B_OK, find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, true));
	// The variable ended in a slash, but the returned path does not.
	EXPECT_EQ(dir / "var/lib/morphodrome", path.Path());
	EXPECT_TRUE(is_directory(dir / "var/lib/morphodrome"));

	// Asking again when it exists is fine.
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
}

TEST(FindDirectory, Failures)
{
	TempDir dir;
	std::string file = dir / "file";
	std::ofstream(file) << "x";

	BPath path;
	{
		ScopedVariables x("XDG_CONFIG_HOME", (file + "/config").c_str());
		EXPECT_EQ(B_NOT_A_DIRECTORY, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	}
	{
		// Here the last component itself is the regular file; above it was the parent.
		ScopedVariables x("XDG_CONFIG_HOME", file.c_str());
		EXPECT_EQ(B_NOT_A_DIRECTORY, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	}
	EXPECT_EQ(B_BAD_VALUE, find_directory(B_USER_SETTINGS_DIRECTORY, NULL, false));
	EXPECT_EQ(B_BAD_VALUE, find_directory((directory_which)1, &path, false));

	// Root may write regardless of mode bits, so mode 0500 would not stop it from creating the
	// directory.
	if (geteuid() != 0) {
		std::string locked = dir / "locked";
		ASSERT_EQ(0, mkdir(locked.c_str(), 0500));
		ScopedVariables s("COMMON_SETTINGS_DIRECTORY", (locked + "/common").c_str());
		EXPECT_EQ(B_PERMISSION_DENIED,
			find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, true));
		chmod(locked.c_str(), 0700);
	}
}
