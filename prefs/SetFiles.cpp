// Moving a set between its file and memory: load, reload, save, dispose.
//
// A set file holds a 4-byte size N in host byte order and then N bytes of flattened
// message. A save goes through a copy at the file's end (SetJournal.h), so that it is
// whole or absent whenever it is cut short, and leaves exactly 4 + N bytes.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"
#include "SetFileContent.h"
#include "SetJournal.h"
#include "SetTransaction.h"

#include <Message.h>
#include <OS.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A new set's record, not yet in the registry.
PrefSet*
new_set(PrefApp* app, const char* path, size_t commonRootLength)
{
	PrefSet* record = new (std::nothrow) PrefSet();
	char* pathCopy = strdup(path);
	if (record == NULL || pathCopy == NULL) {
		delete record;
		free(pathCopy);
		return NULL;
	}
	record->refCount = 1;
	record->app = app;
	record->path = pathCopy;
	record->commonRootLength = commonRootLength;
	record->holds.store(1);
	return record;
}

void
discard_set(PrefSet* set)
{
	free(set->path);
	delete set->message;
	delete set;
}

// Whether the transaction holds the set's lock.
bool
is_locked(const PrefTransaction* transaction)
{
	return transaction->lockFd >= 0;
}

// Reads a new set's message from its open file: B_OK with the message (empty when the
// file holds none); B_NO_MEMORY for a damaged message; PREF_ERR_TOO_LARGE; or the code of
// a failed read.
status_t
read_new_set(PrefSet* set, const PrefTransaction* transaction)
{
	file_content content;
	char* message;
	int32 size;
	status_t status = read_set_file(transaction->fd, is_locked(transaction), &content,
		&message, &size);
	if (status != B_OK)
		return status;

	set->message = new (std::nothrow) BMessage();
	if (set->message == NULL) {
		free(message);
		return B_NO_MEMORY;
	}

	switch (content) {
		case kNoMessage:
		case kShort:
			return B_OK;
		case kDamaged:
			return B_NO_MEMORY;
		case kTooLarge:
			return PREF_ERR_TOO_LARGE;
		case kComplete:
			break;
	}
	status = set->message->Unflatten(message, size);
	free(message);
	return status == B_OK ? B_OK : B_NO_MEMORY;
}

// Hands out the application's loaded set with this path, counted, if there is one; the
// registry lock is held.
void
take_loaded_set(PrefApp* app, const char* path, PrefSet** set)
{
	for (PrefSet* loaded = app->sets; loaded != NULL; loaded = loaded->next) {
		if (strcmp(loaded->path, path) == 0) {
			loaded->refCount++;
			*set = loaded;
			return;
		}
	}
}

// Whether the application is registered; the registry lock is held.
bool
is_registered(const PrefApp* app)
{
	for (const PrefApp* record = gAppList; record != NULL; record = record->next) {
		if (record == app)
			return true;
	}
	return false;
}

// The set's message as a set file's content: size, then the flattened message. B_OK with
// a new buffer of *length bytes that the caller frees.
status_t
flatten_set(PrefSet* set, char** buffer, size_t* length)
{
	*buffer = NULL;
	ssize_t flattenedSize = set->message->FlattenedSize();
	if (flattenedSize > PREF_MAX_SET_SIZE)
		return PREF_ERR_TOO_LARGE;
	if (flattenedSize < 0)
		return B_NO_MEMORY;
	int32 size = (int32)flattenedSize;
	char* bytes = (char*)malloc(sizeof(size) + size);
	if (bytes == NULL || set->message->Flatten(bytes + sizeof(size), size) != B_OK) {
		free(bytes);
		return B_NO_MEMORY;
	}
	memcpy(bytes, &size, sizeof(size));
	*buffer = bytes;
	*length = sizeof(size) + size;
	return B_OK;
}

// A new file's name is on the disk only once its directory is.
status_t
sync_directory_of(const PrefSet* set)
{
	std::string directory(set->path, strrchr(set->path, '/') - set->path);
	int fd = open(directory.empty() ? "/" : directory.c_str(), O_RDONLY | O_DIRECTORY);
	if (fd < 0)
		return status_from_errno(errno);
	status_t status = fsync(fd) == 0 ? B_OK : status_from_errno(errno);
	close(fd);
	return status;
}

status_t
load_set(PrefApp* app, const char* name, bool user, PrefSet** set)
{
	if (set == NULL)
		return B_BAD_VALUE;
	*set = NULL;

	char path[PREF_PATH_SIZE];
	size_t commonRootLength = 0;
	status_t status = make_set_path(app, name, user, path, sizeof(path), &commonRootLength);
	if (status < B_OK)
		return status;

	status = with_registry_lock([&](RegistryLock&) -> status_t {
		take_loaded_set(app, path, set);
		return B_OK;
	});
	if (status != B_OK || *set != NULL)
		return status;

	// The file is read, its lock waited for, without the registry lock: calls on other
	// sets go on meanwhile. The record is no one else's until it is registered.
	PrefSet* record = new_set(app, path, commonRootLength);
	if (record == NULL)
		return B_NO_MEMORY;
	PrefTransaction* transaction = NULL;
	status = begin_transaction(record, &transaction, true);
	if (status == B_OK) {
		status = read_new_set(record, transaction);
		end_transaction(transaction);
	}
	if (status != B_OK) {
		discard_set(record);
		return status;
	}

	status = with_registry_lock([&](RegistryLock&) -> status_t {
		if (!is_registered(app))
			return PREF_ERR_NOT_FOUND;
		// Another thread loaded it meanwhile: its record is the set.
		take_loaded_set(app, path, set);
		if (*set == NULL) {
			record->next = app->sets;
			app->sets = record;
			*set = record;
		}
		return B_OK;
	});
	if (*set != record)
		discard_set(record);
	return status;
}


status_t
reload_set(PrefSet* set)
{
	if (set == NULL)
		return B_BAD_VALUE;
	return with_set_transaction(set, kJoinOpenTransaction, [&](PrefTransaction* transaction) {
		file_content content;
		char* message;
		int32 size;
		status_t status = read_set_file(transaction->fd, is_locked(transaction), &content,
			&message, &size);
		if (status != B_OK)
			return status;
		switch (content) {
			case kNoMessage:
				status = B_ERROR;
				break;
			case kShort:
				status = B_IO_ERROR;
				break;
			case kTooLarge:
				status = PREF_ERR_TOO_LARGE;
				break;
			case kDamaged:
			{
				// Nothing was read, so the message stays; the code is the one the
				// message gives for bytes that do not hold a message.
				BMessage scratch;
				status = scratch.Unflatten("", 0);
				if (status == B_OK)
					status = B_BAD_DATA;
				break;
			}
			case kComplete:
				status = set->message->Unflatten(message, size);
				free(message);
				break;
		}
		return status;
	});
}


status_t
save_set(PrefSet* set)
{
	if (set == NULL)
		return B_BAD_VALUE;
	return with_set_transaction(set, kJoinOpenTransaction, [&](PrefTransaction* transaction) {
		char* buffer;
		size_t length;
		status_t status = flatten_set(set, &buffer, &length);
		// Only the lock's holder writes: a process that could not take it may only read.
		if (status == B_OK && !is_locked(transaction)) {
			free(buffer);
			status = B_PERMISSION_DENIED;
		}
		if (status == B_OK) {
			struct stat info;
			bool firstSave = fstat(transaction->fd, &info) == 0 && info.st_size == 0;
			status = write_set_file(transaction->fd, buffer, length);
			if (status == B_OK && firstSave && sync_saves())
				status = sync_directory_of(set);
			free(buffer);
		}
		return status;
	});
}


status_t
dispose_set(PrefSet** set)
{
	if (set == NULL || *set == NULL)
		return B_BAD_VALUE;
	PrefSet* record = *set;

	// Waits, without the registry lock, until every other transaction on the file ended. A
	// file that is gone has none to wait for, and giving a set back does not make it again.
	return with_set_transaction(record, kWaitUnlessMissing, [&](PrefTransaction*) -> status_t {
		if (record->refCount-- > 1)
			return B_OK;
		// Closes the transaction just begun; unsaved changes are dropped.
		destroy_set(record);
		*set = NULL;
		return B_OK;
	});
}

}	// namespace


status_t
PREFLoadSet(PrefApp* app, const char* name, bool user, PrefSet** set)
{
	return serve(&LibprefsEntries::PREFLoadSet, load_set, app, name, user, set);
}


status_t
PREFReloadSet(PrefSet* set)
{
	return serve(&LibprefsEntries::PREFReloadSet, reload_set, set);
}


status_t
PREFSaveSet(PrefSet* set)
{
	return serve(&LibprefsEntries::PREFSaveSet, save_set, set);
}


status_t
PREFDisposeSet(PrefSet** set)
{
	return serve(&LibprefsEntries::PREFDisposeSet, dispose_set, set);
}
