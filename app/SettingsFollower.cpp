#include "SettingsFollower.h"

#include "MorphodromeView.h"
#include "OptionsWindow.h"
#include "StoredSettings.h"

#include <Application.h>
#include <Message.h>

#include <cstdlib>

namespace {

// Read by the listener's thread, which only the set's end stops: it outlives the
// application object, and stays unchanged while a listener runs.
BMessenger sFollower;

void
post_change(PrefSet*, void*)
{
	sFollower.SendMessage(kStoredSettingsChanged);
}

}	// namespace

bool
follows_changes(PrefSet* set)
{
	bool follow = false;
	return read_stored_flag(set, kFollowChangesKey, &follow) && follow;
}

status_t
follow_changes(PrefSet* set, const BMessenger& target)
{
	sFollower = target;
	if (getenv("POLL_INTERVAL") == NULL)
		__atomic_store_n(&POLL_INTERVAL, kFollowPeriod, __ATOMIC_RELAXED);
	return PREFListen(set, post_change, NULL);
}

void
apply_stored_options(MorphodromeView* view, BMessage* message)
{
	const char* color;
	if (message->FindString(kColorNameKey, &color) == B_OK)
		view->SetNumberColor(color);
	bool flag;
	if (message->FindBool(kArmyTimeKey, &flag) == B_OK)
		view->SetArmyTime(flag);
	if (message->FindBool(kButtonOneShowsDateKey, &flag) == B_OK)
		view->SetButtonOneShowsDate(flag);

	// Only an options window of this view acts on it; other windows ignore the code.
	BMessage show(OptionsWindow::kShowViewOptions);
	show.AddPointer("view", view);
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		// A messenger tells a window that went meanwhile without touching it.
		BMessenger(NULL, be_app->WindowAt(i)).SendMessage(&show);
	}
}
