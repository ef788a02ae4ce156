// The write-ahead copy that makes a save whole or absent. A save first writes the new
// content (size and message) past the old end of the set file, the end its head's size field
// names and the new end, and then a trailer at the very end; only then does it rewrite the
// head in place and cut the copy away. While the file ends in a complete copy, the file
// stands for that copy's content.
//
// A completed save leaves exactly the 4 + N bytes its head names, so whatever its values
// hold lies inside the head's message: a copy only counts when it lies wholly past the end
// the head's size field names (the old head's or, once the head is being rewritten, the
// new one's: a save puts its copy past both), and when it holds a message.
#ifndef SET_JOURNAL_H
#define SET_JOURNAL_H

#include <SupportDefs.h>

#include <cstddef>

struct JournalTrailer {
	char magic[8];			// kJournalMagic
	int64 offset;			// where the copy starts: at or past the end of the new head
	int64 length;			// the copy's length, 4 + N
	uint64 checksum;		// of the copy, then of offset and length
};
static_assert(sizeof(JournalTrailer) == 32, "the trailer's layout is part of the file");

extern const char kJournalMagic[8];

JournalTrailer make_trailer(const char* content, size_t length, int64 offset);

// B_OK with *content, a new buffer the caller frees, holding the complete copy at the end
// of a file of 'fileSize' bytes (*length bytes), or with *content NULL when the file ends
// in none that counts; a negative code when the file cannot be read.
status_t find_journal(int fd, int64 fileSize, char** content, size_t* length);

// Rewrites the head with a committed copy's content and cuts the file to it.
status_t put_in_place(int fd, const char* content, size_t length);

// Saves 'content' (size and message) whole: on any failure before the copy is complete the
// file is left as it was; after that, a load finds the new content, in place or in the copy.
status_t write_set_file(int fd, const char* content, size_t length);

#endif
