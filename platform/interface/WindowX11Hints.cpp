// The X11 window-manager hints of a window's widget, by EWMH: on every virtual desktop, or
// the desktop's backdrop over the work area.
#include "WindowPlacementPrivate.h"
#include "WindowPrivate.h"
#include "WindowX11Private.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#endif

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef HAVE_XCB
using BPrivate::X11Atom;
#endif

namespace {

#ifdef HAVE_XCB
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

// The root window's CARDINAL property, as many values as it has up to count.
std::vector<uint32_t> RootCardinals(xcb_connection_t* connection, const char* name,
	uint32_t count)
{
	xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
	std::vector<uint32_t> values;
	xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
		xcb_get_property(connection, 0, root, X11Atom(connection, name), XCB_ATOM_CARDINAL, 0,
			count), NULL);
	if (reply != NULL && reply->format == 32) {
		const uint32_t* data = (const uint32_t*)xcb_get_property_value(reply);
		values.assign(data, data + xcb_get_property_value_length(reply) / 4);
	}
	free(reply);
	return values;
}

#endif

// The EWMH desktop "all" and the sticky state. Only X11 has them.
void MakeSticky(QWidget* widget, bool mapped)
{
#ifdef HAVE_XCB
	xcb_connection_t* connection = BPrivate::X11Connection();
	if (connection == nullptr)
		return;
	xcb_window_t window = (xcb_window_t)widget->winId();
	xcb_atom_t desktop = X11Atom(connection, "_NET_WM_DESKTOP");
	xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
	xcb_atom_t sticky = X11Atom(connection, "_NET_WM_STATE_STICKY");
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

// The window type goes through Qt, which would overwrite one set here, and which keeps it
// only once the native window exists.
void MakeDesktop(QWidget* widget, bool mapped)
{
	if (!mapped) {
		widget->winId();
		widget->setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
	}
	MakeSticky(widget, mapped);
#ifdef HAVE_XCB
	xcb_connection_t* connection = BPrivate::X11Connection();
	if (connection == nullptr)
		return;
	xcb_window_t window = (xcb_window_t)widget->winId();
	xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
	xcb_atom_t states[] = {X11Atom(connection, "_NET_WM_STATE_STICKY"),
		X11Atom(connection, "_NET_WM_STATE_BELOW"),
		X11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
		X11Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
	if (!mapped) {
		// Qt adds its own states to these when it maps the window.
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM,
			32, 4, states);
	} else {
		// 1: _NET_WM_STATE_ADD, two states a message.
		SendWindowManagerMessage(connection, window, state, 1, states[0], states[1]);
		SendWindowManagerMessage(connection, window, state, 1, states[2], states[3]);
	}
	xcb_flush(connection);
#endif
}

}  // namespace

#ifdef HAVE_XCB
xcb_connection_t* BPrivate::X11Connection()
{
	if (QGuiApplication::platformName() != QLatin1String("xcb"))
		return nullptr;
	auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
	return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t BPrivate::X11Atom(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}
#endif

void BPrivate::ApplyWindowHints(QWidget* widget, const WindowKind& kind, uint32 workspaces)
{
	// Once shown, the widget is the window manager's: only its messages change it then.
	bool mapped = widget->isVisible();
	if (kind.IsDesktop())
		MakeDesktop(widget, mapped);
	else if (workspaces == B_ALL_WORKSPACES)
		MakeSticky(widget, mapped);
}

BRect BPrivate::WorkAreaOf(BRect frame)
{
	QScreen* screen = frame.IsValid() ? QGuiApplication::screenAt(
		QPoint(RoundToPixel(frame.left), RoundToPixel(frame.top))) : nullptr;
	if (screen == nullptr)
		screen = QGuiApplication::primaryScreen();
	if (screen == nullptr)
		return BRect(0, 0, 639, 479);
	return WorkAreaOfScreen(screen);
}

std::vector<BRect> BPrivate::WorkAreas()
{
	std::vector<BRect> areas;
	QScreen* primary = QGuiApplication::primaryScreen();
	if (primary != nullptr)
		areas.push_back(WorkAreaOfScreen(primary));
	for (QScreen* screen : QGuiApplication::screens()) {
		if (screen != primary)
			areas.push_back(WorkAreaOfScreen(screen));
	}
	return areas;
}

BRect BPrivate::WorkAreaOfScreen(QScreen* screen)
{
	QRect area = screen->availableGeometry();
#ifdef HAVE_XCB
	// The window manager's own figure for the current desktop, where Qt's pixels are X's.
	xcb_connection_t* connection = X11Connection();
	if (connection != nullptr && screen->devicePixelRatio() == 1) {
		std::vector<uint32_t> current = RootCardinals(connection, "_NET_CURRENT_DESKTOP", 1);
		uint32_t desktop = current.empty() || current[0] > 255 ? 0 : current[0];
		std::vector<uint32_t> work = RootCardinals(connection, "_NET_WORKAREA",
			4 * (desktop + 1));
		if (work.size() >= 4 * (desktop + 1)) {
			const uint32_t* at = work.data() + 4 * desktop;
			QRect inScreen = QRect((int)at[0], (int)at[1], (int)at[2], (int)at[3])
				& screen->geometry();
			if (!inScreen.isEmpty())
				area = inScreen;
		}
	}
#endif
	return FrameOf(area);
}
