/* What a window shares with the GUI thread. The GUI side never touches a BWindow or BView:
   it posts messages through the link, which forgets the window when it is deleted. The
   window's widget (its peer, WindowPeer.cpp) is asked for through the link too. */
#ifndef _WINDOW_PRIVATE_H
#define _WINDOW_PRIVATE_H

#include <Bitmap.h>
#include <Rect.h>
#include <Window.h>

#include "ViewPeerPrivate.h"
#include "WindowKindPrivate.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BHandler;
class BMessage;
class QEvent;
class QObject;
class QScreen;

namespace BPrivate {

struct ViewAccessibility;
struct DirectTarget;

// Internal message: redraw what was invalidated.
enum { kMsgWindowUpdate = '_UPD' };

inline int32 RoundToPixel(float value)
{
	return (int32)std::floor(value + 0.5f);
}

// A Qt rectangle as a frame, which counts both edges.
inline BRect FrameOf(const QRect& area)
{
	return BRect(area.x(), area.y(), area.x() + area.width() - 1, area.y() + area.height() - 1);
}

// A shortcut's key as windows compare it: ASCII without case (WindowShortcuts.cpp).
uint32 FoldShortcutKey(uint32 key);

class WindowLink : public std::enable_shared_from_this<WindowLink> {
public:
	explicit WindowLink(WindowKind kind) : kind(kind) {}

	// Any thread: posts a copy to the window (target NULL: the window itself), if it is
	// still there. The target is checked on the window's thread, so it may be gone.
	void Post(BMessage* message, BHandler* target = nullptr);
	// Any thread: makes the GUI repaint the window from the backing store soon.
	void ScheduleRepaint();
	// A drawing thread holding the backing's lock and the window's: shows the rectangle of
	// the backing (window pixels) it has just drawn. Put straight to the X server where the
	// window takes that (WindowX11Puts.cpp) and direct allows it; otherwise repainted by the
	// GUI. Inside a view transaction, kept for its end.
	void ShowBacking(const BBitmap* backing, BRect rect, bool direct);
	// The window's lock held: shows what the view transaction kept.
	void EndViewTransaction();
	// GUI thread: runs show, in which Qt paints and sends the widget, with the backing
	// locked, so that no frame put straight to the X server meanwhile is covered by what
	// Qt sends. RepaintNow repaints the whole widget so (repaint() sends before it returns).
	void WhileShowing(const std::function<void()>& show);
	void RepaintNow();
	// Whether the keys are one of the window's shortcuts; any thread.
	bool IsShortcut(uint32 foldedKey, uint32 modifiers);

	// The window's requests to its widget, carried out later on the GUI thread in the order
	// made; the widget is dressed, placed and hinted as the kind says. It starts hidden at
	// frame; geometry requests count in geometryRequests until they are applied. workspaces
	// is the window's: B_ALL_WORKSPACES puts the widget on every virtual desktop.
	void CreateWidget(const std::string& title, BRect frame, uint32 workspaces);
	void DestroyWidget();
	void ShowWidget(uint32 workspaces);
	void HideWidget();
	void ActivateWidget(bool active);
	void PlaceWidget(BRect frame);
	void SetWidgetTitle(const std::string& title);
	void SetWidgetWorkspaces(uint32 workspaces);
	// The sizes the user may give the widget, in pixels; a fixed-size kind keeps its own.
	void LimitWidgetSize(int32 minWidth, int32 minHeight, int32 maxWidth, int32 maxHeight);

	// What the window is; set when it is made, so any thread reads it without a lock.
	const WindowKind kind;

	std::mutex lock;
	// Under lock. NULL once the window is being deleted.
	BWindow* window = nullptr;
	// Under lock: the content area on the screen (both edges included), the pointer in
	// screen coordinates and the buttons held, and the shortcut keys (for the GUI to know
	// which key presses to take away from the focus widget).
	BRect frame;
	BPoint mouse;
	uint32 buttons = 0;
	std::vector<std::pair<uint32, uint32>> shortcutKeys;

	// Geometry changes posted and not yet applied; the GUI does not report frames while
	// there are any, so it never reports a frame older than one just set.
	std::atomic<int> geometryRequests{0};

	// The views' pixels (B_RGB32), replaced on resize under backingLock. Drawing threads
	// (holding the window lock) and the GUI's paint both hold the bitmap's own lock.
	std::mutex backingLock;
	std::shared_ptr<BBitmap> backing;
	std::atomic<bool> repaintPending{false};

	// What views draw in a view transaction, shown at its end; under the window's lock.
	struct ViewTransaction {
		int32 depth = 0;
		std::vector<BRect> direct;
		bool repaint = false;
	} transaction;

	// Set while Qt paints the widget on its own (not through RepaintNow) until it has sent
	// the result; frames are not put straight to the X server meanwhile.
	std::atomic<bool> qtPainting{false};
	// Where frames go straight to the X server; under directLock, set on the GUI thread.
	std::mutex directLock;
	std::shared_ptr<DirectTarget> direct;

	// GUI thread only.
	QPointer<QWidget> widget;
	// The window's views drawn into it that a screen reader may be told of, in tree order.
	std::vector<std::shared_ptr<ViewAccessibility>> accessibleViews;
};

// GUI thread: the link of a window's top-level widget, or NULL for any other widget.
std::shared_ptr<WindowLink> LinkOfWindowWidget(QObject* object);

// Frames straight to the X server (WindowX11Puts.cpp); no-ops where there is no X11.
// GUI thread: a shown widget at scale 1 in a TrueColor visual takes them from then on, and
// every expose repaints Qt's copy of the window first; StopDirectPuts ends that, repainting
// Qt's copy unless the widget is going away.
void StartDirectPuts(const std::shared_ptr<WindowLink>& link);
void StopDirectPuts(WindowLink* link, bool widgetGoing);
// A drawing thread holding the backing's lock: puts the rectangles of the backing to the
// window in one batch, or returns false when the window takes no direct puts now.
bool PutDirect(WindowLink* link, const BBitmap* backing, const BRect* rects, size_t count);

// Called by the application for every key press, before Qt delivers it: shortcuts of the
// window under the focus go to that window instead. True when the press was taken.
bool HandleWindowKey(QObject* receiver, QEvent* event);

// GUI thread: tells the window manager where the window of that kind and workspaces goes,
// by X11's EWMH hints (WindowX11Hints.cpp): the desktop's backdrop has the desktop window
// type and goes below the others, on every virtual desktop, out of task bars and pagers;
// another window goes on every virtual desktop for B_ALL_WORKSPACES. A widget not shown yet
// gets the properties, a shown one asks the window manager. Nothing without X11.
void ApplyWindowHints(QWidget* widget, const WindowKind& kind, uint32 workspaces);

// GUI thread: the work area (the screen less the panels' struts, as the window manager has
// it) of the screen that holds the frame's left-top; of the main screen for an invalid
// frame or one on no screen.
BRect WorkAreaOf(BRect frame);
BRect WorkAreaOfScreen(QScreen* screen);
// GUI thread: the work area of every screen, the main screen's first.
std::vector<BRect> WorkAreas();

// Where a window's frame goes to lie wholly inside one of the work areas: moved the least
// distance that does it, inside the area that needs the least move (the first of equals).
// A frame inside one already stays; one larger than an area goes to the area's left and
// top where it does not fit. Unchanged without areas.
BRect FrameOnScreens(BRect frame, const std::vector<BRect>& areas);

// Any thread: WorkAreaOf worked out on the GUI thread, where a desktop window goes.
BRect DesktopFrame(BRect frame);
// Any thread: WorkAreas worked out on the GUI thread.
std::vector<BRect> ScreenWorkAreas();

}

#endif
