/*
 * Translates errno values into B_ status codes through one switch that neither reads nor changes
 * errno itself, so the caller passes in the value it got. The translation cannot be reversed,
 * since some values share a code: EMFILE and ENFILE both give B_NO_MORE_FDS. A positive value
 * without a case keeps its number as an offset from B_POSIX_ERROR_BASE, and a negative one becomes
 * B_ERROR.
 */
#include <Errors.h>

#include <cerrno>

int32_t status_from_errno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		case EACCES: return B_PERMISSION_DENIED;
		case EPERM: return B_NOT_ALLOWED;
		case EINVAL: return B_BAD_VALUE;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// The store retries on B_BUSY; both mean "someone else holds it".
		case EAGAIN: return B_BUSY;
		case EBUSY: return B_BUSY;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EEXIST: return B_FILE_EXISTS;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case EISDIR: return B_IS_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EMFILE: return B_NO_MORE_FDS;
		case ENFILE: return B_NO_MORE_FDS;
		case EXDEV: return B_CROSS_DEVICE_LINK;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case ENOTSUP: return B_UNSUPPORTED;
		case EOVERFLOW: return B_BUFFER_OVERFLOW;
		case EBADF: return B_FILE_ERROR;
		case ESRCH: return B_BAD_THREAD_ID;
		default:
			// Anything else still reads as a failure, never as a positive count.
			return error > 0 ? B_POSIX_ERROR_BASE + error : B_ERROR;
	}
}
