// The clock's set in a settings directory of the test's own, loaded through the built-in
// store as every program that shares the settings loads it.
#ifndef CLOCK_SET_FIXTURE_H
#define CLOCK_SET_FIXTURE_H

#include "SettingsDirectoryFixture.h"

class ClockSetFixture : public SettingsDirectoryFixture {
protected:
	ClockSetFixture() : SettingsDirectoryFixture("morphodrome-settings") {}

	void Open() override
	{
		ASSERT_EQ(PREFInit(MORPHODROME_PREFS_APP, &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, MORPHODROME_SETTINGS_SET, true, &fSet), B_OK);
	}

	void Close() override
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

	PrefApp* fApp = nullptr;
	PrefSet* fSet = nullptr;
};

#endif
