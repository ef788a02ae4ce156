// A set's lock file. flock works on any opening, a read-only one too, so a lock kept on the
// set file itself could be held by anyone who may read the set. The lock file lets in only
// those whom the set file lets write: it gives read and write to the classes (owner, group,
// others) the set file gives write, and carries the set file's group, and its owner when
// root makes it. Whoever may change the lock file brings it in line with the set file again
// each time it opens it, so that a set file given to a group takes its lock file along.
#include "PrefsPrivate.h"

#include <Errors.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kLockPrefix[] = ".";
const char kLockSuffix[] = " (libprefs lock)";

const int kLockOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Read and write for each class that may write the set file.
mode_t
lock_mode(const struct stat& setFile)
{
	mode_t write = setFile.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH);
	return write | write << 1;
}

// Gives the lock file the set file's group and the mode that follows from its; root also
// gives it the set file's owner. Others may not change it, which is no failure.
void
match_set_file(int lockFd, const struct stat& lock, const struct stat& setFile)
{
	uid_t caller = geteuid();
	if (caller != 0 && lock.st_uid != caller)
		return;
	uid_t owner = caller == 0 ? setFile.st_uid : (uid_t)-1;
	if ((owner != (uid_t)-1 && lock.st_uid != owner) || lock.st_gid != setFile.st_gid) {
		int ignored = fchown(lockFd, owner, setFile.st_gid);
		(void)ignored;
	}
	if ((lock.st_mode & 07777) != lock_mode(setFile))
		fchmod(lockFd, lock_mode(setFile));
}

// A lock file of the caller's that its own mode keeps the caller out of (the set file was
// read-only when it was made): given the set file's mode again through its name. Whether
// that happened.
bool
let_owner_in(int directory, const char* name, const struct stat& setFile)
{
	struct stat lock;
	if (fstatat(directory, name, &lock, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(lock.st_mode)
			|| lock.st_uid != geteuid() || (lock.st_mode & 07777) == lock_mode(setFile))
		return false;
	return fchmodat(directory, name, lock_mode(setFile), 0) == 0;
}

// Whether the lock file open at fd, in 'directory', may stand for the set's lock.
status_t
check_lock_file(int directory, int fd, bool common, struct stat& lock)
{
	if (fstat(fd, &lock) != 0)
		return status_from_errno(errno);
	if (!S_ISREG(lock.st_mode))
		return common ? B_NOT_ALLOWED : PREF_ERR_NOT_A_FILE;
	if (!common)
		return B_OK;
	struct stat parent;
	if (fstat(directory, &parent) != 0)
		return status_from_errno(errno);
	if (lock.st_nlink > 1 || !entry_owner_is_trusted(parent, lock))
		return B_NOT_ALLOWED;
	return B_OK;
}

}	// namespace


bool
lock_file_name(const char* setName, char* buffer, size_t size)
{
	size_t length = strlen(kLockPrefix) + strlen(setName) + strlen(kLockSuffix);
	if (length >= size || length >= kLockNameSize)
		return false;
	strcpy(buffer, kLockPrefix);
	strcat(buffer, setName);
	strcat(buffer, kLockSuffix);
	return true;
}


bool
is_lock_file_name(const char* name)
{
	size_t length = strlen(name);
	size_t prefix = strlen(kLockPrefix);
	size_t suffix = strlen(kLockSuffix);
	return length > prefix + suffix && strncmp(name, kLockPrefix, prefix) == 0
		&& strcmp(name + length - suffix, kLockSuffix) == 0;
}


bool
set_name_of_lock(const char* lockName, char* buffer, size_t size)
{
	if (!is_lock_file_name(lockName))
		return false;
	size_t length = strlen(lockName) - strlen(kLockPrefix) - strlen(kLockSuffix);
	if (length >= size)
		return false;
	memcpy(buffer, lockName + strlen(kLockPrefix), length);
	buffer[length] = '\0';
	return true;
}


status_t
open_set_directory(const PrefSet* set, int* directory, const char** name)
{
	if (set->commonRootLength > 0)
		return open_common_parent(set->path, set->commonRootLength, false, directory, name);
	const char* slash = strrchr(set->path, '/');
	if (slash == NULL)
		return B_BAD_VALUE;
	char path[PREF_PATH_SIZE];
	size_t length = slash == set->path ? 1 : slash - set->path;
	memcpy(path, set->path, length);
	path[length] = '\0';
	*directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (*directory < 0)
		return status_from_errno(errno);
	*name = slash + 1;
	return B_OK;
}


status_t
open_set_lock(const PrefSet* set, int setFd, int directory, const char* setName,
	int* lockFd)
{
	*lockFd = -1;
	struct stat setFile;
	if (fstat(setFd, &setFile) != 0)
		return status_from_errno(errno);
	char name[kLockNameSize];
	if (!lock_file_name(setName, name, sizeof(name)))
		return B_NAME_TOO_LONG;

	bool common = set->commonRootLength > 0;
	int flags = kLockOpenFlags | (common ? O_NOFOLLOW : 0);
	bool writer = is_writable(setFd);
	bool ownerLetIn = false;
	while (true) {
		int fd = openat(directory, name, flags);
		if (fd < 0 && errno == ENOENT && writer) {
			fd = openat(directory, name, flags | O_CREAT | O_EXCL, lock_mode(setFile));
			if (fd < 0 && errno == EEXIST)
				continue;
		}
		if (fd < 0 && errno == EACCES && writer && !ownerLetIn) {
			ownerLetIn = true;
			if (let_owner_in(directory, name, setFile))
				continue;
			errno = EACCES;
		}
		if (fd < 0) {
			// Who may not open or make the lock file takes none: a reader, and a writer
			// whose lock file follows the set file only once its owner or root used it.
			// A writer that cannot make it for want of its directory meets a removal.
			if (errno == ENOENT && writer)
				return B_ENTRY_NOT_FOUND;
			if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT)
				return B_OK;
			if (common && errno == ELOOP)
				return B_NOT_ALLOWED;
			return status_from_errno(errno);
		}
		struct stat lock;
		status_t status = check_lock_file(directory, fd, common, lock);
		if (status != B_OK) {
			close(fd);
			return status;
		}
		match_set_file(fd, lock, setFile);
		*lockFd = fd;
		return B_OK;
	}
}


bool
lock_names_file(int directory, const char* setName, int lockFd)
{
	struct stat opened;
	if (fstat(lockFd, &opened) != 0 || opened.st_nlink == 0)
		return false;
	char name[kLockNameSize];
	struct stat named;
	return lock_file_name(setName, name, sizeof(name))
		&& fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0
		&& named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}


void
remove_set_lock(const PrefSet* set)
{
	int directory;
	const char* setName;
	if (open_set_directory(set, &directory, &setName) != B_OK)
		return;
	char name[kLockNameSize];
	if (lock_file_name(setName, name, sizeof(name)))
		unlinkat(directory, name, 0);
	close(directory);
}
