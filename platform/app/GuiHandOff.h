/* Handing work to the GUI thread. That thread plays the display server: only it touches Qt
   objects. Loopers reach it by queued calls; it never blocks on a looper, it only waits while
   running Qt events. */
#ifndef _GUI_HAND_OFF_H
#define _GUI_HAND_OFF_H

#include <OS.h>

#include <functional>

namespace BPrivate {

// True on the thread that runs the toolkit's application object.
bool IsGuiThread();

// The application starts the queue of GUI work on the GUI thread and stops it (running what
// is left) before Qt goes.
void StartGuiQueue();
void StopGuiQueue();

// Runs fn later on the GUI thread, after everything posted before it, even when the caller
// is the GUI thread itself (so that one order holds for all callers). Dropped when there is
// no application.
void PostToGui(std::function<void()> fn);

// Runs fn on the GUI thread and returns once it has run: at once on the GUI thread, else
// after everything posted before it. False when it did not run: there is no application,
// or the display went while the caller waited (fn then never runs). Not from a thread that
// the GUI waits for.
bool RunOnGui(const std::function<void()>& fn);

// On the GUI thread: keeps running Qt events until done() holds or the timeout passes; false
// on timeout. Other threads change what done() reads and call WakeGui().
bool PumpUntil(const std::function<bool()>& done, bigtime_t timeout = B_INFINITE_TIMEOUT);

// Makes a PumpUntil in progress look at its condition again. Any thread.
void WakeGui();

// The display has gone (the process is ending without it): from now on PumpUntil only
// waits, running no Qt events, which would end the process once more.
void StopServingDisplay();

}

#endif
