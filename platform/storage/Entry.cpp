/*
 * Holds a file system location as an absolute path with a status, without keeping the file open.
 * SetTo builds and checks the path; the type queries ask the file system afresh on each call, so
 * their answers follow later changes on disk. A path is stored only when SetTo succeeds, and it
 * need not name an existing file.
 */
#include <Entry.h>

#include <Path.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entries are kept absolute and without trailing slashes, so that the leaf is the name.
status_t absolute_path(const char* path, std::string& result)
{
	if (path[0] == '/') {
		result = path;
	} else {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL)
			return status_from_errno(errno);
		result = cwd;
		free(cwd);
		// A working directory of "/" already ends in the slash.
		if (result != "/")
			result += '/';
		result += path;
	}
	// "/tmp/a//" becomes "/tmp/a", but a lone "/" stays. Without its slash, a path to a symbolic
	// link names the link itself in the lstat that follows.
	while (result.size() > 1 && result.back() == '/')
		result.pop_back();
	if (result.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	return B_OK;
}

}  // namespace

BEntry::BEntry()
	:
	fStatus(B_NO_INIT)
{
}

BEntry::BEntry(const char* path, bool traverse)
	:
	fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

status_t BEntry::InitCheck() const
{
	return fStatus;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	fPath.clear();
	if (path == NULL || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	std::string full;
	status_t status = absolute_path(path, full);
	if (status != B_OK)
		return fStatus = status;

	struct stat st;
	if (lstat(full.c_str(), &st) == 0) {
		if (traverse && S_ISLNK(st.st_mode)) {
			// Traversing makes the entry the link's final target.
			char* target = realpath(full.c_str(), NULL);
			if (target == NULL)
				return fStatus = status_from_errno(errno);
			full = target;
			free(target);
		}
	} else {
		// An entry need not exist, but the directory it would be in must.
		int error = errno;
		if (error != ENOENT)
			return fStatus = status_from_errno(error);
		// The path is absolute, so a slash is always found: "/tmp/a" gives the parent "/tmp", and
		// "/a", with its slash at 0, gives "/".
		size_t slash = full.rfind('/');
		std::string parent = slash == 0 ? "/" : full.substr(0, slash);
		if (stat(parent.c_str(), &st) != 0)
			return fStatus = status_from_errno(errno);
		if (!S_ISDIR(st.st_mode))
			return fStatus = B_NOT_A_DIRECTORY;
	}
	fPath = full;
	return fStatus = B_OK;
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	// lstat does not follow links, so a link whose target is gone still exists.
	struct stat st;
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

bool BEntry::IsFile() const
{
	struct stat st;
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
	struct stat st;
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
	struct stat st;
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	size_t slash = fPath.rfind('/');
	// In "/tmp/a" the last slash is at 4 and the name starts at 5. For the root this would be
	// empty, hence the case below.
	const char* leaf = fPath.c_str() + slash + 1;
	if (fPath == "/")
		leaf = "/";
	if (strlen(leaf) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	strcpy(buffer, leaf);
	return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(fPath.c_str());
}
