/*
 * Draws the drag handle and keeps the messenger of the shelf holding the target; InShelf depends
 * only on whether that messenger is valid.
 */
#include <Dragger.h>

BDragger::BDragger(BRect frame, BView* target, uint32 resizingMode, uint32 flags)
	: BView(frame, "_dragger_", resizingMode, flags), fTarget(target)
{
	SetViewColor(B_TRANSPARENT_COLOR);
}

BDragger::~BDragger()
{
}

void BDragger::SetShelf(BMessenger shelf)
{
	fShelf = shelf;
}

bool BDragger::InShelf() const
{
	return fShelf.IsValid();
}

void BDragger::Draw(BRect)
{
	// A small hatched square: three diagonal strokes on a light ground.
	BRect bounds = Bounds();
	SetHighColor(232, 232, 232);
	FillRect(bounds);
	SetHighColor(64, 64, 64);
	for (int32 line = 0; line < 3; line++) {
		for (int32 step = 0; step <= 2 * line + 1 && step < 8; step++) {
			float x = bounds.right - (2 * line + 1) + step;
			float y = bounds.bottom - step;
			FillRect(BRect(x, y, x, y));
		}
	}
}
