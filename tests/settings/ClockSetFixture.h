// The clock's set in a settings directory of the test's own, loaded through the built-in
// store as every program that shares the settings loads it.
#ifndef CLOCK_SET_FIXTURE_H
#define CLOCK_SET_FIXTURE_H

#include "StoredSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

class ClockSetFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("LIBRARY_PATH");
		std::string pattern
			= (std::filesystem::temp_directory_path() / "morphodrome-settings-XXXXXX").string();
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
		ASSERT_EQ(PREFInit(MORPHODROME_PREFS_APP, &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, MORPHODROME_SETTINGS_SET, true, &fSet), B_OK);
	}

	void Close()
	{
		if (fSet != nullptr)
			PREFDisposeSet(&fSet);
		if (fApp != nullptr)
			PREFShutdown(fApp);
		fSet = nullptr;
		fApp = nullptr;
	}

	// Saves, closes and opens the store again: what the next program to start reads.
	void Reopen()
	{
		ASSERT_EQ(PREFSaveSet(fSet), B_OK);
		Close();
		Open();
	}

	std::string SetFile() const
	{
		return fRoot + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET;
	}

	std::string fRoot;
	PrefApp* fApp = nullptr;
	PrefSet* fSet = nullptr;
};

#endif
