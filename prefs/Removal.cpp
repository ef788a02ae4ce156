// Removing sets and whole applications, files included.
#include "LibprefsBinding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"

#include <Errors.h>
#include <FindDirectory.h>
#include <OS.h>
#include <Path.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Length of the directory a set path of app lives in (the application directory, or its
// common sets directory), or 0 when the path lies in neither.
size_t
set_directory_length(const PrefApp* app, const char* path)
{
	// Common first: it is the longer one, should both settings directories be the same.
	const directory_which kWhich[] = {B_COMMON_SETTINGS_DIRECTORY, B_USER_SETTINGS_DIRECTORY};
	for (directory_which which : kWhich) {
		BPath settings;
		if (find_directory(which, &settings, false) != B_OK)
			continue;
		char base[PREF_PATH_SIZE];
		int length = snprintf(base, sizeof(base), "%s/_LP_%s%s", settings.Path(), app->name,
			which == B_COMMON_SETTINGS_DIRECTORY ? "/(libprefs common)" : "");
		if (length < 0 || (size_t)length >= sizeof(base))
			continue;
		if (strncmp(path, base, length) == 0 && path[length] == '/')
			return length;
	}
	return 0;
}

// Removes the directories that a set name with '/' made, from the innermost out, as long
// as they are empty; the application's own directory stays.
void
remove_empty_parents(const PrefApp* app, const char* path)
{
	size_t baseLength = set_directory_length(app, path);
	if (baseLength == 0)
		return;

	char directory[PREF_PATH_SIZE];
	size_t length = strlen(path);
	if (length >= sizeof(directory))
		return;
	memcpy(directory, path, length + 1);
	while (true) {
		char* slash = strrchr(directory, '/');
		if (slash == NULL || (size_t)(slash - directory) <= baseLength)
			return;
		*slash = '\0';
		if (rmdir(directory) != 0)
			return;
	}
}

}	// namespace

status_t
PREFRemoveSet(PrefSet* set)
{
	PREF_FORWARD(PREFRemoveSet, set);

	if (set == NULL)
		return B_BAD_VALUE;

	// Waits for every other transaction on the file without blocking the rest of the store.
	PrefTransaction* transaction = NULL;
	status_t status = PREFBeginTransaction(set, &transaction);
	if (status != B_OK)
		return status;
	RegistryLock lock;
	if (!lock.IsHeld()) {
		PREFEndTransaction(transaction);
		return PREF_ERR_NO_LOCK;
	}
	if (set->refCount > 1) {
		PREFEndTransaction(transaction);
		return PREF_ERR_IN_USE;
	}

	// The file goes while its lock is still held, so no other opening can slip in
	// between and have its save vanish.
	status = B_OK;
	if (unlink(set->path) != 0 && errno != ENOENT)
		status = status_from_errno(errno);
	else
		remove_empty_parents(set->app, set->path);

	destroy_set(set);
	return status;
}

status_t
PREFRemoveApp(PrefApp* app)
{
	PREF_FORWARD(PREFRemoveApp, app);

	RegistryLock lock;
	PrefApp** link;
	status_t status = find_app_link(lock, app, &link);
	if (status != B_OK)
		return status;
	if (app->refCount > 1)
		return PREF_ERR_IN_USE;

	// The sets go first, closing their files, then the directories are emptied. The common
	// sets go only when the user side was emptied without a failure.
	for (PrefSet* set = app->sets; set != NULL;) {
		PrefSet* next = set->next;
		destroy_set(set);
		set = next;
	}
	char path[PREF_PATH_SIZE];
	if (make_set_path(app, ".", true, path, sizeof(path)) == B_OK
		&& clear_directory(path) == B_OK
		&& make_set_path(app, ".", false, path, sizeof(path)) == B_OK)
		clear_directory(path);

	destroy_app(lock, link);
	return B_OK;
}

status_t
clear_directory(const char* path)
{
	DIR* directory = opendir(path);
	if (directory == NULL)
		return status_from_errno(errno);

	status_t result = B_OK;
	auto record = [&result](status_t status) {
		if (status != B_OK && result == B_OK)
			result = status;
	};

	while (dirent* entry = readdir(directory)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;

		char entryPath[PREF_PATH_SIZE];
		int length = snprintf(entryPath, sizeof(entryPath), "%s/%s", path, entry->d_name);
		if (length < 0 || (size_t)length >= sizeof(entryPath)) {
			// Cannot be named within the store's path limit: left in place, and said so.
			record(B_NAME_TOO_LONG);
			continue;
		}

		// lstat: a symbolic link is removed as a link, never followed.
		struct stat info;
		if (lstat(entryPath, &info) != 0)
			continue;
		if (S_ISDIR(info.st_mode)) {
			record(clear_directory(entryPath));
			if (rmdir(entryPath) != 0)
				record(status_from_errno(errno));
		} else if (unlink(entryPath) != 0)
			record(status_from_errno(errno));
	}

	closedir(directory);
	return result;
}
