/* Where the clock face goes in a terminal window. Each character cell shows two half-cells,
   one above the other, so a half-cell is about square and the face keeps its shape when one
   half-cell stands for one square of its pixels. */
#ifndef FACE_FIT_H
#define FACE_FIT_H

#include <SupportDefs.h>

// The face's size in pixels: the clock's 224 x 64 frame, both edges included.
constexpr int32 kFacePixelWidth = 225;
constexpr int32 kFacePixelHeight = 65;

struct FaceFit {
	// The window, in cells.
	int32 columns = 0;
	int32 rows = 0;
	// False when the face would be less than 50 half-cells across or 14 down (about two
	// ninths of its pixels); the digits are not readable then, and the window shows a
	// message instead.
	bool readable = false;
	// The face in half-cells: width across (one per column), height down (two per row),
	// and its left-top half-cell, centred in the window.
	int32 width = 0;
	int32 height = 0;
	int32 left = 0;
	int32 top = 0;
};

// The largest face that fits a window of that many cells, at the same scale across and down.
FaceFit fit_face(int32 columns, int32 rows);

#endif
