/*
 * Sets the storage length limits; PATH_MAX counts the closing NUL.
 */
#ifndef _STORAGE_DEFS_H
#define _STORAGE_DEFS_H

#include <limits.h>

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH PATH_MAX

#endif
