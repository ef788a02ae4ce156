#include "EnvironmentPrivate.h"

#include <cstdlib>

std::mutex& BPrivate::environment_lock()
{
	// Never destroyed: threads may start libraries while the process exits.
	static std::mutex* sLock = new std::mutex;
	return *sLock;
}

void BPrivate::set_environment(const char* name, const char* value, bool replace)
{
	std::lock_guard<std::mutex> guard(environment_lock());
	setenv(name, value, replace ? 1 : 0);
}
