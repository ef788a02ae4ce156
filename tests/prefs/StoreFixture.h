// A store of its own for each test: fresh settings directories, and everything shut down
// afterwards so that no record or lock leaks into the next test.
#ifndef STORE_FIXTURE_H
#define STORE_FIXTURE_H

#include "PrefsPrivate.h"
#include "Waits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

class StoreFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The built-in store is under test, not whatever add-on the environment names.
		unsetenv("LIBRARY_PATH");
		std::string pattern = (std::filesystem::temp_directory_path() / "prefs-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		setenv("XDG_CONFIG_HOME", UserSettings().c_str(), 1);
		setenv("COMMON_SETTINGS_DIRECTORY", CommonSettings().c_str(), 1);
	}

	void TearDown() override
	{
		while (gAppList != NULL) {
			if (PREFShutdown(gAppList) != B_OK)
				break;
		}
		EXPECT_EQ(gAppList, nullptr);
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string UserSettings() const { return fRoot + "/user"; }
	std::string CommonSettings() const { return fRoot + "/common"; }
	std::string UserAppDirectory(const std::string& app) const
	{
		return UserSettings() + "/_LP_" + app;
	}
	std::string CommonSetsDirectory(const std::string& app) const
	{
		return CommonSettings() + "/_LP_" + app + "/(libprefs common)";
	}

	std::string fRoot;
};

#endif
