#include <NodeLock.h>

#include <errno.h>
#include <sys/file.h>

status_t _klock_node_(int fd)
{
	// flock locks belong to the open file description: another open() of the same file,
	// here or in another process, conflicts; close() of the last descriptor releases it.
	if (flock(fd, LOCK_EX | LOCK_NB) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t lock_node_waiting(int fd)
{
	while (flock(fd, LOCK_EX) != 0) {
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	return B_OK;
}
