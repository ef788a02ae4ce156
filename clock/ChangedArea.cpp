/*
 * Finds the bounding rectangle of the bytes that differ between two bitmaps of one byte per pixel,
 * and copies such a rectangle across. Rectangle edges are inclusive, and a false result leaves the
 * caller's rectangle untouched.
 */
#include "ChangedArea.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstring>

bool changed_area(const BBitmap* shown, const BBitmap* next, BRect within, BRect* area)
{
	const int32 width = next->Width();
	const int32 height = next->Height();
	const int32 bytesPerRow = next->BytesPerRow();
	if (shown->Width() != width || shown->Height() != height
		|| shown->BytesPerRow() != bytesPerRow || shown->Bits() == NULL
		|| next->Bits() == NULL) {
		*area = BRect(0, 0, width - 1, height - 1);
		return true;
	}
	const int32 fromX = std::max(0, (int32)within.left);
	const int32 toX = std::min(width - 1, (int32)within.right);
	const int32 fromY = std::max(0, (int32)within.top);
	const int32 toY = std::min(height - 1, (int32)within.bottom);
	if (fromX > toX || fromY > toY)
		return false;
	const uint8* before = (const uint8*)shown->Bits();
	const uint8* after = (const uint8*)next->Bits();
	// An empty span, left beyond right, lets the first differing row be scanned over the full
	// range.
	int32 left = toX + 1;
	int32 right = fromX - 1;
	int32 top = -1;
	int32 bottom = -1;
	for (int32 y = fromY; y <= toY; y++) {
		const uint8* a = before + (ptrdiff_t)y * bytesPerRow;
		const uint8* b = after + (ptrdiff_t)y * bytesPerRow;
		if (memcmp(a + fromX, b + fromX, toX - fromX + 1) == 0)
			continue;
		if (top < 0)
			top = y;
		bottom = y;
		// Only columns outside the span found so far can widen it.
		int32 x = fromX;
		// With a span of 5 to 9, a row differing only at column 7 stops the scans at 5 and 9, so
		// the span stays.
		while (x < left && a[x] == b[x])
			x++;
		left = std::min(left, x);
		x = toX;
		while (x > right && a[x] == b[x])
			x--;
		right = std::max(right, x);
	}
	if (top < 0)
		return false;
	*area = BRect(left, top, right, bottom);
	return true;
}

// One offset, taken from the target's row length, serves both bitmaps, so their layouts must
// match; nothing is clipped, so area must lie inside them.
void copy_area(const BBitmap* from, BBitmap* to, BRect area)
{
	const int32 left = (int32)area.left;
	const int32 width = (int32)area.right - left + 1;
	for (int32 y = (int32)area.top; y <= (int32)area.bottom; y++) {
		ptrdiff_t offset = (ptrdiff_t)y * to->BytesPerRow() + left;
		memcpy((uint8*)to->Bits() + offset, (const uint8*)from->Bits() + offset, width);
	}
}
