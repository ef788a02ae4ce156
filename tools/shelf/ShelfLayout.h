/* Where replicants go on the shelf: always wholly inside it. */
#ifndef SHELF_LAYOUT_H
#define SHELF_LAYOUT_H

#include <Rect.h>

#include <vector>

// Moves frame as little as it takes to lie wholly inside bounds, both edges counted as
// BRect counts them. False, with frame unchanged, when it is larger than bounds.
bool PlaceInside(BRect bounds, BRect* frame);

// The smallest bounds, from (0, 0), that hold every frame where it is.
BRect NeededBounds(const std::vector<BRect>& frames);

#endif
