/*
 * Reads three settings into a snapshot and compares two snapshots, putting just the differences
 * into a message. An option missing or unreadable in the newer snapshot counts as unchanged, so
 * its default is not sent.
 */
#include "StoredOptions.h"

#include <cstring>

StoredOptions
read_stored_options(PrefSet* set)
{
	StoredOptions options;
	options.hasColor = read_stored_string(set, kColorNameKey, options.color,
		sizeof(options.color));
	options.hasArmyTime = read_stored_flag(set, kArmyTimeKey, &options.armyTime);
	options.hasButtonOneShowsDate = read_stored_flag(set, kButtonOneShowsDateKey,
		&options.buttonOneShowsDate);
	return options;
}

bool
add_changed_options(const StoredOptions& before, const StoredOptions& now, BMessage* message)
{
	bool changed = false;
	if (now.hasColor && (!before.hasColor || strcmp(now.color, before.color) != 0)) {
		message->AddString(kColorNameKey, now.color);
		changed = true;
	}
	// If before had no flag and now holds false, both armyTime fields are equal, yet false is
	// added.
	if (now.hasArmyTime && (!before.hasArmyTime || now.armyTime != before.armyTime)) {
		message->AddBool(kArmyTimeKey, now.armyTime);
		changed = true;
	}
	if (now.hasButtonOneShowsDate && (!before.hasButtonOneShowsDate
			|| now.buttonOneShowsDate != before.buttonOneShowsDate)) {
		message->AddBool(kButtonOneShowsDateKey, now.buttonOneShowsDate);
		changed = true;
	}
	return changed;
}
