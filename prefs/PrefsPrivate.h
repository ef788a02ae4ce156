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
	// The registry's hold on the record, and one for each call that waits for the set's
	// lock without the registry lock: the last to let go frees the record.
	std::atomic<int32> holds;
	// Set by destroy_set, under both locks: a call that waited finds its set gone.
	std::atomic<bool> destroyed;
};

struct PrefTransaction {
	int fd;
	// The set's lock file, held locked; -1 for a transaction of a process that may not take
	// the lock (and so may not write the set), which excludes no one.
	int lockFd;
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

// Called with gPrefsSem held. The record itself goes once no call holds it any more.
void destroy_set(PrefSet* set);
// Frees a set record once the registry and every waiting call have let go of it.
void release_set(PrefSet* set);

// Keeps a set record while a call waits for its lock without the registry lock; the call
// learns from the record's destroyed flag whether its set went meanwhile.
class SetHold {
public:
	explicit SetHold(PrefSet* set) : fSet(set) { fSet->holds.fetch_add(1); }
	~SetHold() { release_set(fSet); }
	SetHold(const SetHold&) = delete;
	SetHold& operator=(const SetHold&) = delete;

private:
	PrefSet* fSet;
};

// Deletes both locks, the held registry lock with them; the store is uninitialised
// afterwards.
void delete_store_locks(RegistryLock& lock);
// Finds the link of gAppList that points at app, with the registry lock held:
// PREF_ERR_NOT_FOUND for an application that is not registered (an empty list also deletes
// both locks).
status_t find_app_link(RegistryLock& lock, PrefApp* app, PrefApp*** link);
// Destroys every set of the record at *link, whatever their counts, unlinks and frees it;
// deletes both locks when no application is left.
void destroy_app(RegistryLock& lock, PrefApp** link);
// Builds the set's path and makes the directories above its file. For a common set,
// *commonRootLength (when given) gets the length of the common settings directory's part.
status_t make_set_path(PrefApp* app, const char* name, bool user, char* buffer,
	size_t size, size_t* commonRootLength = NULL);
// Makes again the directories above a loaded set's file, which a removal took away.
status_t make_set_directories(const PrefSet* set);
// Whether opening a set's file for a transaction makes it when it is missing.
enum file_creation { kCreateMissingFile, kOnlyExistingFile };
// PREFBeginTransaction's work. With joinRecorded, a transaction recorded on the set on
// entry is joined whatever *transaction held: the store's own reload and save use this so
// that they never wait on a lock held by a transaction of this process. With
// kOnlyExistingFile a missing file gives B_ENTRY_NOT_FOUND. Never called with the
// registry lock held, as it may wait; PREF_ERR_NO_LOCK when the set was destroyed while it
// waited.
status_t begin_transaction(PrefSet* set, PrefTransaction** transaction, bool joinRecorded,
	file_creation creation = kCreateMissingFile);
// PREFEndTransaction's work.
status_t end_transaction(PrefTransaction* transaction);
// Steps of taking a set's lock.
enum lock_step {
	kLockOpened,	// the set file is open, its lock not yet taken
	kLockBusy,		// another opening holds the lock: about to wait for it
	kLockStale		// locked, but the paths name no longer these files: starting again
};
// When set, called on the thread taking the lock at each of its steps (with a null set for
// a file that PREFRemoveApp waits for): tests use it to see, and to order, the races of
// taking it.
extern std::atomic<void (*)(PrefSet* set, lock_step step)> gLockHook;
// Waits, without limit and in turn with other waiters, until the lock of the file open at
// fd is taken.
status_t wait_for_file_lock(int fd);

// A set's lock lives in a file of its own beside the set file, named after it, which only
// those who may write the set can open: a process that may only read the set can never hold
// the lock, and so never makes a writer wait.
const size_t kLockNameSize = 256;
// The lock file's name for a set file's name (the last part of its path); false when it
// would be too long for a file name.
bool lock_file_name(const char* setName, char* buffer, size_t size);
bool is_lock_file_name(const char* name);
// The set file's name that a lock file's name is made from; false for other names.
bool set_name_of_lock(const char* lockName, char* buffer, size_t size);
// Opens the lock of the set whose file, setName in the open 'directory', is open at setFd.
// B_OK with *lockFd -1 when this process may not open it: it may only read the set (or the
// lock file does not let it in yet), and takes no lock. A writer makes a missing lock file.
// In the common tree the lock file must be a regular file with no other name and, in a
// sticky directory, root's or the caller's (B_NOT_ALLOWED).
status_t open_set_lock(const PrefSet* set, int setFd, int directory, const char* setName,
	int* lockFd);
// Whether the lock file of setName in the open directory is still the one open at lockFd.
bool lock_names_file(int directory, const char* setName, int lockFd);
// Removes the set's lock file, if any.
void remove_set_lock(const PrefSet* set);
// Opens the directory that holds the set's file (through the walk of the common tree for a
// common set) and points *name at the file's name within the set's path.
status_t open_set_directory(const PrefSet* set, int* directory, const char** name);

// Opens the set's file for a transaction: read-write, created if missing (unless told
// not to), or read-only when it may not be written. Refuses anything but a regular file
// (PREF_ERR_NOT_A_FILE) and, in the common tree, links, untrusted directories, files with
// another name and, in a sticky directory, files of other users than root and the caller
// (B_NOT_ALLOWED).
// *made (when given) tells whether this call made the file, in the common tree.
status_t open_set_file(const PrefSet* set, file_creation creation, int* fd,
	bool* made = NULL);
// Whether fd was opened for writing: open_set_file opens a set file read-only when it may
// not be written.
bool is_writable(int fd);
// Removes the empty file open at fd that open_set_file made, when its name still names it:
// a set whose lock is refused leaves nothing behind.
void remove_made_file(const PrefSet* set, int fd);
// Whether the set's path still names the file open at fd, and that file is still linked.
bool path_names_file(const PrefSet* set, int fd);

// Whether no other user could replace the entries of a common tree's directory: it is
// owned by root or by the caller, and not writable by group or others unless sticky.
bool directory_is_trusted(const struct stat& info);
// Whether a file of a common tree's directory counts as the store's: in a sticky directory,
// where anyone may have made it, only root's and the caller's do.
bool entry_owner_is_trusted(const struct stat& directory, const struct stat& entry);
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
