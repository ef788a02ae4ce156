/* What the clock stores at quit, into its set as the file holds it by then: each of its own
   values is the clock's when this process changed it since the set was loaded (or the file
   holds no usable value of it), and otherwise the file's, set again so that the values keep
   their order; every other value stays as other programs stored it. When the file cannot be
   read again, the clock's values go into the set as loaded, as they always did. Each part
   writes the messages of its quit. */
#ifndef QUIT_SETTINGS_H
#define QUIT_SETTINGS_H

#include "StoredSettings.h"

#include <Rect.h>

// The clock view's options as the quit stores them.
struct ViewOptions {
	char colorName[kStoredColorNameSize] = {};
	bool armyTime = false;
	bool buttonOneShowsDate = false;
};

// The main window's part: its frame under key, then the save. loaded is the frame the set
// held at start (where the window stood, when it held none).
void store_frame_at_quit(PrefSet* set, const char* key, BRect loaded, BRect now);

// The application's part: the three options, then the save, whatever storing them gave.
// loaded holds the options as read at start (the defaults for those absent), and those the
// view took from the set since.
void store_options_at_quit(PrefSet* set, const ViewOptions& loaded, const ViewOptions& now);

#endif
