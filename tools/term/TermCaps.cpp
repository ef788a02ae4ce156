/*
 * Turns the terminal type, locale and colour variables into a TermCaps. detect_caps gathers the
 * values, and caps_from decides from its argument alone.
 */
#include "TermCaps.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

TermCaps caps_from(const TermEnvironment& environment)
{
	const char* colorTerm = environment.colorTerm;
	const char* term = environment.term;
	const char* codeset = environment.codeset;
	TermCaps caps;
	if (colorTerm != NULL
		&& (strcasecmp(colorTerm, "truecolor") == 0 || strcasecmp(colorTerm, "24bit") == 0))
		caps.depth = ColorDepth::kTrueColor;
	else if (term != NULL && strstr(term, "256color") != NULL)
		caps.depth = ColorDepth::k256;
	// glibc names it "UTF-8"; other C libraries may spell it without the hyphen.
	caps.utf8 = codeset != NULL
		&& (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
	caps.cursor = term != NULL && term[0] != '\0' && strcmp(term, "dumb") != 0
		&& environment.addressing != CursorAddressing::kNo;
	const char* noColor = environment.noColor;
	// Comes last to override the depth chosen above: COLORTERM=truecolor with TERM=dumb ends as
	// kNone.
	if ((noColor != NULL && noColor[0] != '\0') || !caps.cursor)
		caps.depth = ColorDepth::kNone;
	return caps;
}

TermCaps detect_caps()
{
	// LC_ALL, LC_CTYPE and LANG, in that order, as the C library reads them.
	setlocale(LC_CTYPE, "");
	TermEnvironment environment;
	environment.colorTerm = getenv("COLORTERM");
	environment.term = getenv("TERM");
	// Needs the setlocale call above: a program starts in the "C" locale, whose character set is
	// not UTF-8.
	environment.codeset = nl_langinfo(CODESET);
	environment.noColor = getenv("NO_COLOR");
	// Without a terminal type there is nothing to look up; addressing stays kNoEntry, and
	// caps_from denies the cursor because of term.
	if (environment.term != NULL && environment.term[0] != '\0')
		environment.addressing = cursor_addressing(environment.term);
	return caps_from(environment);
}
