#include <Application.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include "BoundedEndPrivate.h"
#include "DisplayPrivate.h"
#include "EnvironmentPrivate.h"
#include "ExclusiveLaunchPrivate.h"
#include "GuiHandOff.h"
#include "LeakCheckPrivate.h"
#include "LooperPrivate.h"
#include "ToolkitArgumentsPrivate.h"
#include "WindowPrivate.h"

using namespace BPrivate;

#include <QApplication>

#include <algorithm>
#include <errno.h>
#include <mutex>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <vector>

#if defined(LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

BApplication* be_app = NULL;
BMessenger be_app_messenger;

namespace {

// Qt ends in milliseconds; a session's end allows seconds.
constexpr bigtime_t kToolkitEndTimeout = 3000000;

std::mutex sWindowListLock;
std::vector<BWindow*> sWindows;

// Posted work checks it, so that work left over from a deleted application does nothing.
std::atomic<uint64> sCurrentInstance{0};
std::atomic<uint64> sNextInstance{1};

// Sees each key press once, before Qt hands it from the focus widget up to its parents,
// so that window shortcuts come first.
class QtApplication : public QApplication {
public:
	QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

	bool notify(QObject* receiver, QEvent* event) override
	{
		if (event->type() == QEvent::KeyPress && BPrivate::HandleWindowKey(receiver, event))
			return true;
		return QApplication::notify(receiver, event);
	}
};

#if defined(LEAK_CHECKED)
// Qt's accessibility bridge opens the session bus through a D-Bus thread of Qt's own, which
// no call ends: Qt stops it in a static destructor inside exit(), among the exit handlers
// that run before the leak check, and the objects it holds go with it while it winds down.
// Checked first, once the program is done with the toolkit, that thread idles with all it
// holds in reach, and whatever the program itself left still counts.
void check_leaks_before_toolkit_teardown()
{
	__lsan_do_leak_check();
}
#endif

}

BApplication::BApplication(const char* signature)
	: BLooper(signature)
{
	_Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature)
{
	_Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
	fSignature = signature != NULL ? signature : "";
	fInitStatus = strncasecmp(fSignature.c_str(), "application/", 12) == 0 ? B_OK : B_BAD_VALUE;
	fOwnsQt = false;
	fDrainScheduled = false;
	fDraining = false;
	fRunning = false;
	fLaunchListener = NULL;
	if (be_app != NULL && fInitStatus == B_OK)
		fInitStatus = B_ALREADY_RUNNING;
	be_app = this;
	fInstance = sNextInstance++;
	sCurrentInstance = fInstance;

	if (QCoreApplication::instance() == nullptr) {
		if (const char* platform = ChooseQtPlatform())
			set_environment("QT_QPA_PLATFORM", platform);
		// Under X, Qt waits for a round trip to the server before it paints again into a
		// shared-memory image it has shown; for our small windows, repainted ten times a
		// second, sending the pixels costs less. The user's own setting wins.
		set_environment("QT_XCB_NO_MITSHM", "1", false);
		// Whole-number scales only, the desktop's and the user's: a pixel of the views'
		// drawing is then a square of screen pixels, never smeared across a fraction.
		std::string scale = WholeScaleFactor(getenv("QT_SCALE_FACTOR"));
		if (!scale.empty())
			set_environment("QT_SCALE_FACTOR", scale.c_str());
		QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
			Qt::HighDpiScaleFactorRoundingPolicy::Round);
		int* argc;
		char** argv;
		ToolkitCommandLine(&argc, &argv);
		new QtApplication(*argc, argv);
		fOwnsQt = true;
	}
	if (QGuiApplication* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
		gui->setQuitOnLastWindowClosed(false);
	StartGuiQueue();
	SetLooperThread(find_thread(NULL));
	be_app_messenger = BMessenger(NULL, this);
	if (fInitStatus == B_OK)
		fLaunchListener = LaunchListener::Start(fSignature.c_str(), be_app_messenger);
	_CatchSessionEnd();
	if (error != NULL)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	delete fLaunchListener;
	_ReleaseSessionEnd();
	// Windows still open go now, unasked. Lock fails for one that is going anyway.
	std::vector<BWindow*> windows;
	{
		std::lock_guard<std::mutex> guard(sWindowListLock);
		windows = sWindows;
	}
	for (BWindow* window : windows) {
		if (_LockAlive(window, 0, B_INFINITE_TIMEOUT) == B_OK)
			window->Quit();
	}
	SetQuitting();
	CollectFinishedLoopers();
	sCurrentInstance = 0;
	// Run the Qt work the windows left behind (their widgets' deletion).
	StopGuiQueue();
	QCoreApplication::sendPostedEvents();
	if (fOwnsQt) {
		if (DisplayIsWayland()) {
			// Qt's Wayland display may wait for ever at its end for an event thread of its
			// own, stuck on a read another of its threads prepared and left. Everything
			// the quit stores is stored by now, so the process then ends as a quit.
			EndWithin([] { delete QCoreApplication::instance(); }, kToolkitEndTimeout, 0);
		} else {
			delete QCoreApplication::instance();
		}
#if defined(LEAK_CHECKED)
		// Exit handlers run latest first: this one before every static the toolkit made.
		atexit(check_leaks_before_toolkit_teardown);
#endif
	}
	if (be_app == this)
		be_app = NULL;
	be_app_messenger = BMessenger();
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

const char* BApplication::Signature() const
{
	return fSignature.c_str();
}

thread_id BApplication::Run()
{
	SetLooperThread(find_thread(NULL));
	// The lock held since construction goes, as a looper's does when it starts.
	if (IsLocked())
		Unlock();
	// Ready before anything queued meanwhile is dispatched.
	if (Lock()) {
		BMessage ready(B_READY_TO_RUN);
		DispatchMessage(&ready, this);
		Unlock();
	}
	if (!IsQuitting()) {
		fRunning = true;
		QCoreApplication::exec();
		fRunning = false;
	}
	return Thread();
}

void BApplication::Quit()
{
	SetQuitting();
	if (IsGuiThread())
		QCoreApplication::exit(0);
	else
		PostToGui([] { QCoreApplication::exit(0); });
}

void BApplication::MessageQueued()
{
	if (fDrainScheduled.exchange(true))
		return;
	uint64 instance = fInstance;
	PostToGui([this, instance] {
		if (sCurrentInstance == instance)
			_Drain();
	});
}

void BApplication::_Drain()
{
	fDrainScheduled = false;
	// A wait inside a handler runs Qt events, this among them; the outer call goes on.
	if (fDraining)
		return;
	fDraining = true;
	while (!IsQuitting()) {
		if (!Lock())
			break;
		bool dispatched = DispatchNextMessage();
		Unlock();
		if (!dispatched)
			break;
	}
	fDraining = false;
}

bool BApplication::QuitRequested()
{
	std::vector<BWindow*> windows;
	{
		std::lock_guard<std::mutex> guard(sWindowListLock);
		windows = sWindows;
	}
	for (BWindow* window : windows) {
		// Fails for a window that has gone meanwhile, without touching it.
		if (_LockAlive(window, 0, B_INFINITE_TIMEOUT) != B_OK)
			continue;
		if (window->QuitRequested()) {
			window->Quit();
		} else {
			window->Unlock();
			return false;
		}
	}
	return true;
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32 /*argc*/, char** /*argv*/)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			ReadyToRun();
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_SILENT_RELAUNCH:
			_ActivateWindows();
			break;
		case B_ARGV_RECEIVED: {
			std::vector<char*> argv;
			const char* arg;
			for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
				argv.push_back(const_cast<char*>(arg));
			argv.push_back(NULL);
			ArgvReceived((int32)argv.size() - 1, argv.data());
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void BApplication::_ActivateWindows()
{
	std::vector<BWindow*> windows;
	{
		std::lock_guard<std::mutex> guard(sWindowListLock);
		windows = sWindows;
	}
	// The first window (the main one) last, so that it ends up in front with the focus.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
		if (_LockAlive(*it, 0, B_INFINITE_TIMEOUT) != B_OK)
			continue;
		if (!(*it)->IsHidden())
			(*it)->Activate(true);
		(*it)->Unlock();
	}
}

int32 BApplication::CountWindows() const
{
	std::lock_guard<std::mutex> guard(sWindowListLock);
	return (int32)sWindows.size();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> guard(sWindowListLock);
	if (index < 0 || index >= (int32)sWindows.size())
		return NULL;
	return sWindows[index];
}

void BApplication::_AddWindow(BWindow* window)
{
	std::lock_guard<std::mutex> guard(sWindowListLock);
	sWindows.push_back(window);
}

void BApplication::_RemoveWindow(BWindow* window)
{
	std::lock_guard<std::mutex> guard(sWindowListLock);
	sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window), sWindows.end());
}
