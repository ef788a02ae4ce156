#include "WindowFrames.h"

#include "MorphodromeView.h"
#include "TickSchedule.h"

#include <Window.h>

#include <algorithm>

namespace {

// How long a tick's frames wait for the window's late clocks: half the way to the next.
constexpr bigtime_t kLateAfter = kTickPeriod / 2;
// A second without a tick, and the thread sleeps until a frame waits again.
constexpr bigtime_t kIdleAfter = 1000000;

}  // namespace

WindowFrames::WindowFrames(BWindow* window)
	: fWindow(window)
{
}

WindowFrames::~WindowFrames()
{
	// Interrupts whatever it waits for, the window's lock among them, and waits for its end.
	if (fLateThread >= 0)
		kill_thread(fLateThread);
	if (fIdleSem >= 0)
		delete_sem(fIdleSem);
}

bool WindowFrames::HandIn(MorphodromeView* view, bigtime_t slot, bool frame)
{
	bool show = false;
	bool wake = false;
	{
		std::lock_guard<std::mutex> guard(fLock);
		Place& place = view->framesPlace;
		if (!place.member) {
			place.member = true;
			fViews.push_back(view);
			if (fViews.size() == 2 && fLateThread < 0) {
				fIdleSem = create_sem(0, "frames idle");
				fIdle = true;
				fLateThread = spawn_thread(_show_late, "late frames", B_NORMAL_PRIORITY, this);
				resume_thread(fLateThread);
			}
		}
		// The clocks' schedules agree to within microseconds, not to the microsecond.
		if (slot > fSlot + kTickPeriod / 2) {
			// A new tick: what the last one left waiting goes now, with this one.
			show = fWaiting;
			fSlot = slot;
			fTick++;
			fHandedIn = 0;
			fWaiting = false;
		}
		if (slot > fSlot - kTickPeriod / 2 && place.tick != fTick) {
			place.tick = fTick;
			fHandedIn++;
		}
		fWaiting = fWaiting || frame;
		if (fWaiting && fHandedIn >= fViews.size())
			show = true;
		if (show) {
			fWaiting = false;
		} else if (fWaiting && fIdle && fLateThread >= 0) {
			fIdle = false;
			wake = true;
		}
	}
	if (wake)
		release_sem(fIdleSem);
	return show;
}

bool WindowFrames::Leave(MorphodromeView* view)
{
	std::lock_guard<std::mutex> guard(fLock);
	Place& place = view->framesPlace;
	if (!place.member)
		return false;
	fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
	if (place.tick == fTick)
		fHandedIn--;
	place = Place();
	if (!fWaiting || fViews.empty() || fHandedIn < fViews.size())
		return false;
	fWaiting = false;
	return true;
}

void WindowFrames::Show()
{
	// Fails once the window is being destroyed, or this thread has been killed.
	if (!fWindow->Lock())
		return;
	// Views leave only with the window locked: all of these are in it.
	std::vector<MorphodromeView*> views;
	{
		std::lock_guard<std::mutex> guard(fLock);
		views = fViews;
	}
	fWindow->BeginViewTransaction();
	for (MorphodromeView* view : views)
		view->ShowUnshown();
	fWindow->EndViewTransaction();
	fWindow->Unlock();
}

int32 WindowFrames::_show_late(void* frames)
{
	static_cast<WindowFrames*>(frames)->ShowLate();
	return 0;
}

void WindowFrames::ShowLate()
{
	// When to look next, or -1: once a frame waits.
	bigtime_t look = -1;
	for (;;) {
		if (look < 0) {
			if (acquire_sem(fIdleSem) != B_OK)
				return;
			std::lock_guard<std::mutex> guard(fLock);
			look = fSlot + kLateAfter;
		}
		if (snooze_until(look, B_SYSTEM_TIMEBASE) != B_OK)
			return;
		bool show = false;
		{
			std::lock_guard<std::mutex> guard(fLock);
			const bigtime_t now = system_time();
			const bigtime_t late = fSlot + kLateAfter;
			if (fWaiting && late <= now) {
				fWaiting = false;
				show = true;
			}
			// Each tick is looked at halfway to the next, while the clocks tick.
			if (late > now) {
				look = late;
			} else if (now - fSlot > kIdleAfter) {
				look = -1;
				fIdle = true;
			} else {
				look += kTickPeriod;
			}
		}
		if (show)
			Show();
	}
}
