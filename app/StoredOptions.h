/* The clock's three options as its set holds them, and what changed from one reading of the
   set to the next: what another program changed is applied, and nothing else, so that a
   change the user made in the options window and has not stored yet stays. */
#ifndef STORED_OPTIONS_H
#define STORED_OPTIONS_H

#include "StoredSettings.h"

#include <Message.h>

struct StoredOptions {
	bool hasColor = false;
	char color[kStoredColorNameSize] = {};
	bool hasArmyTime = false;
	bool armyTime = false;
	bool hasButtonOneShowsDate = false;
	bool buttonOneShowsDate = false;
};

// The options the set holds now, each read as the start-up reads it.
StoredOptions read_stored_options(PrefSet* set);

// Adds to message, under the options' keys, each option of now that is there and differs
// from before. False when there is none.
bool add_changed_options(const StoredOptions& before, const StoredOptions& now,
	BMessage* message);

#endif
