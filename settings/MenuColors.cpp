/*
 * Finds a name by exact, case-sensitive match and steps through the table cyclically.
 */
#include "MenuColors.h"

#include <cstring>

const char* const menuColorNames[] = {
	"White", "CadetBlue", "DarkKhaki", "DeepPink", "Red", "Black", "Magenta", "Orange",
	"Yellow",
};
const int32 kMenuColorCount = sizeof(menuColorNames) / sizeof(menuColorNames[0]);

const char* next_menu_color(const char* name)
{
	for (int32 i = 0; name != NULL && i < kMenuColorCount; i++) {
		// "Yellow" at 8 gives (8 + 1) % 9 = 0, "White".
		if (strcmp(menuColorNames[i], name) == 0)
			return menuColorNames[(i + 1) % kMenuColorCount];
	}
	return menuColorNames[0];
}
