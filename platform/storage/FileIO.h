/* Reading and writing a whole span of an open file, past short transfers and signals. */
#ifndef _FILE_IO_H
#define _FILE_IO_H

#include <SupportDefs.h>

#include <cstddef>

// Reads up to 'size' bytes at 'offset', past short reads: the count read (fewer only at the
// end of the file), or a negative code.
ssize_t pread_fully(int fd, void* buffer, size_t size, int64 offset);
// Writes all 'size' bytes at 'offset': B_OK, the write's code, or B_IO_ERROR when the file
// takes no more.
status_t pwrite_fully(int fd, const void* buffer, size_t size, int64 offset);

#endif
