// The clock's life: set-up with its dragger and "Clocker" thread, the thread's loop, and
// showing each frame in the window, together with the window's other clocks.
#include "MorphodromeView.h"

#include "ChangedArea.h"
#include "TickSchedule.h"
#include "WindowFrames.h"

#include <Bitmap.h>
#include <Dragger.h>
#include <Window.h>

#include <utility>
#include <vector>

namespace {

// The view whose loop runs on this thread: its Draw calls are ticks, all others redraws.
thread_local const MorphodromeView* tTickingView = NULL;

}

void MorphodromeView::InitFunc(BRect frame, const char* name, bool optionsOpen, bool army,
	bool showsDate)
{
	InitClock(frame, name, optionsOpen, army, showsDate, FaceClock::System());
}

void MorphodromeView::InitClock(BRect frame, const char* name, bool optionsOpen, bool army,
	bool showsDate, FaceClock clock)
{
	// The sequencer's pause makes no frame: the window's other clocks need not wait for it.
	clock.sleep = [this, sleep = std::move(clock.sleep)](bigtime_t microseconds) {
		if (OnClockThread()) {
			paused = true;
			HandIn(false);
			// Its frame belongs to the next tick, whose time the pause takes.
			slot += kTickPeriod;
		}
		sleep(microseconds);
	};
	InitFace(frame, name, optionsOpen, army, showsDate, std::move(clock));

	// Redraws copy the last frame over the whole view, so the window need not erase it.
	SetViewColor(B_TRANSPARENT_COLOR);

	BRect handle = frame;
	handle.OffsetTo(0, 0);
	handle.left = handle.right - 7;
	handle.top = handle.bottom - 7;
	AddChild(new BDragger(handle, this, B_FOLLOW_NONE, B_WILL_DRAW));

	clockSem = create_sem(1, "clock sem");
	clockThread = spawn_thread(_run_clock, "Clocker", B_NORMAL_PRIORITY, this);
	resume_thread(clockThread);
}

int32 MorphodromeView::_run_clock(void* view)
{
	static_cast<MorphodromeView*>(view)->MyGoFunc();
	return 0;
}

int32 MorphodromeView::MyGoFunc()
{
	const MorphodromeView* outer = tTickingView;
	tTickingView = this;
	status_t status;
	bigtime_t tick = -1;
	catchingUp = false;
	while ((status = acquire_sem(clockSem)) == B_OK) {
		paused = false;
		slot = tick >= 0 ? tick : system_time();
		Draw(BRect(0, 0, -1, -1));
		// The pause took this tick's time and the next one's: that one comes at once.
		catchingUp = paused;
		bigtime_t now = system_time();
		tick = next_tick(tick, now, real_time_clock_usecs() - now);
		snooze_until(tick, B_SYSTEM_TIMEBASE);
		release_sem(clockSem);
	}
	tTickingView = outer;
	return status;
}

bool MorphodromeView::OnClockThread() const
{
	return tTickingView == this;
}

void MorphodromeView::AttachedToWindow()
{
	BWindow* window = Window();
	clockWindow.store(window);
	// The window's clocks show their frames together: this one joins the others'.
	std::shared_ptr<WindowFrames> frames;
	std::vector<BView*> views;
	for (int32 i = 0; i < window->CountChildren(); i++)
		views.push_back(window->ChildAt(i));
	while (!views.empty() && frames == nullptr) {
		BView* view = views.back();
		views.pop_back();
		if (MorphodromeView* clock = dynamic_cast<MorphodromeView*>(view); clock != this
				&& clock != NULL) {
			std::lock_guard<std::mutex> guard(clock->frameLock);
			frames = clock->windowFrames;
		}
		for (int32 i = 0; i < view->CountChildren(); i++)
			views.push_back(view->ChildAt(i));
	}
	if (frames == nullptr)
		frames = std::make_shared<WindowFrames>(window);
	{
		std::lock_guard<std::mutex> guard(frameLock);
		windowFrames = frames;
	}
	BView::AttachedToWindow();
}

void MorphodromeView::DetachedFromWindow()
{
	LeaveWindowFrames();
	clockWindow.store(NULL);
	BView::DetachedFromWindow();
}

void MorphodromeView::LeaveWindowFrames()
{
	std::shared_ptr<WindowFrames> frames;
	bool show = false;
	{
		std::lock_guard<std::mutex> guard(frameLock);
		frames.swap(windowFrames);
		if (frames != nullptr)
			show = frames->Leave(this);
	}
	if (show)
		frames->Show();
}

void MorphodromeView::ShowFrame()
{
	// What changed: searched for only where the face painted.
	const BBitmap* frame = face->BackBuffer();
	BRect changed;
	for (int32 i = 0; i < face->CountChangedAreas(); i++) {
		BRect part;
		if (changed_area(lastFrame, frame, face->ChangedAreaAt(i), &part))
			changed = changed.IsValid() ? changed | part : part;
	}
	if (changed.IsValid()) {
		std::lock_guard<std::mutex> guard(frameLock);
		copy_area(frame, lastFrame, changed);
		unshown = unshown.IsValid() ? unshown | changed : changed;
	}
	if (OnClockThread()) {
		HandIn(changed.IsValid());
		return;
	}
	// A face ticked by whoever holds it shows its frame at once.
	BWindow* window = clockWindow.load();
	if (window == NULL || !window->Lock())
		return;
	// The view may have left the window while this thread waited for its lock.
	if (Window() == window) {
		window->BeginViewTransaction();
		ShowUnshown();
		window->EndViewTransaction();
	}
	window->Unlock();
}

void MorphodromeView::HandIn(bool frame)
{
	std::shared_ptr<WindowFrames> frames;
	bool show = false;
	{
		// Under the view's lock, so that the view cannot leave its window's clocks between.
		std::lock_guard<std::mutex> guard(frameLock);
		frames = windowFrames;
		if (frames != nullptr)
			show = frames->HandIn(this, slot, frame);
	}
	if (show)
		frames->Show();
}

void MorphodromeView::ShowUnshown()
{
	BRect area;
	{
		std::lock_guard<std::mutex> guard(frameLock);
		if (!unshown.IsValid())
			return;
		area = unshown;
		unshown = BRect();
		copy_area(lastFrame, shownBuffer, area);
	}
	DrawBitmap(shownBuffer, area, area);
}

void MorphodromeView::ShowLastFrame()
{
	// The window holds its lock around Draw, and shownBuffer changes only under that lock.
	if (Window() == NULL || shownBuffer == NULL)
		return;
	{
		std::lock_guard<std::mutex> guard(frameLock);
		if (unshown.IsValid()) {
			copy_area(lastFrame, shownBuffer, unshown);
			unshown = BRect();
		}
	}
	DrawBitmap(shownBuffer, B_ORIGIN);
}
