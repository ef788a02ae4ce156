#include "DecimalTextPrivate.h"

#include <charconv>
#include <cmath>

namespace BPrivate {

std::string DecimalText(double value, int decimals)
{
	if (std::isnan(value))
		return std::signbit(value) ? "-nan" : "nan";
	// The largest double has 309 digits before the point.
	char text[320 + 64];
	if (decimals < 0)
		decimals = 0;
	if (decimals > 64)
		decimals = 64;
	std::to_chars_result result = std::to_chars(text, text + sizeof(text), value,
		std::chars_format::fixed, decimals);
	return std::string(text, result.ptr);
}

}  // namespace BPrivate
