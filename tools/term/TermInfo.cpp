#include "TermInfo.h"

#include <unistd.h>

// Last: they define macros for the curses calls and every capability name.
#include <curses.h>
#include <term.h>

CursorAddressing cursor_addressing(const char* term)
{
	int found = 0;
	// With a place for the result, setupterm prints nothing and never exits.
	if (setupterm(term, STDOUT_FILENO, &found) != OK || found != 1 || cur_term == NULL)
		return CursorAddressing::kNoEntry;
	// NULL when absent or cancelled, -1 when cup were not a string capability.
	const char* address = tigetstr("cup");
	const CursorAddressing addressing = address != NULL && address != (const char*)-1
		? CursorAddressing::kYes : CursorAddressing::kNo;
	del_curterm(cur_term);
	return addressing;
}
