// std::to_chars with a precision gives the digits printf gives (the exact
// decimal value of the double, rounded to nearest with ties to even) and
// stops there; the field's padding is the only work left.
#include "biastest/fixed.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

std::size_t FixedText(char* text, double value, int width) {
  if (width < 0) width = 0;
  if (width > kFixedWidthMax) width = kFixedWidthMax;
  if (!std::isfinite(value)) {
    // Not a number and the infinities keep the C library's own spelling; they
    // are rare enough for its formatter.
    char spelled[kFixedWidthMax + 8];
    int n = std::snprintf(spelled, sizeof spelled, "%*.3f", width, value);
    std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (len >= sizeof spelled) len = sizeof spelled - 1;
    std::memcpy(text, spelled, len);
    return len;
  }
  char digits[kFixedTextMax];
  std::to_chars_result end = std::to_chars(
      digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  const std::size_t len = static_cast<std::size_t>(end.ptr - digits);
  const std::size_t field = static_cast<std::size_t>(width);
  const std::size_t pad = len < field ? field - len : 0;
  std::memset(text, ' ', pad);
  std::memcpy(text + pad, digits, len);
  return pad + len;
}
