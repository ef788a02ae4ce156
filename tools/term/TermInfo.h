/* What the terminal's terminfo entry says about moving the cursor, read through ncurses'
   terminfo library. */
#ifndef TERM_INFO_H
#define TERM_INFO_H

enum class CursorAddressing {
	kYes,
	kNo,		// the entry has no cursor addressing (cup)
	kNoEntry	// no entry of that name on this machine, or no terminfo database
};

// For the terminal type named (TERM's value), as terminfo finds it (TERMINFO, ~/.terminfo,
// TERMINFO_DIRS, the system's directories).
CursorAddressing cursor_addressing(const char* term);

#endif
