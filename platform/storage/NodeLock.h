/* An exclusive lock on an open file. It belongs to that opening: another opening of the
   same file, in this process or another, cannot take it while it is held (B_BUSY), and
   closing the descriptor releases it. */
#ifndef _NODE_LOCK_H
#define _NODE_LOCK_H

#include <SupportDefs.h>

#ifdef __cplusplus
extern "C" {
#endif

status_t _klock_node_(int fd);

/* Waits until the lock is taken. Waiters are queued by the kernel, so that each is served in
   its turn rather than whenever it happens to look; a signal does not end the wait. */
status_t lock_node_waiting(int fd);

#ifdef __cplusplus
}
#endif

#endif
