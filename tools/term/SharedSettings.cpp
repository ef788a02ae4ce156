#include "SharedSettings.h"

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
	if (fSet == NULL)
		return fStatus;

	// The file stays locked from the reload to the save: no other program's save can
	// fall between them and be overwritten.
	PrefTransaction* transaction = NULL;
	status_t status = PREFBeginTransaction(fSet, &transaction);
	if (status != B_OK)
		return status;
	status = PREFReloadSet(fSet);
	// A file of fewer than 4 bytes has never been saved: there is nothing to keep. On any
	// other failure the values in memory may be stale or gone, and saving them could lose
	// another program's.
	if (status == B_ERROR)
		status = B_OK;
	if (status == B_OK && colorChanged)
		status = store_color_name(fSet, now.colorName);
	if (status == B_OK && armyTimeChanged)
		status = store_flag(fSet, kArmyTimeKey, now.armyTime);
	if (status == B_OK)
		status = PREFSaveSet(fSet);
	PREFEndTransaction(transaction);
	return status;
}
