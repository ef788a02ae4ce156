/* What a window shares with the GUI thread. The GUI side never touches a BWindow or BView:
   it posts messages through the link, which forgets the window when it is deleted. */
#ifndef _WINDOW_PRIVATE_H
#define _WINDOW_PRIVATE_H

#include <Bitmap.h>
#include <Rect.h>

#include "ViewPeerPrivate.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BHandler;
class BMessage;
class BWindow;

namespace BPrivate {

class WindowLink : public std::enable_shared_from_this<WindowLink> {
public:
	// Any thread: posts a copy to the window (target NULL: the window itself), if it is
	// still there. The target is checked on the window's thread, so it may be gone.
	void Post(BMessage* message, BHandler* target = nullptr);
	// Any thread: makes the GUI repaint the window from the backing store soon.
	void ScheduleRepaint();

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

	// GUI thread only.
	QPointer<QWidget> widget;
};

}

#endif
