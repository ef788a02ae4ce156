// The clock's own settings set, opened through the store the way the program opens it.
#ifndef PROGRAM_SETTINGS_H
#define PROGRAM_SETTINGS_H

#include <libprefs.h>

#include <functional>
#include <string>

// Runs fn on the set "settings" of the clock under the user settings directory configDir,
// saving it afterwards when save is set.
void with_program_settings(const std::string& configDir,
	const std::function<void(PrefSet*)>& fn, bool save);

#endif
