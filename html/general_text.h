// A double to a number of significant digits, byte for byte as printf's
// "%.*g" or "%#.*g" writes it, at a tenth of its cost.
#ifndef BIASCHK_HTML_GENERAL_TEXT_H_
#define BIASCHK_HTML_GENERAL_TEXT_H_

#include <cstddef>

// The most significant digits GeneralText writes: a double's 17 tell it
// apart from every other.
constexpr int kGeneralTextMostDigits = 17;

// The room GeneralText needs, its longest text included:
// "-0.00012345678901234567" or "-1.2345678901234567e-308".
constexpr std::size_t kGeneralTextRoom = 40;

// Writes value to precision significant digits (1 to kGeneralTextMostDigits;
// more are taken as that many) as the C standard has "%#.*g" (trailingZeros)
// or "%.*g" write it: rounded to nearest from the exact binary
// value, ties to even; the fixed form for a power of ten of its first digit
// from -4 to precision - 1, the exponent form ("e+XX", two digits at least)
// otherwise; without trailingZeros the zeros ending the digits after the
// point left off, and the point with them. Writes no NUL; returns the length.
std::size_t GeneralText(char* text, double value, int precision, bool trailingZeros);

#endif  // BIASCHK_HTML_GENERAL_TEXT_H_
