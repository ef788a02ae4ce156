// Reading no more of a file than it holds, whatever its own fields claim.
#ifndef BOUNDED_READ_H
#define BOUNDED_READ_H

#include <SupportDefs.h>

#include <cstddef>

// Reads up to 'size' bytes at 'offset' into a new buffer that grows with what arrives, so
// that a file claiming more than it holds costs only what it holds. B_OK with *got bytes
// in *buffer (which the caller frees), or a negative code.
status_t read_bounded(int fd, int64 offset, size_t size, char** buffer, size_t* got);

#endif
