// A window: its life, its views, showing and placing it, and the messages its widget sends.
// The widget itself is WindowPeer.cpp; shortcuts and drawing have files of their own.
#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <View.h>

#include "WindowPlacementPrivate.h"
#include "WindowPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using BPrivate::RoundToPixel;
using BPrivate::WindowLink;

// Runs a window from construction, hidden and locked, to the teardown of its views and widget. The
// window calls its Qt widget through fLink, which also holds the frame that Frame() and Bounds()
// read. Messages arrive at DispatchMessage(), which sends mouse gestures and keys to views, brings
// the backing store and top view to a new size, and leaves unlisted messages to BLooper. The first
// Show() must follow construction, since it starts the looper. Quit() and the destructor both cut
// the link's reports before the object comes apart.
BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspaces)
	: BLooper(title),
	  fLink(std::make_shared<WindowLink>(this, BPrivate::WindowKind(type, flags))),
	  fTopView(NULL),
	  fFocus(NULL),
	  fMouseView(NULL),
	  fTitle(title != NULL ? title : ""),
	  fType(type),
	  fFlags(flags),
	  fWorkspaces(workspaces),
	  fMinWidth(0),
	  fMaxWidth(32768),
	  fMinHeight(0),
	  fMaxHeight(32768),
	  fShowLevel(1),
	  fActive(false),
	  fUpdatePending(false)
{
	const BPrivate::WindowKind& kind = fLink->Kind();
	// The desktop covers the work area of its screen, on every workspace.
	if (kind.IsDesktop()) {
		frame = BPrivate::DesktopFrame(frame);
		fWorkspaces = B_ALL_WORKSPACES;
	}
	// Both edges belong to the frame, so a reversed one shrinks to a single pixel column or row:
	// (50, 50, 40, 114) becomes (50, 50, 50, 114).
	frame.right = std::max(frame.right, frame.left);
	frame.bottom = std::max(frame.bottom, frame.top);
	fLink->Geometry().SetFrame(frame);
	_ResizeBacking();

	fTopView = new BView(frame.OffsetToCopy(0, 0), "top view", B_FOLLOW_ALL, 0);
	fTopView->fOwnerBitmap = fLink->Backing().Pixels().get();
	fTopView->_SetWindow(this);

	fLink->CreateWidget(fTitle, frame, fWorkspaces);
	BApplication::_AddWindow(this);

	// The platform's own: Command+Q asks the application to quit, Command+W closes the
	// window as its close box does, and so only where there is one: not on the desktop.
	if (be_app != NULL)
		AddShortcut('Q', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED), be_app);
	if (kind.HasCloseBox())
		AddShortcut('W', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED));
}

BWindow::~BWindow()
{
	BApplication::_RemoveWindow(this);
	// From here on the GUI's reports go nowhere.
	fLink->ForgetWindow();
	// The views go while the window still exists: a view's own threads may be waiting
	// for this window's lock, and its destructor ends them first.
	_CallDetached(fTopView);
	// Cleared after the DetachedFromWindow() hooks and before the delete, so neither pointer is
	// left on a freed view.
	fFocus = NULL;
	fMouseView = NULL;
	delete fTopView;
	fTopView = NULL;
	for (Shortcut& shortcut : fShortcuts)
		delete shortcut.message;
	fShortcuts.clear();
	fLink->DestroyWidget();
}

// Children are told before their parent, and the destructor runs the whole walk before it deletes
// anything, so each hook still finds its tree intact. The top view is the window's own and gets no
// call.
void BWindow::_CallDetached(BView* view)
{
	for (int32 i = 0; i < view->CountChildren(); i++)
		_CallDetached(view->ChildAt(i));
	if (view != fTopView)
		view->DetachedFromWindow();
}

bool BWindow::QuitRequested()
{
	return true;
}

// Does nothing when the lock can't be had. The widget is hidden only if it is showing (level 0 or
// less), and BLooper::Quit() comes last because nothing of the window may be used after it.
void BWindow::Quit()
{
	if (!IsLocked() && !Lock())
		return;
	if (fShowLevel <= 0)
		fLink->HideWidget();
	// The GUI's reports stop here, not in the destructor: a report posted while the
	// subclasses' destructors run would call into a half-destroyed looper.
	fLink->ForgetWindow();
	BLooper::Quit();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_HandleMouse(message);
			return;
		case B_KEY_DOWN: {
			// Shortcuts come before the focus view: a key that matches one is never seen as
			// typing.
			if (_HandleShortcut(message))
				return;
			// Keys go to the focus view whatever handler the message names; without a focus, or
			// with empty bytes, they are dropped.
			if (fFocus != NULL) {
				const char* bytes = message->FindString("bytes");
				if (bytes != NULL && bytes[0] != '\0')
					fFocus->KeyDown(bytes, (int32)strlen(bytes));
			}
			return;
		}
		case B_WINDOW_MOVED:
			FrameMoved(Frame().LeftTop());
			return;
		case B_WINDOW_RESIZED: {
			BRect bounds = Bounds();
			std::shared_ptr<BBitmap> backing = fLink->Backing().Pixels();
			// The size is read from the current geometry, not from the message. When several
			// resizes are queued, the first brings the backing to the latest size and the others,
			// finding it equal, only call FrameResized().
			if (backing == nullptr || backing->Bounds() != bounds) {
				_ResizeBacking();
				fTopView->ResizeTo(bounds.Width(), bounds.Height());
				_Invalidate(bounds);
			}
			FrameResized(bounds.Width(), bounds.Height());
			return;
		}
		case B_WINDOW_ACTIVATED: {
			// Stays false if the message has no "active" field.
			bool active = false;
			message->FindBool("active", &active);
			fActive = active;
			WindowActivated(active);
			return;
		}
		case BPrivate::kMsgWindowUpdate:
			_Update();
			return;
		case B_PEER_EVENT:
			if (BView* view = dynamic_cast<BView*>(handler))
				view->PeerEvent(message);
			return;
		default:
			BLooper::DispatchMessage(message, handler);
			return;
	}
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint)
{
}

void BWindow::FrameResized(float, float)
{
}

void BWindow::WindowActivated(bool)
{
}

// Hands a mouse message to one view. Moves with no press under way go to the view under the
// pointer.
void BWindow::_HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	// A press picks the view; the rest of the gesture goes to the same view.
	BView* view = message->what == B_MOUSE_DOWN || fMouseView == NULL
		? FindView(where) : fMouseView;
	// The view was chosen above, so clearing fMouseView on release still lets this MouseUp() reach
	// the view that was pressed.
	if (message->what == B_MOUSE_DOWN)
		fMouseView = view;
	else if (message->what == B_MOUSE_UP)
		fMouseView = NULL;
	if (view == NULL)
		return;
	// Turns window coordinates into an offset from the view's left-top: (60, 45) in a view at (50,
	// 40) becomes (10, 5). During a gesture it may lie outside the view, which MouseMoved() is
	// told by B_OUTSIDE_VIEW.
	BPoint local = where - view->_FrameInWindow().LeftTop();
	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		default:
			view->MouseMoved(local, view->Bounds().Contains(local) ? B_INSIDE_VIEW
				: B_OUTSIDE_VIEW, NULL);
			break;
	}
}

void BWindow::Show()
{
	if (!Lock())
		return;
	bool first = Thread() < 0;
	// The level starts at 1 and the widget changes only on crossing between 1 and 0. Two Shows
	// give -1, so the next Hide() reaches 0 and leaves the window up; a second reaches 1 and hides
	// it.
	if (--fShowLevel == 0) {
		fLink->ShowWidget(fWorkspaces);
		_Invalidate(Bounds());
	}
	// Undoes only the Lock() above. On the first Show() the lock from construction is still held
	// until Run().
	Unlock();
	// Run gives up the lock the creating thread has held since construction.
	if (first)
		Run();
}

void BWindow::Hide()
{
	if (!Lock())
		return;
	if (++fShowLevel == 1)
		fLink->HideWidget();
	Unlock();
}

bool BWindow::IsHidden() const
{
	return fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
	fLink->ActivateWidget(active);
}

bool BWindow::IsActive() const
{
	return fActive;
}

void BWindow::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BWindow::MoveTo(float x, float y)
{
	// The geometry is changed first, and what it returns is what the widget is asked to take.
	fLink->PlaceWidget(fLink->Geometry().MoveTo(BPoint(RoundToPixel(x), RoundToPixel(y))));
}

void BWindow::MoveOnScreen()
{
	// A compositor places windows itself, and keeps them on its screens.
	if (BApplication::DisplayIsWayland())
		return;
	BRect frame = Frame();
	BRect placed = BPrivate::FrameOnScreens(frame, BPrivate::ScreenWorkAreas());
	if (placed != frame)
		MoveTo(placed.LeftTop());
}

// Tries the frame in each area and keeps the nearest result. With no areas the frame comes back
// unchanged; on equal distances the earlier area wins.
BRect BPrivate::FrameOnScreens(BRect frame, const std::vector<BRect>& areas)
{
	BRect best = frame;
	float bestDistance = -1;
	for (const BRect& area : areas) {
		BRect placed = frame;
		// Pulls the frame back from the far edge, then from the near one. In area (0, 0, 1919,
		// 1049), a frame (1800, 100, 2024, 164) is 224 wide, so its left becomes 1919 - 224 =
		// 1695. A frame larger than the area ends at the area's left or top, because the outer max
		// wins.
		placed.OffsetTo(std::max(area.left, std::min(frame.left, area.right - frame.Width())),
			std::max(area.top, std::min(frame.top, area.bottom - frame.Height())));
		float distance = std::hypot(placed.left - frame.left, placed.top - frame.top);
		if (bestDistance < 0 || distance < bestDistance) {
			best = placed;
			bestDistance = distance;
		}
	}
	return best;
}

void BWindow::MoveBy(float dx, float dy)
{
	BRect frame = Frame();
	MoveTo(frame.left + dx, frame.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	// std::clamp needs the minimum not above the maximum, which SetSizeLimits() ensures.
	width = std::clamp(width, fMinWidth, fMaxWidth);
	height = std::clamp(height, fMinHeight, fMaxHeight);
	fLink->PlaceWidget(fLink->Geometry().ResizeTo(std::max(0.0f, (float)RoundToPixel(width)),
		std::max(0.0f, (float)RoundToPixel(height))));
	// Posted here so that the backing, the top view and FrameResized() follow on the window's
	// thread.
	PostMessage(B_WINDOW_RESIZED);
}

void BWindow::ResizeBy(float dx, float dy)
{
	BRect bounds = Bounds();
	ResizeTo(bounds.Width() + dx, bounds.Height() + dy);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fMinWidth = std::max(0.0f, minWidth);
	// A maximum below its minimum is raised to it: limits of 300 and 200 become 300 and 300.
	fMaxWidth = std::max(fMinWidth, maxWidth);
	fMinHeight = std::max(0.0f, minHeight);
	fMaxHeight = std::max(fMinHeight, maxHeight);
	// Limits count from edge to edge, the widget counts pixels: 224 becomes 225.
	fLink->LimitWidgetSize(RoundToPixel(fMinWidth) + 1, RoundToPixel(fMinHeight) + 1,
		RoundToPixel(fMaxWidth) + 1, RoundToPixel(fMaxHeight) + 1);
	// The present size is passed on as it is, and ResizeTo() clamps it to the new limits.
	BRect bounds = Bounds();
	if (bounds.Width() < fMinWidth || bounds.Width() > fMaxWidth
		|| bounds.Height() < fMinHeight || bounds.Height() > fMaxHeight)
		ResizeTo(bounds.Width(), bounds.Height());
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth != NULL)
		*minWidth = fMinWidth;
	if (maxWidth != NULL)
		*maxWidth = fMaxWidth;
	if (minHeight != NULL)
		*minHeight = fMinHeight;
	if (maxHeight != NULL)
		*maxHeight = fMaxHeight;
}

BRect BWindow::Frame() const
{
	return fLink->Geometry().Frame();
}

BRect BWindow::Bounds() const
{
	return Frame().OffsetToCopy(0, 0);
}

const char* BWindow::Title() const
{
	return fTitle.c_str();
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title != NULL ? title : "";
	SetName(fTitle.c_str());
	fLink->SetWidgetTitle(fTitle);
}

window_type BWindow::Type() const
{
	return fType;
}

uint32 BWindow::Flags() const
{
	return fFlags;
}

uint32 BWindow::Workspaces() const
{
	return fWorkspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	fWorkspaces = workspaces;
	fLink->SetWidgetWorkspaces(workspaces);
}

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	// The search starts at the children, so the top view is never the answer. The first child
	// whose subtree has the name wins.
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* view = fTopView->ChildAt(i)->FindView(name))
			return view;
	}
	return NULL;
}

BView* BWindow::FindView(BPoint point) const
{
	// The last child drawn is on top.
	BView* view = NULL;
	BView* parent = fTopView;
	BPoint local = point;
	for (;;) {
		BView* hit = NULL;
		for (int32 i = parent->CountChildren() - 1; i >= 0; i--) {
			BView* child = parent->ChildAt(i);
			if (child->Frame().Contains(local)) {
				hit = child;
				break;
			}
		}
		if (hit == NULL)
			return view;
		// Child frames are in their parent's coordinates, so the point must be converted before
		// the next level is searched.
		local = hit->ConvertFromParent(local);
		view = hit;
		parent = hit;
	}
}

BView* BWindow::CurrentFocus() const
{
	return fFocus;
}

void BWindow::_SetFocus(BView* view)
{
	fFocus = view;
	SetPreferredHandler(view);
}

// Drops the window's pointers to a view that is going. If it held a gesture, later moves go to the
// view under the pointer.
void BWindow::_ViewGone(BView* view)
{
	if (fFocus == view)
		_SetFocus(NULL);
	if (fMouseView == view)
		fMouseView = NULL;
}

BMessage* BWindow::_TakeMouseMoved()
{
	return TakeQueuedMessage(B_MOUSE_MOVED);
}
