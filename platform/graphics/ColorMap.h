/* The 8-bit system colour map as plain tables: the palette, the entry nearest to a colour
   and the inverse of each entry. Each table is built once on its first use and never changed,
   so any thread may use it, with or without a display; BScreen shows the same map. */
#ifndef _COLOR_MAP_H
#define _COLOR_MAP_H

#include <GraphicsDefs.h>

// index_map holds, for each 15-bit colour (red in bits 14..10), the nearest entry of its
// 5-bit components shifted left by 3; inversion_map the entry nearest to the inverse of each.
// The whole map is built at the first call; the functions below do without it.
const color_map* system_colors();

// The entry nearest to the exact colour, ties to the lower index. Not quantised to 15 bits:
// every grey 0..255 is looked up as itself.
uint8 index_for_color(uint8 red, uint8 green, uint8 blue);
// The entry nearest to the inverse of the entry's colour.
uint8 inverted_index(uint8 index);
// The entry's colour.
rgb_color color_for_index(uint8 index);

#endif
