// Listings of applications, sets and value names, one name per call.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <StorageDefs.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kAppPrefix[] = "_LP_";
const size_t kAppPrefixLength = sizeof(kAppPrefix) - 1;
const char kCommonDirectory[] = "(libprefs common)";
const int kItemsStep = 16;

// Makes room for one more item; false when the array cannot grow.
bool
make_room(_PREFSetIterator* iterator, int& room)
{
	if (iterator->count < room && iterator->items != NULL)
		return true;
	int newRoom = iterator->count + kItemsStep;
	char** items = (char**)malloc(newRoom * sizeof(char*));
	if (items == NULL)
		return false;
	if (iterator->count > 0)
		memcpy(items, iterator->items, iterator->count * sizeof(char*));
	free(iterator->items);
	iterator->items = items;
	room = newRoom;
	return true;
}

// Adds a copy of name; a name that cannot be copied is left out.
void
add_item(_PREFSetIterator* iterator, const char* name, int& room)
{
	if (!make_room(iterator, room))
		return;
	char* copy = strdup(name);
	if (copy != NULL)
		iterator->items[iterator->count++] = copy;
}

_PREFSetIterator*
new_iterator()
{
	_PREFSetIterator* iterator = new (std::nothrow) _PREFSetIterator();
	if (iterator != NULL) {
		iterator->index = 0;
		iterator->count = 0;
		iterator->items = NULL;
	}
	return iterator;
}

// Copies name into the caller's buffer, cut to size - 1 characters and NUL-padded.
void
hand_out(const char* name, char* buffer, int32 size)
{
	strncpy(buffer, name, size);
	buffer[size - 1] = '\0';
}

status_t
next_item(_PREFSetIterator* iterator, char* buffer, int32 size)
{
	if (iterator->index >= iterator->count)
		return PREF_ERR_NOT_FOUND;
	hand_out(iterator->items[iterator->index++], buffer, size);
	return B_OK;
}

directory_which
settings_directory(bool user)
{
	return user ? B_USER_SETTINGS_DIRECTORY : B_COMMON_SETTINGS_DIRECTORY;
}

// Opens, through the walk of the common tree, the directory 'relative' below the common
// settings directory (the common settings directory itself for ""): -1 when it is missing
// or not trusted, which lists as empty.
int
open_common_listing(const BPath& settings, const std::string& relative)
{
	int fd;
	if (open_common_directory(settings.Path(), relative.c_str(), relative.size(), false, &fd)
			!= B_OK)
		return -1;
	return fd;
}

// Walks a directory of the common tree without following a link, as loads reach it: only
// regular files with no other name, in a sticky directory only root's and the caller's,
// count as sets, and only trusted directories are entered. Names are made relative by
// 'prefix'. Closes fd.
void
add_common_sets(_PREFSetIterator* iterator, int fd, const std::string& prefix, int& room)
{
	DIR* directory = fdopendir(fd);
	if (directory == NULL) {
		close(fd);
		return;
	}
	struct stat parent;
	if (fstat(dirfd(directory), &parent) != 0) {
		closedir(directory);
		return;
	}
	while (dirent* entry = readdir(directory)) {
		const char* name = entry->d_name;
		if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
			continue;
		struct stat info;
		if (fstatat(dirfd(directory), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
			continue;
		if (S_ISREG(info.st_mode)) {
			if (info.st_nlink == 1 && entry_owner_is_trusted(parent, info)
					&& !is_lock_file_name(name))
				add_item(iterator, (prefix + name).c_str(), room);
		} else if (S_ISDIR(info.st_mode) && directory_is_trusted(info)) {
			int child = openat(dirfd(directory), name,
				O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			struct stat opened;
			// The same directory that was looked at, not one swapped in since.
			if (child >= 0 && fstat(child, &opened) == 0 && opened.st_dev == info.st_dev
					&& opened.st_ino == info.st_ino && directory_is_trusted(opened))
				add_common_sets(iterator, child, prefix + name + "/", room);
			else if (child >= 0)
				close(child);
		}
	}
	closedir(directory);
}

// Every directory of the settings directory whose name begins with "_LP_", whatever app;
// in the common tree only trusted ones, reached without following a link.
// A listing only reads: a settings directory that is missing is an empty one, not made.
void
collect_applications(_PREFSetIterator* iterator, PrefApp*, bool user)
{
	BPath settings;
	if (find_directory(settings_directory(user), &settings, false) != B_OK)
		return;
	int room = 0;
	if (!user) {
		int fd = open_common_listing(settings, "");
		DIR* directory = fd >= 0 ? fdopendir(fd) : NULL;
		if (directory == NULL) {
			if (fd >= 0)
				close(fd);
			return;
		}
		while (dirent* entry = readdir(directory)) {
			struct stat info;
			if (strncmp(entry->d_name, kAppPrefix, kAppPrefixLength) == 0
					&& fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
					&& directory_is_trusted(info))
				add_item(iterator, entry->d_name + kAppPrefixLength, room);
		}
		closedir(directory);
		return;
	}

	BDirectory directory(settings.Path());
	if (directory.InitCheck() != B_OK)
		return;
	BEntry entry;
	while (directory.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (!entry.IsDirectory() || entry.GetName(name) != B_OK)
			continue;
		if (strncmp(name, kAppPrefix, kAppPrefixLength) == 0)
			add_item(iterator, name + kAppPrefixLength, room);
	}
}

// Every set file below the application's directory, or its common sets directory.
void
collect_sets(_PREFSetIterator* iterator, PrefApp* app, bool user)
{
	BPath directoryPath;
	if (find_directory(settings_directory(user), &directoryPath, false) != B_OK)
		return;
	// The application's directory name must be one file name.
	if (kAppPrefixLength + strlen(app->name) >= B_FILE_NAME_LENGTH)
		return;

	char component[B_FILE_NAME_LENGTH];
	strcpy(component, kAppPrefix);
	strcat(component, app->name);
	int room = 0;
	if (!user) {
		int fd = open_common_listing(directoryPath,
			std::string(component) + "/" + kCommonDirectory);
		if (fd >= 0)
			add_common_sets(iterator, fd, "", room);
		return;
	}

	if (directoryPath.Append(component) != B_OK)
		return;
	BDirectory directory(directoryPath.Path());
	if (directory.InitCheck() != B_OK)
		return;
	iterator->AddItems(directory, directoryPath.Path(), room);
}

void
free_iterator(_PREFSetIterator* iterator)
{
	for (int32 i = 0; i < iterator->count; i++)
		free(iterator->items[i]);
	free(iterator->items);
	delete iterator;
}

// Whether a name listing checks its arguments before it takes the registry lock or with it.
enum argument_check { kCheckBeforeLock, kCheckUnderLock };

// The body of both name listings: the first call collects the names into a new cookie,
// every call hands out the next one.
status_t
list_names(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name, int32 size,
	argument_check check, void (*collect)(_PREFSetIterator*, PrefApp*, bool))
{
	bool valid = app != NULL && cookie != NULL && name != NULL && size > 0;
	if (check == kCheckBeforeLock && !valid)
		return B_BAD_VALUE;
	return with_registry_lock([&](RegistryLock&) -> status_t {
		if (!valid)
			return B_BAD_VALUE;
		if (*cookie == NULL) {
			_PREFSetIterator* iterator = new_iterator();
			if (iterator == NULL)
				return B_NO_MEMORY;
			collect(iterator, app, user);
			*cookie = iterator;
		}
		return next_item(*cookie, name, size);
	});
}

}	// namespace


void
_PREFSetIterator::AddItems(BDirectory& directory, const char* basePath, int& room)
{
	size_t baseLength = strlen(basePath);
	BEntry entry;
	while (directory.GetNextEntry(&entry, false) == B_OK) {
		BPath path;
		if (entry.IsFile()) {
			char fileName[B_FILE_NAME_LENGTH];
			if (entry.GetName(fileName) != B_OK || is_lock_file_name(fileName))
				continue;
			if (entry.GetPath(&path) != B_OK)
				continue;
			// Names relative to the base, as PREFLoadSet takes them.
			const char* name = path.Path();
			if (strncmp(name, basePath, baseLength) == 0) {
				name += baseLength;
				if (*name == '/')
					name++;
			}
			add_item(this, name, room);
		} else if (entry.IsDirectory()) {
			BDirectory subdirectory(&entry);
			if (subdirectory.InitCheck() == B_OK)
				AddItems(subdirectory, basePath, room);
		}
	}
}


namespace {

status_t
list_applications(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name, int32 size)
{
	return list_names(app, user, cookie, name, size, kCheckUnderLock, collect_applications);
}


status_t
list_sets(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name, int32 size)
{
	return list_names(app, user, cookie, name, size, kCheckBeforeLock, collect_sets);
}


// Both name listings' cookies.
status_t
dispose_iterator(PrefApp*, _PREFSetIterator* cookie)
{
	if (cookie == NULL)
		return B_ERROR;
	free_iterator(cookie);
	return B_OK;
}


status_t
list_data(PrefSet* set, PrefDataCookie** cookie, char* name, int32 size, type_code* type)
{
	if (set == NULL || cookie == NULL || name == NULL || size <= 0 || type == NULL)
		return B_BAD_VALUE;
	return with_registry_lock([&](RegistryLock&) -> status_t {
		if (*cookie == NULL) {
			PrefDataCookie* dataCookie = new (std::nothrow) PrefDataCookie();
			if (dataCookie == NULL)
				return B_NO_MEMORY;
			dataCookie->message = set->message;
			dataCookie->index = 0;
			*cookie = dataCookie;
		}

		if ((*cookie)->message == NULL)
			return PREF_ERR_NOT_FOUND;

		// The number advances whatever follows; the end shows as the message's code.
		int32 index = (*cookie)->index++;
		char* fieldName;
		int32 count;
		status_t status = (*cookie)->message->GetInfo(B_ANY_TYPE, index, &fieldName, type,
			&count);
		if (status == B_OK)
			hand_out(fieldName, name, size);
		return status;
	});
}


status_t
dispose_data_cookie(PrefSet*, PrefDataCookie* cookie)
{
	if (cookie == NULL)
		return B_ERROR;
	delete cookie;
	return B_OK;
}

}	// namespace


status_t
PREFListApplications(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name,
	int32 size)
{
	return serve(&LibprefsEntries::PREFListApplications, list_applications, app, user, cookie,
		name, size);
}


status_t
PREFDisposeApplicationCookie(PrefApp* app, _PREFSetIterator* cookie)
{
	return serve(&LibprefsEntries::PREFDisposeApplicationCookie, dispose_iterator, app,
		cookie);
}


status_t
PREFListSets(PrefApp* app, bool user, _PREFSetIterator** cookie, char* name, int32 size)
{
	return serve(&LibprefsEntries::PREFListSets, list_sets, app, user, cookie, name, size);
}


status_t
PREFDisposeSetCookie(PrefApp* app, _PREFSetIterator* cookie)
{
	return serve(&LibprefsEntries::PREFDisposeSetCookie, dispose_iterator, app, cookie);
}


status_t
PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, int32 size,
	type_code* type)
{
	return serve(&LibprefsEntries::PREFListData, list_data, set, cookie, name, size, type);
}


status_t
PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie)
{
	return serve(&LibprefsEntries::PREFDisposeDataCookie, dispose_data_cookie, set, cookie);
}
