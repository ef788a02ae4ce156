#include "QuitOnSignal.h"

#include <AppDefs.h>
#include <Application.h>

#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

sigset_t quit_signals()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	return signals;
}

}  // namespace

void BlockQuitSignals()
{
	sigset_t signals = quit_signals();
	pthread_sigmask(SIG_BLOCK, &signals, NULL);
}

void QuitOnSignals()
{
	// A copy: it stays safe to use once the application is gone.
	BMessenger application = be_app_messenger;
	std::thread([application] {
		sigset_t signals = quit_signals();
		int signal;
		while (sigwait(&signals, &signal) == 0)
			application.SendMessage(B_QUIT_REQUESTED);
	}).detach();
}
