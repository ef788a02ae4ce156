/*
 * Plain data types for colours, pixel formats, the 8-bit colour map, fill patterns and drawing
 * modes, shared by the bitmap, colour-map and painting code.
 */
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

typedef struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
} rgb_color;

typedef enum {
	B_NO_COLOR_SPACE = 0x0000,
	B_GRAY8 = 0x0002,
	B_CMAP8 = 0x0004,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008
} color_space;

#define B_TRANSPARENT_MAGIC_CMAP8 0xff
#define B_TRANSPARENT_8_BIT 0xff

typedef struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
} color_map;

typedef struct pattern {
	/* One byte per row; Painter takes bit 0x80 as the leftmost pixel. */
	uint8 data[8];
} pattern;

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

typedef enum {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
} drawing_mode;

#endif
