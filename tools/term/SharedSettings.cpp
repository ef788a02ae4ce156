/*
 * Opens a preferences application and one of its sets, reads two options from the set and writes
 * back only those that changed. While fSet is NULL, Read returns the defaults and StoreChanges
 * fails with the status the constructor kept. The destructor disposes of the set before shutting
 * down the application it came from.
 */
#include "SharedSettings.h"

#include <ChangeInTransaction.h>

#include <cstring>

SharedSettings::SharedSettings()
{
	fStatus = PREFInit(MORPHODROME_PREFS_APP, &fApp);
	if (fStatus == B_OK)
		fStatus = PREFLoadSet(fApp, MORPHODROME_SETTINGS_SET, true, &fSet);
}

SharedSettings::~SharedSettings()
{
	if (fSet != NULL)
		PREFDisposeSet(&fSet);
	if (fApp != NULL)
		PREFShutdown(fApp);
}

ClockOptions SharedSettings::Read() const
{
	ClockOptions options;
	if (fSet != NULL) {
		read_stored_string(fSet, kColorNameKey, options.colorName, sizeof(options.colorName));
		read_stored_flag(fSet, kArmyTimeKey, &options.armyTime);
	}
	return options;
}

status_t SharedSettings::StoreChanges(const ClockOptions& started, const ClockOptions& now)
{
	const bool colorChanged = strcmp(started.colorName, now.colorName) != 0;
	const bool armyTimeChanged = started.armyTime != now.armyTime;
	if (!colorChanged && !armyTimeChanged)
		return B_OK;
	// Tested after the comparison, so unchanged options give B_OK even without a set.
	if (fSet == NULL)
		return fStatus;

	return change_in_transaction(fSet, ReloadFailure::kGiveUp, [&](PrefSet* set, bool) {
		status_t status = B_OK;
		if (colorChanged)
			status = store_color_name(set, now.colorName);
		if (status == B_OK && armyTimeChanged)
			status = store_flag(set, kArmyTimeKey, now.armyTime);
		return status;
	}).Result();
}
