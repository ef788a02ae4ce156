#include "TermCaps.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

TermCaps caps_from(const char* colorTerm, const char* term, const char* codeset)
{
	TermCaps caps;
	if (colorTerm != NULL
		&& (strcasecmp(colorTerm, "truecolor") == 0 || strcasecmp(colorTerm, "24bit") == 0))
		caps.depth = ColorDepth::kTrueColor;
	else if (term != NULL && strstr(term, "256color") != NULL)
		caps.depth = ColorDepth::k256;
	// glibc names it "UTF-8"; other C libraries may spell it without the hyphen.
	caps.utf8 = codeset != NULL
		&& (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
	return caps;
}

TermCaps detect_caps()
{
	// LC_ALL, LC_CTYPE and LANG, in that order, as the C library reads them.
	setlocale(LC_CTYPE, "");
	return caps_from(getenv("COLORTERM"), getenv("TERM"), nl_langinfo(CODESET));
}
