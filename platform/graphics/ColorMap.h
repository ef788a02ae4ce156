/* The 8-bit system colour map as plain tables: the palette, the entry nearest to a colour
   and the inverse of each entry. Built once on first use and never changed, so any thread may
   use it, with or without a display; BScreen shows the same map. */
#ifndef _COLOR_MAP_H
#define _COLOR_MAP_H

#include <GraphicsDefs.h>

// index_map holds, for each 15-bit colour (red in bits 14..10), the nearest entry of its
// 5-bit components shifted left by 3; inversion_map the entry nearest to the inverse of each.
const color_map* system_colors();

// The entry nearest to the exact colour, ties to the lower index. Not quantised to 15 bits:
// every grey 0..255 is looked up as itself.
uint8 index_for_color(uint8 red, uint8 green, uint8 blue);

#endif
