/* Numbers with a fixed count of decimals, written alike in every locale: printf's "%f" takes
   its decimal point from LC_NUMERIC, which the toolkit sets from the user's environment, so
   a German desktop would read "50,0" where every other reads "50.0". */
#ifndef _DECIMAL_TEXT_PRIVATE_H
#define _DECIMAL_TEXT_PRIVATE_H

#include <string>

namespace BPrivate {

// As printf's "%.*f" writes value in the C locale: '.' before the decimals, rounded alike,
// "inf", "-inf", "nan" and "-nan" for the values that have no digits.
std::string DecimalText(double value, int decimals);

}  // namespace BPrivate

#endif
