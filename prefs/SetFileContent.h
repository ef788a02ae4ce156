// Reading what a set file stands for, in steps bounded by what it holds.
#ifndef SET_FILE_CONTENT_H
#define SET_FILE_CONTENT_H

#include <SupportDefs.h>

// What a set file holds.
enum file_content {
	kNoMessage,		// fewer than 4 bytes: no message at all
	kDamaged,		// a negative size: no message can be that long
	kShort,			// the size promises more bytes than the file holds
	kTooLarge,		// the size is above PREF_MAX_SET_SIZE
	kComplete		// all N bytes of the message
};

// Reads the content of the file open at fd: that of a complete save's copy at its end
// (put in place first when the caller holds the set's lock and fd may write), else the
// head's. Without the lock, writers may be saving meanwhile: the head counts only when the
// file is the same before and after it is read (same file, size, modification and change
// times), else it is read again; a copy, which checks itself, is taken as it is. With
// kComplete, *message is a new buffer of *size bytes that the caller frees; otherwise it is
// NULL. A negative code when the file cannot be read.
status_t read_set_file(int fd, bool locked, file_content* content, char** message,
	int32* size);

#endif
