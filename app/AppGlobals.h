/* The program's connection to the preferences store, opened when the program image is loaded
   and closed when it is unloaded. */
#ifndef APP_GLOBALS_H
#define APP_GLOBALS_H

#include "StoredSettings.h"

#include <libprefs.h>

#include <mutex>

#define MORPHODROME_SIGNATURE "application/x-vnd.korvane-Morphodrome"

struct PrefsConnection {
	status_t status;
	PrefApp* app;
};

struct SettingsConnection {
	PrefsConnection* owner;
	status_t status;
	PrefSet* set;
};

// Held across a change of gSettings.set and its save, and across its reload, so that a
// reload on one thread never drops a change another has made and not saved yet.
extern std::mutex gSettingsLock;

// C names, so that a host that loads the program image can find them with dlsym.
extern "C" {
extern PrefsConnection gPrefs;
extern SettingsConnection gSettings;
}

#endif
