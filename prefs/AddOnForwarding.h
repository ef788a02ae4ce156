// How every PREF call reaches a libprefs.so add-on, when one is bound.
#ifndef ADD_ON_FORWARDING_H
#define ADD_ON_FORWARDING_H

#include "libprefs.h"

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

// The one store serves both libraries that hold it; what sets them apart is which of these
// each links. The program image links the binding's (LibprefsBinding.cpp). libprefs.so.1,
// which is such an add-on itself, links one without functions (WithoutAddOn.cpp): it never
// looks for an add-on, so it can never find and bind itself.
struct AddOnForwarding {
	// The bound add-on's entries, looked for on the first call of the process; NULL while
	// the built-in store serves.
	const LibprefsEntries* (*boundEntries)();
	// Around every forwarded call: the add-on's listeners read its own POLL_INTERVAL, which
	// is not the one the store exports, so the two are made equal before and after.
	void (*beforeCall)();
	void (*afterCall)();
};

extern const AddOnForwarding gAddOnForwarding;

// Every PREF function's call: the bound add-on's entry of the same name takes it unchanged
// when there is one, the built-in store's function otherwise.
template<typename Result, typename... Parameters>
Result
serve(Result (*LibprefsEntries::*entry)(Parameters...), Result (*builtIn)(Parameters...),
	std::type_identity_t<Parameters>... arguments)
{
	const LibprefsEntries* addOn = gAddOnForwarding.boundEntries != NULL
		? gAddOnForwarding.boundEntries() : NULL;
	if (addOn == NULL)
		return builtIn(arguments...);
	gAddOnForwarding.beforeCall();
	Result result = (addOn->*entry)(arguments...);
	gAddOnForwarding.afterCall();
	return result;
}

#endif
