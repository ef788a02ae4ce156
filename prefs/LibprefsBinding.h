// Forwarding of every PREF call to a libprefs.so add-on, when one is bound.
#ifndef LIBPREFS_BINDING_H
#define LIBPREFS_BINDING_H

#include "libprefs.h"

struct LibprefsEntries {
	decltype(&::PREFVersion) PREFVersion;
	decltype(&::PREFInit) PREFInit;
	decltype(&::PREFShutdown) PREFShutdown;
	decltype(&::PREFLoadSet) PREFLoadSet;
	decltype(&::PREFSaveSet) PREFSaveSet;
	decltype(&::PREFReloadSet) PREFReloadSet;
	decltype(&::PREFDisposeSet) PREFDisposeSet;
	decltype(&::PREFSetData) PREFSetData;
	decltype(&::PREFDelete) PREFDelete;
	decltype(&::PREFGetData) PREFGetData;
	decltype(&::PREFGetMessage) PREFGetMessage;
	decltype(&::PREFListApplications) PREFListApplications;
	decltype(&::PREFDisposeApplicationCookie) PREFDisposeApplicationCookie;
	decltype(&::PREFListSets) PREFListSets;
	decltype(&::PREFDisposeSetCookie) PREFDisposeSetCookie;
	decltype(&::PREFBeginTransaction) PREFBeginTransaction;
	decltype(&::PREFEndTransaction) PREFEndTransaction;
	decltype(&::PREFListen) PREFListen;
	decltype(&::PREFListData) PREFListData;
	decltype(&::PREFDisposeDataCookie) PREFDisposeDataCookie;
	decltype(&::PREFRemoveApp) PREFRemoveApp;
	decltype(&::PREFRemoveSet) PREFRemoveSet;
};

extern int32 gLibprefsImage;
extern LibprefsEntries gLibprefsEntries;
// The add-on's own POLL_INTERVAL, when it exports one; NULL otherwise.
extern bigtime_t* gLibprefsPollInterval;

// 0 when an add-on serves every call; any other value means the built-in store does.
status_t bind_libprefs();

// Around every forwarded call. The add-on's listeners read its own POLL_INTERVAL, which is
// not the one this image exports: a value set here reaches the add-on before the call, and
// one the add-on set (its PREFInit reads the environment) comes back after it.
class PollIntervalSharing {
public:
	PollIntervalSharing();
	~PollIntervalSharing();
};

// First statement of every PREF function. The store built as the add-on itself forwards
// nothing; the arguments still count as used, as they are where a call is forwarded.
#ifdef PREFS_WITHOUT_BINDING
#define PREF_FORWARD(function, ...) \
	do { \
		[](const auto&...) {}(__VA_ARGS__); \
	} while (0)
#else
#define PREF_FORWARD(function, ...) \
	do { \
		if (bind_libprefs() == B_OK) { \
			PollIntervalSharing sharing; \
			return gLibprefsEntries.function(__VA_ARGS__); \
		} \
	} while (0)
#endif

#endif
