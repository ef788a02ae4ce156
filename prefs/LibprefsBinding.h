// The program image's binding to a libprefs.so add-on.
#ifndef LIBPREFS_BINDING_H
#define LIBPREFS_BINDING_H

#include "AddOnForwarding.h"

extern int32 gLibprefsImage;
extern LibprefsEntries gLibprefsEntries;
// The add-on's own POLL_INTERVAL, when it exports one; NULL otherwise.
extern bigtime_t* gLibprefsPollInterval;

// 0 when an add-on serves every call; any other value means the built-in store does.
status_t bind_libprefs();

#endif
