// A settings directory of the test's own, named by the store's user settings and by HOME,
// where a subclass opens the clock's set as a program does; removed with all it holds
// afterwards. The built-in store is under test, not whatever add-on the environment names.
#ifndef SETTINGS_DIRECTORY_FIXTURE_H
#define SETTINGS_DIRECTORY_FIXTURE_H

#include "StoredSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

class SettingsDirectoryFixture : public ::testing::Test {
protected:
	// The directory's name starts with the prefix.
	explicit SettingsDirectoryFixture(const char* prefix) : fPrefix(prefix) {}

	void SetUp() override
	{
		unsetenv("LIBRARY_PATH");
		std::string pattern = (std::filesystem::temp_directory_path()
			/ (std::string(fPrefix) + "-XXXXXX")).string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		setenv("XDG_CONFIG_HOME", fRoot.c_str(), 1);
		setenv("HOME", fRoot.c_str(), 1);
		Open();
	}

	void TearDown() override
	{
		Close();
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	// Opens the store and the clock's set; closes what is open.
	virtual void Open() = 0;
	virtual void Close() = 0;

	std::string SetFile() const
	{
		return fRoot + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET;
	}

	std::string fRoot;

private:
	const char* fPrefix;
};

#endif
