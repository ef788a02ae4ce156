/* What a window shares with the GUI thread. The GUI side never touches a BWindow or BView:
   it posts messages through the link, which forgets the window when it is deleted. */
#ifndef _WINDOW_PRIVATE_H
#define _WINDOW_PRIVATE_H

#include <Bitmap.h>
#include <Rect.h>

#include <Font.h>
#include <GraphicsDefs.h>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

class BHandler;
class BMessage;
class BWindow;

namespace BPrivate {

// A view's own Qt widget. GUI thread only.
struct NativePeer {
	QPointer<QWidget> widget;
};

// Places a view's widget at its frame in window coordinates. A widget with the property
// "beFitHeight" takes at least the height its font needs; with "beFitWidth", the width its
// contents need.
inline void PlacePeer(QWidget* widget, BRect frame)
{
	int height = frame.IntegerHeight() + 1;
	int width = frame.IntegerWidth() + 1;
	if (widget->property("beFitHeight").toBool())
		height = std::max(height, widget->sizeHint().height());
	if (widget->property("beFitWidth").toBool())
		width = std::max(1, widget->sizeHint().width());
	widget->setGeometry((int)std::floor(frame.left + 0.5f), (int)std::floor(frame.top + 0.5f),
		width, height);
}

// The Qt font for a platform font: family, bold and italic from the style. The platform's
// font sizes count screen pixels (points at 72 dpi), so they become pixel sizes: a 24-point
// name must not grow by the desktop's 96/72.
inline QFont ToQFont(const BFont& font)
{
	QFont result(QString::fromUtf8(font.Family()));
	QString style = QString::fromUtf8(font.Style());
	result.setBold(style.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
	result.setItalic(style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
		|| style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive));
	if (font.Size() > 0)
		result.setPixelSize(std::max(1, (int)std::lround(font.Size())));
	return result;
}

inline QColor ToQColor(rgb_color color)
{
	return QColor(color.red, color.green, color.blue, color.alpha);
}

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
