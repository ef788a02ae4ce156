// The window's peer: its top-level Qt widget, which paints the backing store and turns the
// user's doings into messages for the window, and the window's requests to it.
#include "WindowPlacementPrivate.h"
#include "WindowPrivate.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <View.h>

#include "GuiHandOff.h"
#include "MessageDragPrivate.h"
#include "ViewAccessibilityPrivate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace BPrivate {

namespace {

uint32 ModifiersFrom(Qt::KeyboardModifiers modifiers)
{
	uint32 result = 0;
	if (modifiers & Qt::ShiftModifier)
		result |= B_SHIFT_KEY;
	if (modifiers & Qt::ControlModifier)
		result |= B_COMMAND_KEY;
	if (modifiers & Qt::AltModifier)
		result |= B_OPTION_KEY;
	if (modifiers & Qt::MetaModifier)
		result |= B_CONTROL_KEY;
	return result;
}

uint32 ButtonsFrom(Qt::MouseButtons buttons)
{
	uint32 result = 0;
	if (buttons & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

QRect ToQRect(BRect frame)
{
	return QRect(RoundToPixel(frame.left), RoundToPixel(frame.top), frame.IntegerWidth() + 1,
		frame.IntegerHeight() + 1);
}

// The window's top-level widget: paints the backing store and reports the user's doings.
class WindowWidget : public QWidget {
public:
	WindowWidget(std::shared_ptr<WindowLink> link, Qt::WindowFlags flags)
		: QWidget(nullptr, flags), fLink(std::move(link))
	{
		setAttribute(Qt::WA_OpaquePaintEvent);
		setMouseTracking(true);
		setFocusPolicy(Qt::StrongFocus);
		// Messages dragged from other programs (replicants) arrive as bytes for the window.
		AcceptMessageDrops(this, [link = fLink](BMessage* message) { link->Post(message); });
		InstallWindowAccessibility();
	}

	const std::shared_ptr<WindowLink>& Link() const { return fLink; }

	bool HandleKey(QKeyEvent* event)
	{
		uint32 modifiers = ModifiersFrom(event->modifiers());
		uint32 key = 0;
		QString text = event->text();
		// Both return keys give the platform's B_ENTER, not the carriage return X sends.
		if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
			text = QStringLiteral("\n");
		if (event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)
			key = FoldShortcutKey((uint32)event->key());
		else if (!text.isEmpty())
			key = FoldShortcutKey(text.at(0).unicode());
		bool shortcut = fLink->Shortcuts().Match(key, modifiers);
		BMessage message(B_KEY_DOWN);
		message.AddInt64("when", system_time());
		message.AddInt32("modifiers", (int32)modifiers);
		message.AddInt32("key", event->nativeScanCode());
		message.AddInt32("raw_char", (int32)key);
		QByteArray bytes = text.toUtf8();
		message.AddString("bytes", bytes.constData());
		fLink->Post(&message);
		// A shortcut belongs to the window; the focus widget does not see it.
		return shortcut;
	}

protected:
	void paintEvent(QPaintEvent* event) override
	{
		QPainter painter(this);
		std::shared_ptr<BBitmap> backing = fLink->Backing().Pixels();
		// Not through RepaintNow: Qt sends what is painted here only after this returns.
		// Frames put straight to the X server until then would be covered by it.
		bool guarded = backing != nullptr && backing->IsLocked();
		if (backing == nullptr || !backing->Lock()) {
			painter.fillRect(event->rect(), Qt::white);
			return;
		}
		if (!guarded) {
			fLink->Direct().SetQtPainting(true);
			PostToGui([link = fLink] { link->Direct().SetQtPainting(false); });
		}
		QImage image((const uchar*)backing->Bits(), backing->Width(), backing->Height(),
			backing->BytesPerRow(), QImage::Format_RGB32);
		// On a scaled screen every pixel becomes a square of screen pixels, never a blend.
		painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
		// In bands of fewer than 96 screen rows, which Qt copies on this thread: taller ones
		// it hands to worker threads that would read the pixels outside the lock's order.
		int rows = std::max(1, 64 / (int)std::ceil(devicePixelRatioF()));
		QRect area = event->rect();
		for (int top = area.top(); top <= area.bottom(); top += rows) {
			QRect band(area.left(), top, area.width(), std::min(rows, area.bottom() - top + 1));
			painter.drawImage(band, image, band);
		}
		backing->Unlock();
	}

	void mousePressEvent(QMouseEvent* event) override { PostMouse(B_MOUSE_DOWN, event, 1); }
	void mouseDoubleClickEvent(QMouseEvent* event) override { PostMouse(B_MOUSE_DOWN, event, 2); }
	void mouseReleaseEvent(QMouseEvent* event) override { PostMouse(B_MOUSE_UP, event, 0); }
	void mouseMoveEvent(QMouseEvent* event) override { PostMouse(B_MOUSE_MOVED, event, 0); }

	void closeEvent(QCloseEvent* event) override
	{
		// The window decides on its own thread; it deletes this widget if it quits.
		event->ignore();
		BMessage message(B_QUIT_REQUESTED);
		fLink->Post(&message);
	}

	void moveEvent(QMoveEvent*) override { ReportFrame(B_WINDOW_MOVED); }
	void resizeEvent(QResizeEvent*) override { ReportFrame(B_WINDOW_RESIZED); }

	void changeEvent(QEvent* event) override
	{
		if (event->type() == QEvent::ActivationChange) {
			BMessage message(B_WINDOW_ACTIVATED);
			message.AddBool("active", isActiveWindow());
			fLink->Post(&message);
		}
		QWidget::changeEvent(event);
	}

private:
	void PostMouse(uint32 what, QMouseEvent* event, int32 clicks)
	{
		QPointF local = event->position();
		uint32 buttons = ButtonsFrom(event->buttons());
		// The screen point from the window's own frame: the event's global position is
		// only a guess for synthesised events.
		BPoint global = fLink->Geometry().SetPointer(BPoint((float)local.x(), (float)local.y()),
			buttons);
		BMessage message(what);
		message.AddInt64("when", system_time());
		message.AddPoint("where", BPoint((float)local.x(), (float)local.y()));
		message.AddPoint("screen_where", global);
		message.AddInt32("buttons", (int32)buttons);
		message.AddInt32("modifiers", (int32)ModifiersFrom(event->modifiers()));
		if (what == B_MOUSE_DOWN)
			message.AddInt32("clicks", clicks);
		fLink->Post(&message);
	}

	void ReportFrame(uint32 what)
	{
		// Our own requests still on their way would be overtaken by this older frame.
		if (fLink->Geometry().RequestsPending())
			return;
		BRect frame = FrameOf(geometry());
		// A compositor tells no client where its window is: the position stays the one
		// asked for, the size follows.
		if (!fLink->Geometry().Report(&frame, !BApplication::DisplayIsWayland()))
			return;
		BMessage message(what);
		message.AddPoint("where", frame.LeftTop());
		message.AddFloat("width", frame.Width());
		message.AddFloat("height", frame.Height());
		fLink->Post(&message);
	}

	std::shared_ptr<WindowLink> fLink;
};

Qt::WindowFlags QtFlagsFor(const WindowKind& kind)
{
	if (kind.IsDesktop())
		return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint;
	if (!kind.IsDecorated())
		return Qt::Window | Qt::FramelessWindowHint;
	Qt::WindowFlags result = Qt::Window;
	if (kind.GetRole() == WindowKind::kDialog)
		result = Qt::Dialog;
	else if (kind.GetRole() == WindowKind::kUtility)
		result = Qt::Tool;
	result |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
	if (kind.HasCloseBox())
		result |= Qt::WindowCloseButtonHint;
	if (kind.HasZoomBox())
		result |= Qt::WindowMaximizeButtonHint;
	if (kind.HasMinimizeBox())
		result |= Qt::WindowMinimizeButtonHint;
	if (kind.AvoidsFocus())
		result |= Qt::WindowDoesNotAcceptFocus;
	return result;
}

void ApplyGeometry(QWidget* widget, BRect frame, bool fixed)
{
	QRect area = ToQRect(frame);
	if (fixed)
		widget->setFixedSize(area.size());
	// setGeometry places the content area; move() would place the decoration.
	widget->setGeometry(area);
}

// A panel that starts after the desktop, as at login, changes the work area: the desktop
// follows it. Qt reports the change; the area itself comes from the window manager.
void FollowWorkArea(QWidget* widget)
{
	for (QScreen* screen : QGuiApplication::screens()) {
		QObject::connect(screen, &QScreen::availableGeometryChanged, widget, [widget] {
			BRect frame = FrameOf(widget->geometry());
			BRect area = WorkAreaOf(frame);
			if (area != frame)
				ApplyGeometry(widget, area, true);
		});
	}
}

}  // namespace

void WindowLink::Post(BMessage* message, BHandler* target)
{
	std::lock_guard<std::mutex> guard(fWindowLock);
	if (fWindow != nullptr)
		fWindow->PostUnchecked(message, target != nullptr ? target : fWindow);
}

void WindowLink::ForgetWindow()
{
	std::lock_guard<std::mutex> guard(fWindowLock);
	fWindow = nullptr;
}

void WindowLink::ScheduleRepaint()
{
	if (!fBacking.WantRepaint())
		return;
	PostToGui([link = shared_from_this()] {
		link->fBacking.TakeRepaint();
		// Painted now rather than through update(): that would post an event and wake the
		// event loop once more for every frame.
		link->RepaintNow();
	});
}

std::shared_ptr<WindowLink> LinkOfWindowWidget(QObject* object)
{
	WindowWidget* window = dynamic_cast<WindowWidget*>(object);
	return window != nullptr ? window->Link() : nullptr;
}

void WindowLink::RepaintNow()
{
	if (fWidget)
		WhileShowing([this] { fWidget->repaint(); });
}

void WindowLink::WhileShowing(const std::function<void()>& show)
{
	std::shared_ptr<BBitmap> pixels = fBacking.Pixels();
	bool locked = pixels != nullptr && pixels->Lock();
	show();
	if (locked)
		pixels->Unlock();
}

void WindowLink::ShowBacking(const BBitmap* pixels, BRect rect, bool direct)
{
	if (fTransaction.IsOpen()) {
		fTransaction.Keep(rect, direct);
		return;
	}
	if (!direct || !fDirect.Put(pixels, &rect, 1))
		ScheduleRepaint();
}

void WindowLink::EndViewTransaction()
{
	std::vector<BRect> drawn;
	bool repaint = fTransaction.TakeKept(&drawn);
	if (!drawn.empty()) {
		std::shared_ptr<BBitmap> pixels = fBacking.Pixels();
		// Put while the pixels are locked, so that no repaint of the GUI's comes between.
		bool locked = pixels->Lock();
		if (!fDirect.Put(pixels.get(), drawn.data(), drawn.size()))
			repaint = true;
		if (locked)
			pixels->Unlock();
	}
	if (repaint)
		ScheduleRepaint();
}

bool HandleWindowKey(QObject* receiver, QEvent* event)
{
	QWidget* widget = qobject_cast<QWidget*>(receiver);
	if (widget == nullptr)
		return false;
	WindowWidget* window = dynamic_cast<WindowWidget*>(widget->window());
	if (window == nullptr)
		return false;
	return window->HandleKey(static_cast<QKeyEvent*>(event));
}

void WindowLink::CreateWidget(const std::string& title, BRect frame, uint32 workspaces)
{
	QString qtitle = QString::fromUtf8(title.c_str());
	fGeometry.RequestPosted();
	PostToGui([link = shared_from_this(), qtitle, frame, workspaces] {
		auto* widget = new WindowWidget(link, QtFlagsFor(link->fKind));
		widget->setWindowTitle(qtitle);
		ApplyGeometry(widget, frame, link->fKind.IsFixedSize());
		ApplyWindowHints(widget, link->fKind, workspaces);
		if (link->fKind.IsDesktop())
			FollowWorkArea(widget);
		link->fWidget = widget;
		link->fGeometry.RequestApplied();
	});
}

void WindowLink::DestroyWidget()
{
	PostToGui([link = shared_from_this()] {
		// Before the X window goes: no frame is put to it after that.
		StopDirectPuts(link.get(), true);
		delete link->fWidget.data();
		link->fWidget = nullptr;
	});
}

void WindowLink::ShowWidget(uint32 workspaces)
{
	PostToGui([link = shared_from_this(), workspaces] {
		if (!link->fWidget)
			return;
		link->fWidget->show();
		ApplyWindowHints(link->fWidget, link->fKind, workspaces);
		StartDirectPuts(link);
	});
}

void WindowLink::HideWidget()
{
	PostToGui([link = shared_from_this()] {
		if (link->fWidget)
			link->fWidget->hide();
	});
}

void WindowLink::ActivateWidget(bool active)
{
	PostToGui([link = shared_from_this(), active] {
		if (!link->fWidget)
			return;
		if (active) {
			// Qt activates a mapped window only: a minimized one is shown again first.
			if (link->fWidget->isMinimized())
				link->fWidget->showNormal();
			link->fWidget->raise();
			link->fWidget->activateWindow();
		} else {
			link->fWidget->lower();
		}
	});
}

void WindowLink::PlaceWidget(BRect frame)
{
	fGeometry.RequestPosted();
	PostToGui([link = shared_from_this(), frame] {
		if (link->fWidget)
			ApplyGeometry(link->fWidget, frame, link->fKind.IsFixedSize());
		link->fGeometry.RequestApplied();
	});
}

void WindowLink::SetWidgetTitle(const std::string& title)
{
	QString qtitle = QString::fromUtf8(title.c_str());
	PostToGui([link = shared_from_this(), qtitle] {
		if (link->fWidget)
			link->fWidget->setWindowTitle(qtitle);
	});
}

void WindowLink::LimitWidgetSize(int32 minWidth, int32 minHeight, int32 maxWidth,
	int32 maxHeight)
{
	if (fKind.IsFixedSize())
		return;
	QSize least(minWidth, minHeight);
	QSize most(std::min(maxWidth, (int32)QWIDGETSIZE_MAX),
		std::min(maxHeight, (int32)QWIDGETSIZE_MAX));
	PostToGui([link = shared_from_this(), least, most] {
		if (!link->fWidget)
			return;
		link->fWidget->setMinimumSize(least);
		link->fWidget->setMaximumSize(most);
	});
}

BRect DesktopFrame(BRect frame)
{
	// The main screen's size when there is no display to ask, as WorkAreaOf has it then.
	BRect area(0, 0, 639, 479);
	RunOnGui([&area, frame] { area = WorkAreaOf(frame); });
	return area;
}

std::vector<BRect> ScreenWorkAreas()
{
	// None when there is no display to ask: the frame is then taken as it stands.
	std::vector<BRect> areas;
	RunOnGui([&areas] { areas = WorkAreas(); });
	return areas;
}

void WindowLink::SetWidgetWorkspaces(uint32 workspaces)
{
	PostToGui([link = shared_from_this(), workspaces] {
		if (link->fWidget)
			ApplyWindowHints(link->fWidget, link->fKind, workspaces);
	});
}

}  // namespace BPrivate
