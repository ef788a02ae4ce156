// A press on the clock: the date for a moment, or the options window at the pointer, which
// the application provides.
#include "MorphodromeView.h"

#include <OS.h>

namespace {

MorphodromeView::OptionsWindowHooks sOptionsWindowHooks = {NULL, NULL};

}

void MorphodromeView::SetOptionsWindowHooks(const OptionsWindowHooks& hooks)
{
	sOptionsWindowHooks = hooks;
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
	if (sOptionsWindowHooks.show != NULL)
		optionsWindow = sOptionsWindowHooks.show(this, optionsWindow, ConvertToScreen(where));
}

void MorphodromeView::CloseOptionsWindow()
{
	if (sOptionsWindowHooks.close != NULL)
		sOptionsWindowHooks.close(this, optionsWindow);
}
