// Moving a set between its file and memory: load, reload, save, dispose.
//
// A set file holds a 4-byte size N in host byte order and then N bytes of flattened
// message. It is rewritten in place from offset 0 and never truncated, so bytes of an
// earlier, longer content may follow; reading ignores them.
#include "PrefsPrivate.h"
#include "LibprefsBinding.h"
#include "RegistryLock.h"

#include <Message.h>
#include <OS.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to 'size' bytes, past short reads; the count read, or a negative code.
ssize_t
read_fully(int fd, void* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t bytes = read(fd, (char*)buffer + done, size - done);
		if (bytes < 0) {
			if (errno == EINTR)
				continue;
			return status_from_errno(errno);
		}
		if (bytes == 0)
			break;
		done += bytes;
	}
	return done;
}

// Writes all of 'size' bytes; B_OK, the write's failure, or B_IO_ERROR when the file
// takes no more.
status_t
write_fully(int fd, const void* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t bytes = write(fd, (const char*)buffer + done, size - done);
		if (bytes < 0) {
			if (errno == EINTR)
				continue;
			return status_from_errno(errno);
		}
		if (bytes == 0)
			return B_IO_ERROR;
		done += bytes;
	}
	return B_OK;
}

// What the file's head says about the message behind it.
enum file_content {
	kNoMessage,		// fewer than 4 bytes: no message at all
	kDamaged,		// a negative size: no message can be that long
	kShort,			// the size promises more bytes than the file holds
	kComplete		// the file holds all N bytes
};

// Reads the size at offset 0 and checks it against the file's length before anything is
// allocated for it. A negative code when the file cannot be read.
status_t
read_size(int fd, int32* size, file_content* content)
{
	*size = 0;
	struct stat info;
	if (lseek(fd, 0, SEEK_SET) != 0 || fstat(fd, &info) != 0)
		return status_from_errno(errno);

	ssize_t bytes = read_fully(fd, size, sizeof(*size));
	if (bytes < 0)
		return bytes;
	if (bytes < (ssize_t)sizeof(*size))
		*content = kNoMessage;
	else if (*size < 0)
		*content = kDamaged;
	else if (*size > info.st_size - (off_t)sizeof(*size))
		*content = kShort;
	else
		*content = kComplete;
	return B_OK;
}

// Reads the 'size' bytes that follow the size field into a new buffer, which the caller
// frees. B_OK with *complete telling whether all of them arrived, or a failure code.
status_t
read_message_bytes(int fd, int32 size, char** buffer, bool* complete)
{
	*complete = false;
	*buffer = (char*)malloc(size > 0 ? size : 1);
	if (*buffer == NULL)
		return B_NO_MEMORY;
	ssize_t bytes = read_fully(fd, *buffer, size);
	if (bytes < 0) {
		free(*buffer);
		*buffer = NULL;
		return bytes;
	}
	*complete = bytes == size;
	return B_OK;
}

void
discard_set(PrefSet* set)
{
	free(set->path);
	delete set->message;
	delete set;
}

// Reads a new set's message from its open file: B_OK with the message (empty when the
// file holds none), or B_NO_MEMORY for a file that cannot be read or holds a damaged
// message.
status_t
read_new_set(PrefSet* set, int fd)
{
	int32 size;
	file_content content;
	status_t status = read_size(fd, &size, &content);
	if (status != B_OK)
		return status;

	set->message = new (std::nothrow) BMessage();
	if (set->message == NULL)
		return B_NO_MEMORY;

	switch (content) {
		case kNoMessage:
		case kShort:
			return B_OK;
		case kDamaged:
			return B_NO_MEMORY;
		case kComplete:
			break;
	}

	char* buffer;
	bool complete;
	if (read_message_bytes(fd, size, &buffer, &complete) != B_OK)
		return B_NO_MEMORY;
	status = complete ? set->message->Unflatten(buffer, size) : B_OK;
	free(buffer);
	return status == B_OK ? B_OK : B_NO_MEMORY;
}

}	// namespace


status_t
PREFLoadSet(PrefApp* app, const char* name, bool user, PrefSet** set)
{
	PREF_FORWARD(PREFLoadSet, app, name, user, set);

	if (set == NULL)
		return B_BAD_VALUE;
	*set = NULL;

	char path[PREF_PATH_SIZE];
	status_t status = make_set_path(app, name, user, path, sizeof(path));
	if (status < B_OK)
		return status;

	RegistryLock lock;
	if (!lock.IsHeld())
		return PREF_ERR_NO_LOCK;

	for (PrefSet* loaded = app->sets; loaded != NULL; loaded = loaded->next) {
		if (strcmp(loaded->path, path) == 0) {
			loaded->refCount++;
			*set = loaded;
			return B_OK;
		}
	}

	PrefSet* record = new (std::nothrow) PrefSet();
	char* pathCopy = strdup(path);
	if (record == NULL || pathCopy == NULL) {
		delete record;
		free(pathCopy);
		return B_NO_MEMORY;
	}
	record->refCount = 1;
	record->app = app;
	record->path = pathCopy;

	// Opens the file, creating it empty if it is new, and locks it.
	PrefTransaction* transaction = NULL;
	status = begin_transaction(record, &transaction, true);
	if (status != B_OK) {
		discard_set(record);
		return status;
	}

	int32 fd = transaction->fd;
	status = read_new_set(record, fd);
	PREFEndTransaction(transaction);
	if (status != B_OK) {
		discard_set(record);
		return status;
	}

	record->next = app->sets;
	app->sets = record;
	*set = record;
	return B_OK;
}


status_t
PREFReloadSet(PrefSet* set)
{
	PREF_FORWARD(PREFReloadSet, set);

	if (set == NULL)
		return B_BAD_VALUE;
	RegistryLock lock;
	if (!lock.IsHeld())
		return PREF_ERR_NO_LOCK;

	PrefTransaction* transaction = NULL;
	status_t status = begin_transaction(set, &transaction, true);
	if (status != B_OK)
		return status;

	int32 size;
	file_content content;
	status = read_size(transaction->fd, &size, &content);
	if (status == B_OK) {
		switch (content) {
			case kNoMessage:
				status = B_ERROR;
				break;
			case kShort:
				status = B_IO_ERROR;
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
			{
				char* buffer;
				bool complete;
				status = read_message_bytes(transaction->fd, size, &buffer, &complete);
				if (status == B_OK) {
					status = complete ? set->message->Unflatten(buffer, size)
						: B_IO_ERROR;
					free(buffer);
				}
				break;
			}
		}
	}

	PREFEndTransaction(transaction);
	return status;
}


status_t
PREFSaveSet(PrefSet* set)
{
	PREF_FORWARD(PREFSaveSet, set);

	if (set == NULL)
		return B_BAD_VALUE;
	RegistryLock lock;
	if (!lock.IsHeld())
		return PREF_ERR_NO_LOCK;

	PrefTransaction* transaction = NULL;
	status_t status = begin_transaction(set, &transaction, true);
	if (status != B_OK)
		return status;

	// Size and message go out in one write, so that a process killed while saving
	// leaves either the old content or the new one, never a new size before an old
	// message.
	ssize_t flattenedSize = set->message->FlattenedSize();
	int32 size = (int32)flattenedSize;
	char* buffer = NULL;
	if (flattenedSize >= 0 && flattenedSize <= INT32_MAX - (ssize_t)sizeof(size))
		buffer = (char*)malloc(sizeof(size) + size);
	if (buffer == NULL || set->message->Flatten(buffer + sizeof(size), size) != B_OK) {
		free(buffer);
		PREFEndTransaction(transaction);
		return B_NO_MEMORY;
	}
	memcpy(buffer, &size, sizeof(size));

	if (lseek(transaction->fd, 0, SEEK_SET) != 0)
		status = status_from_errno(errno);
	else
		status = write_fully(transaction->fd, buffer, sizeof(size) + size);

	free(buffer);
	PREFEndTransaction(transaction);
	return status;
}


status_t
PREFDisposeSet(PrefSet** set)
{
	PREF_FORWARD(PREFDisposeSet, set);

	if (set == NULL || *set == NULL)
		return B_BAD_VALUE;
	PrefSet* record = *set;

	// Waits, without the registry lock, until every other transaction on the file ended.
	PrefTransaction* transaction = NULL;
	status_t status = begin_transaction(record, &transaction, false);
	if (status != B_OK)
		return status;

	RegistryLock lock;
	if (!lock.IsHeld()) {
		PREFEndTransaction(transaction);
		return PREF_ERR_NO_LOCK;
	}

	if (record->refCount-- > 1) {
		PREFEndTransaction(transaction);
		return B_OK;
	}

	// Closes the transaction just begun; unsaved changes are dropped.
	destroy_set(record);
	*set = NULL;
	return B_OK;
}
