// Counts the X server's errors for Qt's connection, which Qt would only log.
#ifndef X_ERRORS_H
#define X_ERRORS_H

#include "Waits.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>

class XErrors : public QAbstractNativeEventFilter {
public:
	XErrors() { QCoreApplication::instance()->installNativeEventFilter(this); }
	~XErrors() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

	bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
	{
		if (type == "xcb_generic_event_t"
			&& static_cast<xcb_generic_event_t*>(message)->response_type == 0)
			fCount++;
		return false;
	}

	int Count() const { return fCount.load(); }

	// Whether errors beyond the expected count come, once everything sent so far has been
	// answered: Qt reads them on a thread of its own and hands them to this one.
	bool MoreThan(int expected)
	{
		xcb_connection_t* c = Connection();
		free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
		WaitFor([&] { return fCount.load() > expected; }, 1000000);
		return fCount.load() > expected;
	}

	static xcb_connection_t* Connection()
	{
		return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
	}

private:
	std::atomic<int> fCount{0};
};

#endif
