/*
 * Each function passes change_in_transaction a callback that picks, value by value, between what
 * the reloaded set holds and what the clock holds, then writes the pick even if it equals the
 * stored one. Failures are only printed, as neither function returns a status. Both callers hold
 * gSettingsLock around the call.
 */
#include "QuitSettings.h"

#include <ChangeInTransaction.h>
#include <TypeConstants.h>

#include <cstdio>
#include <cstring>

namespace {

// The flag the quit stores: the set's, unless the clock changed it.
bool
flag_to_store(PrefSet* set, bool reloaded, const char* key, bool loaded, bool now)
{
	// Only the end values are compared, so a flag switched and switched back counts as unchanged:
	// loaded false, now false, stored true gives true.
	bool stored;
	if (reloaded && now == loaded && read_stored_flag(set, key, &stored))
		return stored;
	return now;
}

}  // namespace

void
store_frame_at_quit(PrefSet* set, const char* key, BRect loaded, BRect now)
{
	TransactionSteps steps = change_in_transaction(set, ReloadFailure::kChangeAsLoaded,
		[&](PrefSet* reloadedSet, bool reloaded) {
			BRect frame = now;
			BRect stored;
			// Without a successful reload, a matching frame and a readable stored one, frame stays
			// the window's own.
			if (reloaded && now == loaded && read_stored_frame(reloadedSet, key, &stored))
				frame = stored;
			status_t status = PREFSetData(reloadedSet, key, &frame, sizeof(frame),
				B_RECT_TYPE);
			if (status != B_OK)
				puts("Cannot set frame");
			return status;
		});
	if (steps.save != B_OK)
		puts("Cannot save settings");
}

void
store_options_at_quit(PrefSet* set, const ViewOptions& loaded, const ViewOptions& now)
{
	TransactionSteps steps = change_in_transaction(set, ReloadFailure::kChangeAsLoaded,
		[&](PrefSet* reloadedSet, bool reloaded) {
			char color[kStoredColorNameSize];
			// The order matters: the read comes last and fills color itself, so the copy runs only
			// when the clock's name must win.
			if (!reloaded || strcmp(now.colorName, loaded.colorName) != 0
				|| !read_stored_string(reloadedSet, kColorNameKey, color, sizeof(color)))
				copy_cut(color, now.colorName, sizeof(color));
			if (store_color_name(reloadedSet, color) != B_OK)
				puts("Cannot set backgroundColor");
			if (store_flag(reloadedSet, kArmyTimeKey, flag_to_store(reloadedSet, reloaded,
					kArmyTimeKey, loaded.armyTime, now.armyTime)) != B_OK)
				puts("Cannot save ArmyTimeFlag");
			if (store_flag(reloadedSet, kButtonOneShowsDateKey, flag_to_store(reloadedSet,
					reloaded, kButtonOneShowsDateKey, loaded.buttonOneShowsDate,
					now.buttonOneShowsDate)) != B_OK)
				puts("Cannot save ButtonOneShowsDate");
			// Saved whatever storing the options gave.
			return B_OK;
		});
	if (steps.save != B_OK)
		puts("Cannot save settings");
}
