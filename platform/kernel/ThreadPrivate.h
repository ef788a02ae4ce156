/* For blocking primitives of other kits: a thread asked to stop by kill_thread must see
   B_INTERRUPTED from every blocking call, not only from those of the kernel kit. */
#ifndef _THREAD_PRIVATE_H
#define _THREAD_PRIVATE_H

#include <OS.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True once kill_thread has been called on that thread. */
bool thread_is_killed(thread_id thread);
/* Same for the calling thread; cheap, takes no id. */
bool current_thread_killed(void);

#ifdef __cplusplus
}
#endif

#endif
