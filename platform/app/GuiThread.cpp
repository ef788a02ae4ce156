/*
 * Work from other threads is handed to the thread of the Qt application object through Qt's own
 * event queue, and that thread can wait for a condition while still handling events. A waiter
 * counts itself in sPumping; WakeGui reads the count and leaves the dispatcher alone when nobody
 * waits.
 */
#include "GuiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace BPrivate {

static std::atomic<int> sPumping{0};

bool IsGuiThread()
{
	QCoreApplication* app = QCoreApplication::instance();
	return app != nullptr && QThread::currentThread() == app->thread();
}

void PostToGui(std::function<void()> fn)
{
	QCoreApplication* app = QCoreApplication::instance();
	if (app == nullptr)
		return;
	// Queued even for a caller on the GUI thread, so fn never runs inside this call.
	QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void WakeGui()
{
	if (sPumping.load() == 0)
		return;
	QCoreApplication* app = QCoreApplication::instance();
	if (app == nullptr)
		return;
	if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
		dispatcher->wakeUp();
}

bool PumpUntil(const std::function<bool()>& done, bigtime_t timeout)
{
	if (done())
		return true;
	bigtime_t deadline = timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT
		: system_time() + timeout;
	sPumping++;
	// A wake-up can slip in between the test and the wait; the timer bounds that gap.
	QTimer backstop;
	backstop.start(5);
	bool met = false;
	for (;;) {
		if (done()) {
			met = true;
			break;
		}
		// Tested after done(), so a condition met right at the deadline still counts.
		if (system_time() >= deadline)
			break;
		QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
	}
	sPumping--;
	return met;
}

}
