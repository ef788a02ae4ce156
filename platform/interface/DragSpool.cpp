/*
 * Passes a dragged message's bytes from sender to receiver through a file named by a random token.
 * SpoolDrag writes the file and returns the token; UnspoolDrag reads and removes it, and
 * DiscardSpooledDrag removes one that was not collected. All three first go through
 * DragSpoolDirectory, which creates and checks the directories, so a failed check stops any file
 * access. Failures return a status, and the functions that take why leave the reason there.
 */
#include "DragSpoolPrivate.h"

#include <Errors.h>
#include <FileIO.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

constexpr size_t kTokenLength = 32;

std::string errno_text(int error)
{
	const char* name = status_name(status_from_errno(error));
	return name != nullptr ? name : "an unknown error";
}

// Makes the directory when it is missing, then checks it.
status_t private_directory(const std::string& path, std::string* why)
{
	// An existing directory is no error here, but it must still pass the check below, as mkdir's
	// mode applies only to one it creates.
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
		// Saved first, as building the string may change errno.
		int error = errno;
		*why = path + " cannot be made (" + errno_text(error) + ")";
		return status_from_errno(error);
	}
	return CheckPrivateDirectory(path, getuid(), why);
}

}  // namespace

status_t CheckPrivateDirectory(const std::string& path, uid_t owner, std::string* why)
{
	struct stat st;
	// lstat looks at the entry itself; stat would follow a link, and the link test below could
	// never succeed.
	if (lstat(path.c_str(), &st) != 0) {
		int error = errno;
		*why = path + " cannot be looked at (" + errno_text(error) + ")";
		return status_from_errno(error);
	}
	if (S_ISLNK(st.st_mode)) {
		*why = path + " is a symbolic link";
		return B_NOT_ALLOWED;
	}
	if (!S_ISDIR(st.st_mode)) {
		*why = path + " is not a directory";
		return B_NOT_ALLOWED;
	}
	if (st.st_uid != owner) {
		*why = path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
		return B_NOT_ALLOWED;
	}
	// The mask includes the set-id and sticky bits, so 01700 is refused just as 0755 is.
	if ((st.st_mode & 07777) != 0700) {
		char mode[8];
		snprintf(mode, sizeof(mode), "%04o", (unsigned)(st.st_mode & 07777));
		*why = path + " has mode " + mode + ", not 0700";
		return B_NOT_ALLOWED;
	}
	return B_OK;
}

status_t DragSpoolDirectory(std::string* directory, std::string* why)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	// A relative XDG_RUNTIME_DIR counts as unset. One that is absolute but fails the check ends
	// the attempt; /tmp is not tried instead.
	std::string base = runtime != nullptr && runtime[0] == '/' ? std::string(runtime)
		: "/tmp/morphodrome-" + std::to_string(getuid());
	std::string reason;
	status_t status = private_directory(base, &reason);
	if (status == B_OK)
		status = private_directory(base + "/morphodrome-drags", &reason);
	if (status != B_OK) {
		*why = "the drag spool is not used: " + reason;
		return status;
	}
	*directory = base + "/morphodrome-drags";
	return B_OK;
}

bool IsDragToken(const std::string& token)
{
	if (token.size() != kTokenLength)
		return false;
	for (char c : token) {
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
			return false;
	}
	return true;
}

status_t SpoolDrag(const void* bytes, size_t size, std::string* token, std::string* why)
{
	std::string directory;
	status_t status = DragSpoolDirectory(&directory, why);
	if (status != B_OK)
		return status;
	// 16 random bytes make the 32 digits of the token.
	unsigned char raw[kTokenLength / 2];
	FILE* random = fopen("/dev/urandom", "rb");
	bool haveRandom = random != nullptr && fread(raw, 1, sizeof(raw), random) == sizeof(raw);
	if (random != nullptr)
		fclose(random);
	if (!haveRandom) {
		*why = "no random token for the drag spool";
		return B_ERROR;
	}
	char text[kTokenLength + 1];
	// Each call writes two digits and a NUL that the next overwrites; the last NUL lands at
	// text[32], hence the extra byte.
	for (size_t i = 0; i < sizeof(raw); i++)
		snprintf(text + 2 * i, 3, "%02x", raw[i]);
	std::string path = directory + "/" + text;
	// O_EXCL makes an existing name an error, so no other drag's file is overwritten.
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0) {
		int error = errno;
		*why = path + " cannot be made (" + errno_text(error) + ")";
		return status_from_errno(error);
	}
	status_t written = pwrite_fully(fd, bytes, size, 0);
	// close runs even when the write failed, and its own failure counts too, as a write error may
	// show only then. The partial file is removed and no token is returned.
	if (close(fd) != 0 || written != B_OK) {
		unlink(path.c_str());
		*why = path + " could not be written";
		return B_IO_ERROR;
	}
	*token = text;
	return B_OK;
}

status_t UnspoolDrag(const std::string& token, size_t maxSize, std::vector<char>* bytes,
	std::string* why)
{
	bytes->clear();
	if (!IsDragToken(token)) {
		*why = "the drag named no spooled data";
		return B_BAD_VALUE;
	}
	std::string directory;
	status_t status = DragSpoolDirectory(&directory, why);
	if (status != B_OK)
		return status;
	std::string path = directory + "/" + token;
	// Not blocking: a FIFO put there must not hang the drop.
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		int error = errno;
		*why = "the dragged data is not in the spool (" + errno_text(error) + ")";
		return status_from_errno(error);
	}
	struct stat st;
	status = B_OK;
	// Checked on the open descriptor, so the answers are about the very file that is read below,
	// even if the name changes meanwhile.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
		*why = "the spooled data is not the user's own regular file";
		status = B_NOT_ALLOWED;
	} else if ((uint64)st.st_size > maxSize) {
		*why = "the spooled data is larger than " + std::to_string(maxSize) + " bytes";
		status = B_BAD_DATA;
	} else {
		bytes->resize((size_t)st.st_size);
		// A file that shrank after fstat gives fewer bytes than expected and is refused.
		if (pread_fully(fd, bytes->data(), bytes->size(), 0) != (ssize_t)bytes->size()) {
			*why = "the spooled data changed while it was read";
			status = B_IO_ERROR;
		}
	}
	close(fd);
	// Removed even when the data was refused, so a token that could be opened serves only once.
	unlink(path.c_str());
	if (status != B_OK)
		bytes->clear();
	return status;
}

void DiscardSpooledDrag(const std::string& token)
{
	std::string directory;
	std::string why;
	if (IsDragToken(token) && DragSpoolDirectory(&directory, &why) == B_OK)
		unlink((directory + "/" + token).c_str());
}

}
