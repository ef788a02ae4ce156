/* libprefs: named sets of named, typed values kept per application.
   Usable from C and C++. (Each function's contract is documented below its prototype.) */
#ifndef LIBPREFS_H
#define LIBPREFS_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#ifdef __cplusplus
class BMessage;
extern "C" {
#else
typedef struct BMessage BMessage;
#endif

typedef struct PrefApp PrefApp;
typedef struct PrefSet PrefSet;
typedef struct PrefTransaction PrefTransaction;
typedef struct _PREFSetIterator _PREFSetIterator;
typedef struct PrefDataCookie PrefDataCookie;

#define PREF_ERR_NOT_FOUND     ((status_t)0xA0B00000)
#define PREF_ERR_PATH_TOO_LONG ((status_t)0xA0B00001)
#define PREF_ERR_NO_LOCK       ((status_t)0xA0B00002)
#define PREF_ERR_IN_USE        ((status_t)0xA0B00005)

extern bigtime_t POLL_INTERVAL;

status_t PREFInit(const char* name, PrefApp** app);
status_t PREFShutdown(PrefApp* app);

status_t PREFLoadSet(PrefApp* app, const char* name, bool user, PrefSet** set);
status_t PREFSaveSet(PrefSet* set);
status_t PREFReloadSet(PrefSet* set);
status_t PREFDisposeSet(PrefSet** set);

status_t PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size,
	type_code type);
status_t PREFDelete(PrefSet* set, const char* name);
status_t PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size,
	type_code* type);
BMessage* PREFGetMessage(PrefSet* set);

status_t PREFListApplications(PrefApp* app, bool user, _PREFSetIterator** cookie,
	char* name, int32 size);
status_t PREFDisposeApplicationCookie(PrefApp* app, _PREFSetIterator* cookie);
status_t PREFListSets(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name,
	int32 size);
status_t PREFDisposeSetCookie(PrefApp* app, _PREFSetIterator* cookie);

status_t PREFBeginTransaction(PrefSet* set, PrefTransaction** transaction);
status_t PREFEndTransaction(PrefTransaction* transaction);

typedef void (*PrefListenFunc)(PrefSet* set, void* cookie);
status_t PREFListen(PrefSet* set, PrefListenFunc func, void* cookie);

status_t PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, int32 size,
	type_code* type);
status_t PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie);

status_t PREFRemoveApp(PrefApp* app);
status_t PREFRemoveSet(PrefSet* set);

const char* PREFVersion(int32* major, int32* minor);

#ifdef __cplusplus
}
#endif

#endif
