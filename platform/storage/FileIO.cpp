/*
 * Both loops count the bytes moved in done and repeat the positional call for the rest; the
 * descriptor's own file offset is not changed.
 */
#include <FileIO.h>

#include <Errors.h>

#include <cerrno>
#include <unistd.h>

ssize_t pread_fully(int fd, void* buffer, size_t size, int64 offset)
{
	size_t done = 0;
	while (done < size) {
		// If 4 of 10 bytes arrive, the next call asks for 6 at offset + 4.
		ssize_t bytes = pread(fd, (char*)buffer + done, size - done, offset + done);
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

status_t pwrite_fully(int fd, const void* buffer, size_t size, int64 offset)
{
	size_t done = 0;
	while (done < size) {
		ssize_t bytes = pwrite(fd, (const char*)buffer + done, size - done, offset + done);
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
