/*
 * Keeps flattened messages in one directory, each in its own file: numbered ones for replicants
 * and one for the window's frame. The constructor settles the directory and takes the next number
 * from the files already there. Reads go through one method that checks the kind and size of a
 * file before filling a buffer, and writes through one that prepares a temporary file and then
 * gives it its final name. The bytes last written to each replicant's path are remembered, so that
 * the write at quit can leave an unchanged one alone.
 */
#include "ShelfStore.h"

#include "ReplicantLoader.h"

#include <Errors.h>
#include <FileIO.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "replicant-";
const char kWindowFile[] = "window";
const uint32 kWindowMessage = 'shlf';
// No screen of ours reaches this far.
constexpr float kMaxWindowCoordinate = 32768;

// "replicant-" and a number; anything else in the directory is not ours.
bool parse_name(const char* name, uint32* number)
{
	// sizeof counts the terminating zero too, hence the 1 taken off.
	if (strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0)
		return false;
	const char* digits = name + sizeof(kPrefix) - 1;
	// Nine digits at most, since 999999999 fits a uint32 and a longer number might not. A name
	// such as "replicant-12a" is refused as well.
	if (*digits == '\0' || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 9)
		return false;
	*number = (uint32)strtoul(digits, NULL, 10);
	return true;
}

// An empty result means that the message could not be flattened.
std::vector<char> flattened(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	std::vector<char> bytes(size > 0 ? (size_t)size : 0);
	if (bytes.empty() || message.Flatten(bytes.data(), size) != B_OK)
		bytes.clear();
	return bytes;
}

bool usable_window_frame(const BRect& frame)
{
	const float values[] = {frame.left, frame.top, frame.right, frame.bottom};
	for (float value : values) {
		// NaN compares false with everything, so the limit alone would let it through.
		if (!std::isfinite(value) || std::fabs(value) > kMaxWindowCoordinate)
			return false;
	}
	return frame.IsValid();
}

}  // namespace

ShelfStore::ShelfStore(std::string directory, bool desktop)
	: fDirectory(std::move(directory)), fNext(1)
{
	// If no settings directory is found the name stays empty: List then finds nothing, and the
	// writes return B_ENTRY_NOT_FOUND.
	if (fDirectory.empty()) {
		BPath path;
		if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) == B_OK) {
			fDirectory = std::string(path.Path())
				+ (desktop ? "/morphodrome-desktop" : "/morphodrome-shelf");
		}
	}
	if (!fDirectory.empty())
		mkdir(fDirectory.c_str(), 0700);
	// Numbering goes on after the highest in use, not into gaps: with 0001 and 0007 stored the
	// next is 8, so a new file sorts last.
	for (const std::string& file : List()) {
		uint32 number;
		if (parse_name(file.c_str() + file.rfind('/') + 1, &number) && number >= fNext)
			fNext = number + 1;
	}
}

std::vector<std::string> ShelfStore::List() const
{
	std::vector<std::pair<uint32, std::string>> found;
	if (DIR* dir = opendir(fDirectory.c_str())) {
		while (struct dirent* entry = readdir(dir)) {
			uint32 number;
			if (parse_name(entry->d_name, &number))
				found.emplace_back(number, fDirectory + "/" + entry->d_name);
		}
		closedir(dir);
	}
	// Pairs sort by number first, so 10000 comes after 9999, which sorting by name would reverse.
	std::sort(found.begin(), found.end());
	std::vector<std::string> files;
	for (auto& item : found)
		files.push_back(item.second);
	return files;
}

status_t ShelfStore::Read(const std::string& path, std::vector<char>* bytes,
	std::string* why) const
{
	bytes->clear();
	// Looked at before it is opened: opening a FIFO or a device can wait or act.
	struct stat st;
	if (lstat(path.c_str(), &st) != 0) {
		int error = errno;
		*why = WithStatusName("it cannot be looked at", status_from_errno(error));
		return status_from_errno(error);
	}
	if (S_ISLNK(st.st_mode)) {
		*why = "it is a symbolic link";
		return B_NOT_ALLOWED;
	}
	if (!S_ISREG(st.st_mode)) {
		*why = "it is not a regular file";
		return B_BAD_TYPE;
	}
	// O_NOFOLLOW and O_NONBLOCK cover a link or a FIFO that took the file's place after lstat: the
	// first makes open fail, the second keeps it from waiting.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0) {
		int error = errno;
		*why = WithStatusName("it cannot be opened", status_from_errno(error));
		return status_from_errno(error);
	}
	// Put there between the look and the open.
	status_t status = B_OK;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		*why = "it is not a regular file";
		status = B_BAD_TYPE;
	} else if (st.st_size > (off_t)kMaxReplicantArchiveSize) {
		*why = "it is larger than " + std::to_string(kMaxReplicantArchiveSize) + " bytes";
		status = B_BAD_DATA;
	} else {
		// The size comes from the opened file and is within the limit by now, which bounds the
		// memory taken.
		bytes->resize((size_t)st.st_size);
		// A file that changed size while being read is not trusted either.
		if (pread_fully(fd, bytes->data(), bytes->size(), 0) != (ssize_t)bytes->size()) {
			*why = "it changed while it was read";
			status = B_IO_ERROR;
		}
	}
	close(fd);
	if (status != B_OK)
		bytes->clear();
	return status;
}

status_t ShelfStore::Write(const BMessage& archive, std::string* path)
{
	if (fDirectory.empty())
		return B_ENTRY_NOT_FOUND;
	if (!path->empty()) {
		status_t status = _WriteFile(*path, archive, true);
		// Remembered only after success, so after a failed write the copy at quit still differs
		// and is written again.
		if (status == B_OK)
			fWritten[*path] = flattened(archive);
		return status;
	}
	// Another shelf may be writing here too: a new file never takes a name in use.
	for (;;) {
		char name[32];
		// The number moves on with each try, so a name in use leads to the next one: after
		// replicant-0008 comes replicant-0009.
		snprintf(name, sizeof(name), "%s%04u", kPrefix, (unsigned)fNext++);
		std::string candidate = fDirectory + "/" + name;
		status_t status = _WriteFile(candidate, archive, false);
		if (status == B_FILE_EXISTS)
			continue;
		if (status == B_OK) {
			*path = candidate;
			fWritten[candidate] = flattened(archive);
		}
		return status;
	}
}

status_t ShelfStore::WriteAtQuit(const BMessage& archive, std::string* path)
{
	auto written = fWritten.find(*path);
	// Compares with what this store wrote, not with the file, so another program's change to the
	// file does not count as a difference. An empty path is not in the map and goes on to Write.
	if (written != fWritten.end() && written->second == flattened(archive)) {
		std::vector<char> bytes;
		std::string why;
		BMessage stored;
		if (Read(*path, &bytes, &why) == B_OK
			&& UnflattenReplicant(bytes.data(), bytes.size(), &stored, &why) == B_OK)
			return B_OK;
	}
	return Write(archive, path);
}

status_t ShelfStore::Remove(const std::string& path)
{
	// A file that is already gone counts as removed.
	if (unlink(path.c_str()) != 0 && errno != ENOENT)
		return status_from_errno(errno);
	return B_OK;
}

status_t ShelfStore::_ReadWindowMessage(BMessage* message) const
{
	std::vector<char> bytes;
	std::string why;
	status_t status = Read(fDirectory + "/" + kWindowFile, &bytes, &why);
	if (status != B_OK)
		return status;
	status = message->Unflatten(bytes.data(), (ssize_t)bytes.size());
	if (status != B_OK)
		return status;
	// Another message that unflattens well is still refused unless it has the window's code.
	return message->what == kWindowMessage ? B_OK : B_BAD_DATA;
}

status_t ShelfStore::ReadWindowFrame(BRect* frame) const
{
	BMessage message;
	status_t status = _ReadWindowMessage(&message);
	if (status != B_OK)
		return status;
	BRect stored;
	if (message.FindRect("frame", &stored) != B_OK || !usable_window_frame(stored))
		return B_BAD_DATA;
	*frame = stored;
	return B_OK;
}

status_t ShelfStore::WriteWindowFrame(BRect frame)
{
	if (fDirectory.empty())
		return B_ENTRY_NOT_FOUND;
	BMessage message(kWindowMessage);
	message.AddRect("frame", frame);
	return _WriteFile(fDirectory + "/" + kWindowFile, message, true);
}

status_t ShelfStore::WriteWindowFrameAtQuit(BRect loaded, BRect now)
{
	BMessage message;
	if (fDirectory.empty() || _ReadWindowMessage(&message) != B_OK)
		return WriteWindowFrame(now);
	BRect stored;
	BRect frame = now;
	// If the window was not moved, the file's frame wins: loaded and now both at 10,10 with 50,50
	// stored since keeps 50,50. A moved window stores now.
	if (now == loaded && message.FindRect("frame", &stored) == B_OK
		&& usable_window_frame(stored))
		frame = stored;
	// AddRect would append a second value to an existing name, and FindRect would go on finding
	// the old one.
	message.RemoveName("frame");
	message.AddRect("frame", frame);
	return _WriteFile(fDirectory + "/" + kWindowFile, message, true);
}

status_t ShelfStore::_WriteFile(const std::string& path, const BMessage& message, bool replace)
{
	ssize_t size = message.FlattenedSize();
	if (size <= 0)
		return B_BAD_VALUE;
	std::vector<char> bytes((size_t)size);
	status_t status = message.Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;

	// Written aside and then put in place, so a crash leaves the old file or the new one.
	std::string temporary = fDirectory + "/.writing-XXXXXX";
	// In the same directory as the target, because rename and link cannot cross file systems.
	// parse_name refuses the name, so a leftover never shows up in List.
	int fd = mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	bool ok = pwrite_fully(fd, bytes.data(), bytes.size(), 0) == B_OK;
	// The call stands before && ok so that it runs even after an earlier failure; close in
	// particular must not be skipped.
	ok = fsync(fd) == 0 && ok;
	ok = close(fd) == 0 && ok;
	if (!ok) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	if (replace) {
		status = rename(temporary.c_str(), path.c_str()) == 0 ? B_OK : status_from_errno(errno);
	} else {
		// Unlike rename, link fails when the name exists, which is how Write learns to try another
		// number. The temporary name is then removed either way.
		status = link(temporary.c_str(), path.c_str()) == 0 ? B_OK : status_from_errno(errno);
		unlink(temporary.c_str());
	}
	if (status != B_OK && replace)
		unlink(temporary.c_str());
	return status;
}
