// Where a set's file lies, and the directories above it.
#include "PrefsPrivate.h"

#include <FindDirectory.h>
#include <Path.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kAppPrefix[] = "/_LP_";
const int kDirectoryAttempts = 100;
const char kCommonDirectory[] = "/(libprefs common)";

// A ".." component would lead out of the application's directory.
bool
climbs_out(const char* name)
{
	for (const char* part = name; *part != '\0';) {
		size_t length = strcspn(part, "/");
		if (length == 2 && part[0] == '.' && part[1] == '.')
			return true;
		part += length;
		if (*part == '/')
			part++;
	}
	return false;
}

// Creates each missing directory named by a prefix of path that ends before a '/',
// following links as the user's own tree may. B_ENTRY_NOT_FOUND when an ancestor went
// while a directory was made.
status_t
make_user_directories(char* copy)
{
	for (char* slash = strchr(copy + (copy[0] == '/'), '/'); slash != NULL;
			slash = strchr(slash + 1, '/')) {
		*slash = '\0';
		struct stat info;
		if (stat(copy, &info) != 0) {
			mkdir(copy, kUserDirectoryMode);
			if (stat(copy, &info) != 0) {
				*slash = '/';
				return B_ENTRY_NOT_FOUND;
			}
		}
		*slash = '/';
		if (!S_ISDIR(info.st_mode))
			return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}

// The directories of a common set's path below the common settings directory, made through
// the walk that follows no link and trusts no directory another user could replace.
status_t
make_common_directories(const char* path, size_t rootLength)
{
	int directory;
	const char* name;
	status_t status = open_common_parent(path, rootLength, true, &directory, &name);
	if (status == B_OK)
		close(directory);
	return status;
}

// Makes the directories above the file of a set's path. A removal of another set that
// takes an emptied parent away while they are made leaves B_ENTRY_NOT_FOUND: they are made
// again, as often as that happens within reason.
status_t
make_directories(const char* path, size_t rootLength)
{
	char* copy = rootLength == 0 ? strdup(path) : NULL;
	if (rootLength == 0 && copy == NULL) {
		struct stat info;
		return stat(path, &info) == 0 ? B_OK : status_from_errno(errno);
	}
	status_t status;
	for (int attempt = 0; attempt < kDirectoryAttempts; attempt++) {
		status = rootLength == 0 ? make_user_directories(copy)
			: make_common_directories(path, rootLength);
		if (status != B_ENTRY_NOT_FOUND)
			break;
	}
	free(copy);
	return status;
}

}	// namespace


status_t
make_set_path(PrefApp* app, const char* name, bool user, char* buffer, size_t size,
	size_t* commonRootLength)
{
	if (app == NULL || name == NULL || buffer == NULL || size == 0)
		return B_BAD_VALUE;
	// A name whose file would be another set's lock file is no set's.
	const char* last = strrchr(name, '/');
	if (climbs_out(name) || is_lock_file_name(last != NULL ? last + 1 : name))
		return B_BAD_VALUE;

	BPath directory;
	status_t status = find_directory(
		user ? B_USER_SETTINGS_DIRECTORY : B_COMMON_SETTINGS_DIRECTORY, &directory, true);
	if (status != B_OK)
		return status;

	strncpy(buffer, directory.Path(), size - 1);
	buffer[size - 1] = '\0';
	size_t rootLength = strlen(buffer);

	size_t needed = rootLength + strlen(kAppPrefix) + strlen(app->name)
		+ (user ? 0 : strlen(kCommonDirectory)) + 1 + strlen(name) + 1;
	if (needed > size || needed > PREF_PATH_SIZE)
		return PREF_ERR_PATH_TOO_LONG;

	strcat(buffer, kAppPrefix);
	strcat(buffer, app->name);
	if (!user) {
		strcat(buffer, kCommonDirectory);
		strcat(buffer, "/");
		strcat(buffer, name);
		if (commonRootLength != NULL)
			*commonRootLength = rootLength;
		return make_directories(buffer, rootLength);
	}

	// The directory usually exists already; the lookup below judges the outcome.
	mkdir(buffer, kUserDirectoryMode);
	struct stat info;
	if (stat(buffer, &info) != 0)
		return status_from_errno(errno);

	strcat(buffer, "/");
	strcat(buffer, name);
	if (commonRootLength != NULL)
		*commonRootLength = 0;
	return make_directories(buffer, 0);
}


status_t
make_set_directories(const PrefSet* set)
{
	return make_directories(set->path, set->commonRootLength);
}
