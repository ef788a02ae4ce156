/* What the application needs of the loopers it outlives. */
#ifndef _LOOPER_PRIVATE_H
#define _LOOPER_PRIVATE_H

namespace BPrivate {

// Waits for the threads of loopers that have deleted themselves (they end right after).
void CollectFinishedLoopers();

}

#endif
