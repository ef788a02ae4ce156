#include "TerminalSignals.h"

#include "Terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int sPipe[2] = {-1, -1};

// The quit signals and SIGTSTP interrupt a write that the terminal holds up (their
// handlers do not restart it); a resize or a continue restarts it.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kRestartingSignals[] = {SIGWINCH, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP};
struct sigaction sPrevious[NSIG];
std::atomic<int> sTimesCaught[NSIG];

void on_event(int signal)
{
	const int saved = errno;
	const char byte = (char)signal;
	// A full pipe already holds a wake-up; losing a repeat of a signal is harmless.
	ssize_t ignored = write(sPipe[1], &byte, 1);
	(void)ignored;
	errno = saved;
}

void on_quit(int signal)
{
	// The same signal again while the quit runs (waiting for the settings file, say):
	// whoever sent it will not wait. Another kind does not count, as a session manager
	// may send two at once.
	if (sTimesCaught[signal].fetch_add(1) > 0) {
		restore_terminal_from_signal();
		struct sigaction action = {};
		action.sa_handler = SIG_DFL;
		sigaction(signal, &action, NULL);
		raise(signal);
		return;
	}
	on_event(signal);
}

void on_crash(int signal, siginfo_t* info, void*)
{
	restore_terminal_from_signal();
	sigaction(signal, &sPrevious[signal], NULL);
	// A fault comes back when the instruction runs again, and reaches the previous
	// handler with its own details; anything else is raised again.
	const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE
		|| signal == SIGILL || signal == SIGTRAP;
	if (!fault || info == NULL || info->si_code <= 0)
		raise(signal);
}

bool set_handler(int signal, void (*handler)(int), int flags)
{
	struct sigaction action = {};
	action.sa_handler = handler;
	action.sa_flags = flags;
	sigemptyset(&action.sa_mask);
	return sigaction(signal, &action, NULL) == 0;
}

}  // namespace

bool install_terminal_signals()
{
	if (sPipe[0] < 0 && pipe2(sPipe, O_NONBLOCK | O_CLOEXEC) != 0)
		return false;
	for (int signal : kQuitSignals) {
		// Ignored by whoever started us (nohup): it stays so.
		struct sigaction previous;
		if (sigaction(signal, NULL, &previous) == 0 && previous.sa_handler != SIG_IGN)
			set_handler(signal, on_quit, 0);
	}
	set_handler(SIGTSTP, on_event, 0);
	for (int signal : kRestartingSignals)
		set_handler(signal, on_event, SA_RESTART);
	for (int signal : kCrashSignals) {
		struct sigaction action = {};
		action.sa_sigaction = on_crash;
		action.sa_flags = SA_SIGINFO;
		sigemptyset(&action.sa_mask);
		sigaction(signal, &action, &sPrevious[signal]);
	}
	return true;
}

int terminal_signal_fd()
{
	return sPipe[0];
}

int take_terminal_signal()
{
	char byte;
	if (sPipe[0] < 0 || read(sPipe[0], &byte, 1) != 1)
		return 0;
	return (unsigned char)byte;
}

void end_by_signal(int signal)
{
	set_handler(signal, SIG_DFL, 0);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, signal);
	sigprocmask(SIG_UNBLOCK, &set, NULL);
	raise(signal);
}
