#include "FaceFit.h"

namespace {

// Any smaller, and the colons and the digits' narrow strokes run together.
constexpr int32 kMinimumWidth = 50;
constexpr int32 kMinimumHeight = 14;

// a x b / c rounded to the nearest integer; all three positive.
int32 scaled(int32 a, int32 b, int32 c)
{
	return (int32)(((int64)a * b * 2 + c) / ((int64)c * 2));
}

}  // namespace

FaceFit fit_face(int32 columns, int32 rows)
{
	FaceFit fit;
	fit.columns = columns > 0 ? columns : 0;
	fit.rows = rows > 0 ? rows : 0;
	const int32 halfRows = fit.rows * 2;
	if (fit.columns == 0 || halfRows == 0)
		return fit;
	// Whichever side runs out first sets the scale; rounding the other side cannot take it
	// past the window, as the exact size is already within it.
	if ((int64)fit.columns * kFacePixelHeight <= (int64)halfRows * kFacePixelWidth) {
		fit.width = fit.columns;
		fit.height = scaled(fit.columns, kFacePixelHeight, kFacePixelWidth);
	} else {
		fit.height = halfRows;
		fit.width = scaled(halfRows, kFacePixelWidth, kFacePixelHeight);
	}
	fit.readable = fit.width >= kMinimumWidth && fit.height >= kMinimumHeight;
	fit.left = (fit.columns - fit.width) / 2;
	fit.top = (halfRows - fit.height) / 2;
	return fit;
}
