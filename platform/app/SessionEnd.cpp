// How the end of a desktop session reaches the application: the signals the session sends,
// and the exit the toolkit makes when the display connection is lost. Both quit it the way
// closing its window does, so that what it stores at quit is stored.
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "GuiHandOff.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace BPrivate;

namespace {

const int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof(kSessionSignals) / sizeof(kSessionSignals[0]);

// The handler only writes to the pipe; the GUI thread reads it and posts the quit.
int sSignalPipe[2] = {-1, -1};
// How often each has come. Only a repeat ends the process: a session manager may send two
// kinds at once (systemd follows SIGTERM with SIGHUP when it ends a session).
std::atomic<int> sTimesCaught[kSignalCount];
struct sigaction sPrevious[kSignalCount];
bool sCaught[kSignalCount];
BApplication* sCatcher = NULL;
// GUI thread only.
QSocketNotifier* sNotifier = nullptr;
bool sQuitPosted = false;

void on_session_signal(int number)
{
	int kind = 0;
	while (kind < kSignalCount - 1 && kSessionSignals[kind] != number)
		kind++;
	if (sTimesCaught[kind].fetch_add(1) > 0) {
		// Once more while the quit runs: whoever sent it will not wait.
		struct sigaction action = {};
		action.sa_handler = SIG_DFL;
		sigaction(number, &action, NULL);
		raise(number);
		return;
	}
	int saved = errno;
	char byte = (char)number;
	ssize_t ignored = write(sSignalPipe[1], &byte, 1);
	(void)ignored;
	errno = saved;
}

}  // namespace

void BApplication::_CatchSessionEnd()
{
	static bool atExitRegistered = false;
	if (!atExitRegistered)
		atExitRegistered = std::atexit(_QuitAtExit) == 0;

	if (sCatcher != NULL || pipe2(sSignalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
		return;
	sCatcher = this;
	for (std::atomic<int>& times : sTimesCaught)
		times = 0;
	sQuitPosted = false;
	sNotifier = new QSocketNotifier(sSignalPipe[0], QSocketNotifier::Read);
	QObject::connect(sNotifier, &QSocketNotifier::activated, sNotifier, [this] {
		char buffer[16];
		bool caught = false;
		while (read(sSignalPipe[0], buffer, sizeof(buffer)) > 0)
			caught = true;
		// One quit, however many kinds of signal asked for it.
		if (caught && !sQuitPosted && !IsQuitting())
			sQuitPosted = PostMessage(B_QUIT_REQUESTED) == B_OK;
	});

	struct sigaction action = {};
	action.sa_handler = on_session_signal;
	action.sa_flags = SA_RESTART;
	sigemptyset(&action.sa_mask);
	for (int i = 0; i < kSignalCount; i++) {
		sCaught[i] = false;
		if (sigaction(kSessionSignals[i], NULL, &sPrevious[i]) != 0)
			continue;
		// Ignored by whoever started us (nohup, a shell's background job): it stays so.
		if (sPrevious[i].sa_handler == SIG_IGN)
			continue;
		sCaught[i] = sigaction(kSessionSignals[i], &action, NULL) == 0;
	}
}

void BApplication::_ReleaseSessionEnd()
{
	if (sCatcher != this)
		return;
	for (int i = 0; i < kSignalCount; i++) {
		if (sCaught[i])
			sigaction(kSessionSignals[i], &sPrevious[i], NULL);
	}
	delete sNotifier;
	sNotifier = nullptr;
	close(sSignalPipe[0]);
	close(sSignalPipe[1]);
	sSignalPipe[0] = sSignalPipe[1] = -1;
	sCatcher = NULL;
}

void BApplication::_QuitAtExit()
{
	BApplication* app = be_app;
	// Only an exit from inside the running loop on the GUI thread, which is where the
	// toolkit ends the process once the display connection is lost, leaves a quit undone.
	if (app == NULL || !app->fRunning || app->IsQuitting() || !IsGuiThread())
		return;
	StopServingDisplay();
	if (!app->Lock())
		return;
	BMessage quit(B_QUIT_REQUESTED);
	app->DispatchMessage(&quit, app);
	app->Unlock();
}
