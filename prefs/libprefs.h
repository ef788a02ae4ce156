/* libprefs: named sets of named, typed values, kept per application. Usable from C and C++.
**
** An application registers under a name (PREFInit) and loads named sets (PREFLoadSet). A set
** lives in memory as a message of fields, one field per value name, and on disk as one file:
**
**   user sets:    <user settings>/_LP_<application>/<set name>
**   common sets:  <common settings>/_LP_<application>/(libprefs common)/<set name>
**
** The user settings directory is $XDG_CONFIG_HOME (else ~/.config); the common one is
** $COMMON_SETTINGS_DIRECTORY (else morphodrome in the installation's state directory,
** /var/lib/morphodrome for the package). A set file holds a 4-byte size N in the writer's
** byte order followed by N bytes of flattened message (at most PREF_MAX_SET_SIZE); after a
** completed save it holds exactly these 4 + N bytes. Bytes after them, which earlier builds
** left from a longer content, are ignored.
**
** Saves are whole or absent. A save first writes a copy of the new content past the old end
** of the file, the end its size field names and the new end, with a checksummed trailer at
** the very end, then rewrites the head in place and cuts the copy away; a load that finds a
** complete copy uses it (and, when it holds the set's lock, finishes the save). A copy only
** counts when it lies wholly past the end that the head's size field names and holds a
** message: a completed save leaves nothing past that end, so no value, whatever its bytes,
** can pass for an unfinished save, and a copy that is no message is ignored, never written.
** Only bytes past that end that another writer left (an add-on, or a build that did not cut
** its files) could still end in something a load takes for a copy. The file keeps its inode,
** owner, mode and links. By
** default a save also waits until its content is on the disk, so that a save that returned
** B_OK survives a power loss; with the environment variable "PREFS_SYNC" set to 0 when
** PREFInit runs, saves return without waiting: they stay whole when the process dies, but a
** power loss may lose or damage the latest ones.
**
** Set files must be regular files. The user's own tree is used as it is, links included. The
** common tree is shared by every user and walked one directory at a time without following
** any link; each of its directories, the common settings directory included, must be owned
** by root or by the caller and not writable by group or others unless sticky, or the call
** is refused with B_NOT_ALLOWED and nothing is written. In a sticky directory, where anyone
** may make files, a set file or lock file counts only when it belongs to root or to the
** caller; another user's is refused the same way. The store makes the directories of
** the common tree with mode 0755 and its set files with 0644, whatever the creation mask. A
** set file that a user may not write is opened read-only: it loads, and saves are refused
** with B_PERMISSION_DENIED.
**
** Handles. PrefApp, PrefSet and PrefTransaction are opaque records owned by the library. A
** handle is valid from the call that returned it until the call that destroys its record;
** stale handles are not detected. Callers never free a handle themselves.
**
** Results. Every function returns a status_t: B_OK (0) on success, a negative code
** otherwise (PREFGetMessage and PREFVersion excepted). Besides the codes below, functions
** pass on the platform's codes (B_NO_MEMORY, B_BAD_VALUE, B_IO_ERROR, B_ENTRY_NOT_FOUND,
** B_NOT_A_DIRECTORY, B_ERROR and those of failed file calls). Output variables are set to
** NULL first, so they are NULL after a failure unless a function says otherwise.
**
** Locks. One registry lock serialises, within the process, every call that touches records
** or values; an inner transaction lock guards transactions. A set's lock lives in a file of
** its own beside the set file: ".NAME (libprefs lock)" for the set file NAME. Listings never
** show it, removals take it with the set, and in the common tree it obeys the set file's
** rules. It lets in only those whom the set file lets write: it gives read and write to each
** class (owner, group, others) that the set file gives write, and carries the set file's
** group, and its owner when root makes it. A writer makes it when it is missing, and root or
** its owner brings it in line with the set file whenever they take it. So a process that may
** only read a set can never hold its lock, whatever it calls (flock on the set file
** included), and never makes a writer wait.
** A transaction holds the lock while it is open. It excludes every other opening of the
** lock, in this process or another, and is waited for without limit: among processes that
** may write a set, one waits for as long as another keeps a transaction open. Waiters sleep
** until the lock comes free and take it in turn: whoever lets it go and at once wants it
** again waits for a turn behind those who waited (a second lock on the lock file's first
** byte, held by the next in line). No call waits for a lock while it holds the registry
** lock, so the calls of other threads go on meanwhile. A call whose set is destroyed while
** it waits (by PREFShutdown, PREFRemoveApp or another thread's last PREFDisposeSet) returns
** PREF_ERR_NO_LOCK once the lock comes free. A reload or save joins a transaction that is
** open on the set when it is called; one that already waits when another thread begins a
** transaction waits for that to end. The lock is always held on the files that the set's
** path names: a lock taken on files that were removed or replaced meanwhile is given up and
** taken again.
** A process that may not open the lock file takes no lock: one that may only read the set,
** and a writer that may not make a missing lock file or whose lock file was made before the
** set file let it write (until root or the lock file's owner has used the set since). Its transactions exclude no one and its saves
** are refused with B_PERMISSION_DENIED. Its loads and reloads read without the lock, yet
** never a set that no save wrote: the copy of a save under way checks itself and is taken
** whole, and the head counts only when the file has the same inode, size, modification and
** change times before and after it is read, else it is read again, since a save grows the
** file before it rewrites the head. One case remains: a save that leaves the file as long as
** before and runs from its first write to its cut within one tick of the file system's clock,
** while the head is being read. File systems that give each change after a look a later time
** than the look saw (multigrain timestamps, Linux 6.13 and later) leave no such case. Builds
** before this one lock the set file itself; while both run, as during an upgrade, they do
** not exclude each other.
** After the last application has been shut down the store is uninitialised again, and calls
** that need a lock fail with PREF_ERR_NO_LOCK; threads waiting for the registry lock at
** that moment wake with that code too. The first PREFInit of the process (and the first after the store
** became uninitialised) must not run concurrently with any other call.
**
** Add-on. When a "libprefs.so" add-on is found (by the loader's rules, then along the
** directories of $LIBRARY_PATH, where a leading "%A/" means the application's directory)
** and all 22 functions can be bound, every call goes to it instead, with its results
** returned unchanged. The first call of the process settles this for good.
*/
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

/* An application handle is not registered; a value name is absent; a name listing is
   exhausted; a set has no message to list. */
#define PREF_ERR_NOT_FOUND     ((status_t)0xA0B00000)
/* A set's full path, with its NUL, would not fit in 1024 bytes. */
#define PREF_ERR_PATH_TOO_LONG ((status_t)0xA0B00001)
/* The registry or transaction lock cannot be taken: the store is not initialised, or was
   shut down while waiting. */
#define PREF_ERR_NO_LOCK       ((status_t)0xA0B00002)
/* A removal is refused because other handles still hold the record. */
#define PREF_ERR_IN_USE        ((status_t)0xA0B00005)
/* A set file's size field, or a set's flattened message, is above PREF_MAX_SET_SIZE.
   Refused before anything is allocated for it. */
#define PREF_ERR_TOO_LARGE     ((status_t)0xA0B00006)
/* Something other than a regular file (a device, FIFO or socket) lies where a set file
   should be. A directory there gives B_IS_A_DIRECTORY. */
#define PREF_ERR_NOT_A_FILE    ((status_t)0xA0B00007)

/* The largest flattened message a set may hold, in bytes (32 MiB); its file holds at most
   4 more after a completed save. */
#define PREF_MAX_SET_SIZE      (32 * 1024 * 1024)

/* Period, in microseconds, at which change listeners look at their set file (default
   9000000). Listeners read it afresh before every wait. PREFInit sets it from the
   environment variable "POLL_INTERVAL": 1 to 3999 are seconds, 4000 to 499999
   milliseconds, larger values microseconds; a negative number counts as a large unsigned
   one; 0 or text without digits leaves it. Other threads read it without a lock: set it
   with an atomic store (__atomic_store_n) when listeners are running. A program image
   whose calls go to a libprefs.so add-on that exports it too keeps the two equal at every
   call: a value set in either is the other's once the next call returns. */
extern bigtime_t POLL_INTERVAL;

/* ---- Registry ------------------------------------------------------------------------ */

/* Registers the application 'name' (compared byte for byte; an empty name is valid) and
   stores its handle in *app. Registering a name again returns the same handle and counts
   it; each successful call is matched by one PREFShutdown. Reads "POLL_INTERVAL" and
   "PREFS_SYNC" first, on every call.
   The first call creates the store's locks and must not run concurrently with any other
   call; later calls take the registry lock.
   Returns B_OK; B_BAD_VALUE if 'name' contains '/' or 'name' or 'app' is NULL (the store
   is left as it was); B_NO_MEMORY; or the platform's code when a lock cannot be created or
   taken. */
status_t PREFInit(const char* name, PrefApp** app);

/* Releases one registration of 'app'. The last one destroys the application's record and
   every one of its loaded sets, whatever their counts (unsaved changes are lost; their
   set and transaction handles become invalid). When no application is left, the store
   becomes uninitialised and its locks are deleted.
   Returns B_OK; PREF_ERR_NOT_FOUND for a handle that is not registered (nothing changes)
   or when no application is registered at all; PREF_ERR_NO_LOCK. */
status_t PREFShutdown(PrefApp* app);

/* ---- Sets ---------------------------------------------------------------------------- */

/* Loads the set 'name' of 'app', from the user settings ('user' true) or the common
   settings, and stores its handle in *set. A name may contain '/': each part before the
   last is a directory below the application's directory, created here; a ".." part is
   refused, and so is a last part of the lock file's form (".NAME (libprefs lock)"). A set
   that has no file yet gets one, empty, and is loaded empty. Loading a set
   already loaded returns the same handle, counted, without reading the file; each
   successful load is matched by one PREFDisposeSet. A file holding fewer than 4 bytes, or
   fewer than its size field promises, loads as an empty set. A file that may not be
   written is loaded read-only. What is read is bounded by what the file holds.
   Reads the file under the set's lock, waited for without the registry lock (joining
   none: the set is new); a process that may only read the set reads it without.
   Returns B_OK; B_BAD_VALUE for a NULL argument or a ".." part; PREF_ERR_PATH_TOO_LONG;
   PREF_ERR_NO_LOCK; B_NO_MEMORY, also for a file that holds a damaged message (no record is
   kept; the file stays); PREF_ERR_TOO_LARGE for a size field above PREF_MAX_SET_SIZE;
   PREF_ERR_NOT_A_FILE or B_IS_A_DIRECTORY for something other than a regular file;
   B_NOT_ALLOWED for a link or an untrusted directory in the common tree;
   B_PERMISSION_DENIED for a file that is not there and may not be made; B_ENTRY_NOT_FOUND
   or B_NOT_A_DIRECTORY when a directory of the name cannot be made; or the code of a failed
   directory lookup, open or read. */
status_t PREFLoadSet(PrefApp* app, const char* name, bool user, PrefSet** set);

/* Writes the set's values to its file, whole or not at all: after a process dies at any
   moment of a save, its file loads as the old set or the new one. A completed save leaves
   exactly 4 + N bytes and changes the file's modification time; unless "PREFS_SYNC" is 0 it
   returns once the content is on the disk. Joins a transaction open on the set in this
   process, or else waits for the set's lock, without the registry lock.
   Returns B_OK; PREF_ERR_NO_LOCK (also for a set destroyed while the call waited);
   B_NO_MEMORY when the values cannot be flattened; PREF_ERR_TOO_LARGE when they flatten to
   more than PREF_MAX_SET_SIZE; B_PERMISSION_DENIED when the file was opened read-only or the
   set's lock may not be taken; B_DEVICE_FULL, or the code of another failed write or
   sync; B_BAD_VALUE for a NULL set; the codes of PREFBeginTransaction. On every failure the
   values stay in memory, so a later save can succeed, and the file is left as it was, but
   for one case: a write error after the new content's copy is complete (rewriting the head
   in place, which cannot run out of room) returns the code and leaves the file holding the
   new set in that copy, which loads find. */
status_t PREFSaveSet(PrefSet* set);

/* Reads the set's values again from its file, replacing those in memory. Joins or waits as
   PREFSaveSet does; a process that may not take the set's lock reads without it. Pointers
   from PREFGetData into the set become invalid.
   Returns B_OK; PREF_ERR_NO_LOCK; B_ERROR when the file holds fewer than 4 bytes, B_IO_ERROR
   when it holds fewer bytes than its size promises, PREF_ERR_TOO_LARGE for a size above
   PREF_MAX_SET_SIZE, or the code of a failed read (the values in memory are unchanged in
   these cases); the message's own code for a damaged message (the values in memory are
   then emptied, unless the size itself was negative); B_NO_MEMORY; B_BAD_VALUE for a NULL
   set; the codes of PREFBeginTransaction. */
status_t PREFReloadSet(PrefSet* set);

/* Gives back one load of the set *set. The last one destroys the set (unsaved changes are
   lost, a running listener is stopped) and sets *set to NULL; otherwise *set is left as
   it was. Waits, without the registry lock, until every other transaction on the set's
   file has ended: a thread must end its own transactions on the set before calling this.
   A set whose file is gone is given back without making the file again.
   Returns B_OK; PREF_ERR_NO_LOCK (also for a set destroyed while the call waited);
   B_BAD_VALUE when 'set' or *set is NULL; the codes of PREFBeginTransaction for a file that
   cannot be opened (nothing changes). */
status_t PREFDisposeSet(PrefSet** set);

/* ---- Values -------------------------------------------------------------------------- */

/* Stores a copy of 'size' bytes at 'data' under 'name' with the type code 'type', replacing
   whatever the name held (also a value of another type). Nothing reaches the file until
   PREFSaveSet.
   Returns B_OK; B_BAD_VALUE for a NULL set or name, a negative size, or NULL data with a
   positive size (nothing changes); PREF_ERR_NO_LOCK; or the message's code when the value
   cannot be added (the old value is then gone). */
status_t PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size,
	type_code type);

/* Removes the value 'name'.
   Returns B_OK; the message's own code for an absent name (not PREF_ERR_NOT_FOUND);
   PREF_ERR_NO_LOCK; B_BAD_VALUE for a NULL set or name. */
status_t PREFDelete(PrefSet* set, const char* name);

/* Finds the value 'name' and stores its type code in *type, a pointer to its bytes in
   *data and their count in *size. The bytes belong to the set: they stay valid until the
   value is set again or deleted, the set is reloaded or destroyed; do not change or free
   them. The caller checks the type itself.
   Returns B_OK; PREF_ERR_NOT_FOUND for an absent name; PREF_ERR_NO_LOCK; B_BAD_VALUE for a
   NULL argument. */
status_t PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size,
	type_code* type);

/* Returns the set's own message (it stays the set's; do not delete it), or NULL when the
   registry lock cannot be taken or 'set' is NULL. The caller uses it without any lock and
   must keep other threads from changing or destroying the set meanwhile. */
BMessage* PREFGetMessage(PrefSet* set);

/* ---- Listings ------------------------------------------------------------------------ */

/* A listing hands out one name per call into 'name', a buffer of 'size' bytes: a longer
   name is cut to size - 1 characters; the buffer always ends in NUL. Set *cookie to NULL
   before the first call, call until the result is not B_OK, then give the cookie to the
   matching dispose function, also when the first call already failed with
   PREF_ERR_NOT_FOUND. The first call takes a snapshot; later calls read no files and
   ignore the arguments other than cookie, name and size. A cookie is for one thread. */

/* Lists the applications that have a directory in the user or the common settings
   directory (whatever 'app' is, which must only be non-NULL). A missing settings
   directory gives an empty listing; listings make no directory. In the common settings
   only directories that loads would trust count (see the common tree above), and no link
   is followed; an untrusted common settings directory lists as empty.
   Returns B_OK with a name; PREF_ERR_NOT_FOUND at the end; B_BAD_VALUE for a NULL app,
   cookie or name or a size below 1 (checked with the registry lock held, so the store
   must be initialised); PREF_ERR_NO_LOCK; B_NO_MEMORY when no cookie can be made. */
status_t PREFListApplications(PrefApp* app, bool user, _PREFSetIterator** cookie,
	char* name, int32 size);
/* Frees a cookie of PREFListApplications ('app' is not used). Takes no lock.
   Returns B_OK, or B_ERROR for a NULL cookie. */
status_t PREFDisposeApplicationCookie(PrefApp* app, _PREFSetIterator* cookie);

/* Lists the sets of 'app' in the user or the common settings, as PREFLoadSet takes their
   names ("a/b" for a set in a subdirectory). Sets loaded but never saved are listed: their
   files exist. When the user and common settings directories are one, a user listing also
   shows the common sets, under "(libprefs common)/". Lock files are never listed. The
   common tree is walked as loads walk it: no link is followed, only trusted directories are
   entered, and only set files that loads would take are listed (regular, with no other
   name, and in a sticky directory root's or the caller's). In the user's own tree the
   application's directory is reached through its path, links included.
   Returns B_OK with a name; PREF_ERR_NOT_FOUND at the end (at once when the application
   has no directory); B_BAD_VALUE for a NULL app, cookie or name or a size below 1;
   PREF_ERR_NO_LOCK; B_NO_MEMORY when no cookie can be made. */
status_t PREFListSets(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name,
	int32 size);
/* Frees a cookie of PREFListSets ('app' is not used). Takes no lock.
   Returns B_OK, or B_ERROR for a NULL cookie. */
status_t PREFDisposeSetCookie(PrefApp* app, _PREFSetIterator* cookie);

/* Lists the value names of 'set' with their type codes (in *type), in the message's own
   order. Reads the live message: values set or deleted meanwhile shift the numbering. The
   cookie points at the set's message, so dispose of it before the set is destroyed.
   Returns B_OK with a name; at the end the message's own code (not PREF_ERR_NOT_FOUND),
   again on every later call; PREF_ERR_NOT_FOUND when the set has no message; B_BAD_VALUE
   for a NULL argument or a size below 1; PREF_ERR_NO_LOCK; B_NO_MEMORY. */
status_t PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, int32 size,
	type_code* type);
/* Frees a cookie of PREFListData, not the message ('set' is not used). Takes no lock.
   Returns B_OK, or B_ERROR for a NULL cookie. */
status_t PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie);

/* ---- Transactions -------------------------------------------------------------------- */

/* Opens and locks the set's file (creating it, empty, if missing) so that it stays locked
   across several calls, and stores the transaction in *transaction. When *transaction
   holds the set's open transaction on entry, that one is joined (counted) instead. Any
   other value opens the file again and so waits, without limit and in turn, while any other
   transaction on the set is open, in this process or another. PREFReloadSet and
   PREFSaveSet from any thread join an open transaction. Each successful call is matched
   by one PREFEndTransaction. The lock is on the files the set's path names when the call
   returns. A file that may not be written is opened read-only; a process that may not
   take the set's lock gets a transaction that takes none and excludes no one (two threads
   of it share one), through which saves are refused.
   Takes only the transaction lock, briefly, and the set's lock.
   Returns B_OK; B_BAD_VALUE for a NULL set or transaction pointer; PREF_ERR_NO_LOCK (also
   for a set destroyed while the call waited);
   PREF_ERR_NOT_A_FILE or B_IS_A_DIRECTORY for something other than a regular file;
   B_NOT_ALLOWED for a link, a file with another name, or an untrusted directory in the
   common tree, for the set file or its lock file; or the code of a failed open of either.
   */
status_t PREFBeginTransaction(PrefSet* set, PrefTransaction** transaction);

/* Ends one begin or join of 'transaction'; the last closes the file, releasing its lock,
   and invalidates the handle.
   Returns B_OK; B_BAD_VALUE for a NULL handle; PREF_ERR_NO_LOCK. */
status_t PREFEndTransaction(PrefTransaction* transaction);

/* ---- Change listener ----------------------------------------------------------------- */

typedef void (*PrefListenFunc)(PrefSet* set, void* cookie);

/* Starts a low-priority thread that looks at the set's file every POLL_INTERVAL
   microseconds and calls func(set, cookie) when the file has changed since the last look:
   its modification time, to the nanosecond, or the file itself (device and inode), so that
   two saves within one second are both reported. (Saves closer together than the file
   system's clock tick, a few milliseconds, may share one time; a look that falls between
   two such saves reports only the first.) It replaces a listener already running on the
   set. The callback runs on the listener thread with no store lock held; it may call store
   functions, but no other thread may then stop that listener. Creates the file, empty, if
   missing, waiting for the set's lock without the registry lock; a thread must not hold a
   transaction on the set while calling this. A listener ends for good at the first look
   that finds no file (the set was removed, for instance), even when the set is made again
   later: call PREFListen again to follow it.
   Returns B_OK; B_BAD_VALUE for a NULL set or callback (a running listener is left
   alone); PREF_ERR_NO_LOCK; or the code of a failed begin of a transaction (as
   PREFBeginTransaction), semaphore or thread creation. */
status_t PREFListen(PrefSet* set, PrefListenFunc func, void* cookie);

/* ---- Removal ------------------------------------------------------------------------- */

/* Destroys the application's record with all of its sets and empties its user directory
   and, when that succeeded, its common sets directory (whose tree is walked as for loads:
   an untrusted one is left alone). Destroys the records with the registry lock held,
   closing the open transactions of its sets without waiting for their holders, and empties
   the directories after, without it: a set whose lock another opening holds (a transaction
   of another process) is removed, with its lock file, once it is let go.
   Returns B_OK (whatever the emptying reported); PREF_ERR_IN_USE when the application is
   registered more than once (nothing changes); PREF_ERR_NOT_FOUND; PREF_ERR_NO_LOCK. */
status_t PREFRemoveApp(PrefApp* app);

/* Destroys a set that no other load holds and removes its file and its lock file, with the
   directories made for its name that are left empty. Loads and saves of other processes
   that meet such a removal, of this set or one beside it, make the directories again. Waits first, without the registry lock, until
   every other transaction on its file has ended: a thread must end its own transactions
   on the set before calling this.
   Returns B_OK (also when the file was already gone); the code of a failed removal of the
   file (the set is destroyed all the same); PREF_ERR_IN_USE when the set is loaded more
   than once (nothing changes); PREF_ERR_NO_LOCK (also for a set destroyed while the call
   waited); B_BAD_VALUE for a NULL set; or the codes
   of PREFBeginTransaction for a file that cannot be opened (nothing changes). */
status_t PREFRemoveSet(PrefSet* set);

/* ---- Version ------------------------------------------------------------------------- */

/* Stores 123 in *major and 120 in *minor (either may be NULL) and returns the constant
   string "simple libprefs.so version 1.2.4", which is not to be freed. Takes no lock. */
const char* PREFVersion(int32* major, int32* minor);

#ifdef __cplusplus
}
#endif

#endif
