/*
 * Builds the function that supplies the second to show, either from the system or from a file read
 * again at each call.
 */
#include "ShownTime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool read_second(const std::string& path, time_t* second)
{
	FILE* file = fopen(path.c_str(), "r");
	if (file == NULL)
		return false;
	char text[32] = {};
	const size_t length = fread(text, 1, sizeof(text) - 1, file);
	fclose(file);
	text[length] = '\0';
	char* end;
	errno = 0;
	const long long value = strtoll(text, &end, 10);
	// Rejects a number out of range or no number at all; text after the number, such as a newline,
	// is accepted.
	if (errno != 0 || end == text)
		return false;
	*second = (time_t)value;
	return true;
}

}  // namespace

std::function<time_t()> shown_time()
{
	const char* path = getenv("MORPHODROME_TERM_TIME_FILE");
	if (path == NULL || *path == '\0')
		return [] { return time(NULL); };
	// Shared, so that copies of the returned function agree on the last second read.
	auto last = std::make_shared<time_t>(time(NULL));
	return [file = std::string(path), last] {
		read_second(file, last.get());
		return *last;
	};
}
