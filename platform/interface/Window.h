/* A window: a looper with its own thread and a top-level Qt widget on the GUI thread. Its
   views are drawn into the window's backing store (controls are Qt widgets of their own). */
#ifndef _WINDOW_H
#define _WINDOW_H

#include <Looper.h>
#include <Messenger.h>
#include <Rect.h>

#include <memory>
#include <string>
#include <vector>

class BBitmap;
class BView;

namespace BPrivate {
class WindowLink;
}

typedef enum {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
	// This system's own: the desktop's backdrop. Borderless over the work area of the
	// screen that holds the frame's left-top (the main screen for an invalid frame; the
	// frame's size is not used), below every other window, on all workspaces, left out of
	// task bars and pagers (X11 window managers that follow the EWMH). The user does not
	// move or resize it.
	B_DESKTOP_WINDOW = 1024
} window_type;

enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_AVOID_FRONT = 0x00000080,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_OUTLINE_RESIZE = 0x00001000,
	B_AVOID_FOCUS = 0x00002000,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

// Modifier keys. B_COMMAND_KEY is the Ctrl key of a Linux keyboard; B_CONTROL_KEY is the
// Super (Meta) key, B_OPTION_KEY Alt.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080
};

// The bytes of B_KEY_DOWN for keys that are not characters.
enum {
	B_ENTER = 0x0a,
	B_RETURN = 0x0a,
	B_ESCAPE = 0x1b
};

class BWindow : public BLooper {
public:
	// Any thread, after the application exists. The window starts hidden and locked by the
	// creating thread; the first Show() starts its thread and gives that lock up. frame is
	// the content area in screen coordinates, both edges included. B_ALL_WORKSPACES keeps
	// the window on every virtual desktop where the window manager allows it (X11).
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspaces = B_CURRENT_WORKSPACE);
	// Deletes the views; the Qt widget goes on the GUI thread.
	virtual ~BWindow();

	// The close box and the application's quit come here as B_QUIT_REQUESTED, on the
	// window's thread: true (the default) closes and deletes the window.
	virtual bool QuitRequested();
	virtual void Quit();
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);

	// Show and Hide nest: the window is hidden while Hide has been called more often than
	// Show (it starts hidden once).
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	void Activate(bool active = true);
	bool IsActive() const;

	// The content area's left-top goes to the screen point, whatever the decoration. A
	// Wayland compositor places windows itself: there only Frame() follows.
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	// Moves the window the least distance that puts its content area wholly inside the work
	// area (the screen less the panels) of a screen, on the screen that needs the least
	// move; a window inside one already stays. Nothing under Wayland, whose compositor
	// keeps windows on its screens itself.
	void MoveOnScreen();
	void MoveBy(float dx, float dy);
	// Within the size limits.
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	// The sizes the user may give the window, counted as Bounds() counts them (a window of
	// 225 pixels is 224 wide). A window outside the new limits is resized into them.
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
		float* maxHeight) const;
	// The content area in screen coordinates, right and bottom included: a 225 by 65
	// window at (50, 50) is (50, 50, 274, 114). It follows the user's moves; under Wayland,
	// which tells no program where its windows are, it keeps the position last given.
	BRect Frame() const;
	BRect Bounds() const;

	const char* Title() const;
	void SetTitle(const char* title);
	window_type Type() const;
	uint32 Flags() const;
	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);

	// The window's views (children of its invisible top view).
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest view under the point, in window coordinates; NULL over none.
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;

	// key is a character, matched without regard to case; B_COMMAND_KEY is implied and
	// other modifiers must match. The window takes the message and, when the keys are
	// pressed, posts a copy to target (NULL: the window itself), also when target is a
	// handler of another looper. Every window starts with Command+Q (B_QUIT_REQUESTED to
	// the application) and, when it has a close box (it is not B_NOT_CLOSABLE, nor a
	// desktop, bordered or untyped window), Command+W (B_QUIT_REQUESTED to itself).
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers) const;

	// Redraws what was invalidated now, on the calling thread (the window locked).
	void UpdateIfNeeded();

	// With the window locked: what views draw from the begin to the end is shown at the end,
	// all together (on X11, puts to the X server in one batch). Transactions nest; the
	// outermost end shows.
	void BeginViewTransaction();
	void EndViewTransaction();
	bool InViewTransaction() const;

private:
	friend class BView;
	friend class BAlert;
	friend class BPrivate::WindowLink;

	struct Shortcut {
		uint32 key;
		uint32 modifiers;
		BMessage* message;
		BHandler* target;
		// For a target of another looper (the application's, for Command+Q): reaches it
		// only while it is there.
		BMessenger elsewhere;
	};

	void _Invalidate(BRect windowRect);
	void _Update();
	void _DrawTree(BView* view, BRect dirty, BRect visible);
	// A view holding the window's lock and the backing's: shows the rectangle of the backing
	// it has just drawn, straight to the screen where direct allows it.
	void _ShowDrawn(const BBitmap* backing, BRect rect, bool direct);
	BMessage* _TakeMouseMoved();
	void _ResizeBacking();
	void _SetFocus(BView* view);
	void _ViewGone(BView* view);
	void _HandleMouse(BMessage* message);
	bool _HandleShortcut(BMessage* message);
	void _CallDetached(BView* view);

	std::shared_ptr<BPrivate::WindowLink> fLink;
	BView* fTopView;
	BView* fFocus;
	BView* fMouseView;
	std::string fTitle;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspaces;
	float fMinWidth;
	float fMaxWidth;
	float fMinHeight;
	float fMaxHeight;
	int32 fShowLevel;
	bool fActive;
	bool fUpdatePending;
	BRect fDirty;
	std::vector<Shortcut> fShortcuts;
};

#endif
