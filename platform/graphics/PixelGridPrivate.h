// Coordinates are floats that name pixel centres at whole numbers; a pixel is the nearest
// whole number, halves rounding up.
#ifndef _PIXEL_GRID_PRIVATE_H
#define _PIXEL_GRID_PRIVATE_H

#include <SupportDefs.h>

#include <cmath>

namespace BPrivate {

inline int32 RoundToPixel(float value)
{
	return (int32)std::floor(value + 0.5f);
}

}  // namespace BPrivate

#endif
