/* The clock face as a terminal window's cells: fitted to the window, brought to half-cells
   by the half-cell rule, centred on the background; or, in a window too small for it, a
   short message. */
#ifndef FACE_CELLS_H
#define FACE_CELLS_H

#include "CellGrid.h"
#include "FaceFit.h"
#include "HalfCells.h"

class BBitmap;

// Shown instead of the face when the window is too small for it.
extern const char kTooSmallMessage[];

class FaceCells {
public:
	// Refits the face to a window of that many cells.
	void Resize(int32 columns, int32 rows);
	const FaceFit& Fit() const { return fFit; }

	// The window's cells for the face's back buffer, whose background entry is background;
	// the message is written in digit on the background.
	const CellGrid& Compose(const BBitmap& face, uint8 background, uint8 digit);

private:
	FaceFit fFit;
	PixelSpans fAcross;
	PixelSpans fDown;
	HalfCellImage fHalfCells;
	CellGrid fGrid;
};

#endif
