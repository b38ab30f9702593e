// A double is m * 2^e with an integer m below 2^53. For every value below
// 2^63 the thousandths m * 1000 * 2^e (and the hundredths, tenths and units
// the same way), rounded to nearest with ties to even as printf rounds them,
// come out of one 64-bit product and a shift, exactly. The rest (values of
// 2^63 and more, which the report hardly ever prints, and not-a-number and
// the infinities, spelled as the C library spells them) go through the C
// library's formatter. std::to_chars would give the same digits, but it is
// the only thing the program would need from the C++ runtime library, whose
// loading costs close to 1 MiB of memory and part of every run's start.
#include "text/three_decimals.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/shortest_digits.h"

namespace {

const int kFractionBits = 52;
const int kExponentBias = 1075;  // with the fraction read as an integer
const unsigned kExponentAll = 0x7ff;

// Whole numbers m * 2^e with e up to this stay below 2^63.
const int kLargestShiftUp = 10;

// value as snprintf's "%*.3f" writes it; returns the length.
std::size_t Formatted(char* text, double value, int width) {
  char formatted[kFixedTextMax + 1];
  int n = std::snprintf(formatted, sizeof formatted, "%*.3f", width, value);
  std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (len > kFixedTextMax) len = kFixedTextMax;
  std::memcpy(text, formatted, len);
  return len;
}

// FewDecimalsText for one count of decimals, so that its scale is a constant
// to divide by.
template <int kDecimals>
inline std::size_t FewDecimalsOf(char* text, double value) {
  const unsigned scale = kDecimals == 0 ? 1 : kDecimals == 1 ? 10 : kDecimals == 2 ? 100 : 1000;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const unsigned exponentField = static_cast<unsigned>(bits >> kFractionBits) & kExponentAll;
  std::uint64_t m = bits & ((std::uint64_t{1} << kFractionBits) - 1);
  int e = 1 - kExponentBias;  // subnormals and zero
  if (exponentField != 0) {
    m |= std::uint64_t{1} << kFractionBits;
    e = static_cast<int>(exponentField) - kExponentBias;
  }

  std::uint64_t whole;
  unsigned part = 0;  // the decimals, as an integer below scale
  if (e >= 0 && e <= kLargestShiftUp) {
    whole = m << e;
  } else if (e < 0) {
    // m * scale < 2^63: the scaled value's integer part and the remainder
    // of the shift are exact, and the remainder decides the rounding.
    const std::uint64_t scaled = m * scale;
    const int shift = -e;
    std::uint64_t rounded = 0;
    if (shift < 64) {
      rounded = scaled >> shift;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }  // from 2^64 on, the scaled value is below one half: it rounds to 0
    whole = rounded / scale;
    part = static_cast<unsigned>(rounded % scale);
  } else {
    return 0;  // 2^63 and beyond, infinities and not-a-number
  }

  std::size_t len = 0;
  if (negative) text[len++] = '-';
  len += IntegerText(text + len, static_cast<std::int64_t>(whole));  // whole < 2^63
  if (kDecimals == 0) return len;
  text[len++] = '.';
  if (kDecimals >= 3) text[len++] = static_cast<char>('0' + part / 100);
  if (kDecimals >= 2) text[len++] = static_cast<char>('0' + part / 10 % 10);
  text[len++] = static_cast<char>('0' + part % 10);
  return len;
}

}  // namespace

std::size_t FewDecimalsText(char* text, double value, int decimals) {
  switch (decimals) {
    case 0:
      return FewDecimalsOf<0>(text, value);
    case 1:
      return FewDecimalsOf<1>(text, value);
    case 2:
      return FewDecimalsOf<2>(text, value);
    case 3:
      return FewDecimalsOf<3>(text, value);
    default:
      return 0;
  }
}

std::size_t FixedText(char* text, double value, int width) {
  if (width < 0) width = 0;
  if (width > kFixedWidthMax) width = kFixedWidthMax;
  if (!std::isfinite(value)) return Formatted(text, value, width);
  char digits[kFixedTextMax];
  std::size_t len = FewDecimalsOf<3>(digits, value);
  if (len == 0) return Formatted(text, value, width);
  const std::size_t field = static_cast<std::size_t>(width);
  const std::size_t pad = len < field ? field - len : 0;
  std::memset(text, ' ', pad);
  std::memcpy(text + pad, digits, len);
  return pad + len;
}

std::size_t FixedRowText(char* text, const double* values, int count, int width) {
  std::size_t len = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text[len++] = ' ';
    len += FixedText(text + len, values[i], width);
  }
  text[len] = '\0';
  return len;
}
