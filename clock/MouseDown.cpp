// A press on the clock: the date for a moment, or the options window at the pointer.
#include "MorphodromeView.h"

#include "OptionsWindow.h"

#include <OS.h>

namespace {

// The options window this view made, locked, while it is still open; NULL otherwise.
// Closing clears the view's flag before the window goes, so with the lock held a flag
// that is still set means the looper locked is that window and not a newer one at the same
// address. A view made from an archive may have the flag without any window.
OptionsWindow* lock_own_window(MorphodromeView* view, OptionsWindow* window)
{
	if (window == NULL || !view->OptionsWindowOpen())
		return NULL;
	if (!window->Lock())
		return NULL;
	if (view->OptionsWindowOpen() && window->ClockView() == view)
		return window;
	window->Unlock();
	return NULL;
}

}

void MorphodromeView::MouseDown(BPoint where)
{
	// Gives a press of two buttons time to arrive whole before the buttons are read.
	snooze(20000);
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	if (buttonOneShowsDate.load() && buttons == B_PRIMARY_MOUSE_BUTTON) {
		face->SetDisplayState(kStateDate);
		return;
	}

	BPoint screen = ConvertToScreen(where);
	if (OptionsWindow* open = lock_own_window(this, optionsWindow)) {
		open->MoveToAndShow(screen.x, screen.y);
		open->Unlock();
		return;
	}
	optionsWindow = new OptionsWindow(this, face->ArmyTime(), buttonOneShowsDate.load());
	optionsWindow->MoveToAndShow(screen.x, screen.y);
}
