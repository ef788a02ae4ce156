// A stand-in libprefs.so: every entry records its arguments and answers with what the test
// chose. Builds with OMIT_<name> leave that entry out.
#include "FixtureControl.h"
#include "libprefs.h"

#include <cstring>

// Exports the libprefs entries under their plain C names, with bodies that do no work on sets:
// each notes its name and arguments in sCalls and returns the answer last given to fixture_answer.
// A test sets the answer, makes calls, then reads them back in order through fixture_call_count
// and fixture_call. The table and the answers are shared, unlocked globals, so calls should come
// from one thread at a time.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Holds the first 64 calls. Later ones are answered but not recorded, and the count stays at 64.
FixtureCall sCalls[64];
int32 sCallCount = 0;
status_t sResult = B_OK;
void* sPointerResult = NULL;

template<typename... Arguments>
void
record(const char* function, Arguments... arguments)
{
	if (sCallCount == (int32)(sizeof(sCalls) / sizeof(sCalls[0])))
		return;
	FixtureCall& call = sCalls[sCallCount++];
	// Copies at most 31 characters. The last byte stays zero because the table starts zeroed and a
	// slot is filled only once.
	strncpy(call.function, function, sizeof(call.function) - 1);
	call.argumentCount = sizeof...(arguments);
	// The extra 0 keeps the array from being empty for an entry without arguments; it is not
	// copied. At most five arguments fit in a FixtureCall.
	uintptr_t words[] = {fixture_word(arguments)..., 0};
	memcpy(call.arguments, words, sizeof(uintptr_t) * sizeof...(arguments));
}

}	// namespace

EXPORT void
fixture_answer(status_t result, void* pointerResult)
{
	sResult = result;
	sPointerResult = pointerResult;
}

EXPORT int32
fixture_call_count()
{
	return sCallCount;
}

// Valid indexes run from 0 to the count less one; others give NULL. A recorded slot is not written
// again, so the pointer stays good while the library is loaded.
EXPORT const FixtureCall*
fixture_call(int32 index)
{
	return index >= 0 && index < sCallCount ? &sCalls[index] : NULL;
}

EXPORT const char*
fixture_name()
{
	return FIXTURE_NAME;
}

// Supplies a whole function body. PREFLoadSet with user true is recorded as "PREFLoadSet" with
// four arguments, the third being 1.
#define ENTRY(function, ...) \
	{ \
		record(#function, __VA_ARGS__); \
		return sResult; \
	}

#ifndef OMIT_PREFVersion
// Returns text instead of a status, so ENTRY does not fit. The two numbers are recorded by address
// and not filled in.
EXPORT const char*
PREFVersion(int32* major, int32* minor)
{
	record("PREFVersion", major, minor);
	return static_cast<const char*>(sPointerResult);
}
#endif

// Nothing is written through result pointers such as app, even when the answer is B_OK.
EXPORT status_t PREFInit(const char* name, PrefApp** app) ENTRY(PREFInit, name, app)
EXPORT status_t PREFShutdown(PrefApp* app) ENTRY(PREFShutdown, app)
EXPORT status_t PREFLoadSet(PrefApp* app, const char* name, bool user, PrefSet** set)
	ENTRY(PREFLoadSet, app, name, user, set)
EXPORT status_t PREFSaveSet(PrefSet* set) ENTRY(PREFSaveSet, set)
EXPORT status_t PREFReloadSet(PrefSet* set) ENTRY(PREFReloadSet, set)
EXPORT status_t PREFDisposeSet(PrefSet** set) ENTRY(PREFDisposeSet, set)
EXPORT status_t PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size,
	type_code type) ENTRY(PREFSetData, set, name, data, size, type)
EXPORT status_t PREFDelete(PrefSet* set, const char* name) ENTRY(PREFDelete, set, name)
EXPORT status_t PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size,
	type_code* type) ENTRY(PREFGetData, set, name, data, size, type)

EXPORT BMessage*
PREFGetMessage(PrefSet* set)
{
	record("PREFGetMessage", set);
	return static_cast<BMessage*>(sPointerResult);
}

EXPORT status_t PREFListApplications(PrefApp* app, bool user, _PREFSetIterator** cookie,
	char* name, int32 size) ENTRY(PREFListApplications, app, user, cookie, name, size)
EXPORT status_t PREFDisposeApplicationCookie(PrefApp* app, _PREFSetIterator* cookie)
	ENTRY(PREFDisposeApplicationCookie, app, cookie)
EXPORT status_t PREFListSets(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name,
	int32 size) ENTRY(PREFListSets, app, user, cookie, name, size)
EXPORT status_t PREFDisposeSetCookie(PrefApp* app, _PREFSetIterator* cookie)
	ENTRY(PREFDisposeSetCookie, app, cookie)
EXPORT status_t PREFBeginTransaction(PrefSet* set, PrefTransaction** transaction)
	ENTRY(PREFBeginTransaction, set, transaction)
EXPORT status_t PREFEndTransaction(PrefTransaction* transaction)
	ENTRY(PREFEndTransaction, transaction)
EXPORT status_t PREFListen(PrefSet* set, PrefListenFunc func, void* cookie)
	ENTRY(PREFListen, set, func, cookie)
EXPORT status_t PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, int32 size,
	type_code* type) ENTRY(PREFListData, set, cookie, name, size, type)
EXPORT status_t PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie)
	ENTRY(PREFDisposeDataCookie, set, cookie)
EXPORT status_t PREFRemoveApp(PrefApp* app) ENTRY(PREFRemoveApp, app)

#ifndef OMIT_PREFRemoveSet
EXPORT status_t PREFRemoveSet(PrefSet* set) ENTRY(PREFRemoveSet, set)
#endif
