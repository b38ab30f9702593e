// The fixed-point text of a figure with three decimals, right-aligned in a
// field, exactly as the C library's "%W.3lf" writes it, in most cases without
// a pass through its formatter: that conversion costs more than the rest of
// writing a report line. The same for up to three decimals unpadded, for
// the page's "%.Nf".
#ifndef BIASCHK_TEXT_THREE_DECIMALS_H_
#define BIASCHK_TEXT_THREE_DECIMALS_H_

#include <cstddef>

// Room for the longest text of a double: the largest finite one has 309
// integer digits; with a sign, the point and three decimals, 314 characters.
constexpr std::size_t kFixedTextMax = 314;

// The widest field asked for: a wider one would only pad.
constexpr int kFixedWidthMax = 16;

// Writes value with three decimals, padded on the left with blanks to at least
// width characters (0 to kFixedWidthMax), as snprintf's "%*.3f" does: rounded
// to nearest from the exact binary value, ties to even, a longer text widening
// the field, "-0.000" for a negative value that rounds to zero. Writes no NUL;
// returns the number of characters written, at most kFixedTextMax.
std::size_t FixedText(char* text, double value, int width);

// The most decimals FewDecimalsText writes.
constexpr int kFewDecimalsMost = 3;

// Writes value with decimals decimals (0 to kFewDecimalsMost), unpadded, as
// snprintf's "%.*f" does, for a finite value below 2^63 in magnitude, in
// integer arithmetic: rounded to nearest from the exact binary value, ties
// to even, "-" before a negative value (zero and one that rounds to zero
// included). kFixedTextMax characters of room; writes no NUL. Returns the
// length, or 0 for the values it does not take (2^63 and beyond, the
// infinities and not-a-number), which are the caller's to write.
std::size_t FewDecimalsText(char* text, double value, int decimals);

// A row of count figures, each as FixedText writes it at width, one blank
// between them, as "%8.3lf %8.3lf ..." prints them. Writes a NUL after them;
// text has room for count * (kFixedTextMax + 1) characters. Returns the
// row's length.
std::size_t FixedRowText(char* text, const double* values, int count, int width);

#endif  // BIASCHK_TEXT_THREE_DECIMALS_H_
