/*
 * Works on plain rectangles, one function shifting a frame into bounds and the other measuring the
 * extent that a set of frames takes up.
 */
#include "ShelfLayout.h"

#include <algorithm>

bool PlaceInside(BRect bounds, BRect* frame)
{
	// Tested first because std::clamp needs a low limit no greater than its high one.
	if (frame->Width() > bounds.Width() || frame->Height() > bounds.Height())
		return false;
	float left = std::clamp(frame->left, bounds.left, bounds.right - frame->Width());
	float top = std::clamp(frame->top, bounds.top, bounds.bottom - frame->Height());
	frame->OffsetTo(left, top);
	return true;
}

BRect NeededBounds(const std::vector<BRect>& frames)
{
	BRect needed(0, 0, 0, 0);
	for (const BRect& frame : frames) {
		needed.right = std::max(needed.right, frame.right);
		needed.bottom = std::max(needed.bottom, frame.bottom);
	}
	return needed;
}
