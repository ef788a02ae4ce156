/* A rectangle of a window or of an off-screen bitmap that draws itself. Views form a tree:
   a parent owns its children and deletes them with itself. */
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <Rect.h>

#include <memory>
#include <vector>

class BBitmap;
class BMessage;
class BWindow;

namespace BPrivate {
class AttachedViews;
struct NativePeer;
struct ViewAccessibility;
class Painter;
struct PeerMaker;
struct PeerTask;
class WindowLink;
}

// B_MOUSE_MOVED transits.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04
};

// What a view's widget posts to the view about the user's doings (see PeerEvent).
enum { B_PEER_EVENT = '_PEV' };

// A view colour that erases nothing.
extern const rgb_color B_TRANSPARENT_COLOR;

// Resizing modes: four 4-bit rules (top, left, bottom, right edge, from the high nibble).
enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x0202,
	B_FOLLOW_RIGHT = 0x0404,
	B_FOLLOW_LEFT_RIGHT = 0x0204,
	B_FOLLOW_H_CENTER = 0x0505,
	B_FOLLOW_TOP = 0x1010,
	B_FOLLOW_BOTTOM = 0x3030,
	B_FOLLOW_TOP_BOTTOM = 0x1030,
	B_FOLLOW_V_CENTER = 0x5050,
	B_FOLLOW_ALL_SIDES = 0x1234,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES
};

// View flags.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000,
	B_WILL_DRAW = 0x20000000,
	B_PULSE_NEEDED = 0x10000000,
	B_NAVIGABLE_JUMP = 0x08000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE = 0x02000000,
	B_SUBPIXEL_PRECISE = 0x01000000,
	B_DRAW_ON_CHILDREN = 0x00800000
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Takes "_frame", "_name", "_resize_mode" and "_flags"; children are not archived.
	explicit BView(BMessage* archive);
	// Deletes the children; a view still in a parent or bitmap is taken out of it first.
	virtual ~BView();

	virtual status_t Archive(BMessage* into, bool deep = true) const;

	// Hooks; the defaults do nothing.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	// In a window: called on the window's thread with the window locked, when the window
	// asks the view to redraw (shown, Invalidate, resized); the view's rectangle has been
	// filled with its view colour just before.
	virtual void Draw(BRect updateRect);
	// The mouse hooks get the point in the view's coordinates, on the window's thread.
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// Keys the window's shortcuts did not take, for the focus view. bytes is UTF-8.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint parentPoint);
	virtual void FrameResized(float width, float height);
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	// The tree. AddChild puts child before 'before' (one of this view's children), or last;
	// a child that already has a parent or a bitmap is refused.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const { return (int32)fChildren.size(); }
	BView* ChildAt(int32 index) const;
	// This view or the first descendant (depth first) with that name.
	BView* FindView(const char* name) const;
	BView* Parent() const { return fParent; }
	// NULL while the view is in no window (an off-screen bitmap is not a window).
	BWindow* Window() const { return fWindow; }

	// Frame in the parent's coordinates; Bounds is the frame moved to (0, 0).
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }
	// In the parent's coordinates; a window redraws what changed.
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);

	// Through the parents to the window and its content area's place on the screen; a view
	// in no window converts through its parents only.
	BPoint ConvertToParent(BPoint point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;

	// The pointer in view coordinates and the buttons held. With checkMessageQueue, the
	// oldest B_MOUSE_MOVED waiting in the window's queue is taken out and reported (the
	// window must be locked); otherwise, or without one, the latest state the window saw.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// The colour the window fills the view with before Draw; white by default.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const { return fViewColor; }
	// Asks the window (on its thread, later) to redraw the rectangle, in view coordinates.
	void Invalidate(BRect rect);
	void Invalidate();

	// What a screen reader finds of the view: its name, and for a view drawn into its
	// window the text it shows (read as a label). A view shown by a widget of its own gives
	// the widget the name. The name on the view's thread; the text from any thread (a
	// reader that listens hears of each change, so give it only when the text changes).
	void SetAccessibleName(const char* name);
	void SetAccessibleText(const char* text);

	// Drawing state. High colour black and low colour white by default, font be_plain_font.
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const { return fLowColor; }
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	void MovePenTo(BPoint where) { fPenLocation = where; }
	BPoint PenLocation() const { return fPenLocation; }

	// Drawing into the bitmap the view (or an ancestor) is attached to, clipped to the
	// view and the bitmap; the bitmap should be locked. Text is anti-aliased against the
	// low colour; in an 8-bit bitmap every pixel takes the colour-map entry nearest to its
	// blend, so the pen's own entry lands only on (almost) fully covered pixels.
	void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
	// A char is a Latin-1 character; the pen moves on by its advance.
	void DrawChar(char c);
	void DrawChar(char c, BPoint where);
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint where);
	// Copies the bitmap with its left-top at where (view coordinates), clipped to the view.
	// An 8-bit bitmap is shown through the system colour map. In a window the caller holds
	// the window's lock (any thread); the screen shows it soon after, without a new Draw.
	// Children keep their pixels, except transparent ones (view colour
	// B_TRANSPARENT_COLOR), which are drawn again over it by calling their Draw here.
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	// The same for the part bitmapRect of the bitmap (in its bounds' coordinates), put at
	// viewRect and scaled to it, nearest pixel; only what lies under viewRect is touched.
	void DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);
	// Drawing into a bitmap is done when the call returns, so these return at once.
	void Sync() const;
	void Flush() const;

protected:
	// A view shown by a widget of its own (a control) returns here the maker of that
	// widget; the window runs it later on the GUI thread, so it must capture copies, never
	// the view. The default (none) draws the view into the window.
	virtual BPrivate::PeerMaker MakePeer();
	// Runs the task later on the GUI thread with the view's widget, if it has one by then.
	void PostToPeer(BPrivate::PeerTask task) const;
	// What a peer uses to post to its view's window; NULL out of a window.
	std::shared_ptr<BPrivate::WindowLink> PeerLink() const;
	// A peer's report (a message posted through PeerLink to this view with the code
	// B_PEER_EVENT), on the window's thread. The default ignores it.
	virtual void PeerEvent(BMessage* message);

private:
	friend class BBitmap;
	friend class BPrivate::AttachedViews;
	friend class BWindow;

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	// Called by the window side when the view's tree enters or leaves a window.
	void _SetWindow(BWindow* window);
	// The frame in the window's coordinates.
	BRect _FrameInWindow() const;
	void _CreatePeers();
	void _DestroyPeer();
	void _UpdatePeerGeometry();
	// ViewAccessibility.cpp: the view enters or leaves its window's accessible children.
	void _ExposeAccessibility();
	void _HideAccessibility();
	// A view is moved or resized, never both at once.
	enum FrameChange { kFrameMoved, kFrameResized };
	void _FrameChanged(FrameChange change);
	void _DrawCodePoint(uint32 codePoint);
	// The bitmap this view's tree is attached to, with the bitmap position of the view's
	// (0, 0) and its visible part in bitmap coordinates; NULL when there is none.
	BBitmap* _Canvas(BPoint* origin, BRect* visible) const;
	// Draws into that bitmap, clipped to the visible part.
	BPrivate::Painter _Painter() const;

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent;
	std::vector<BView*> fChildren;
	BWindow* fWindow;
	BBitmap* fOwnerBitmap;

	rgb_color fHighColor;
	rgb_color fLowColor;
	BFont fFont;
	BPoint fPenLocation;

	rgb_color fViewColor;
	std::shared_ptr<BPrivate::NativePeer> fPeer;
	std::shared_ptr<BPrivate::ViewAccessibility> fAccessibility;
};

#endif
