/* What the terminal can show: how many colours, and whether the locale lets us write the
   half-block characters (UTF-8) or only ASCII. */
#ifndef TERM_CAPS_H
#define TERM_CAPS_H

enum class ColorDepth {
	kTrueColor,	// 24-bit colour
	k256,		// the xterm palette of 256
	k8			// the eight colours every terminal has, the Linux console's
};

struct TermCaps {
	ColorDepth depth = ColorDepth::k8;
	bool utf8 = false;

	bool operator==(const TermCaps&) const = default;
};

// From the values of COLORTERM and TERM and the locale's character set (NULL where unset):
// COLORTERM "truecolor" or "24bit" gives 24 bits, else a TERM naming "256color" gives 256
// colours, else 8; half-blocks only in a UTF-8 locale.
TermCaps caps_from(const char* colorTerm, const char* term, const char* codeset);

// The same from this process's environment; sets the character-type locale from it.
TermCaps detect_caps();

#endif
