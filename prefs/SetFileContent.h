// Reading what a set file stands for, in steps bounded by what it holds, and the file I/O
// that reading and saving share.
#ifndef SET_FILE_CONTENT_H
#define SET_FILE_CONTENT_H

#include <SupportDefs.h>

#include <cstddef>

// What a set file holds.
enum file_content {
	kNoMessage,		// fewer than 4 bytes: no message at all
	kDamaged,		// a negative size: no message can be that long
	kShort,			// the size promises more bytes than the file holds
	kTooLarge,		// the size is above PREF_MAX_SET_SIZE
	kComplete		// all N bytes of the message
};

// Reads the content of the file open at fd: that of a complete save's copy at its end
// (put in place first when fd may write), else the head's. With kComplete, *message is a
// new buffer of *size bytes that the caller frees; otherwise it is NULL. A negative code
// when the file cannot be read.
status_t read_set_file(int fd, file_content* content, char** message, int32* size);

// Reads up to 'size' bytes at 'offset' into a new buffer that grows with what arrives, so
// that a file claiming more than it holds costs only what it holds. B_OK with *got bytes
// in *buffer (which the caller frees), or a negative code.
status_t read_bounded(int fd, int64 offset, size_t size, char** buffer, size_t* got);

// Reads up to 'size' bytes at 'offset', past short reads: the count read, or a negative code.
ssize_t pread_fully(int fd, void* buffer, size_t size, int64 offset);
// Writes all 'size' bytes at 'offset': B_OK, the write's code, or B_IO_ERROR when the file
// takes no more.
status_t pwrite_fully(int fd, const void* buffer, size_t size, int64 offset);

// Whether fd was opened for writing.
bool is_writable(int fd);

#endif
