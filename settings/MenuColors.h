/* The background colours the clock offers by name, in the order its menus show them; each
   is a row of the clock's colour table. */
#ifndef MENU_COLORS_H
#define MENU_COLORS_H

#include <SupportDefs.h>

extern const char* const menuColorNames[];
extern const int32 kMenuColorCount;

// The colour after name in the menu's order, back to the first after the last; the first
// for a name the menu does not offer.
const char* next_menu_color(const char* name);

#endif
