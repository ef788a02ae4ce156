/* Live settings. With "followChanges" true in its set, the clock listens to the set and
   applies what other programs save in it. The listener's callback, on the listener's
   thread, only posts kStoredSettingsChanged to the application; the application reloads
   the set on its own thread and posts the options that changed (kApplyStoredOptions) to
   the main window, which sets them on its clock view on its own thread and has an open
   options window show them. */
#ifndef SETTINGS_FOLLOWER_H
#define SETTINGS_FOLLOWER_H

#include <Messenger.h>
#include <libprefs.h>

class MorphodromeView;

enum {
	kStoredSettingsChanged = 'schg',
	kApplyStoredOptions = 'sopt'
};

// How often a followed set's file is looked at, unless the environment's "POLL_INTERVAL"
// says: a change shows within a second.
constexpr bigtime_t kFollowPeriod = 500000;

// Whether the set holds "followChanges" as true.
bool follows_changes(PrefSet* set);

// Starts the set's listener, which posts kStoredSettingsChanged to target for each save.
// The target is read by the listener until the set's end stops it: not to be called while
// another set is followed.
status_t follow_changes(PrefSet* set, const BMessenger& target);

// On the view's window thread: sets the options a kApplyStoredOptions message holds, and
// has an options window that edits the view show them.
void apply_stored_options(MorphodromeView* view, BMessage* message);

#endif
