// Reading a set file: a complete save's copy at its end if there is one, else the head.
#include "SetFileContent.h"

#include "BoundedRead.h"
#include "PrefsPrivate.h"
#include "SetJournal.h"

#include <Errors.h>
#include <FileIO.h>
#include <OS.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Between two reads of a file that a save changed under the first.
const bigtime_t kRereadPause = 1000;

// Whether nothing wrote to the file between two looks at it. Writes within one tick of the
// file system's clock may leave both times alone; a save always changes the size too while
// it rewrites the head, but is back at the old size once it is done.
bool
same_version(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
		&& a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
		&& a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The head: a 4-byte size N, then the N bytes of the message.
status_t
read_head(int fd, int64 fileSize, file_content* content, char** message, int32* size)
{
	int32 claimed = 0;
	ssize_t bytes = pread_fully(fd, &claimed, sizeof(claimed), 0);
	if (bytes < 0)
		return bytes;
	if (bytes < (ssize_t)sizeof(claimed)) {
		*content = kNoMessage;
		return B_OK;
	}
	if (claimed < 0) {
		*content = kDamaged;
		return B_OK;
	}
	if (claimed > fileSize - (int64)sizeof(claimed)) {
		*content = kShort;
		return B_OK;
	}
	if (claimed > PREF_MAX_SET_SIZE) {
		*content = kTooLarge;
		return B_OK;
	}

	char* buffer;
	size_t got;
	status_t status = read_bounded(fd, sizeof(claimed), claimed, &buffer, &got);
	if (status != B_OK)
		return status;
	if (got < (size_t)claimed) {
		// The file shrank under the size check.
		free(buffer);
		*content = kShort;
		return B_OK;
	}
	*content = kComplete;
	*message = buffer;
	*size = claimed;
	return B_OK;
}

}	// namespace


status_t
read_set_file(int fd, bool locked, file_content* content, char** message, int32* size)
{
	*message = NULL;
	*size = 0;
	char* copy = NULL;
	size_t length = 0;
	while (true) {
		struct stat before;
		if (fstat(fd, &before) != 0)
			return status_from_errno(errno);
		status_t status = find_journal(fd, before.st_size, &copy, &length);
		if (status != B_OK)
			return status;
		if (copy != NULL)
			break;
		status = read_head(fd, before.st_size, content, message, size);
		if (status != B_OK || locked)
			return status;

		// A save that began meanwhile grows the file before it rewrites the head, and the
		// head is rewritten only while a complete copy ends the file: one of the two shows
		// now, or the head read is whole.
		struct stat after;
		if (fstat(fd, &after) != 0)
			status = status_from_errno(errno);
		else if (same_version(before, after))
			status = find_journal(fd, after.st_size, &copy, &length);
		else {
			free(*message);
			*message = NULL;
			snooze(kRereadPause);
			continue;
		}
		if (status == B_OK && copy == NULL)
			return B_OK;
		free(*message);
		*message = NULL;
		*size = 0;
		if (status != B_OK)
			return status;
		break;
	}

	// A save was cut short once its copy was complete, or is under way: the copy holds the
	// set either way. Only the lock's holder finishes it.
	if (locked && is_writable(fd))
		put_in_place(fd, copy, length);
	*size = length - sizeof(int32);
	memmove(copy, copy + sizeof(int32), *size);
	*message = copy;
	*content = kComplete;
	return B_OK;
}
