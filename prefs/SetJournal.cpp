// A save's write-ahead copy in the set file itself. Keeping it in the same file keeps the
// file's inode, and with it its owner, mode, links and lock, and needs no right to write
// the directory.
#include "SetJournal.h"

#include "BoundedRead.h"
#include "PrefsPrivate.h"

#include <Errors.h>
#include <FileIO.h>
#include <Message.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kJournalMagic[8] = {'L', 'P', 'J', 'O', 'U', 'R', 'N', '1'};

namespace {

const uint64 kHashStart = 14695981039346656037ull;
const uint64 kHashPrime = 1099511628211ull;

// FNV-1a over 8-byte words: enough to tell a copy cut short from a whole one.
uint64
hash(uint64 value, const void* data, size_t length)
{
	const char* bytes = static_cast<const char*>(data);
	for (; length >= sizeof(uint64); bytes += sizeof(uint64), length -= sizeof(uint64)) {
		uint64 word;
		memcpy(&word, bytes, sizeof(word));
		value = (value ^ word) * kHashPrime;
	}
	for (; length > 0; bytes++, length--)
		value = (value ^ (uint8)*bytes) * kHashPrime;
	return value;
}

uint64
checksum(const char* content, size_t length, int64 offset)
{
	uint64 value = hash(kHashStart, content, length);
	int64 fields[2] = {offset, (int64)length};
	return hash(value, fields, sizeof(fields));
}

status_t
sync_data(int fd)
{
	if (sync_saves() && fdatasync(fd) != 0)
		return status_from_errno(errno);
	return B_OK;
}

// Where the head's message ends, as its size field says: 4 + N, or 4 when the field is
// negative or not all there.
status_t
claimed_head_end(int fd, int64* end)
{
	int32 size = 0;
	ssize_t bytes = pread_fully(fd, &size, sizeof(size), 0);
	if (bytes < 0)
		return bytes;
	*end = sizeof(size) + (bytes == (ssize_t)sizeof(size) && size > 0 ? size : 0);
	return B_OK;
}

// Whether a copy of 'length' bytes holds the content of a set: its size field names the rest,
// which is a message.
bool
holds_message(const char* copy, size_t length)
{
	int32 size;
	memcpy(&size, copy, sizeof(size));
	if (size != (int64)(length - sizeof(size)))
		return false;
	BMessage message;
	return message.Unflatten(copy + sizeof(size), size) == B_OK;
}

status_t
cut_to(int fd, int64 size)
{
	while (ftruncate(fd, size) != 0) {
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	return B_OK;
}

}	// namespace


JournalTrailer
make_trailer(const char* content, size_t length, int64 offset)
{
	JournalTrailer trailer;
	memcpy(trailer.magic, kJournalMagic, sizeof(trailer.magic));
	trailer.offset = offset;
	trailer.length = length;
	trailer.checksum = checksum(content, length, offset);
	return trailer;
}


status_t
find_journal(int fd, int64 fileSize, char** content, size_t* length)
{
	*content = NULL;
	*length = 0;
	JournalTrailer trailer;
	const int64 kSmallestCopy = sizeof(int32);
	const int64 kLargestCopy = sizeof(int32) + (int64)PREF_MAX_SET_SIZE;
	if (fileSize < (int64)sizeof(trailer) + kSmallestCopy)
		return B_OK;
	ssize_t bytes = pread_fully(fd, &trailer, sizeof(trailer), fileSize - sizeof(trailer));
	if (bytes < 0)
		return bytes;
	// Each bound is checked before it is used, so that no field can overflow a sum.
	if (bytes < (ssize_t)sizeof(trailer)
			|| memcmp(trailer.magic, kJournalMagic, sizeof(kJournalMagic)) != 0
			|| trailer.length < kSmallestCopy || trailer.length > kLargestCopy
			|| trailer.offset != fileSize - (int64)sizeof(trailer) - trailer.length
			|| trailer.offset < trailer.length)
		return B_OK;
	int64 headEnd = 0;
	status_t status = claimed_head_end(fd, &headEnd);
	if (status != B_OK)
		return status;
	if (trailer.offset < headEnd)
		return B_OK;

	char* copy;
	size_t got;
	status = read_bounded(fd, trailer.offset, trailer.length, &copy, &got);
	if (status != B_OK)
		return status;
	if (got != (size_t)trailer.length
			|| checksum(copy, got, trailer.offset) != trailer.checksum
			|| !holds_message(copy, got)) {
		free(copy);
		return B_OK;
	}
	*content = copy;
	*length = got;
	return B_OK;
}


status_t
put_in_place(int fd, const char* content, size_t length)
{
	status_t status = pwrite_fully(fd, content, length, 0);
	// The head is on the disk before the copy that could restore it goes.
	if (status == B_OK)
		status = sync_data(fd);
	if (status == B_OK)
		status = cut_to(fd, length);
	return status;
}


status_t
write_set_file(int fd, const char* content, size_t length)
{
	if (!is_writable(fd))
		return B_PERMISSION_DENIED;
	struct stat info;
	if (fstat(fd, &info) != 0)
		return status_from_errno(errno);
	int64 size = info.st_size;

	// A new copy appended behind a complete one would hide its trailer: that earlier save
	// is finished first.
	char* pending;
	size_t pendingLength;
	status_t status = find_journal(fd, size, &pending, &pendingLength);
	if (status != B_OK)
		return status;
	if (pending != NULL) {
		status = put_in_place(fd, pending, pendingLength);
		free(pending);
		if (status != B_OK)
			return status;
		size = pendingLength;
	}

	// Past the end the head names too, which may lie beyond a file cut short; a head that
	// names more than a set may hold is left out, and the copy of a save cut short before
	// the head changed then does not count: the save is absent.
	int64 headEnd = 0;
	status = claimed_head_end(fd, &headEnd);
	if (status != B_OK)
		return status;
	int64 offset = std::max<int64>(size, length);
	if (headEnd <= (int64)sizeof(int32) + PREF_MAX_SET_SIZE)
		offset = std::max(offset, headEnd);
	JournalTrailer trailer = make_trailer(content, length, offset);
	int64 end = offset + length + sizeof(trailer);

	// Room for the copy, and for a longer head to grow into, before anything is written:
	// once the copy is complete, rewriting the head must not be what finds the disk full.
	// What lies between the two needs none.
	int error = posix_fallocate(fd, offset, end - offset);
	if (error == 0 && (int64)length > size)
		error = posix_fallocate(fd, size, length - size);
	if (error != 0 && error != EINVAL && error != EOPNOTSUPP)
		status = status_from_errno(error);
	if (status == B_OK)
		status = pwrite_fully(fd, content, length, offset);
	if (status == B_OK)
		status = pwrite_fully(fd, &trailer, sizeof(trailer), offset + length);
	// The copy is on the disk before the head it stands in for is touched.
	if (status == B_OK)
		status = sync_data(fd);
	if (status != B_OK) {
		// Not committed: the file goes back to exactly what it was.
		cut_to(fd, size);
		return status;
	}

	return put_in_place(fd, content, length);
}
