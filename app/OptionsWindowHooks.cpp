// How a clock view reaches its options window: the hooks the program image installs.
#include "OptionsWindow.h"

#include "MorphodromeView.h"

namespace {

// The options window the view had shown, locked, while it is still open for the view; NULL
// otherwise. Closing clears the view's flag before the window goes, so a flag still set
// under the lock means the looper locked is that window, not a newer one at the same
// address. A view made from an archive may have the flag without any window.
OptionsWindow* lock_own_window(MorphodromeView* view, BWindow* last)
{
	if (last == NULL || !view->OptionsWindowOpen())
		return NULL;
	// Safe on a window that has gone: it then fails without touching it.
	if (!last->Lock())
		return NULL;
	OptionsWindow* window = dynamic_cast<OptionsWindow*>(last);
	if (window != NULL && view->OptionsWindowOpen() && window->ClockView() == view)
		return window;
	last->Unlock();
	return NULL;
}

BWindow* show_options(MorphodromeView* view, BWindow* last, BPoint where)
{
	if (OptionsWindow* open = lock_own_window(view, last)) {
		open->MoveToAndShow(where.x, where.y);
		open->Unlock();
		return open;
	}
	OptionsWindow* made = new OptionsWindow(view, view->ArmyTime(), view->ButtonOneShowsDate());
	made->MoveToAndShow(where.x, where.y);
	return made;
}

// Waits for a call into the view in progress on the window's thread (it holds its lock for
// each), then detaches the view and quits.
void close_options(MorphodromeView* view, BWindow* last)
{
	if (OptionsWindow* open = lock_own_window(view, last)) {
		open->DetachView();
		open->Quit();
	}
}

}  // namespace

void OptionsWindow::InstallForClockViews()
{
	MorphodromeView::SetOptionsWindowHooks({show_options, close_options});
}
