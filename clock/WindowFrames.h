/* The frames of the clocks that share a window, shown together, once a tick. The clocks tick
   on one schedule (TickSchedule.h), and each Clocker hands in what its tick made (a frame,
   or nothing: the sequencer's pause) with the time the tick was due. When every clock of the
   window has handed in for that tick, the Clocker that completes it shows them all, holding
   the window's lock once, in one view transaction, so that one batch goes to the display.
   No Clocker waits for another: halfway to the next tick, whatever has been handed in is
   shown anyway (by a thread of the window's clocks, once there are two), and a late clock's
   frame goes with the next showing. */
#ifndef WINDOW_FRAMES_H
#define WINDOW_FRAMES_H

#include <OS.h>

#include <mutex>
#include <vector>

class BWindow;
class MorphodromeView;

class WindowFrames {
public:
	explicit WindowFrames(BWindow* window);
	// Ends the thread that shows late ticks.
	~WindowFrames();

	// A Clocker's view hands in its tick that was due at slot; a view's first hand-in makes
	// it one of the window's clocks. True when the caller is to Show.
	bool HandIn(MorphodromeView* view, bigtime_t slot, bool frame);
	// With the window locked: the view leaves (it leaves the window, or goes). True when
	// what is handed in is complete without it, for the caller to Show.
	bool Leave(MorphodromeView* view);
	// Shows what every clock of the window has handed in and the window has not shown.
	void Show();

	// What a view is to the window's clocks, kept in the view, under their lock: whether
	// it hands in here, and the tick it last did.
	struct Place {
		bool member = false;
		uint64 tick = 0;
	};

private:
	static int32 _show_late(void* frames);
	void ShowLate();

	BWindow* const fWindow;
	// Taken by every Clocker of the window at about the same moment, for a few counts.
	std::mutex fLock;
	std::vector<MorphodromeView*> fViews;
	// The tick handed in for (when it was due, and its count), how many clocks have, and
	// whether a frame is waiting.
	bigtime_t fSlot = -1;
	uint64 fTick = 1;
	size_t fHandedIn = 0;
	bool fWaiting = false;
	// The thread that shows late ticks, started with the second clock; it sleeps on
	// fIdleSem while no frame waits.
	thread_id fLateThread = -1;
	sem_id fIdleSem = -1;
	bool fIdle = false;
};

#endif
