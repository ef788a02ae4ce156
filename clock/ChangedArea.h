/* What changed between two frames of the face: the clock shows only that part again. */
#ifndef CHANGED_AREA_H
#define CHANGED_AREA_H

#include <Rect.h>

class BBitmap;

// The smallest rectangle (in pixels from the first) holding every pixel of the part within
// in which two 8-bit bitmaps differ; false when they are alike there. Bitmaps of other sizes
// differ everywhere.
bool changed_area(const BBitmap* shown, const BBitmap* next, BRect within, BRect* area);

// Copies that rectangle of one 8-bit bitmap into another of the same size.
void copy_area(const BBitmap* from, BBitmap* to, BRect area);

#endif
