/*
 * Answers colour lookups from the one system colour map, so the window given to the constructor is
 * ignored and the object holds no state.
 */
#include <Screen.h>

#include <ColorMap.h>

BScreen::BScreen(BWindow*)
{
}

BScreen::~BScreen()
{
}

const color_map* BScreen::ColorMap() const
{
	return system_colors();
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8) const
{
	return index_for_color(red, green, blue);
}

uint8 BScreen::IndexForColor(rgb_color color) const
{
	return IndexForColor(color.red, color.green, color.blue, color.alpha);
}

rgb_color BScreen::ColorForIndex(uint8 index) const
{
	return color_for_index(index);
}

uint8 BScreen::InvertIndex(uint8 index) const
{
	return inverted_index(index);
}
