/* The second the terminal clock shows. Normally the system's; for tests, the environment
   variable MORPHODROME_TERM_TIME_FILE may name a file that holds it, as seconds since the
   epoch, read again at every frame, so that a test moves the clock on by rewriting the file
   (the sanitizer builds cannot run under a faked clock). */
#ifndef SHOWN_TIME_H
#define SHOWN_TIME_H

#include <ctime>
#include <functional>

// The source of the shown second; a test's file that cannot be read or holds no number
// leaves the second it gave last (the system's before the first).
std::function<time_t()> shown_time();

#endif
