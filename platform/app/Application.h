/* The application: one per process, a looper whose messages are dispatched on the main
   thread inside Run(), which also runs the Qt event loop (the display server). */
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Messenger.h>

#include <atomic>
#include <string>

class BWindow;

namespace BPrivate {
class LaunchListener;
}

class BApplication : public BLooper {
public:
	// On the main thread, before any window. The signature should begin with
	// "application/" (else InitCheck gives B_BAD_VALUE). With no display to reach, the
	// application runs without one (Qt's offscreen platform) rather than aborting; call
	// DisplayAvailable() first to tell the user instead.
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	// Windows still open are quit (without asking) and the Qt application is deleted.
	virtual ~BApplication();

	status_t InitCheck() const;
	const char* Signature() const;

	// Whether a display can be reached: from QT_QPA_PLATFORM when set, else DISPLAY or
	// WAYLAND_DISPLAY. Under Wayland with XWayland (both variables set) the application
	// uses X11, because there windows go where they are asked to.
	static bool DisplayAvailable();
	// Whether the windows are shown by a Wayland compositor, without X: the compositor
	// then places them itself and tells no program where they are, and X11's window
	// types and hints do not exist. Before the first application, what it would use.
	static bool DisplayIsWayland();
	// Why no window could be shown, as one line for the user ("No display (neither
	// DISPLAY nor WAYLAND_DISPLAY is set)", "Cannot reach the X display :1", "Cannot reach
	// the Wayland display wayland-1"), or empty when one can: the X server or compositor
	// to be used is also asked whether it answers. For a program that would rather say so
	// than run without a display.
	static std::string DisplayProblem();

	// How many arguments the option of the toolkit or of a session manager at argument
	// takes, itself included: 2 for "-display NAME" or "-session ID", 1 for "-reverse" or
	// "-style=NAME" (one dash or two), 0 when it is none of theirs.
	static int32 ToolkitOptionLength(const char* argument);
	// Hands the toolkit's options among the program's arguments on to the toolkit when
	// the first application is made (call it before); "-display" and "-platform" also set
	// DISPLAY and QT_QPA_PLATFORM, so that DisplayAvailable and child processes agree.
	static void SetToolkitArguments(int32 argc, const char* const* argv);

	// Runs the event loop on the calling (main) thread until the application quits.
	// ReadyToRun comes first, before any message queued until then. The end of a desktop
	// session quits it as a B_QUIT_REQUESTED does: SIGTERM, SIGHUP or SIGINT (those not
	// ignored when the application was made) post one, and the same signal once more ends
	// the process at once (another kind does not: systemd follows SIGTERM with SIGHUP);
	// when the toolkit ends the process because the display connection was lost (exit
	// status 1), the quit runs first, within that exit.
	virtual thread_id Run();
	// Any thread. Ends Run's loop; the windows are not asked.
	virtual void Quit();
	// The default asks each window in turn, on this thread with the window locked: the
	// first window that answers false keeps the application running (windows asked before
	// it have quit already); true when all have quit.
	virtual bool QuitRequested();
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AboutRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

protected:
	virtual void MessageQueued();

private:
	friend class BWindow;

	void _Init(const char* signature, status_t* error);
	void _Drain();
	// SessionEnd.cpp: the signals and the exit of a session's end.
	void _CatchSessionEnd();
	void _ReleaseSessionEnd();
	static void _QuitAtExit();
	static void _AddWindow(BWindow* window);
	static void _RemoveWindow(BWindow* window);
	// B_SILENT_RELAUNCH: another start of this application brings its windows forward.
	void _ActivateWindows();

	std::string fSignature;
	status_t fInitStatus;
	bool fOwnsQt;
	uint64 fInstance;
	std::atomic<bool> fDrainScheduled;
	bool fDraining;
	std::atomic<bool> fRunning;
	// Takes other processes' launches when this process claimed the signature.
	BPrivate::LaunchListener* fLaunchListener;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
