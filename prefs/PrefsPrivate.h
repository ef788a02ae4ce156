// The built-in store's records, locks and shared internal operations.
#ifndef PREFS_PRIVATE_H
#define PREFS_PRIVATE_H

#include "libprefs.h"

#include <OS.h>

#include <atomic>
#include <cstddef>

class BDirectory;
class RegistryLock;

struct PrefApp {
	PrefApp* next;
	int32 refCount;
	char* name;
	PrefSet* sets;
};

struct PrefSet {
	PrefSet* next;
	int32 refCount;
	PrefApp* app;
	char* path;
	BMessage* message;
	PrefTransaction* transaction;
	PrefListenFunc listenFunc;
	void* listenCookie;
	thread_id listenThread;
	sem_id listenSem;
	std::atomic<int32> listening;
};

struct PrefTransaction {
	int fd;
	int32 refCount;
	PrefSet* set;
};

struct _PREFSetIterator {
	int32 index;
	int32 count;
	char** items;

	void AddItems(BDirectory& directory, const char* basePath, int& room);
};

struct PrefDataCookie {
	BMessage* message;
	int32 index;
};

// Longest set path, its NUL included.
#define PREF_PATH_SIZE 1024

extern sem_id gPrefsSem;
extern sem_id gTransSem;
extern PrefApp* gAppList;

// The lock ids change when the store is torn down, while other threads may be about to
// wait on them; read them through these so that the read itself is not a data race.
inline sem_id
prefs_sem()
{
	return __atomic_load_n(&gPrefsSem, __ATOMIC_RELAXED);
}

inline sem_id
trans_sem()
{
	return __atomic_load_n(&gTransSem, __ATOMIC_RELAXED);
}

// Called with gPrefsSem held.
void destroy_set(PrefSet* set);
// Deletes both locks, the held registry lock with them; the store is uninitialised
// afterwards.
void delete_store_locks(RegistryLock& lock);
// Finds the link of gAppList that points at app, with the registry lock held:
// PREF_ERR_NO_LOCK when lock is not held, PREF_ERR_NOT_FOUND for an application that is
// not registered (an empty list also deletes both locks).
status_t find_app_link(RegistryLock& lock, PrefApp* app, PrefApp*** link);
// Destroys every set of the record at *link, whatever their counts, unlinks and frees it;
// deletes both locks when no application is left.
void destroy_app(RegistryLock& lock, PrefApp** link);
status_t make_set_path(PrefApp* app, const char* name, bool user, char* buffer,
	size_t size);
// PREFBeginTransaction's work. With joinRecorded, a transaction recorded on the set, on
// entry or while waiting for the file lock, is joined whatever *transaction held: the
// store's own reload and save use this so that they never wait on a lock held by a
// transaction of this process.
status_t begin_transaction(PrefSet* set, PrefTransaction** transaction, bool joinRecorded);
// When set, called on a thread whose transaction found its file locked by another opening,
// just before it pauses to try again: tests use it to see, and to order, such waits.
extern std::atomic<void (*)(PrefSet* set)> gLockWaitHook;
// Called with gPrefsSem held, on a set whose listening is 1.
void stop_listener(PrefSet* set);
int32 pref_listen_func(void* set);
status_t clear_directory(const char* path);

#endif
