// The common settings tree is shared by every user of the machine, so it is walked one
// directory at a time, relative to the directory before, without following a link, and
// only through directories that no other user could replace.
#include "PrefsPrivate.h"

#include <Errors.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

// What a failed openat of a directory means. A link in the way is refused as such, and so
// is an entry that is a directory again at a second look: someone swaps it.
status_t
directory_open_failure(int parent, const char* name, int error)
{
	if (error == ELOOP)
		return B_NOT_ALLOWED;
	if (error != ENOTDIR)
		return status_from_errno(error);
	struct stat info;
	if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)
			|| S_ISDIR(info.st_mode))
		return B_NOT_ALLOWED;
	return B_NOT_A_DIRECTORY;
}

status_t
check_trusted(int fd)
{
	struct stat info;
	if (fstat(fd, &info) != 0)
		return status_from_errno(errno);
	return directory_is_trusted(info) ? B_OK : B_NOT_ALLOWED;
}

// Opens the directory 'name' below 'parent', making it first when asked and missing.
status_t
open_child(int parent, const char* name, bool create, int* fd)
{
	*fd = openat(parent, name, kDirectoryFlags);
	if (*fd < 0 && errno == ENOENT && create) {
		bool made = mkdirat(parent, name, kCommonDirectoryMode) == 0;
		if (!made && errno != EEXIST)
			return status_from_errno(errno);
		*fd = openat(parent, name, kDirectoryFlags);
		// Ours, and in a directory no one else can replace entries of: the mode is the
		// tree's, whatever the creation mask.
		if (*fd >= 0 && made)
			fchmod(*fd, kCommonDirectoryMode);
	}
	if (*fd < 0)
		return directory_open_failure(parent, name, errno);
	return B_OK;
}

}	// namespace


bool
directory_is_trusted(const struct stat& info)
{
	if (!S_ISDIR(info.st_mode))
		return false;
	if (info.st_uid != 0 && info.st_uid != geteuid())
		return false;
	// Others may add entries to a sticky directory but not rename or remove ours.
	return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}


bool
entry_owner_is_trusted(const struct stat& directory, const struct stat& entry)
{
	if ((directory.st_mode & S_ISVTX) == 0)
		return true;
	return entry.st_uid == 0 || entry.st_uid == geteuid();
}


status_t
open_common_directory(const char* root, const char* relative, size_t length, bool create,
	int* fd)
{
	*fd = -1;
	// The common settings directory itself is configuration: its path is followed.
	int directory = open(root, O_RDONLY | O_DIRECTORY);
	if (directory < 0)
		return status_from_errno(errno);
	status_t status = check_trusted(directory);

	char name[PREF_PATH_SIZE];
	for (size_t start = 0; status == B_OK && start < length;) {
		const char* part = relative + start;
		size_t partLength = strcspn(part, "/");
		if (partLength > length - start)
			partLength = length - start;
		start += partLength + 1;
		if (partLength == 0)
			continue;
		if (partLength >= sizeof(name)) {
			status = B_NAME_TOO_LONG;
			break;
		}
		memcpy(name, part, partLength);
		name[partLength] = '\0';

		int child;
		status = open_child(directory, name, create, &child);
		if (status != B_OK)
			break;
		close(directory);
		directory = child;
		status = check_trusted(directory);
	}

	if (status != B_OK) {
		close(directory);
		return status;
	}
	*fd = directory;
	return B_OK;
}
