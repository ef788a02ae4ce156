// The clock's life: set-up with its dragger and "Clocker" thread, the thread's loop, and
// showing each frame in the window.
#include "MorphodromeView.h"

#include "ChangedArea.h"
#include "TickSchedule.h"

#include <Bitmap.h>
#include <Dragger.h>
#include <Window.h>

#include <cstring>
#include <utility>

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
	InitFace(frame, name, optionsOpen, army, showsDate, std::move(clock));

	// What the window shows until the first frame: the background.
	shownBuffer = new BBitmap(frame, B_CMAP8, false, false);
	if (shownBuffer->Bits() != NULL)
		memset(shownBuffer->Bits(), face->BackgroundIndex(), shownBuffer->BitsLength());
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
	while ((status = acquire_sem(clockSem)) == B_OK) {
		Draw(BRect(0, 0, -1, -1));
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
	clockWindow.store(Window());
	BView::AttachedToWindow();
}

void MorphodromeView::DetachedFromWindow()
{
	clockWindow.store(NULL);
	BView::DetachedFromWindow();
}

void MorphodromeView::ShowFrame()
{
	BWindow* window = clockWindow.load();
	if (window == NULL)
		return;
	// Fails while the window is being destroyed, or once this thread has been killed:
	// the destructor holds the lock and waits for this thread to end.
	if (!window->Lock())
		return;
	// The view may have left the window while this thread waited for its lock.
	if (Window() != window) {
		window->Unlock();
		return;
	}
	const BBitmap* frame = face->BackBuffer();
	if (shownBuffer != NULL) {
		// Only what changed is shown again: between morphs, nothing; in most seconds, the
		// seconds' digits. Redraws the window asks for copy shownBuffer whole.
		BRect changed;
		if (changed_area(shownBuffer, frame, &changed)) {
			copy_area(frame, shownBuffer, changed);
			DrawBitmap(shownBuffer, changed, changed);
		}
	} else {
		DrawBitmap(frame, B_ORIGIN);
	}
	window->Unlock();
}

void MorphodromeView::ShowLastFrame()
{
	// The window holds its lock around Draw, and the Clocker writes shownBuffer only
	// under that lock.
	if (Window() != NULL && shownBuffer != NULL)
		DrawBitmap(shownBuffer, B_ORIGIN);
}
