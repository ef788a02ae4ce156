#ifndef _SYSTEM_PALETTE_H
#define _SYSTEM_PALETTE_H

#include <GraphicsDefs.h>

// Index 255 is the transparent magic index: white with alpha 0.
extern const rgb_color kSystemPalette[256];

#endif
