#include "HalfCellReference.h"

#include <FaceFit.h>

#include <Bitmap.h>

#include <cmath>
#include <map>

namespace {

// The pixels along one side whose centres fall in each half-cell, or the pixel under the
// half-cell's centre where none does.
std::vector<std::vector<int32>> pixels_of_cells(int32 pixels, int32 cells)
{
	std::vector<std::vector<int32>> owned(cells);
	for (int32 p = 0; p < pixels; p++)
		owned[(int32)std::floor((p + 0.5) * cells / pixels)].push_back(p);
	for (int32 c = 0; c < cells; c++) {
		if (owned[c].empty())
			owned[c].push_back((int32)std::floor((c + 0.5) * pixels / cells));
	}
	return owned;
}

}  // namespace

std::vector<uint8> reference_half_cells(const BBitmap& face, uint8 background, int32 width,
	int32 height)
{
	const uint8* bits = (const uint8*)face.Bits();
	const auto columns = pixels_of_cells(face.Width(), width);
	const auto rows = pixels_of_cells(face.Height(), height);
	std::vector<uint8> result((size_t)width * height, background);
	for (int32 cy = 0; cy < height; cy++) {
		for (int32 cx = 0; cx < width; cx++) {
			std::map<uint8, int32> counts;
			for (int32 y : rows[cy]) {
				for (int32 x : columns[cx])
					counts[bits[y * face.BytesPerRow() + x]]++;
			}
			int32 best = 0;
			// The map runs by entry, so of equal counts the lower entry comes first.
			for (auto [entry, count] : counts) {
				if (entry != background && count > best) {
					result[(size_t)cy * width + cx] = entry;
					best = count;
				}
			}
		}
	}
	return result;
}

std::vector<uint8> reference_window(const BBitmap& face, uint8 background, const FaceFit& fit)
{
	std::vector<uint8> window((size_t)fit.columns * fit.rows * 2, background);
	const std::vector<uint8> cells = reference_half_cells(face, background, fit.width,
		fit.height);
	for (int32 y = 0; y < fit.height; y++) {
		for (int32 x = 0; x < fit.width; x++) {
			window[(size_t)(fit.top + y) * fit.columns + fit.left + x]
				= cells[(size_t)y * fit.width + x];
		}
	}
	return window;
}
