/* The clock view: the engine's face (ClockFace.h) in a window, a new frame about every
   100 ms from its own "Clocker" thread, with a dragger, the About box and the options window
   a press opens. */
#ifndef MORPHODROME_VIEW_H
#define MORPHODROME_VIEW_H

#include <OS.h>
#include <View.h>

#include "ClockFace.h"
#include "FaceClock.h"
#include "WindowFrames.h"

#include <atomic>
#include <memory>
#include <mutex>

class BBitmap;
class BWindow;

class MorphodromeView : public BView {
public:
	// The clock: with its dragger, and its own "Clocker" thread that draws a frame about
	// every 100 ms from the moment it is made, in a window or not.
	MorphodromeView(BRect frame, const char* colorName, bool armyTime,
		bool buttonOneShowsDate);
	// Who ticks a face that goes by a clock of its own.
	enum Ticks {
		// Whoever holds the view calls Draw for each tick; it runs no thread.
		kTickedByHolder,
		// Its own Clocker, as the clock's does (tests give it the seconds to show).
		kTickedByClocker
	};
	// The face going by the given clock. The frame is the view's and the back buffer's;
	// the name goes through SetNumberColor's lookup. Needs no window.
	MorphodromeView(BRect frame, const char* colorName, bool armyTime,
		bool buttonOneShowsDate, FaceClock clock, Ticks ticks);
	// Ends the Clocker (interrupting whatever it waits for) before anything is freed, and
	// closes an options window that is still open, so that it never reaches this view.
	virtual ~MorphodromeView();

	// Replicants. The archive constructor reads the options Archive wrote; a missing flag
	// is false, a missing colour name empty, a name too long for colorName is cut, and
	// unusable bounds give the usual 224 x 64 face.
	explicit MorphodromeView(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;
	// NULL for an archive of another class, or (errno B_BAD_VALUE) one whose bounds or
	// frame cannot make a view.
	static BArchivable* Instantiate(BMessage* archive);
	// Why Instantiate would refuse the archive, or NULL when it would not.
	static const char* ArchiveProblem(BMessage* archive);
	// Limits on an archived size (both edges counted) and on any archived coordinate.
	static constexpr float kMinReplicantSide = 8;
	static constexpr float kMaxReplicantSide = 4096;
	static constexpr float kMaxReplicantCoordinate = 16384;

	// Sets up the clock: the face, the dragger in the bottom-right 8 x 8 corner, the
	// "clock sem" and the running Clocker thread.
	void InitFunc(BRect frame, const char* colorName, bool optionsWindowOpen, bool armyTime,
		bool buttonOneShowsDate);

	// One tick: fill, advance the sequencer, paint the morph, then show the back buffer
	// when the view is in a window; a screen reader reads the text of each new second.
	// Called by the window for a redraw, it only shows the last frame again: ticks belong
	// to the Clocker thread.
	virtual void Draw(BRect updateRect);
	// A primary press alone with the date option shows the date from the next second; any
	// other press opens this view's options window at the pointer, or moves it there.
	virtual void MouseDown(BPoint where);
	// Keep the window the Clocker shows its frames in: it reads it without the lock.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	// B_ABOUT_REQUESTED shows the About box; its answer "adbd" with "which" 1 ("Webpage")
	// asks the web browser to open the home page.
	virtual void MessageReceived(BMessage* message);
	// Shows the About box without waiting for it.
	void AboutRequested();

	// The Clocker's loop: take "clock sem", Draw, sleep to the next tenth of a second,
	// release; it ends when an acquire fails. MyGoFunc runs it on the calling thread and
	// returns that status. The tick after the sequencer's pause comes at once; its frame
	// would replace the pause's before it could be seen, so it only moves the sequence on.
	static int32 _run_clock(void* view);
	int32 MyGoFunc();
	thread_id ClockThread() const { return clockThread; }
	// Whoever holds it keeps the Clocker between two frames (tests look at a settled one).
	sem_id ClockSem() const { return clockSem; }

	void SetArmyTime(bool armyTime);
	void SetButtonOneShowsDate(bool showsDate);
	void SetOptionsWindowFlag(bool open);
	// Makes name the background colour (cut to 127 bytes) and derives both indices.
	void SetNumberColor(const char* name);
	// Copies the colour name, NUL-terminated and cut to size - 1 bytes.
	void GetColorName(char* buffer, size_t size) const;
	bool ArmyTime() const { return face->ArmyTime(); }
	bool ButtonOneShowsDate() const { return buttonOneShowsDate.load(); }
	bool OptionsWindowOpen() const { return optionsWindowOpen.load(); }

	// The face the view shows: its texts, progress, display state, colours and pixels.
	ClockFace& Face() const { return *face; }

	// The options window a press opens lives with the application, which installs these
	// before it makes views (a replicant host gets them with the program image). Without
	// them such a press does nothing. Both run on the view's window thread and get the
	// window the view last had shown, or NULL; it may have gone since.
	struct OptionsWindowHooks {
		// Shows the view's options window at the screen point, a new one unless last is
		// still open for this view; returns the window shown.
		BWindow* (*show)(MorphodromeView* view, BWindow* last, BPoint where);
		// Closes last if it is still open for this view, so that it never reaches the view.
		void (*close)(MorphodromeView* view, BWindow* last);
	};
	static void SetOptionsWindowHooks(const OptionsWindowHooks& hooks);

private:
	friend class WindowFrames;

	// InitFunc going by the given clock.
	void InitClock(BRect frame, const char* colorName, bool optionsWindowOpen, bool armyTime,
		bool buttonOneShowsDate, FaceClock clock);
	// Steps 1 to 7 of the set-up, shared by the clock and the threadless face.
	void InitFace(BRect frame, const char* colorName, bool optionsWindowOpen, bool armyTime,
		bool buttonOneShowsDate, FaceClock clock);
	// The new frame: kept as the newest, with what changed in it; the Clocker hands it in
	// to the window's clocks, any other thread that ticks shows it at once.
	void ShowFrame();
	// The Clocker's tick, with a frame or none, handed in to the window's clocks.
	void HandIn(bool frame);
	// With the window locked: shows what of the newest frame the window has not shown.
	void ShowUnshown();
	// A redraw the window asks for: the newest frame, whole.
	void ShowLastFrame();
	// On the window thread, the window locked: the view leaves its window's clocks.
	void LeaveWindowFrames();
	bool OnClockThread() const;
	void CloseOptionsWindow();

	// The option fields are shared between the window, options-window and Clocker threads:
	// atomics for the flags; the face keeps its own.
	sem_id clockSem = -1;
	thread_id clockThread = -1;
	std::unique_ptr<ClockFace> face;
	BWindow* optionsWindow = NULL;
	std::atomic<bool> optionsWindowOpen{false};
	std::atomic<bool> buttonOneShowsDate{false};

	// The newest frame, which only the ticking thread writes, and the part of it the window
	// has not shown; the clocks of the view's window. Under frameLock, taken after the
	// window's lock and the window's pixels, never before.
	std::mutex frameLock;
	BBitmap* lastFrame = NULL;
	BRect unshown;
	std::shared_ptr<WindowFrames> windowFrames;
	// The view's place in the window's round, which that keeps.
	WindowFrames::Place framesPlace;
	// The frame the window shows, written with the window locked: a redraw the window asks
	// for copies it again while the Clocker may be painting the face.
	BBitmap* shownBuffer = NULL;
	// Window(), as the Clocker may read it; Window() itself changes under the window's lock.
	std::atomic<BWindow*> clockWindow{NULL};
	// The ticking thread's: the second whose text a screen reader was last given; the time
	// this tick was due, whether it paused, and whether it is the one that comes at once
	// after a pause.
	time_t spokenSecond = 0;
	bigtime_t slot = -1;
	bool paused = false;
	bool catchingUp = false;
};

#endif
