// A view: its place in the tree and the window, its geometry and events, and the widget of
// a view shown by one. Its drawing is ViewDrawing.cpp.
#include <View.h>

#include <Bitmap.h>
#include <Message.h>
#include <Window.h>

#include "GuiHandOff.h"
#include "ViewAccessibilityPrivate.h"
#include "WindowPrivate.h"

#include <algorithm>
#include <cstring>

namespace {

// Both constructors start from these colours; an archive carries neither colours nor font, so a
// view made from one has them too.
constexpr rgb_color kDefaultHigh = {0, 0, 0, 255};
constexpr rgb_color kDefaultLow = {255, 255, 255, 255};
constexpr rgb_color kDefaultViewColor = {255, 255, 255, 255};

}  // namespace

// The test for a transparent child in the drawing code compares all four components with these
// same values, alpha included, so the two must change together.
const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags),
	  fParent(NULL), fWindow(NULL), fOwnerBitmap(NULL), fHighColor(kDefaultHigh),
	  fLowColor(kDefaultLow), fFont(*be_plain_font), fViewColor(kDefaultViewColor),
	  fAccessibility(std::make_shared<BPrivate::ViewAccessibility>())
{
}

// A field the archive lacks keeps the value set above, so without "_resize_mode" the view follows
// no edge and without "_flags" it has no flags.
BView::BView(BMessage* archive)
	: BHandler(archive), fResizingMode(B_FOLLOW_NONE), fFlags(0), fParent(NULL),
	  fWindow(NULL), fOwnerBitmap(NULL), fHighColor(kDefaultHigh), fLowColor(kDefaultLow),
	  fFont(*be_plain_font), fViewColor(kDefaultViewColor),
	  fAccessibility(std::make_shared<BPrivate::ViewAccessibility>())
{
	if (archive == NULL)
		return;
	archive->FindRect("_frame", &fFrame);
	int32 value;
	if (archive->FindInt32("_resize_mode", &value) == B_OK)
		fResizingMode = (uint32)value;
	if (archive->FindInt32("_flags", &value) == B_OK)
		fFlags = (uint32)value;
}

BView::~BView()
{
	if (fWindow != NULL) {
		// Deleted while in a window: the window forgets it, its widget goes, and the
		// place it covered is redrawn.
		fWindow->_ViewGone(this);
		if (fParent != NULL)
			fWindow->_Invalidate(_FrameInWindow());
		// Has to come before the widget goes: it tells a drawn view from a widget's view by fPeer,
		// which _DestroyPeer clears.
		_HideAccessibility();
		_DestroyPeer();
	}
	if (fParent != NULL) {
		auto& siblings = fParent->fChildren;
		siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
		fParent = NULL;
	} else if (fOwnerBitmap != NULL) {
		fOwnerBitmap->RemoveChild(this);
	}
	// The list is emptied first and each child loses its parent before it is deleted, so a child's
	// destructor does not search or change the list being walked here.
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = NULL;
		delete child;
	}
}

status_t BView::Archive(BMessage* into, bool deep) const
{
	// Each step runs only if the one before succeeded, so the first error is the one returned.
	status_t status = BHandler::Archive(into, deep);
	if (status == B_OK)
		status = into->AddRect("_frame", fFrame);
	if (status == B_OK)
		status = into->AddInt32("_resize_mode", (int32)fResizingMode);
	if (status == B_OK)
		status = into->AddInt32("_flags", (int32)fFlags);
	return status;
}

void BView::AttachedToWindow()
{
}

void BView::DetachedFromWindow()
{
}

void BView::Draw(BRect)
{
}

void BView::MouseDown(BPoint)
{
}

void BView::MouseUp(BPoint)
{
}

void BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}

void BView::KeyDown(const char*, int32)
{
}

void BView::FrameMoved(BPoint)
{
}

void BView::FrameResized(float, float)
{
}

void BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	// Giving up the focus clears it only if this view holds it; otherwise MakeFocus(false) would
	// take it from another view.
	if (focus)
		fWindow->_SetFocus(this);
	else if (fWindow->CurrentFocus() == this)
		fWindow->_SetFocus(NULL);
	if (focus) {
		PostToPeer([](QWidget* widget) { widget->setFocus(Qt::OtherFocusReason); });
	}
}

bool BView::IsFocus() const
{
	return fWindow != NULL && fWindow->CurrentFocus() == this;
}

void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fOwnerBitmap != NULL)
		return;
	// A 'before' that is not a child is not found, which yields the end, so the child goes last.
	// With children A and B and 'before' B, the new child gets index 1.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(before != NULL ? at : fChildren.end(), child);
	// Set before the child enters the window, because entering works out its place through its
	// parents and skips the redraw when it has none.
	child->fParent = this;
	if (fWindow != NULL)
		child->_SetWindow(fWindow);
}

bool BView::RemoveChild(BView* child)
{
	auto it = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == NULL || it == fChildren.end())
		return false;
	// Leaving comes while the child still has its parent, as the area to redraw is found through
	// it. The child is not deleted; once unlinked, this view no longer deletes it either.
	if (child->fWindow != NULL)
		child->_SetWindow(NULL);
	fChildren.erase(it);
	child->fParent = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent != NULL)
		return fParent->RemoveChild(this);
	if (fOwnerBitmap != NULL)
		return fOwnerBitmap->RemoveChild(this);
	return false;
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return NULL;
	return fChildren[index];
}

BRect BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

void BView::MoveTo(BPoint where)
{
	if (where == fFrame.LeftTop())
		return;
	// The place being left is redrawn here, while fFrame still holds it; _FrameChanged does the
	// same for the new place.
	if (fWindow != NULL && fParent != NULL)
		fWindow->_Invalidate(_FrameInWindow());
	fFrame.OffsetTo(where);
	_FrameChanged(kFrameMoved);
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
	// An unchanged size ends here, so a FrameResized hook that asks for the size it already has
	// does not call itself again.
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	if (fWindow != NULL && fParent != NULL)
		fWindow->_Invalidate(_FrameInWindow());
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	_FrameChanged(kFrameResized);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::_FrameChanged(FrameChange change)
{
	if (fWindow != NULL) {
		if (fParent != NULL)
			fWindow->_Invalidate(_FrameInWindow());
		_UpdatePeerGeometry();
	}
	// The hooks run last, with the new frame in place, and also for a view in no window.
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		if (change == kFrameMoved)
			FrameMoved(fFrame.LeftTop());
		else
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}

BPoint BView::ConvertToParent(BPoint point) const
{
	return point + fFrame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop();
}

BRect BView::_FrameInWindow() const
{
	// Starts at (0, 0) and adds the left-top of this view and of each ancestor. A frame of (5, 5,
	// 24, 14) in a top view at (10, 20) gives (15, 25, 34, 34). The result is not clipped to the
	// parents.
	BRect frame = Bounds();
	for (const BView* view = this; view != NULL; view = view->fParent)
		frame.OffsetBy(view->fFrame.left, view->fFrame.top);
	return frame;
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	// With the view at (15, 25) in its window and the window's frame at (100, 50), the point (2,
	// 3) becomes (17, 28) and then (117, 78).
	BPoint inWindow = point + _FrameInWindow().LeftTop();
	return fWindow != NULL ? inWindow + fWindow->Frame().LeftTop() : inWindow;
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	BPoint inWindow = fWindow != NULL ? point - fWindow->Frame().LeftTop() : point;
	return inWindow - _FrameInWindow().LeftTop();
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where(0, 0);
	uint32 held = 0;
	if (fWindow != NULL) {
		// The message taken from the queue belongs to this method, which deletes it. Its point is
		// in window coordinates, while the link's pointer below is in screen coordinates, hence
		// the two conversions.
		BMessage* moved = checkMessageQueue ? fWindow->_TakeMouseMoved() : NULL;
		if (moved != NULL) {
			BPoint inWindow;
			moved->FindPoint("where", &inWindow);
			where = inWindow - _FrameInWindow().LeftTop();
			held = (uint32)moved->FindInt32("buttons");
			delete moved;
		} else {
			BPoint screen;
			fWindow->fLink->Geometry().GetPointer(&screen, &held);
			where = ConvertFromScreen(screen);
		}
	}
	if (location != NULL)
		*location = where;
	if (buttons != NULL)
		*buttons = held;
}

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	Invalidate();
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(rgb_color{red, green, blue, alpha});
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL)
		return;
	// Clipped while still in view coordinates, so a rectangle reaching past the view does not
	// redraw its neighbours.
	BRect inWindow = rect & Bounds();
	BPoint origin = _FrameInWindow().LeftTop();
	inWindow.OffsetBy(origin.x, origin.y);
	fWindow->_Invalidate(inWindow);
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::PeerEvent(BMessage*)
{
}

BPrivate::PeerMaker BView::MakePeer()
{
	return BPrivate::PeerMaker();
}

void BView::PostToPeer(BPrivate::PeerTask task) const
{
	if (fPeer == nullptr)
		return;
	// The task holds the peer and not the view, which may be deleted before the task runs. The
	// widget is tested on the GUI thread, since it may not have been made or may be gone by then.
	std::shared_ptr<BPrivate::NativePeer> peer = fPeer;
	BPrivate::PostToGui([peer, run = std::move(task.run)] {
		if (peer->widget)
			run(peer->widget);
	});
}

std::shared_ptr<BPrivate::WindowLink> BView::PeerLink() const
{
	return fWindow != NULL ? fWindow->fLink : nullptr;
}

void BView::_CreatePeers()
{
	BPrivate::PeerMaker maker = MakePeer();
	if (!maker.make)
		return;
	// Set at once, though the widget comes later: from here on the view counts as one shown by a
	// widget, which _ExposeAccessibility relies on.
	fPeer = std::make_shared<BPrivate::NativePeer>();
	std::shared_ptr<BPrivate::NativePeer> peer = fPeer;
	std::shared_ptr<BPrivate::WindowLink> link = fWindow->fLink;
	BRect frame = _FrameInWindow();
	QString name;
	{
		std::lock_guard<std::mutex> guard(fAccessibility->lock);
		name = QString::fromStdString(fAccessibility->name);
	}
	BPrivate::PostToGui([peer, link, make = std::move(maker.make), frame, name] {
		// The window's widget may be gone when this runs; the peer then stays without a widget and
		// tasks posted to it do nothing.
		if (link->Widget() == nullptr)
			return;
		QWidget* widget = make(link->Widget());
		if (widget == nullptr)
			return;
		if (!name.isEmpty())
			widget->setAccessibleName(name);
		peer->widget = widget;
		BPrivate::PlacePeer(widget, frame);
		widget->show();
	});
}

void BView::_DestroyPeer()
{
	if (fPeer == nullptr)
		return;
	std::shared_ptr<BPrivate::NativePeer> peer = fPeer;
	// From here PostToPeer drops new tasks, while the copy captured below keeps the peer alive
	// until the GUI thread, where widgets must be deleted, has done so.
	fPeer.reset();
	BPrivate::PostToGui([peer] {
		delete peer->widget.data();
		peer->widget = nullptr;
	});
}

void BView::_UpdatePeerGeometry()
{
	{
		// Where a screen reader is told the view is.
		std::lock_guard<std::mutex> guard(fAccessibility->lock);
		fAccessibility->frame = _FrameInWindow();
	}
	if (fPeer != nullptr) {
		BRect frame = _FrameInWindow();
		PostToPeer([frame](QWidget* widget) { BPrivate::PlacePeer(widget, frame); });
	}
	// Widgets are placed in window coordinates, so moving a view moves the widgets of all its
	// descendants, though their own frames stay the same.
	for (BView* child : fChildren)
		child->_UpdatePeerGeometry();
}

void BView::_SetWindow(BWindow* window)
{
	if (window == fWindow)
		return;
	// Leaving: children first; entering: the parent first, as a window builds its tree.
	// Indices, not iterators: a hook may add or remove children.
	if (fWindow != NULL) {
		for (int32 i = 0; i < CountChildren(); i++)
			fChildren[i]->_SetWindow(NULL);
		// The hook runs while fWindow is still set, so it can use Window(). The calls after it
		// need the window too, which is why the pointer is cleared last.
		DetachedFromWindow();
		fWindow->_ViewGone(this);
		if (fParent != NULL)
			fWindow->_Invalidate(_FrameInWindow());
		_HideAccessibility();
		_DestroyPeer();
		fWindow->RemoveHandler(this);
		fWindow = NULL;
	}
	if (window == NULL)
		return;
	// Set before the hook, so that AttachedToWindow finds the window and the view is already one
	// of its handlers.
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	// After the hook, so that the widget starts from what the hook set.
	_CreatePeers();
	_ExposeAccessibility();
	if (fParent != NULL)
		window->_Invalidate(_FrameInWindow());
	// A child added by the hook entered the window through AddChild, so for it this call returns
	// at the first check.
	for (int32 i = 0; i < CountChildren(); i++)
		fChildren[i]->_SetWindow(window);
}
