/* The half-cell rule the plain way, to hold the terminal clock's model against: every face
   pixel is given to the half-cell its centre falls in, counted there, and each half-cell
   takes its most common entry other than the background. */
#ifndef HALF_CELL_REFERENCE_H
#define HALF_CELL_REFERENCE_H

#include <SupportDefs.h>

#include <vector>

class BBitmap;
struct FaceFit;

// Entries of width x height half-cells covering the whole bitmap, row by row.
std::vector<uint8> reference_half_cells(const BBitmap& face, uint8 background, int32 width,
	int32 height);

// The whole window as the fit places the face: fit.columns x (2 x fit.rows) half-cells,
// the background around the face.
std::vector<uint8> reference_window(const BBitmap& face, uint8 background, const FaceFit& fit);

#endif
