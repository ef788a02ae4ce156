// Removing sets and whole applications, files included.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"
#include "SetTransaction.h"

#include <Errors.h>
#include <FindDirectory.h>
#include <OS.h>
#include <Path.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kCommonDirectory[] = "/(libprefs common)";

// Length of the directory a user set's path lives in (the application directory), or 0
// when the path does not lie there.
size_t
user_set_directory_length(const PrefApp* app, const char* path)
{
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, false) != B_OK)
		return 0;
	char base[PREF_PATH_SIZE];
	int length = snprintf(base, sizeof(base), "%s/_LP_%s", settings.Path(), app->name);
	if (length < 0 || (size_t)length >= sizeof(base))
		return 0;
	if (strncmp(path, base, length) != 0 || path[length] != '/')
		return 0;
	return length;
}

// Length of the directory the set's name is relative to: its application directory, or
// its common sets directory.
size_t
set_directory_length(const PrefSet* set)
{
	if (set->commonRootLength == 0)
		return user_set_directory_length(set->app, set->path);
	return set->commonRootLength + strlen("/_LP_") + strlen(set->app->name)
		+ strlen(kCommonDirectory);
}

// Removes the entry 'path' names (a directory with 'directory'). In the common tree,
// whose first rootLength bytes name the common settings directory, through the walk that
// follows no link; elsewhere by the path itself.
status_t
remove_entry(const char* path, size_t rootLength, bool directory)
{
	int result;
	if (rootLength == 0)
		result = directory ? rmdir(path) : unlink(path);
	else {
		int parent;
		const char* name;
		status_t status = open_common_parent(path, rootLength, false, &parent, &name);
		if (status != B_OK)
			return status;
		result = unlinkat(parent, name, directory ? AT_REMOVEDIR : 0);
		int error = errno;
		close(parent);
		errno = error;
	}
	return result == 0 ? B_OK : status_from_errno(errno);
}

// Removes the directories that a set name with '/' made, from the innermost out, as long
// as they are empty; the directory the name is relative to stays.
void
remove_empty_parents(const PrefSet* set)
{
	size_t baseLength = set_directory_length(set);
	if (baseLength == 0)
		return;

	char directory[PREF_PATH_SIZE];
	size_t length = strlen(set->path);
	if (length >= sizeof(directory))
		return;
	memcpy(directory, set->path, length + 1);
	while (true) {
		char* slash = strrchr(directory, '/');
		if (slash == NULL || (size_t)(slash - directory) <= baseLength)
			return;
		*slash = '\0';
		if (remove_entry(directory, set->commonRootLength, true) != B_OK)
			return;
	}
}

// Whether the name in the directory still names the file open at fd.
bool
name_is_file(int directory, const char* name, int fd)
{
	struct stat opened;
	struct stat named;
	return fstat(fd, &opened) == 0 && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0
		&& named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Opens the lock file of the set file 'name' in the directory, if there is one that this
// process may open; -1 otherwise, when there is no lock for it to wait for.
int
open_lock_of(int directory, const char* name)
{
	char lockName[kLockNameSize];
	if (!lock_file_name(name, lockName, sizeof(lockName)))
		return -1;
	return openat(directory, lockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Removes a set file, and its lock file, once no transaction holds its lock, so that no
// save of another process lands in it after it is gone. While this waited, another removal
// may have taken the files and another opening made new ones under the names: the lock is
// then taken again on those, which must not be removed from under their holder.
status_t
remove_file_when_unlocked(int directory, const char* name)
{
	char lockName[kLockNameSize];
	bool hasLockName = lock_file_name(name, lockName, sizeof(lockName));
	while (true) {
		int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
		if (fd < 0) {
			// Gone meanwhile; or what cannot be opened, which no transaction of ours holds.
			if (errno == ENOENT)
				return B_OK;
			return unlinkat(directory, name, 0) == 0 ? B_OK : status_from_errno(errno);
		}
		int lockFd = open_lock_of(directory, name);
		if (lockFd >= 0)
			wait_for_file_lock(lockFd);
		if (!name_is_file(directory, name, fd)
				|| (lockFd >= 0 && !name_is_file(directory, lockName, lockFd))) {
			close(fd);
			if (lockFd >= 0)
				close(lockFd);
			continue;
		}
		status_t status = unlinkat(directory, name, 0) == 0 ? B_OK : status_from_errno(errno);
		if (hasLockName)
			unlinkat(directory, lockName, 0);
		close(fd);
		if (lockFd >= 0)
			close(lockFd);
		return status;
	}
}

// Whether the lock file 'name' belongs to a set file that the directory holds.
bool
set_file_exists(int directory, const char* name)
{
	char setName[kLockNameSize];
	struct stat info;
	return set_name_of_lock(name, setName, sizeof(setName))
		&& fstatat(directory, setName, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// clear_directory on an open directory, which it closes; pathLength is the length of the
// directory's path, which bounds the paths of its entries as for the store's own paths.
status_t
clear_open_directory(int fd, size_t pathLength)
{
	DIR* directory = fdopendir(fd);
	if (directory == NULL) {
		close(fd);
		return status_from_errno(errno);
	}

	status_t result = B_OK;
	auto record = [&result](status_t status) {
		if (status != B_OK && result == B_OK)
			result = status;
	};

	int parent = dirfd(directory);
	// Lock files go with their set files; a second pass takes those left without one.
	for (bool locks : {false, true}) {
		rewinddir(directory);
		while (dirent* entry = readdir(directory)) {
			const char* name = entry->d_name;
			if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
				continue;
			size_t entryLength = pathLength + 1 + strlen(name);
			if (entryLength >= PREF_PATH_SIZE) {
				// Cannot be named within the store's path limit: left in place, and said so.
				if (!locks)
					record(B_NAME_TOO_LONG);
				continue;
			}

			// A symbolic link is removed as a link, never followed.
			struct stat info;
			if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			bool lock = S_ISREG(info.st_mode) && is_lock_file_name(name);
			if (lock != locks)
				continue;
			if (lock) {
				// A set made meanwhile keeps its lock.
				if (!set_file_exists(parent, name) && unlinkat(parent, name, 0) != 0
						&& errno != ENOENT)
					record(status_from_errno(errno));
			} else if (S_ISDIR(info.st_mode)) {
				int child = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
				if (child < 0)
					record(status_from_errno(errno));
				else
					record(clear_open_directory(child, entryLength));
				if (unlinkat(parent, name, AT_REMOVEDIR) != 0)
					record(status_from_errno(errno));
			} else if (S_ISREG(info.st_mode))
				record(remove_file_when_unlocked(parent, name));
			else if (unlinkat(parent, name, 0) != 0)
				record(status_from_errno(errno));
		}
	}

	closedir(directory);
	return result;
}

// Empties the common sets directory of a path built for the name "." in the common tree.
status_t
clear_common_sets(const char* path, size_t rootLength)
{
	int directory;
	const char* name;
	status_t status = open_common_parent(path, rootLength, false, &directory, &name);
	if (status != B_OK)
		return status;
	return clear_open_directory(directory, strlen(path));
}

status_t
remove_set(PrefSet* set)
{
	if (set == NULL)
		return B_BAD_VALUE;

	// Waits for every other transaction on the file without blocking the rest of the store.
	return with_set_transaction(set, kWaitForTransactions, [&](PrefTransaction*) {
		if (set->refCount > 1)
			return PREF_ERR_IN_USE;

		// The files go while the lock is still held, so no other opening can slip in between
		// and have its save vanish; the lock file goes last.
		status_t status = remove_entry(set->path, set->commonRootLength, false);
		if (status == B_ENTRY_NOT_FOUND)
			status = B_OK;
		if (status == B_OK) {
			remove_set_lock(set);
			remove_empty_parents(set);
		}

		destroy_set(set);
		return status;
	});
}

status_t
remove_app(PrefApp* app)
{
	char userPath[PREF_PATH_SIZE];
	bool userPathMade = false;
	status_t found = with_registry_lock([&](RegistryLock& lock) -> status_t {
		PrefApp** link;
		status_t status = find_app_link(lock, app, &link);
		if (status != B_OK)
			return status;
		if (app->refCount > 1)
			return PREF_ERR_IN_USE;

		// The sets go first, closing their files; then the record leaves the registry, so
		// that the directories are emptied, waiting for other processes' transactions,
		// without the registry lock.
		for (PrefSet* set = app->sets; set != NULL;) {
			PrefSet* next = set->next;
			destroy_set(set);
			set = next;
		}
		userPathMade = make_set_path(app, ".", true, userPath, sizeof(userPath)) == B_OK;
		*link = app->next;
		if (gAppList == NULL)
			delete_store_locks(lock);
		return B_OK;
	});
	if (found != B_OK)
		return found;

	// The common sets go only when the user side was emptied without a failure.
	char commonPath[PREF_PATH_SIZE];
	size_t commonRootLength;
	if (userPathMade && clear_directory(userPath) == B_OK
		&& make_set_path(app, ".", false, commonPath, sizeof(commonPath), &commonRootLength)
			== B_OK)
		clear_common_sets(commonPath, commonRootLength);

	free(app->name);
	delete app;
	return B_OK;
}

}	// namespace


status_t
PREFRemoveSet(PrefSet* set)
{
	return serve(&LibprefsEntries::PREFRemoveSet, remove_set, set);
}


status_t
PREFRemoveApp(PrefApp* app)
{
	return serve(&LibprefsEntries::PREFRemoveApp, remove_app, app);
}

status_t
clear_directory(const char* path)
{
	int fd = open(path, O_RDONLY | O_DIRECTORY);
	if (fd < 0)
		return status_from_errno(errno);
	return clear_open_directory(fd, strlen(path));
}
