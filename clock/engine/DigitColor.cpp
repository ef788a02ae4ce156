#include "DigitColor.h"

#include <ColorMap.h>

#include <cmath>

namespace {

// A component's share of the light, undoing the sRGB transfer curve.
double linear(uint8 component)
{
	const double c = component / 255.0;
	return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(const rgb_color& c)
{
	return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}  // namespace

double contrast_ratio(const rgb_color& a, const rgb_color& b)
{
	const double la = relative_luminance(a);
	const double lb = relative_luminance(b);
	return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

uint8 digit_index_for(uint8 background)
{
	const uint8 inverse = inverted_index(background);
	const rgb_color behind = color_for_index(background);
	if (contrast_ratio(color_for_index(inverse), behind) >= kLeastDigitContrast)
		return inverse;
	const uint8 black = index_for_color(0, 0, 0);
	const uint8 white = index_for_color(255, 255, 255);
	return contrast_ratio(color_for_index(white), behind)
		> contrast_ratio(color_for_index(black), behind) ? white : black;
}
