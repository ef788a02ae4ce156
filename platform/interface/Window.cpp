#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <View.h>

#include "GuiHandOff.h"
#include "MessageDragPrivate.h"
#include "WindowPrivate.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#if __has_include(<xcb/xcb.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#include <algorithm>
#include <cctype>
#include <cmath>

using BPrivate::AcceptMessageDrops;
using BPrivate::PostToGui;
using BPrivate::WindowLink;

namespace {

// Internal message: redraw what was invalidated.
enum { kMsgUpdate = '_UPD' };

int32 Round(float value)
{
	return (int32)std::floor(value + 0.5f);
}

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

// The modifiers that tell one shortcut from another.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

uint32 FoldKey(uint32 key)
{
	return key < 128 ? (uint32)std::tolower((int)key) : key;
}

QRect ToQRect(BRect frame)
{
	return QRect(Round(frame.left), Round(frame.top), frame.IntegerWidth() + 1,
		frame.IntegerHeight() + 1);
}

#ifdef HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}

void SendWindowManagerMessage(xcb_connection_t* connection, xcb_window_t window,
	xcb_atom_t type, uint32_t data0, uint32_t data1, uint32_t data2)
{
	const xcb_setup_t* setup = xcb_get_setup(connection);
	xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
	xcb_client_message_event_t event = {};
	event.response_type = XCB_CLIENT_MESSAGE;
	event.format = 32;
	event.window = window;
	event.type = type;
	event.data.data32[0] = data0;
	event.data.data32[1] = data1;
	event.data.data32[2] = data2;
	// Source indication 1: a normal application.
	event.data.data32[3] = 1;
	xcb_send_event(connection, 0, screen->root,
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		(const char*)&event);
}
#endif

// On every virtual desktop: the EWMH desktop "all" and the sticky state. Only X11 has it.
void MakeSticky(QWidget* widget, bool mapped)
{
#ifdef HAVE_XCB
	if (QGuiApplication::platformName() != QLatin1String("xcb"))
		return;
	auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
	if (x11 == nullptr || x11->connection() == nullptr)
		return;
	xcb_connection_t* connection = x11->connection();
	xcb_window_t window = (xcb_window_t)widget->winId();
	xcb_atom_t desktop = Atom(connection, "_NET_WM_DESKTOP");
	xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
	xcb_atom_t sticky = Atom(connection, "_NET_WM_STATE_STICKY");
	uint32_t all = 0xffffffff;
	if (!mapped) {
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop,
			XCB_ATOM_CARDINAL, 32, 1, &all);
	} else {
		SendWindowManagerMessage(connection, window, desktop, all, 0, 0);
		// 1: _NET_WM_STATE_ADD.
		SendWindowManagerMessage(connection, window, state, 1, sticky, 0);
	}
	xcb_flush(connection);
#else
	(void)widget;
	(void)mapped;
#endif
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
	}

	bool HandleKey(QKeyEvent* event)
	{
		uint32 modifiers = ModifiersFrom(event->modifiers());
		uint32 key = 0;
		QString text = event->text();
		if (event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)
			key = FoldKey((uint32)event->key());
		else if (!text.isEmpty())
			key = FoldKey(text.at(0).unicode());
		bool shortcut = false;
		if ((modifiers & B_COMMAND_KEY) != 0 && key != 0) {
			std::lock_guard<std::mutex> guard(fLink->lock);
			for (auto& [shortcutKey, shortcutModifiers] : fLink->shortcutKeys) {
				if (shortcutKey == key
					&& (shortcutModifiers & kShortcutModifiers) == (modifiers & kShortcutModifiers))
					shortcut = true;
			}
		}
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
		std::shared_ptr<BBitmap> backing;
		{
			std::lock_guard<std::mutex> guard(fLink->backingLock);
			backing = fLink->backing;
		}
		if (backing == nullptr || !backing->Lock()) {
			painter.fillRect(event->rect(), Qt::white);
			return;
		}
		QImage image((const uchar*)backing->Bits(), backing->Width(), backing->Height(),
			backing->BytesPerRow(), QImage::Format_RGB32);
		// In bands of fewer than 96 rows, which Qt copies on this thread: taller ones it
		// hands to worker threads that would read the pixels outside the lock's order.
		QRect area = event->rect();
		for (int top = area.top(); top <= area.bottom(); top += 64) {
			QRect band(area.left(), top, area.width(), std::min(64, area.bottom() - top + 1));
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
		BPoint global;
		{
			std::lock_guard<std::mutex> guard(fLink->lock);
			global = fLink->frame.LeftTop() + BPoint((float)local.x(), (float)local.y());
			fLink->mouse = global;
			fLink->buttons = buttons;
		}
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
		if (fLink->geometryRequests.load() != 0)
			return;
		QRect area = geometry();
		BRect frame(area.x(), area.y(), area.x() + area.width() - 1,
			area.y() + area.height() - 1);
		{
			std::lock_guard<std::mutex> guard(fLink->lock);
			if (fLink->frame == frame)
				return;
			fLink->frame = frame;
		}
		BMessage message(what);
		message.AddPoint("where", frame.LeftTop());
		message.AddFloat("width", frame.Width());
		message.AddFloat("height", frame.Height());
		fLink->Post(&message);
	}

	std::shared_ptr<WindowLink> fLink;
};

Qt::WindowFlags QtFlagsFor(window_type type, uint32 flags)
{
	Qt::WindowFlags result = type == B_MODAL_WINDOW ? Qt::Dialog : Qt::Window;
	if (type == B_BORDERED_WINDOW || type == B_UNTYPED_WINDOW)
		return result | Qt::FramelessWindowHint;
	if (type == B_FLOATING_WINDOW)
		result = Qt::Tool;
	result |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
	if (!(flags & B_NOT_CLOSABLE))
		result |= Qt::WindowCloseButtonHint;
	if (!(flags & B_NOT_ZOOMABLE) && !(flags & B_NOT_RESIZABLE))
		result |= Qt::WindowMaximizeButtonHint;
	if (!(flags & B_NOT_MINIMIZABLE) && type != B_MODAL_WINDOW)
		result |= Qt::WindowMinimizeButtonHint;
	if (flags & B_AVOID_FOCUS)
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

}

namespace BPrivate {

void WindowLink::Post(BMessage* message, BHandler* target)
{
	std::lock_guard<std::mutex> guard(lock);
	if (window != nullptr)
		window->PostUnchecked(message, target != nullptr ? target : window);
}

void WindowLink::ScheduleRepaint()
{
	if (repaintPending.exchange(true))
		return;
	PostToGui([link = shared_from_this()] {
		link->repaintPending = false;
		// Painted now rather than through update(): that would post an event and wake the
		// event loop once more for every frame.
		if (link->widget)
			link->widget->repaint();
	});
}

// Called by the application for every key press, before Qt delivers it: shortcuts of the
// window under the focus go to that window instead.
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

}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspaces)
	: BLooper(title),
	  fLink(std::make_shared<WindowLink>()),
	  fTopView(NULL),
	  fFocus(NULL),
	  fMouseView(NULL),
	  fTitle(title != NULL ? title : ""),
	  fType(type),
	  fFlags(flags),
	  fWorkspaces(workspaces),
	  fShowLevel(1),
	  fActive(false),
	  fUpdatePending(false)
{
	frame.right = std::max(frame.right, frame.left);
	frame.bottom = std::max(frame.bottom, frame.top);
	fLink->window = this;
	fLink->frame = frame;
	_ResizeBacking();

	fTopView = new BView(frame.OffsetToCopy(0, 0), "top view", B_FOLLOW_ALL, 0);
	fTopView->fOwnerBitmap = fLink->backing.get();
	fTopView->_SetWindow(this);

	std::shared_ptr<WindowLink> link = fLink;
	QString qtitle = QString::fromUtf8(fTitle.c_str());
	Qt::WindowFlags qtFlags = QtFlagsFor(type, flags);
	bool fixed = (flags & B_NOT_RESIZABLE) != 0;
	bool sticky = workspaces == B_ALL_WORKSPACES;
	link->geometryRequests++;
	PostToGui([link, qtitle, qtFlags, fixed, frame, sticky] {
		auto* widget = new WindowWidget(link, qtFlags);
		widget->setWindowTitle(qtitle);
		ApplyGeometry(widget, frame, fixed);
		if (sticky)
			MakeSticky(widget, false);
		link->widget = widget;
		link->geometryRequests--;
	});
	BApplication::_AddWindow(this);
}

BWindow::~BWindow()
{
	BApplication::_RemoveWindow(this);
	{
		// From here on the GUI's reports go nowhere.
		std::lock_guard<std::mutex> guard(fLink->lock);
		fLink->window = NULL;
	}
	// The views go while the window still exists: a view's own threads may be waiting
	// for this window's lock, and its destructor ends them first.
	_CallDetached(fTopView);
	fFocus = NULL;
	fMouseView = NULL;
	delete fTopView;
	fTopView = NULL;
	for (Shortcut& shortcut : fShortcuts)
		delete shortcut.message;
	fShortcuts.clear();

	std::shared_ptr<WindowLink> link = fLink;
	PostToGui([link] {
		delete link->widget.data();
		link->widget = nullptr;
	});
}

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

void BWindow::Quit()
{
	if (!IsLocked() && !Lock())
		return;
	if (fShowLevel <= 0) {
		std::shared_ptr<WindowLink> link = fLink;
		PostToGui([link] {
			if (link->widget)
				link->widget->hide();
		});
	}
	{
		// The GUI's reports stop here, not in the destructor: a report posted while the
		// subclasses' destructors run would call into a half-destroyed looper.
		std::lock_guard<std::mutex> guard(fLink->lock);
		fLink->window = NULL;
	}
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
			if (_HandleShortcut(message))
				return;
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
			if (fLink->backing == nullptr || fLink->backing->Bounds() != bounds) {
				_ResizeBacking();
				fTopView->ResizeTo(bounds.Width(), bounds.Height());
				_Invalidate(bounds);
			}
			FrameResized(bounds.Width(), bounds.Height());
			return;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			fActive = active;
			WindowActivated(active);
			return;
		}
		case kMsgUpdate:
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

void BWindow::_HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	// A press picks the view; the rest of the gesture goes to the same view.
	BView* view = message->what == B_MOUSE_DOWN || fMouseView == NULL
		? FindView(where) : fMouseView;
	if (message->what == B_MOUSE_DOWN)
		fMouseView = view;
	else if (message->what == B_MOUSE_UP)
		fMouseView = NULL;
	if (view == NULL)
		return;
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

bool BWindow::_HandleShortcut(BMessage* message)
{
	int32 modifiers = 0;
	int32 key = 0;
	message->FindInt32("modifiers", &modifiers);
	message->FindInt32("raw_char", &key);
	if ((modifiers & B_COMMAND_KEY) == 0 || key == 0)
		return false;
	for (Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == FoldKey((uint32)key)
			&& (shortcut.modifiers & kShortcutModifiers) == ((uint32)modifiers & kShortcutModifiers)) {
			PostUnchecked(shortcut.message, shortcut.target != NULL ? shortcut.target : this);
			return true;
		}
	}
	return false;
}

void BWindow::Show()
{
	if (!Lock())
		return;
	bool first = Thread() < 0;
	if (--fShowLevel == 0) {
		std::shared_ptr<WindowLink> link = fLink;
		bool sticky = fWorkspaces == B_ALL_WORKSPACES;
		PostToGui([link, sticky] {
			if (!link->widget)
				return;
			link->widget->show();
			if (sticky)
				MakeSticky(link->widget, true);
		});
		_Invalidate(Bounds());
	}
	Unlock();
	// Run gives up the lock the creating thread has held since construction.
	if (first)
		Run();
}

void BWindow::Hide()
{
	if (!Lock())
		return;
	if (++fShowLevel == 1) {
		std::shared_ptr<WindowLink> link = fLink;
		PostToGui([link] {
			if (link->widget)
				link->widget->hide();
		});
	}
	Unlock();
}

bool BWindow::IsHidden() const
{
	return fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
	std::shared_ptr<WindowLink> link = fLink;
	PostToGui([link, active] {
		if (!link->widget)
			return;
		if (active) {
			link->widget->raise();
			link->widget->activateWindow();
		} else {
			link->widget->lower();
		}
	});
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
	BRect frame;
	{
		std::lock_guard<std::mutex> guard(fLink->lock);
		fLink->frame.OffsetTo(Round(x), Round(y));
		frame = fLink->frame;
	}
	std::shared_ptr<WindowLink> link = fLink;
	bool fixed = (fFlags & B_NOT_RESIZABLE) != 0;
	link->geometryRequests++;
	PostToGui([link, frame, fixed] {
		if (link->widget)
			ApplyGeometry(link->widget, frame, fixed);
		link->geometryRequests--;
	});
}

void BWindow::MoveBy(float dx, float dy)
{
	BRect frame = Frame();
	MoveTo(frame.left + dx, frame.top + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	BRect frame;
	{
		std::lock_guard<std::mutex> guard(fLink->lock);
		fLink->frame.right = fLink->frame.left + std::max(0.0f, (float)Round(width));
		fLink->frame.bottom = fLink->frame.top + std::max(0.0f, (float)Round(height));
		frame = fLink->frame;
	}
	std::shared_ptr<WindowLink> link = fLink;
	bool fixed = (fFlags & B_NOT_RESIZABLE) != 0;
	link->geometryRequests++;
	PostToGui([link, frame, fixed] {
		if (link->widget)
			ApplyGeometry(link->widget, frame, fixed);
		link->geometryRequests--;
	});
	PostMessage(B_WINDOW_RESIZED);
}

void BWindow::ResizeBy(float dx, float dy)
{
	BRect bounds = Bounds();
	ResizeTo(bounds.Width() + dx, bounds.Height() + dy);
}

BRect BWindow::Frame() const
{
	std::lock_guard<std::mutex> guard(fLink->lock);
	return fLink->frame;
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
	std::shared_ptr<WindowLink> link = fLink;
	QString qtitle = QString::fromUtf8(fTitle.c_str());
	PostToGui([link, qtitle] {
		if (link->widget)
			link->widget->setWindowTitle(qtitle);
	});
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
	if (workspaces != B_ALL_WORKSPACES)
		return;
	std::shared_ptr<WindowLink> link = fLink;
	PostToGui([link] {
		if (link->widget)
			MakeSticky(link->widget, link->widget->isVisible());
	});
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

void BWindow::_ViewGone(BView* view)
{
	if (fFocus == view)
		_SetFocus(NULL);
	if (fMouseView == view)
		fMouseView = NULL;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, NULL);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == NULL)
		return;
	key = FoldKey(key);
	modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	RemoveShortcut(key, modifiers);
	fShortcuts.push_back(Shortcut{key, modifiers, message, target});
	std::lock_guard<std::mutex> guard(fLink->lock);
	fLink->shortcutKeys.emplace_back(key, modifiers);
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = FoldKey(key);
	modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	for (auto it = fShortcuts.begin(); it != fShortcuts.end(); ++it) {
		if (it->key == key && it->modifiers == modifiers) {
			delete it->message;
			fShortcuts.erase(it);
			break;
		}
	}
	std::lock_guard<std::mutex> guard(fLink->lock);
	auto& keys = fLink->shortcutKeys;
	keys.erase(std::remove(keys.begin(), keys.end(), std::make_pair(key, modifiers)), keys.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
	key = FoldKey(key);
	modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}

void BWindow::UpdateIfNeeded()
{
	if (fUpdatePending)
		_Update();
}

void BWindow::_Invalidate(BRect rect)
{
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	fDirty = fDirty.IsValid() ? (fDirty | rect) : rect;
	if (!fUpdatePending) {
		fUpdatePending = true;
		PostMessage(kMsgUpdate);
	}
}

void BWindow::_Update()
{
	fUpdatePending = false;
	if (IsHidden() || !fDirty.IsValid())
		return;
	BRect dirty = fDirty;
	fDirty = BRect();
	std::shared_ptr<BBitmap> backing = fLink->backing;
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
			BBitmap* backing = fLink->backing.get();
			uint32 pixel = 0xff000000u | ((uint32)color.red << 16) | ((uint32)color.green << 8)
				| color.blue;
			int32 left = std::max(0, Round(area.left));
			int32 top = std::max(0, Round(area.top));
			int32 right = std::min(backing->Width() - 1, Round(area.right));
			int32 bottom = std::min(backing->Height() - 1, Round(area.bottom));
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

void BWindow::_ResizeBacking()
{
	BRect bounds = Bounds();
	auto backing = std::make_shared<BBitmap>(bounds, B_RGB32, true);
	{
		std::lock_guard<std::mutex> guard(fLink->backingLock);
		fLink->backing = backing;
	}
	if (fTopView != NULL)
		fTopView->fOwnerBitmap = backing.get();
}

BMessage* BWindow::_TakeMouseMoved()
{
	return TakeQueuedMessage(B_MOUSE_MOVED);
}
