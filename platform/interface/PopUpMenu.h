#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Shows the menu with its left-top at the screen point, as the items are now.
	// async: returns NULL at once; when deliversMessage, a chosen item's message goes to
	// the item's target as Invoke sends it, even if menu and item are gone by then (an
	// item without a target sends nothing). Otherwise Go waits until the menu closes and
	// returns the chosen item (NULL for none), invoked first when deliversMessage; not
	// from a thread that the GUI waits for. openAnyway is recorded only: the menu stays
	// open until the user chooses or clicks elsewhere.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
};

#endif
