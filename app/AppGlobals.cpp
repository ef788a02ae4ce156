#include "AppGlobals.h"

// Nothing is open until the program image's start-up has run (the tests never run it).
extern "C" {
PrefsConnection gPrefs = { PREF_ERR_NOT_FOUND, NULL };
SettingsConnection gSettings = { &gPrefs, PREF_ERR_NOT_FOUND, NULL };
}

std::mutex gSettingsLock;
