/* A locale whose decimal point is a comma (de_DE.UTF-8), made with localedef from the
   system's locale sources into a directory of the test's own, so that no locale of the
   machine is needed or changed: programs find it through LOCPATH. */
#ifndef TEST_COMMA_LOCALE_H
#define TEST_COMMA_LOCALE_H

#include <filesystem>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

inline constexpr char kCommaLocale[] = "de_DE.UTF-8";

// The directory to give as LOCPATH, or empty when the locale could not be made.
inline std::string
make_comma_locale(const std::string& directory)
{
	std::string target = directory + "/" + kCommaLocale;
	std::filesystem::create_directories(directory);
	// -c: de_DE's sources draw warnings that would otherwise keep the output back.
	const char* argv[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", target.c_str(),
		nullptr};
	pid_t pid;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
		return std::string();
	int status;
	while (waitpid(pid, &status, 0) < 0) {
	}
	return std::filesystem::exists(target + "/LC_NUMERIC") ? directory : std::string();
}

#endif
