/*
 * Lists a directory through a POSIX stream and hands out its items as BEntry objects. SetTo opens
 * the stream and keeps the path, and GetNextEntry joins that path with each name it reads. Between
 * calls fDir is open exactly while fStatus is B_OK, which is why the other methods test only the
 * status.
 */
#include <Directory.h>

#include <Entry.h>
#include <Path.h>

#include <dirent.h>
#include <errno.h>
#include <string.h>

BDirectory::BDirectory()
	:
	fDir(NULL),
	fStatus(B_NO_INIT)
{
}

BDirectory::BDirectory(const char* path)
	:
	fDir(NULL),
	fStatus(B_NO_INIT)
{
	SetTo(path);
}

BDirectory::BDirectory(const BEntry* entry)
	:
	fDir(NULL),
	fStatus(B_NO_INIT)
{
	if (entry == NULL) {
		fStatus = B_BAD_VALUE;
		return;
	}
	BPath path;
	fStatus = entry->GetPath(&path);
	if (fStatus == B_OK)
		SetTo(path.Path());
}

BDirectory::~BDirectory()
{
	Unset();
}

status_t BDirectory::InitCheck() const
{
	return fStatus;
}

status_t BDirectory::SetTo(const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	fDir = opendir(path);
	if (fDir == NULL)
		return fStatus = status_from_errno(errno);
	fPath = path;
	return fStatus = B_OK;
}

void BDirectory::Unset()
{
	if (fDir != NULL)
		closedir(fDir);
	fDir = NULL;
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	for (;;) {
		// readdir returns NULL both at the end and on an error; only errno tells them apart, so it
		// is cleared before each call.
		errno = 0;
		struct dirent* item = readdir(fDir);
		if (item == NULL) {
			int error = errno;
			entry->Unset();
			return error != 0 ? status_from_errno(error) : B_ENTRY_NOT_FOUND;
		}
		if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
			continue;
		std::string path = fPath;
		// The root already ends in a slash: "/" and "etc" give "/etc", while "/tmp" and "a" need
		// one added.
		if (path.back() != '/')
			path += '/';
		path += item->d_name;
		status_t status = entry->SetTo(path.c_str(), traverse);
		// An entry removed since the listing began is skipped, not reported.
		if (status == B_ENTRY_NOT_FOUND)
			continue;
		return status;
	}
}

status_t BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	rewinddir(fDir);
	return B_OK;
}
