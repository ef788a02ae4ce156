/*
 * Lays the clock face, or a short message, into the window's grid of cells. Resize stores the fit
 * and the pixel spans, and Compose reuses them for each frame until the next Resize. The grid
 * returned is a member, so the next Compose overwrites what the reference shows.
 */
#include "FaceCells.h"

#include <cstring>

const char kTooSmallMessage[] = "Terminal too small";

void FaceCells::Resize(int32 columns, int32 rows)
{
	fFit = fit_face(columns, rows);
	if (fFit.readable) {
		fAcross = PixelSpans(kFacePixelWidth, fFit.width);
		fDown = PixelSpans(kFacePixelHeight, fFit.height);
	}
}

const CellGrid& FaceCells::Compose(const BBitmap& face, uint8 background, uint8 digit)
{
	Cell blank;
	blank.top = blank.bottom = background;
	fGrid.Reset(fFit.columns, fFit.rows, blank);
	if (fGrid.cells.empty())
		return fGrid;

	if (!fFit.readable) {
		// Centred on the middle row, cut to the width.
		const int32 length = (int32)strlen(kTooSmallMessage);
		const int32 shown = length < fGrid.columns ? length : fGrid.columns;
		const int32 left = (fGrid.columns - shown) / 2;
		for (int32 i = 0; i < shown; i++) {
			Cell& cell = fGrid.At(left + i, fGrid.rows / 2);
			cell.top = digit;
			cell.text = kTooSmallMessage[i];
		}
		return fGrid;
	}

	sample_half_cells(face, background, fAcross, fDown, &fHalfCells);
	for (int32 y = 0; y < fHalfCells.height; y++) {
		// Two half-rows make a row: half-row 4 is the top of row 2, half-row 5 its bottom. An odd
		// fFit.top starts the face in the lower half of a cell.
		const int32 halfRow = fFit.top + y;
		for (int32 x = 0; x < fHalfCells.width; x++) {
			Cell& cell = fGrid.At(fFit.left + x, halfRow / 2);
			(halfRow % 2 == 0 ? cell.top : cell.bottom) = fHalfCells.At(x, y);
		}
	}
	return fGrid;
}
