/* Well-known directories. User settings: $XDG_CONFIG_HOME, else ~/.config. Common settings:
   $COMMON_SETTINGS_DIRECTORY when set, else lib/morphodrome in the state directory of the
   installation the build was configured for (/var/lib/morphodrome for the package). */
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

typedef enum {
	B_COMMON_SETTINGS_DIRECTORY = 1010,
	B_USER_SETTINGS_DIRECTORY = 3006
} directory_which;

class BPath;
class BVolume;

// With create, missing directories are made (mode 0755) before the path is returned.
status_t find_directory(directory_which which, BPath* path, bool create = false,
	BVolume* volume = NULL);

#endif
