// Opening a set's file for a transaction, and checking that its path still names it.
#include "PrefsPrivate.h"

#include <Errors.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FIFO or a terminal in the set file's place must neither block the open nor become
// the process's terminal; it is refused once open.
const int kOpenFlags = O_NONBLOCK | O_NOCTTY;

// Failures of an open for writing after which the file may still be read.
bool
may_still_read(int error)
{
	return error == EACCES || error == EPERM || error == EROFS;
}

// Opens the file read-only after 'error' refused writing; a file that is not there keeps
// the refusal as the reason.
int
open_read_only(int directory, const char* name, int extraFlags, int error)
{
	int fd = openat(directory, name, O_RDONLY | kOpenFlags | extraFlags);
	if (fd < 0 && errno == ENOENT)
		errno = error;
	return fd;
}

// A common set file: no link is followed, and a new file gets the tree's mode whatever the
// creation mask, so that every user can read it.
int
open_common_file(int directory, const char* name, file_creation creation, bool* made)
{
	const int kFlags = O_RDWR | O_NOFOLLOW | kOpenFlags;
	while (true) {
		int fd = openat(directory, name, kFlags);
		if (fd < 0 && errno == ENOENT && creation == kCreateMissingFile) {
			fd = openat(directory, name, kFlags | O_CREAT | O_EXCL, kCommonFileMode);
			if (fd >= 0) {
				fchmod(fd, kCommonFileMode);
				*made = true;
			} else if (errno == EEXIST)
				continue;
		}
		if (fd < 0 && may_still_read(errno))
			fd = open_read_only(directory, name, O_NOFOLLOW, errno);
		return fd;
	}
}

int
open_user_file(const char* path, file_creation creation)
{
	int create = creation == kCreateMissingFile ? O_CREAT : 0;
	int fd = open(path, O_RDWR | create | kOpenFlags, kUserFileMode);
	if (fd < 0 && may_still_read(errno))
		fd = open_read_only(AT_FDCWD, path, 0, errno);
	return fd;
}

}	// namespace


status_t
open_common_parent(const char* path, size_t rootLength, bool create, int* directory,
	const char** name)
{
	char root[PREF_PATH_SIZE];
	if (rootLength >= sizeof(root) || path[rootLength] != '/')
		return B_BAD_VALUE;
	memcpy(root, path, rootLength);
	root[rootLength] = '\0';

	const char* relative = path + rootLength + 1;
	const char* slash = strrchr(relative, '/');
	*name = slash != NULL ? slash + 1 : relative;
	return open_common_directory(root, relative, slash != NULL ? slash - relative : 0, create,
		directory);
}


status_t
open_set_file(const PrefSet* set, file_creation creation, int* fd, bool* made)
{
	bool madeHere = false;
	if (made == NULL)
		made = &madeHere;
	*made = false;
	bool common = set->commonRootLength > 0;
	int directory = -1;
	if (common) {
		const char* name;
		status_t status = open_common_parent(set->path, set->commonRootLength, false,
			&directory, &name);
		if (status != B_OK)
			return status;
		*fd = open_common_file(directory, name, creation, made);
	} else
		*fd = open_user_file(set->path, creation);

	status_t status = B_OK;
	struct stat info;
	struct stat parent;
	if (*fd < 0) {
		if (errno == ENXIO)
			status = PREF_ERR_NOT_A_FILE;
		else if (common && errno == ELOOP)
			status = B_NOT_ALLOWED;
		else
			status = status_from_errno(errno);
	} else if (fstat(*fd, &info) != 0)
		status = status_from_errno(errno);
	else if (!S_ISREG(info.st_mode))
		status = PREF_ERR_NOT_A_FILE;
	else if (common && info.st_nlink > 1) {
		// Another name of the same file may lie outside the tree.
		status = B_NOT_ALLOWED;
	} else if (common && (fstat(directory, &parent) != 0
			|| !entry_owner_is_trusted(parent, info))) {
		// In a sticky directory anyone may have made it first, to be loaded and saved into.
		status = B_NOT_ALLOWED;
	}
	if (directory >= 0)
		close(directory);
	if (status != B_OK && *fd >= 0) {
		close(*fd);
		*fd = -1;
	}
	return status;
}


bool
is_writable(int fd)
{
	int flags = fcntl(fd, F_GETFL);
	return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}


bool
path_names_file(const PrefSet* set, int fd)
{
	struct stat opened;
	if (fstat(fd, &opened) != 0 || opened.st_nlink == 0)
		return false;

	struct stat named;
	if (set->commonRootLength == 0) {
		if (stat(set->path, &named) != 0)
			return false;
	} else {
		int directory;
		const char* name;
		if (open_common_parent(set->path, set->commonRootLength, false, &directory, &name)
				!= B_OK)
			return false;
		int result = fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW);
		close(directory);
		if (result != 0)
			return false;
	}
	return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}


void
remove_made_file(const PrefSet* set, int fd)
{
	int directory;
	const char* name;
	if (open_set_directory(set, &directory, &name) != B_OK)
		return;
	struct stat opened;
	struct stat named;
	if (fstat(fd, &opened) == 0 && opened.st_size == 0
			&& fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0
			&& named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
		unlinkat(directory, name, 0);
	close(directory);
}
