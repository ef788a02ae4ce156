/*
 * Prints points and rects and does rect arithmetic directly on the four edges, leaving the
 * operands unchanged.
 */
#include <Rect.h>

#include "DecimalTextPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using BPrivate::DecimalText;

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%s, y:%s)\n", DecimalText(x, 0).c_str(), DecimalText(y, 0).c_str());
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%s, t:%s, r:%s, b:%s)\n", DecimalText(left, 1).c_str(),
		DecimalText(top, 1).c_str(), DecimalText(right, 1).c_str(),
		DecimalText(bottom, 1).c_str());
}

int32 BRect::IntegerWidth() const
{
	// Rounds up: edges 0 and 10.5 give 11.
	return (int32)std::ceil(right - left);
}

int32 BRect::IntegerHeight() const
{
	return (int32)std::ceil(bottom - top);
}

bool BRect::Intersects(BRect r) const
{
	if (!IsValid() || !r.IsValid())
		return false;
	// Edges count as inside, so rects that only touch, one ending at 10 and one starting there, do
	// intersect.
	return !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
}

BRect BRect::operator&(BRect r) const
{
	// Rects that lie apart give an inverted result: spans 0 to 10 and 20 to 30 yield left 20,
	// right 10.
	return BRect(std::max(left, r.left), std::max(top, r.top),
		std::min(right, r.right), std::min(bottom, r.bottom));
}

BRect BRect::operator|(BRect r) const
{
	return BRect(std::min(left, r.left), std::min(top, r.top),
		std::max(right, r.right), std::max(bottom, r.bottom));
}
