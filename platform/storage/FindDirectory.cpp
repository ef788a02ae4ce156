/*
 * Turns a directory constant into a path. The base comes from an environment variable, with a
 * fallback to the user's home or a configured default; trailing slashes are cut, missing
 * directories are made on request, and only then is the caller's BPath set, so a failure before
 * that leaves it untouched.
 */
#include <FindDirectory.h>

#include <Path.h>

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

status_t home_directory(std::string& result)
{
	const char* home = getenv("HOME");
	// A relative or empty HOME is passed over in favour of the user database.
	if (home != NULL && home[0] == '/') {
		result = home;
		return B_OK;
	}
	struct passwd* user = getpwuid(getuid());
	if (user == NULL || user->pw_dir == NULL || user->pw_dir[0] != '/')
		return B_ENTRY_NOT_FOUND;
	result = user->pw_dir;
	return B_OK;
}

// mkdir -p: each missing directory is made; an existing non-directory fails.
status_t make_directories(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode) ? (status_t)B_OK : (status_t)B_NOT_A_DIRECTORY;
	// Starting at 1 skips the root slash: /a/b is made as /a, then /a/b.
	size_t slash = path.find('/', 1);
	for (;;) {
		std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
		if (mkdir(prefix.c_str(), 0755) != 0) {
			// errno is saved first because the later calls may change it. EEXIST can also mean
			// that another process made the directory in between.
			int error = errno;
			if (error != EEXIST)
				return status_from_errno(error);
			if (stat(prefix.c_str(), &st) != 0)
				return status_from_errno(errno);
			if (!S_ISDIR(st.st_mode))
				return B_NOT_A_DIRECTORY;
		}
		if (slash == std::string::npos)
			return B_OK;
		slash = path.find('/', slash + 1);
	}
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool create, BVolume* /*volume*/)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string directory;
	switch (which) {
		case B_USER_SETTINGS_DIRECTORY: {
			// XDG: a relative XDG_CONFIG_HOME is to be ignored.
			const char* config = getenv("XDG_CONFIG_HOME");
			if (config != NULL && config[0] == '/') {
				directory = config;
			} else {
				status_t status = home_directory(directory);
				if (status != B_OK)
					return status;
				directory += "/.config";
			}
			break;
		}
		case B_COMMON_SETTINGS_DIRECTORY: {
			const char* common = getenv("COMMON_SETTINGS_DIRECTORY");
			directory = common != NULL && common[0] != '\0' ? common
				: MORPHODROME_COMMON_SETTINGS_DIRECTORY;
			break;
		}
		default:
			return B_BAD_VALUE;
	}
	// The size test keeps a lone "/" from becoming empty.
	while (directory.size() > 1 && directory.back() == '/')
		directory.pop_back();

	if (create) {
		status_t status = make_directories(directory);
		if (status != B_OK)
			return status;
	}
	return path->SetTo(directory.c_str());
}
