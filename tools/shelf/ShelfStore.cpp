#include "ShelfStore.h"

#include "ReplicantLoader.h"

#include <Errors.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "replicant-";

// "replicant-" and a number; anything else in the directory is not ours.
bool parse_name(const char* name, uint32* number)
{
	if (strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0)
		return false;
	const char* digits = name + sizeof(kPrefix) - 1;
	if (*digits == '\0' || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 9)
		return false;
	*number = (uint32)strtoul(digits, NULL, 10);
	return true;
}

}  // namespace

ShelfStore::ShelfStore(std::string directory)
	: fDirectory(std::move(directory)), fNext(1)
{
	if (fDirectory.empty()) {
		BPath path;
		if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) == B_OK)
			fDirectory = std::string(path.Path()) + "/morphodrome-shelf";
	}
	if (!fDirectory.empty())
		mkdir(fDirectory.c_str(), 0700);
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
	std::sort(found.begin(), found.end());
	std::vector<std::string> files;
	for (auto& item : found)
		files.push_back(item.second);
	return files;
}

status_t ShelfStore::Read(const std::string& path, std::vector<char>* bytes) const
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return status_from_errno(errno);
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
		|| st.st_size > (off_t)kMaxReplicantArchiveSize) {
		close(fd);
		return B_BAD_DATA;
	}
	bytes->resize((size_t)st.st_size);
	size_t done = 0;
	while (done < bytes->size()) {
		ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += (size_t)n;
	}
	close(fd);
	// A file that changed size while being read is not trusted either.
	if (done != bytes->size())
		return B_IO_ERROR;
	return B_OK;
}

status_t ShelfStore::Write(const BMessage& archive, std::string* path)
{
	if (fDirectory.empty())
		return B_ENTRY_NOT_FOUND;
	ssize_t size = archive.FlattenedSize();
	if (size <= 0)
		return B_BAD_VALUE;
	std::vector<char> bytes((size_t)size);
	status_t status = archive.Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;

	if (path->empty()) {
		char name[32];
		snprintf(name, sizeof(name), "%s%04u", kPrefix, (unsigned)fNext++);
		*path = fDirectory + "/" + name;
	}
	// Written aside and renamed, so a crash leaves the old archive or the new one.
	std::string temporary = *path + ".new";
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return status_from_errno(errno);
	bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
	ok = fsync(fd) == 0 && ok;
	ok = close(fd) == 0 && ok;
	if (!ok || rename(temporary.c_str(), path->c_str()) != 0) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	return B_OK;
}
