// A window's drawing: what was invalidated, redrawn on the window's thread into the backing
// store, view by view down the tree, and then shown by the GUI.
#include <Window.h>

#include <View.h>

#include "WindowPrivate.h"

#include <algorithm>

using BPrivate::RoundToPixel;

void BWindow::UpdateIfNeeded()
{
	if (fUpdatePending)
		_Update();
}

void BWindow::BeginViewTransaction()
{
	fLink->Transaction().Begin();
}

void BWindow::EndViewTransaction()
{
	if (fLink->Transaction().End())
		fLink->EndViewTransaction();
}

bool BWindow::InViewTransaction() const
{
	return fLink->Transaction().IsOpen();
}

void BWindow::_Invalidate(BRect rect)
{
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	// One bounding rectangle is kept: (0, 0, 9, 9) and (90, 90, 99, 99) become (0, 0, 99, 99).
	// However many calls come before the update, one message is posted.
	fDirty = fDirty.IsValid() ? (fDirty | rect) : rect;
	if (!fUpdatePending) {
		fUpdatePending = true;
		PostMessage(BPrivate::kMsgWindowUpdate);
	}
}

void BWindow::_Update()
{
	fUpdatePending = false;
	if (IsHidden() || !fDirty.IsValid())
		return;
	BRect dirty = fDirty;
	fDirty = BRect();
	std::shared_ptr<BBitmap> backing = fLink->Backing().Pixels();
	if (!backing->Lock())
		return;
	_DrawTree(fTopView, dirty, fTopView->Bounds());
	backing->Unlock();
	fLink->ScheduleRepaint();
}

void BWindow::_DrawTree(BView* view, BRect dirty, BRect visible)
{
	BRect area = visible & dirty;
	if (!area.IsValid())
		return;
	// A view with a widget of its own paints itself; the parent's colour shows around it.
	if (view->fPeer == nullptr) {
		rgb_color color = view->ViewColor();
		if (!(color.red == B_TRANSPARENT_COLOR.red && color.green == B_TRANSPARENT_COLOR.green
				&& color.blue == B_TRANSPARENT_COLOR.blue
				&& color.alpha == B_TRANSPARENT_COLOR.alpha)) {
			std::shared_ptr<BBitmap> backing = fLink->Backing().Pixels();
			uint32 pixel = 0xff000000u | ((uint32)color.red << 16) | ((uint32)color.green << 8)
				| color.blue;
			int32 left = std::max(0, RoundToPixel(area.left));
			int32 top = std::max(0, RoundToPixel(area.top));
			int32 right = std::min(backing->Width() - 1, RoundToPixel(area.right));
			int32 bottom = std::min(backing->Height() - 1, RoundToPixel(area.bottom));
			for (int32 y = top; y <= bottom; y++) {
				uint32* row = (uint32*)((uint8*)backing->Bits() + (ptrdiff_t)y * backing->BytesPerRow());
				std::fill(row + left, row + right + 1, pixel);
			}
		}
		if (view->Flags() & B_WILL_DRAW) {
			BRect origin = view->_FrameInWindow();
			BRect update = area;
			view->Draw(update.OffsetBy(-origin.left, -origin.top));
		}
	}
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		_DrawTree(child, dirty, child->_FrameInWindow() & visible);
	}
}

void BWindow::_ShowDrawn(const BBitmap* backing, BRect rect, bool direct)
{
	// In a view transaction, at its end, which locks the pixels again.
	fLink->ShowBacking(backing, rect, direct);
}

void BWindow::_ResizeBacking()
{
	BRect bounds = Bounds();
	auto backing = std::make_shared<BBitmap>(bounds, B_RGB32, true);
	fLink->Backing().Replace(backing);
	if (fTopView != NULL)
		fTopView->fOwnerBitmap = backing.get();
}
