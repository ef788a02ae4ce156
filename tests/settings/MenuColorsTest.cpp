// Stepping through the menu's colours, as the terminal clock's key does.
#include "MenuColors.h"

#include <gtest/gtest.h>

#include <string>

TEST(MenuColorsTest, EachColourIsFollowedByTheNextInMenuOrder)
{
	const struct {
		const char* name;
		const char* next;
	} cases[] = {
		{"White", "CadetBlue"},
		{"DeepPink", "Red"},
		{"Black", "Magenta"},
		{"Yellow", "White"},	// the last comes back to the first
		{"Blue", "White"},	// a colour of the table that the menu does not offer
		{"black", "White"},	// names are matched exactly
		{"", "White"},
		{nullptr, "White"},
	};
	for (const auto& c : cases)
		EXPECT_STREQ(next_menu_color(c.name), c.next) << (c.name ? c.name : "NULL");

	// Nine steps from any offered colour come back to it.
	for (int32 i = 0; i < kMenuColorCount; i++) {
		const char* name = menuColorNames[i];
		for (int32 step = 0; step < kMenuColorCount; step++)
			name = next_menu_color(name);
		EXPECT_STREQ(name, menuColorNames[i]);
	}
}
