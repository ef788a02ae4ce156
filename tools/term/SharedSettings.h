/* The desktop clock's settings, as the terminal clock reads and changes them: the same set
   of the same preferences application, opened through the store directly (the program image
   that also holds the desktop clock is never loaded). */
#ifndef SHARED_SETTINGS_H
#define SHARED_SETTINGS_H

#include <StoredSettings.h>

// The options the terminal clock shows and changes.
struct ClockOptions {
	char colorName[kStoredColorNameSize] = {};
	bool armyTime = false;
};

class SharedSettings {
public:
	// Registers with the store and loads the set; Status tells whether that worked.
	SharedSettings();
	~SharedSettings();

	status_t Status() const { return fStatus; }

	// The stored options; defaults (no colour name, 12-hour time) for those absent.
	ClockOptions Read() const;

	// Stores the options that differ between the two, and nothing else: inside one
	// transaction on the set's file, after reading it again, so that whatever another
	// program stored meanwhile (the desktop clock's window frame, its other options) stays.
	// B_OK also when nothing changed, in which case the file is not touched.
	status_t StoreChanges(const ClockOptions& started, const ClockOptions& now);

private:
	SharedSettings(const SharedSettings&) = delete;
	SharedSettings& operator=(const SharedSettings&) = delete;

	status_t fStatus;
	PrefApp* fApp = NULL;
	PrefSet* fSet = NULL;
};

#endif
