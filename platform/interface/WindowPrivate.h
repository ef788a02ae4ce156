/* What a window shares with the GUI thread, part by part, each with its own lock. The GUI
   side never touches a BWindow or BView: it posts messages through the link, which forgets
   the window when it is deleted. The window's widget (its peer, WindowPeer.cpp) is asked
   for through the link too. */
#ifndef _WINDOW_PRIVATE_H
#define _WINDOW_PRIVATE_H

#include <Rect.h>
#include <Window.h>

#include "AccessibleViewsPrivate.h"
#include "DirectPutsPrivate.h"
#include "ShortcutKeysPrivate.h"
#include "ViewPeerPrivate.h"
#include "PixelGridPrivate.h"
#include "ViewTransactionPrivate.h"
#include "WindowBackingPrivate.h"
#include "WindowGeometryPrivate.h"
#include "WindowKindPrivate.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BHandler;
class BMessage;
class QEvent;
class QObject;

namespace BPrivate {

// Internal message: redraw what was invalidated.
enum { kMsgWindowUpdate = '_UPD' };

// A Qt rectangle as a frame, which counts both edges.
inline BRect FrameOf(const QRect& area)
{
	return BRect(area.x(), area.y(), area.x() + area.width() - 1, area.y() + area.height() - 1);
}

class WindowLink : public std::enable_shared_from_this<WindowLink> {
public:
	WindowLink(BWindow* window, WindowKind kind) : fKind(kind), fWindow(window) {}

	// What the window is; set when it is made, so any thread reads it without a lock.
	const WindowKind& Kind() const { return fKind; }
	WindowGeometry& Geometry() { return fGeometry; }
	WindowBacking& Backing() { return fBacking; }
	// The window's lock held.
	ViewTransaction& Transaction() { return fTransaction; }
	DirectPuts& Direct() { return fDirect; }
	ShortcutKeys& Shortcuts() { return fShortcuts; }
	// GUI thread only.
	AccessibleViews& Accessible() { return fAccessible; }
	// GUI thread only: the window's widget, NULL until it is made and once it is gone.
	QWidget* Widget() const { return fWidget; }

	// Any thread: posts a copy to the window (target NULL: the window itself), if it is
	// still there. The target is checked on the window's thread, so it may be gone.
	void Post(BMessage* message, BHandler* target = nullptr);
	// The window's thread: from here on nothing is posted to the window.
	void ForgetWindow();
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

	// The window's requests to its widget, carried out later on the GUI thread in the order
	// made; the widget is dressed, placed and hinted as the kind says. It starts hidden at
	// frame; geometry requests count as pending until they are applied. workspaces is the
	// window's: B_ALL_WORKSPACES puts the widget on every virtual desktop.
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

private:
	const WindowKind fKind;
	std::mutex fWindowLock;
	// Under fWindowLock; NULL once the window is being deleted.
	BWindow* fWindow;
	WindowGeometry fGeometry;
	WindowBacking fBacking;
	ViewTransaction fTransaction;
	DirectPuts fDirect;
	ShortcutKeys fShortcuts;
	AccessibleViews fAccessible;
	QPointer<QWidget> fWidget;
};

// GUI thread: the link of a window's top-level widget, or NULL for any other widget.
std::shared_ptr<WindowLink> LinkOfWindowWidget(QObject* object);

// Frames straight to the X server (WindowX11Puts.cpp); no-ops where there is no X11.
// GUI thread: a shown widget at scale 1 in a TrueColor visual takes them from then on, and
// every expose repaints Qt's copy of the window first; StopDirectPuts ends that, repainting
// Qt's copy unless the widget is going away.
void StartDirectPuts(const std::shared_ptr<WindowLink>& link);
void StopDirectPuts(WindowLink* link, bool widgetGoing);

// Called by the application for every key press, before Qt delivers it: shortcuts of the
// window under the focus go to that window instead. True when the press was taken.
bool HandleWindowKey(QObject* receiver, QEvent* event);

}

#endif
