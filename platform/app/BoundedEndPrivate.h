/* A last step that may not return: the toolkit's end, once the program has stored all it
   stores at quit. */
#ifndef _BOUNDED_END_PRIVATE_H
#define _BOUNDED_END_PRIVATE_H

#include <OS.h>

#include <functional>

namespace BPrivate {

// Runs end on the calling thread. Should it not return within timeout, the process ends
// there, with its output flushed and exitStatus as its status.
void EndWithin(const std::function<void()>& end, bigtime_t timeout, int exitStatus);

}

#endif
