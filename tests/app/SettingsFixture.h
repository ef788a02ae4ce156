// The program's store connection, opened on a settings directory of the test's own, as
// the program image's start-up opens it on the user's.
#ifndef SETTINGS_FIXTURE_H
#define SETTINGS_FIXTURE_H

#include "AppGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

class SettingsFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("LIBRARY_PATH");
		std::string pattern
			= (std::filesystem::temp_directory_path() / "morphodrome-app-XXXXXX").string();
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

	void Open()
	{
		gPrefs.status = PREFInit(MORPHODROME_PREFS_APP, &gPrefs.app);
		ASSERT_EQ(gPrefs.status, B_OK);
		gSettings.owner = &gPrefs;
		gSettings.status = PREFLoadSet(gPrefs.app, MORPHODROME_SETTINGS_SET, true,
			&gSettings.set);
		ASSERT_EQ(gSettings.status, B_OK);
	}

	void Close()
	{
		if (gSettings.set != NULL)
			PREFDisposeSet(&gSettings.set);
		if (gPrefs.app != NULL)
			PREFShutdown(gPrefs.app);
		gSettings.set = NULL;
		gPrefs.app = NULL;
	}

	// Saves, closes and opens the store again: what the next start of the program reads.
	void Reopen()
	{
		ASSERT_EQ(PREFSaveSet(gSettings.set), B_OK);
		Close();
		Open();
	}

	std::string fRoot;
};

#endif
