/* What the terminal can show: how many colours, whether the locale lets us write the
   half-block characters (UTF-8) or only ASCII, and whether it can move the cursor. */
#ifndef TERM_CAPS_H
#define TERM_CAPS_H

#include "TermInfo.h"

#include <cstddef>

enum class ColorDepth {
	kTrueColor,	// 24-bit colour
	k256,		// the xterm palette of 256
	k8,			// the eight colours every terminal has, the Linux console's
	kNone		// no colour at all: ink in the terminal's own colours, plain text
};

struct TermCaps {
	ColorDepth depth = ColorDepth::k8;
	bool utf8 = false;
	// The running clock needs it; a frame printed once does not.
	bool cursor = true;

	bool operator==(const TermCaps&) const = default;
};

// What the capabilities come from; NULL where unset.
struct TermEnvironment {
	const char* colorTerm = NULL;	// COLORTERM
	const char* term = NULL;		// TERM
	const char* codeset = NULL;		// the locale's character set
	// What TERM's terminfo entry says.
	CursorAddressing addressing = CursorAddressing::kNoEntry;
	const char* noColor = NULL;		// NO_COLOR
};

// COLORTERM "truecolor" or "24bit" gives 24 bits, else a TERM naming "256color" gives 256
// colours, else 8; half-blocks only in a UTF-8 locale. The cursor cannot move with TERM
// unset, empty or "dumb", nor where its entry lacks cursor addressing; a TERM that has no
// entry here is taken at its word, as the terminals that bring their own entry (kitty's,
// foot's) are often missing one on the machines they log in to. No colour where NO_COLOR
// holds anything (an empty one counts as unset, as no-color.org has it), nor on a terminal
// that cannot move the cursor, which gets plain text.
TermCaps caps_from(const TermEnvironment& environment);

// The same from this process's environment and terminfo; sets the character-type locale
// from the environment.
TermCaps detect_caps();

#endif
