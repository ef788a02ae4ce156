/* The colour the digits take on a background: the screen's inverse of the background's
   entry, unless that inverse stands out from it too little to be read (a mid grey is its own
   inverse); then black or white, whichever stands out more. */
#ifndef DIGIT_COLOR_H
#define DIGIT_COLOR_H

#include <GraphicsDefs.h>

// The least contrast ratio at which the inverse is kept. Below it a grey's inverse is at
// most 16 levels from it, and other colours differ from their inverse mostly in hue, which is
// lost on a reader who cannot tell red from green.
constexpr double kLeastDigitContrast = 1.5;

// The contrast ratio of two colours as the web's accessibility guidelines define it, from
// their relative luminance: 1 for two colours of equal luminance up to 21 for black and white.
double contrast_ratio(const rgb_color& a, const rgb_color& b);

// The colour-map entry the digits take on the background entry.
uint8 digit_index_for(uint8 background);

#endif
