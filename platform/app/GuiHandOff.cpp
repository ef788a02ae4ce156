#include "GuiHandOff.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace BPrivate {

namespace {

// Work for the GUI thread goes through a queue of our own and a pipe, not through Qt's
// event queue: its order is the same, and the mutex and the pipe also tell the thread
// sanitizer that the work happens after it was posted (Qt's own locks it cannot see).
struct GuiQueue {
	std::mutex lock;
	std::deque<std::function<void()>> work;
	bool wakePending = false;
	int pipe[2] = {-1, -1};
	QSocketNotifier* notifier = nullptr;
};

std::mutex sQueueLock;
GuiQueue* sQueue = nullptr;
// Waits of the GUI thread in progress; only they need waking.
std::atomic<int> sPumping{0};
std::atomic<bool> sDisplayGone{false};

void Wake(GuiQueue* queue)
{
	char byte = 1;
	// A full pipe wakes the thread all the same.
	ssize_t ignored = write(queue->pipe[1], &byte, 1);
	(void)ignored;
}

void RunQueued(GuiQueue* queue)
{
	char buffer[64];
	// A short read has emptied the pipe; no need to ask again.
	while (read(queue->pipe[0], buffer, sizeof(buffer)) == (ssize_t)sizeof(buffer)) {
	}
	// One at a time: work that waits (and so runs Qt events) goes on with the next item.
	for (;;) {
		std::function<void()> next;
		{
			std::lock_guard<std::mutex> guard(queue->lock);
			if (queue->work.empty()) {
				queue->wakePending = false;
				return;
			}
			next = std::move(queue->work.front());
			queue->work.pop_front();
		}
		next();
	}
}

}

bool IsGuiThread()
{
	QCoreApplication* app = QCoreApplication::instance();
	return app != nullptr && QThread::currentThread() == app->thread();
}

void StartGuiQueue()
{
	std::lock_guard<std::mutex> guard(sQueueLock);
	if (sQueue != nullptr)
		return;
	auto* queue = new GuiQueue;
	if (pipe2(queue->pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
		delete queue;
		return;
	}
	queue->notifier = new QSocketNotifier(queue->pipe[0], QSocketNotifier::Read);
	QObject::connect(queue->notifier, &QSocketNotifier::activated, queue->notifier,
		[queue] { RunQueued(queue); });
	sQueue = queue;
}

void StopGuiQueue()
{
	GuiQueue* queue;
	{
		std::lock_guard<std::mutex> guard(sQueueLock);
		queue = sQueue;
		sQueue = nullptr;
	}
	if (queue == nullptr)
		return;
	// What is still queued runs now, while Qt is still there.
	RunQueued(queue);
	delete queue->notifier;
	close(queue->pipe[0]);
	close(queue->pipe[1]);
	delete queue;
}

// False when there is no queue to take fn.
static bool Enqueue(std::function<void()> fn)
{
	std::lock_guard<std::mutex> guard(sQueueLock);
	GuiQueue* queue = sQueue;
	if (queue == nullptr)
		return false;
	bool wake;
	{
		std::lock_guard<std::mutex> queueGuard(queue->lock);
		queue->work.push_back(std::move(fn));
		wake = !queue->wakePending;
		queue->wakePending = true;
	}
	if (wake)
		Wake(queue);
	return true;
}

void PostToGui(std::function<void()> fn)
{
	Enqueue(std::move(fn));
}

bool RunOnGui(const std::function<void()>& fn)
{
	if (IsGuiThread()) {
		fn();
		return true;
	}
	// A caller that gives up leaves fn's captures behind: fn runs only while it waits.
	enum State { kWaiting, kRunning, kDone, kAbandoned };
	struct Call {
		std::mutex lock;
		std::condition_variable changed;
		State state = kWaiting;
	};
	auto call = std::make_shared<Call>();
	bool queued = Enqueue([call, &fn] {
		{
			std::lock_guard<std::mutex> guard(call->lock);
			if (call->state == kAbandoned)
				return;
			call->state = kRunning;
		}
		fn();
		std::lock_guard<std::mutex> guard(call->lock);
		call->state = kDone;
		call->changed.notify_all();
	});
	if (!queued)
		return false;
	std::unique_lock<std::mutex> guard(call->lock);
	// Once the display is gone the GUI serves the queue no more, and may be waiting for
	// this caller's window to quit.
	while (call->state != kDone) {
		if (call->state == kWaiting && sDisplayGone) {
			call->state = kAbandoned;
			return false;
		}
		call->changed.wait_for(guard, std::chrono::milliseconds(20));
	}
	return true;
}

void WakeGui()
{
	if (sPumping.load() == 0)
		return;
	std::lock_guard<std::mutex> guard(sQueueLock);
	if (sQueue != nullptr)
		Wake(sQueue);
}

void StopServingDisplay()
{
	sDisplayGone = true;
}

bool PumpUntil(const std::function<bool()>& done, bigtime_t timeout)
{
	if (done())
		return true;
	bigtime_t deadline = timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT
		: system_time() + timeout;
	if (sDisplayGone) {
		while (!done()) {
			if (system_time() >= deadline)
				return false;
			snooze(1000);
		}
		return true;
	}
	// A wake-up can slip in between the test and the wait; the timer bounds that gap.
	QTimer backstop;
	backstop.start(5);
	sPumping++;
	bool met = false;
	for (;;) {
		if (done()) {
			met = true;
			break;
		}
		if (system_time() >= deadline)
			break;
		QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
	}
	sPumping--;
	return met;
}

}
