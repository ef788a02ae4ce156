// The program's store connection, opened on a settings directory of the test's own, as
// the program image's start-up opens it on the user's.
#ifndef SETTINGS_FIXTURE_H
#define SETTINGS_FIXTURE_H

#include "AppGlobals.h"
#include "SettingsDirectoryFixture.h"

class SettingsFixture : public SettingsDirectoryFixture {
protected:
	SettingsFixture() : SettingsDirectoryFixture("morphodrome-app") {}

	void Open() override
	{
		gPrefs.status = PREFInit(MORPHODROME_PREFS_APP, &gPrefs.app);
		ASSERT_EQ(gPrefs.status, B_OK);
		gSettings.owner = &gPrefs;
		gSettings.status = PREFLoadSet(gPrefs.app, MORPHODROME_SETTINGS_SET, true,
			&gSettings.set);
		ASSERT_EQ(gSettings.status, B_OK);
	}

	void Close() override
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
};

#endif
