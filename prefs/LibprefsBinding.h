// Forwarding of every PREF call to a libprefs.so add-on, when one is bound.
#ifndef LIBPREFS_BINDING_H
#define LIBPREFS_BINDING_H

#include "libprefs.h"

#include <Errors.h>

#include <type_traits>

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

// Every PREF function's call: the bound add-on's entry of the same name takes it unchanged
// when there is one, the built-in store's function otherwise. The store built as the add-on
// itself forwards nothing.
template<typename Result, typename... Parameters>
Result
serve([[maybe_unused]] Result (*LibprefsEntries::*entry)(Parameters...),
	Result (*builtIn)(Parameters...), std::type_identity_t<Parameters>... arguments)
{
#ifndef PREFS_WITHOUT_BINDING
	if (bind_libprefs() == B_OK) {
		PollIntervalSharing sharing;
		return (gLibprefsEntries.*entry)(arguments...);
	}
#endif
	return builtIn(arguments...);
}

#endif
