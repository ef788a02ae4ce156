/*
 * Maps signatures to image paths through small text files in a list of directories. A lookup
 * checks the signature, builds the directory list afresh from the environment, and reads the entry
 * in one directory after another until one decides the result. Registration writes the same format
 * under the same lower-case name, so both sides depend on entry_name. The signature check has to
 * come before a signature becomes part of a file name.
 */
#include "ImageRegistry.h"

#include <Errors.h>
#include <image.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

bool is_signature_char(char c)
{
	// The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
	// have.
	return isalnum((unsigned char)c) || c == '.' || c == '+' || c == '-' || c == '_';
}

std::string entry_name(const char* signature)
{
	std::string name(signature);
	for (char& c : name)
		c = (char)tolower((unsigned char)c);
	return name;
}

// Splits a ':'-separated list and appends suffix to each absolute piece. "/a::b:/c" with suffix
// "/x" adds "/a/x" and "/c/x"; the empty piece and "b" are dropped.
void add_split(std::vector<std::string>& into, const char* list, const char* suffix)
{
	std::string all(list);
	size_t start = 0;
	while (start <= all.size()) {
		size_t end = all.find(':', start);
		if (end == std::string::npos)
			end = all.size();
		// Relative entries would depend on the host's working directory.
		if (end > start && all[start] == '/')
			into.push_back(all.substr(start, end - start) + suffix);
		start = end + 1;
	}
}

status_t make_directories(const std::string& path)
{
	// Starts after the leading '/', so "/a/b" makes "/a" and then "/a/b". On the last round slash
	// is npos and substr takes the whole path.
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			return B_OK;
	}
}

}  // namespace

bool IsValidSignature(const char* signature)
{
	if (signature == nullptr)
		return false;
	// Looks one byte past the limit, enough to tell a name of exactly the limit from a longer one.
	size_t length = strnlen(signature, kMaxSignatureLength + 1);
	if (length == 0 || length > kMaxSignatureLength)
		return false;
	const char* slash = strchr(signature, '/');
	if (slash == nullptr || slash == signature || slash[1] == '\0')
		return false;
	if (signature[0] == '.' || slash[1] == '.')
		return false;
	// A second '/' fails here, because only the first one is exempt from the character test.
	for (const char* c = signature; *c != '\0'; c++) {
		if (c != slash && !is_signature_char(*c))
			return false;
	}
	return true;
}

std::string InstalledImageRegistry()
{
	Dl_info where;
	if (dladdr((void*)&InstalledImageRegistry, &where) == 0 || where.dli_fname == nullptr)
		return std::string();
	std::string file = where.dli_fname;
	// Linked into the program itself, this code goes by the program's argv[0].
	image_info program;
	int32 cookie = 0;
	if ((file.empty() || file[0] != '/') && get_next_image_info(0, &cookie, &program) == B_OK)
		file = program.name;
	size_t slash = file.rfind('/');
	if (file.empty() || file[0] != '/' || slash == std::string::npos)
		return std::string();
	return file.substr(0, slash) + "/image-registry";
}

std::vector<std::string> ImageRegistryDirectories()
{
	std::vector<std::string> directories;
	if (const char* own = getenv("MORPHODROME_IMAGE_REGISTRY"))
		add_split(directories, own, "");
	std::string installed = InstalledImageRegistry();
	if (!installed.empty())
		directories.push_back(installed);

	const char* dataHome = getenv("XDG_DATA_HOME");
	if (dataHome != nullptr && dataHome[0] == '/') {
		directories.push_back(std::string(dataHome) + "/morphodrome/images");
	} else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') {
		directories.push_back(std::string(home) + "/.local/share/morphodrome/images");
	}

	const char* dataDirs = getenv("XDG_DATA_DIRS");
	if (dataDirs == nullptr || dataDirs[0] == '\0')
		dataDirs = "/usr/local/share:/usr/share";
	add_split(directories, dataDirs, "/morphodrome/images");
	return directories;
}

status_t FindImageInRegistry(const char* directory, const char* signature, std::string* path)
{
	if (directory == nullptr || path == nullptr || !IsValidSignature(signature))
		return B_BAD_VALUE;
	std::string entry = std::string(directory) + "/" + entry_name(signature);
	// Whatever the reason open fails, the entry counts as absent and the search goes on. That
	// includes an entry that is itself a symbolic link, which O_NOFOLLOW refuses.
	int fd = open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return B_NAME_NOT_FOUND;
	// One line, no longer than a path can be; anything beyond is not read.
	char buffer[PATH_MAX + 1];
	ssize_t length = read(fd, buffer, sizeof(buffer) - 1);
	close(fd);
	if (length <= 0)
		return B_BAD_DATA;
	buffer[length] = '\0';
	char* end = strchr(buffer, '\n');
	// A full buffer without a newline may hold only the start of a longer path, so it is refused.
	// A shorter file may lack the newline.
	if (end == nullptr && length == (ssize_t)sizeof(buffer) - 1)
		return B_BAD_DATA;
	if (end != nullptr)
		*end = '\0';
	// strlen falls short of the line's length when the line contains a NUL byte; such a line is
	// refused, as is an empty one.
	if (buffer[0] == '\0' || strlen(buffer) != (size_t)(end != nullptr ? end - buffer : length))
		return B_BAD_DATA;
	// A relative path goes from the entry's own directory, as a symbolic link's does, so
	// that an installed tree keeps working wherever it is moved.
	if (buffer[0] == '/')
		*path = buffer;
	else
		*path = entry.substr(0, entry.rfind('/') + 1) + buffer;
	return B_OK;
}

status_t FindImageForSignature(const char* signature, std::string* path)
{
	if (path == nullptr || !IsValidSignature(signature))
		return B_BAD_VALUE;
	for (const std::string& directory : ImageRegistryDirectories()) {
		// Only a missing entry moves on to the next directory. A damaged one ends the search with
		// B_BAD_DATA, even if a later directory has a good entry.
		status_t status = FindImageInRegistry(directory.c_str(), signature, path);
		if (status != B_NAME_NOT_FOUND)
			return status;
	}
	return B_NAME_NOT_FOUND;
}

status_t RegisterImage(const char* directory, const char* signature, const char* imagePath)
{
	// A newline in the path would cut it short on reading, since the reader stops at the first
	// one.
	if (directory == nullptr || directory[0] != '/' || !IsValidSignature(signature)
		|| imagePath == nullptr || imagePath[0] != '/' || strchr(imagePath, '\n') != nullptr)
		return B_BAD_VALUE;
	std::string name = entry_name(signature);
	std::string entry = std::string(directory) + "/" + name;
	status_t status = make_directories(entry.substr(0, entry.rfind('/')));
	if (status != B_OK)
		return status;

	// Written beside the entry and renamed over it, so a reader sees the old or the new.
	std::string temporary = entry + ".new";
	FILE* file = fopen(temporary.c_str(), "w");
	if (file == nullptr)
		return status_from_errno(errno);
	bool written = fprintf(file, "%s\n", imagePath) > 0;
	// Buffered text may reach the file only at fclose, so its result counts as much as that of
	// fprintf.
	if (fclose(file) != 0 || !written) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	if (rename(temporary.c_str(), entry.c_str()) != 0) {
		status = status_from_errno(errno);
		unlink(temporary.c_str());
		return status;
	}
	return B_OK;
}

}
