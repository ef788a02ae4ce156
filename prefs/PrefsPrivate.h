// The built-in store's records, locks and shared internal operations.
#ifndef PREFS_PRIVATE_H
#define PREFS_PRIVATE_H

#include "libprefs.h"

#include <OS.h>

#include <atomic>
#include <cstddef>
#include <sys/types.h>

class BDirectory;
class RegistryLock;
struct stat;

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
	// For a common set, the length of the part of path that names the common settings
	// directory, below which no link is followed; 0 for a user set.
	size_t commonRootLength;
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

// Modes of what the store creates. The user's own tree leaves the rest to the creation mask;
// the common tree is for every user to read and for no one else to change.
const mode_t kUserDirectoryMode = 0777;
const mode_t kUserFileMode = 0666;
const mode_t kCommonDirectoryMode = 0755;
const mode_t kCommonFileMode = 0644;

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
// Builds the set's path and makes the directories above its file. For a common set,
// *commonRootLength (when given) gets the length of the common settings directory's part.
status_t make_set_path(PrefApp* app, const char* name, bool user, char* buffer,
	size_t size, size_t* commonRootLength = NULL);
// Whether opening a set's file for a transaction makes it when it is missing.
enum file_creation { kCreateMissingFile, kOnlyExistingFile };
// PREFBeginTransaction's work. With joinRecorded, a transaction recorded on the set, on
// entry or while waiting for the file lock, is joined whatever *transaction held: the
// store's own reload and save use this so that they never wait on a lock held by a
// transaction of this process. With kOnlyExistingFile a missing file gives
// B_ENTRY_NOT_FOUND.
status_t begin_transaction(PrefSet* set, PrefTransaction** transaction, bool joinRecorded,
	file_creation creation = kCreateMissingFile);
// Steps of taking a set file's lock.
enum lock_step {
	kLockOpened,	// the file is open, not yet locked
	kLockBusy,		// another opening holds the lock: about to pause and try again
	kLockStale		// locked, but the path names no longer this file: starting again
};
// When set, called on the thread taking the lock at each of its steps (with a null set for
// a file that PREFRemoveApp waits for): tests use it to see, and to order, the races of
// taking it.
extern std::atomic<void (*)(PrefSet* set, lock_step step)> gLockHook;
// Waits, without limit, until the lock of the file open at fd is taken.
status_t wait_for_file_lock(int fd);

// Opens the set's file for a transaction: read-write, created if missing (unless told
// not to), or read-only when it may not be written. Refuses anything but a regular file
// (PREF_ERR_NOT_A_FILE) and, in the common tree, links and untrusted directories
// (B_NOT_ALLOWED).
status_t open_set_file(const PrefSet* set, file_creation creation, int* fd);
// Whether the set's path still names the file open at fd, and that file is still linked.
bool path_names_file(const PrefSet* set, int fd);

// Whether no other user could replace the entries of a common tree's directory: it is
// owned by root or by the caller, and not writable by group or others unless sticky.
bool directory_is_trusted(const struct stat& info);
// Opens the directory 'relative' (its first 'length' bytes, parts separated by '/') below
// the common settings directory 'root', one part at a time, following no link and passing
// only trusted directories; missing ones are made when 'create'. B_OK with *fd.
status_t open_common_directory(const char* root, const char* relative, size_t length,
	bool create, int* fd);
// Opens the directory that holds the file of a path in the common tree whose first
// rootLength bytes name the common settings directory, and points *name at the file's name
// within path.
status_t open_common_parent(const char* path, size_t rootLength, bool create,
	int* directory, const char** name);

// Whether saves wait until their content is on the disk ("PREFS_SYNC", read by PREFInit).
extern std::atomic<bool> gSyncSaves;
inline bool
sync_saves()
{
	return gSyncSaves.load(std::memory_order_relaxed);
}
// Called with gPrefsSem held, on a set whose listening is 1.
void stop_listener(PrefSet* set);
int32 pref_listen_func(void* set);
// Removes everything inside the directory, following the path itself but no link inside.
status_t clear_directory(const char* path);

#endif
