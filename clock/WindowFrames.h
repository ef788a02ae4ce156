/* The frames of the clocks that share a window, shown together. Each clock's Clocker hands
   in what its tick made (a frame, or nothing: a pause, a tick that only moves the sequence
   on), and the round is shown once every clock of the window has handed in since the last
   showing: by the Clocker that completes it, holding the window's lock once, in one view
   transaction, so that one batch goes to the display. No Clocker waits for another: one
   that hands in again before the round is complete (the others are late) shows the round as
   it is, and the late ones go with the next. */
#ifndef WINDOW_FRAMES_H
#define WINDOW_FRAMES_H

#include <SupportDefs.h>

#include <memory>
#include <mutex>
#include <vector>

class BWindow;
class MorphodromeView;

class WindowFrames {
public:
	explicit WindowFrames(BWindow* window) : fWindow(window) {}

	// A Clocker's view has handed in its tick; a view's first hand-in makes it one of the
	// round's. True when the caller is to Show the round.
	bool HandIn(MorphodromeView* view, bool frame);
	// With the window locked: the view leaves (it leaves the window, or goes). True when
	// the round is complete without it, for the caller to Show.
	bool Leave(MorphodromeView* view);
	// Shows what every clock of the window has handed in and the window has not shown.
	void Show();

	// What a view is to the round, kept in the view, under the round's lock: whether it
	// hands in here, and the round it last did.
	struct Place {
		bool member = false;
		uint64 round = 0;
	};

private:
	// The round is over: the next begins.
	bool EndRound();

	BWindow* const fWindow;
	// Taken by every Clocker of the window at about the same moment, for a few counts.
	std::mutex fLock;
	// The clocks that hand in here; how many have since the last showing, and whether a
	// frame came among that. A view whose place holds fRound has handed in.
	std::vector<MorphodromeView*> fViews;
	size_t fHandedIn = 0;
	uint64 fRound = 1;
	bool fFrames = false;
};

#endif
