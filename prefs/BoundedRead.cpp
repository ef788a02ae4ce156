// Reading no more of a file than it holds, whatever its own fields claim.
#include "BoundedRead.h"

#include <Errors.h>
#include <FileIO.h>

#include <algorithm>
#include <cstdlib>

namespace {

const size_t kFirstReadStep = 64 * 1024;

}	// namespace


status_t
read_bounded(int fd, int64 offset, size_t size, char** buffer, size_t* got)
{
	*buffer = NULL;
	*got = 0;
	// At least one byte, since malloc(0) may return NULL, which would pass for a lack of memory.
	char* bytes = (char*)malloc(std::max<size_t>(1, std::min(size, kFirstReadStep)));
	if (bytes == NULL)
		return B_NO_MEMORY;
	size_t room = std::min(size, kFirstReadStep);
	size_t done = 0;
	while (done < size) {
		if (done == room) {
			// Doubles up to size: a request of 150 KB gets room for 64, 128, then 150.
			size_t newRoom = std::min(size, room * 2);
			char* grown = (char*)realloc(bytes, newRoom);
			if (grown == NULL) {
				free(bytes);
				return B_NO_MEMORY;
			}
			bytes = grown;
			room = newRoom;
		}
		ssize_t read = pread_fully(fd, bytes + done, room - done, offset + done);
		if (read < 0) {
			free(bytes);
			return read;
		}
		done += read;
		// Room left unfilled is taken as the end of the file, so B_OK can come with fewer bytes
		// than asked.
		if (done < room)
			break;
	}
	*buffer = bytes;
	*got = done;
	return B_OK;
}
