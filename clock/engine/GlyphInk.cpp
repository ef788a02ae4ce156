#include "GlyphInk.h"

namespace {

constexpr int32 kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

}  // namespace

std::vector<bool> ink_of_coverage(const std::vector<uint8>& coverage, int32 width,
	int32 height)
{
	const size_t count = (size_t)width * height;
	std::vector<bool> ink(count, false);
	for (size_t i = 0; i < count && i < coverage.size(); i++)
		ink[i] = coverage[i] >= kSolidCoverage;

	auto inkAt = [&](int32 x, int32 y) {
		return x >= 0 && x < width && y >= 0 && y < height && ink[(size_t)y * width + x];
	};
	auto sides = [&](int32 x, int32 y) {
		int32 n = 0;
		for (const auto& side : kSides)
			n += inkAt(x + side[0], y + side[1]);
		return n;
	};
	// Taking a pixel off can leave a neighbour with one side: look at those again.
	std::vector<int32> pending;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			if (inkAt(x, y) && sides(x, y) < 2)
				pending.push_back(y * width + x);
		}
	}
	while (!pending.empty()) {
		const int32 x = pending.back() % width, y = pending.back() / width;
		pending.pop_back();
		if (!inkAt(x, y) || sides(x, y) >= 2)
			continue;
		ink[(size_t)y * width + x] = false;
		for (const auto& side : kSides) {
			if (inkAt(x + side[0], y + side[1]))
				pending.push_back((y + side[1]) * width + x + side[0]);
		}
	}
	return ink;
}
