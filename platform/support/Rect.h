/* A rectangle whose right and bottom edges are inside it: (0, 0, 224, 64) covers
   225 by 65 pixels. */
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

/* Edges are stored as given and never reordered, so a rectangle may be invalid; callers can ask
   IsValid. */
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	/* With right and bottom at -1, left of them, a default rectangle is invalid and contains no
	   point. */
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }

	/* The distance between the edges, one less than the pixels covered when they are whole
	   numbers. */
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	bool IsValid() const { return left <= right && top <= bottom; }

	BRect& OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
	/* Moves by the difference to the old corner, which keeps the size: (10, 10, 20, 20) sent to
	   (0, 0) becomes (0, 0, 10, 10). */
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
	/* Both sides move, so the width shrinks by twice dx; negative values grow it, and too large an
	   inset makes the rectangle invalid. */
	BRect& InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; return *this; }

	bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	bool Intersects(BRect r) const;
	BRect operator&(BRect r) const;
	BRect operator|(BRect r) const;

	bool operator==(BRect r) const
		{ return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
	bool operator!=(BRect r) const { return !(*this == r); }
};

#endif
