// The X11 window-manager hints of a window's widget: on every virtual desktop, by EWMH.
#include "WindowPrivate.h"

#if __has_include(<xcb/xcb.h>)
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#include <cstdlib>
#include <cstring>

namespace {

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

}  // namespace

// The EWMH desktop "all" and the sticky state. Only X11 has them.
void BPrivate::MakeSticky(QWidget* widget, bool mapped)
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
