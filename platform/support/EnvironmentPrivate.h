/* The environment is one array that setenv may move and free: a thread reading it meanwhile
   (getenv, as FreeType and fontconfig do while they start) can read freed memory. The
   platform's changes to it, and those starts, which may run on other threads, hold this
   lock. */
#ifndef _ENVIRONMENT_PRIVATE_H
#define _ENVIRONMENT_PRIVATE_H

#include <mutex>

namespace BPrivate {

std::mutex& environment_lock();

// setenv, under the lock.
void set_environment(const char* name, const char* value, bool replace = true);

}

#endif
