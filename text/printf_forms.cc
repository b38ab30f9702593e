// The "%g" text of a double from its shortest digits (method below), and
// the formatter over it.
#include "text/printf_forms.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/shortest_digits.h"
#include "text/three_decimals.h"

namespace {

const double kPowersOfTen[kDecimalsTextMost + 1] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The digits of value rounded to precision significant digits, by the C
// library's "%.*e", which rounds the exact binary value; the power of ten
// of the first digit in exponent. Returns the count of digits.
int LibraryDigits(double value, int precision, char* digits, int* exponent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, value < 0 ? -value : value);
  int count = 0;
  const char* at = text;
  for (; *at != 'e' && *at != '\0'; ++at) {
    if (*at != '.') digits[count++] = *at;
  }
  *exponent = *at == 'e' ? std::atoi(at + 1) : 0;
  return count;
}

// The significant digits of the shortest text of a finite, nonzero value in
// digits (trailing zeros left off), and the power of ten of the first of them
// in exponent. Returns their count.
int ShortestDigits(double value, char* digits, int* exponent) {
  char shortest[kShortestTextRoom];
  const std::size_t len = ShortestText(shortest, value);
  shortest[len] = '\0';  // for the exponent's atoi
  int count = 0;
  bool point = false;
  int integerDigits = 0;  // before the point, leading zeros left out
  int leadingZeros = 0;  // after the point, before the first digit
  std::size_t at = shortest[0] == '-' ? 1 : 0;
  for (; at < len && shortest[at] != 'e'; ++at) {
    const char c = shortest[at];
    if (c == '.') {
      point = true;
    } else if (count == 0 && c == '0') {
      if (point) ++leadingZeros;
    } else {
      digits[count++] = c;
      if (!point) ++integerDigits;
    }
  }
  *exponent = integerDigits > 0 ? integerDigits - 1 : -leadingZeros - 1;
  if (at < len) *exponent += std::atoi(shortest + at + 1);  // "e+XX", "e-XX"
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

// Rounds the count digits up in their last place kept, keep of them (the
// digits past it more than half a unit of it); returns the count left, the
// trailing zeros of a carry left off, and moves exponent on a carry out of
// the first digit.
int RoundUp(char* digits, int keep, int* exponent) {
  int i = keep - 1;
  while (i >= 0 && digits[i] == '9') --i;
  if (i < 0) {
    digits[0] = '1';
    ++*exponent;
    return 1;
  }
  ++digits[i];
  return i + 1;
}

}  // namespace

// The same argument as GeneralText's below, at a fixed place: when the
// shortest digits s go on past one more decimal than asked for, v and s round
// alike; when they end at or before the last decimal, s is the rounded v,
// the place being far above v's last bit while v is below 2^52 10^-decimals.
// When they end one decimal past it in a 5, and for larger values, the C
// library writes it.
std::size_t DecimalsText(char* text, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > kDecimalsTextMost) decimals = kDecimalsTextMost;
  if (decimals <= kFewDecimalsMost) {
    const std::size_t length = FewDecimalsText(text, value, decimals);
    if (length > 0) return length;
  }
  char digits[kShortestTextMax + 1];
  int exponent = 0;
  const bool finite = std::isfinite(value);
  const int count = finite && value != 0 ? ShortestDigits(value, digits, &exponent) : 0;
  // The decimals the shortest digits run to.
  const int places = count - 1 - exponent;
  // One decimal more than asked for, the last a 5: s may be the midpoint
  // itself, on the other side of it from v. Another last digit lies at
  // least a unit of that place from every midpoint, far beyond v's distance
  // from s while v is below 10^(14 - decimals).
  const bool nearMidpoint =
      places == decimals + 1 &&
      (digits[count - 1] == '5' || std::fabs(value) >= 1e14 / kPowersOfTen[decimals]);
  if (!finite || std::fabs(value) >= 4e15 / kPowersOfTen[decimals] || nearMidpoint) {
    const int n = std::snprintf(text, kDecimalsTextRoom, "%.*f", decimals, value);
    if (n < 0) return 0;
    return static_cast<std::size_t>(n) < kDecimalsTextRoom ? static_cast<std::size_t>(n)
                                                           : kDecimalsTextRoom - 1;
  }
  // The digits kept: those down to the last decimal.
  int kept = count;
  if (places > decimals) {
    kept = count - (places - decimals);
    const bool up = kept >= 0 && digits[kept] >= '5';
    if (kept < 0) {
      kept = 0;  // below half of the last place: zero
    } else if (up) {
      kept = RoundUp(digits, kept, &exponent);
    } else {
      while (kept > 0 && digits[kept - 1] == '0') --kept;
    }
  }
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  // Digit i stands at the power exponent - i; a power the digits do not
  // reach is a zero.
  const auto digitAt = [&](int power) {
    const int i = exponent - power;
    return i >= 0 && i < kept ? digits[i] : '0';
  };
  for (int power = exponent > 0 ? exponent : 0; power >= 0; --power) *p++ = digitAt(power);
  if (decimals > 0) {
    *p++ = '.';
    for (int power = -1; power >= -decimals; --power) *p++ = digitAt(power);
  }
  return static_cast<std::size_t>(p - text);
}

// The shortest digits s of a double v are the shortest decimal in v's
// rounding interval R. When s has more than precision + 1 significant
// digits, R holds no decimal of precision + 1 digits, so none of the
// midpoints between two decimals of precision digits: v and s, both in R,
// round alike, and no tie can arise. When s has precision digits or fewer it
// is the rounded v itself, v lying within half a unit of its last place of
// it (a double's 53 bits hold more than 15 digits). When it has precision + 1
// digits and ends in 5, s may be a midpoint with v on either side of it, and
// the digits are those of the C library's "%e", which rounds the exact
// binary value; so they are for a subnormal, whose few bits may hold fewer
// digits than asked for, and for more than 15 digits.
//
// The text is then laid out as the C standard has it, not through "%g": the
// GNU C library's "%#g" drops the zeros after a rounding that carries into
// a new power of ten ("1.e+04" for 9999.999 to four digits).
std::size_t GeneralText(char* text, double value, int precision, bool trailingZeros) {
  if (precision < 1) precision = 1;  // as "%g" takes a precision of 0
  if (precision > kGeneralTextMostDigits) precision = kGeneralTextMostDigits;
  if (!std::isfinite(value)) {
    const int n = std::snprintf(text, kGeneralTextRoom, "%g", value);
    if (n < 0) return 0;
    return static_cast<std::size_t>(n) < kGeneralTextRoom ? static_cast<std::size_t>(n)
                                                          : kGeneralTextRoom - 1;
  }
  char digits[kShortestTextMax + 1];
  int exponent = 0;
  int count = value != 0 ? ShortestDigits(value, digits, &exponent) : 0;
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  if (count == 0) {
    // Zero, in the fixed form.
    *p++ = '0';
    if (trailingZeros) {
      *p++ = '.';
      for (int i = 1; i < precision; ++i) *p++ = '0';
    }
    return static_cast<std::size_t>(p - text);
  }
  // precision + 1 digits, the last a 5: s may be the midpoint itself, on
  // the other side of it from v. Another last digit lies at least a unit of
  // its place from every midpoint, far beyond v's distance from s for up to
  // 14 digits asked for (53 bits hold more than 15 decimal digits).
  const bool nearMidpoint = count == precision + 1 && (digits[precision] == '5' || precision > 14);
  if (nearMidpoint || precision > 15 || std::fabs(value) < DBL_MIN) {
    count = LibraryDigits(value, precision, digits, &exponent);
  } else if (count > precision) {
    // With more than precision + 1 digits, a 5 has more after it: up.
    count = digits[precision] >= '5' ? RoundUp(digits, precision, &exponent) : precision;
  }
  while (count < precision) digits[count++] = '0';
  const bool fixed = exponent >= -4 && exponent < precision;
  // The first digit after the point: in the fixed form the one past the
  // integer part, in the exponent form the second.
  const int firstAfter = fixed ? (exponent >= 0 ? exponent + 1 : 0) : 1;
  int shown = count;
  if (!trailingZeros) {
    while (shown > firstAfter && digits[shown - 1] == '0') --shown;
  }
  if (fixed && exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > exponent; --i) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(shown));
    return static_cast<std::size_t>(p + shown - text);
  }
  std::memcpy(p, digits, static_cast<std::size_t>(firstAfter));
  p += firstAfter;
  if (shown > firstAfter || trailingZeros) *p++ = '.';
  std::memcpy(p, digits + firstAfter, static_cast<std::size_t>(shown - firstAfter));
  p += shown - firstAfter;
  if (!fixed) {
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<std::size_t>(p - text);
}

namespace {

// Where a formatted text goes: a string it is appended to, or a text of a
// fixed room, cut short as vsnprintf cuts it (the console's lines and the
// files' are written into one).
struct StringSink {
  std::string& out;
  void Add(const char* text, std::size_t count) { out.append(text, count); }
  void Add(char c) { out += c; }
};

struct RoomSink {
  char* text;
  std::size_t room;  // the most characters it takes, its NUL not counted
  std::size_t len;
  void Add(const char* from, std::size_t count) {
    if (count > room - len) count = room - len;
    std::memcpy(text + len, from, count);
    len += count;
  }
  void Add(char c) {
    if (len < room) text[len++] = c;
  }
};

// The conversions the formatter writes itself; false, the text
// unfinished, at any other.
template <typename Sink>
bool AddPlainForms(Sink& out, const char* format, va_list args) {
  char number[kDecimalsTextRoom];
  for (const char* at = format;;) {
    const char* percent = std::strchr(at, '%');
    if (percent == nullptr) {
      out.Add(at, std::strlen(at));
      return true;
    }
    out.Add(at, static_cast<std::size_t>(percent - at));
    const char* c = percent + 1;
    if (*c == '%') {
      out.Add('%');
    } else if (*c == 's') {
      const char* word = va_arg(args, const char*);
      out.Add(word, std::strlen(word));
    } else if (*c == 'd') {
      out.Add(number, IntegerText(number, va_arg(args, int)));
    } else if (c[0] == 'l' && c[1] == 'd') {
      out.Add(number, IntegerText(number, va_arg(args, long)));
      ++c;
    } else if (c[0] == 'l' && c[1] == 'l' && c[2] == 'd') {
      out.Add(number, IntegerText(number, va_arg(args, long long)));
      c += 2;
    } else if (c[0] == 'z' && c[1] == 'u') {
      const std::size_t count = va_arg(args, std::size_t);
      if (count > static_cast<std::size_t>(INT64_MAX)) return false;
      out.Add(number, IntegerText(number, static_cast<std::int64_t>(count)));
      ++c;
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'f') {
      out.Add(number, DecimalsText(number, va_arg(args, double), c[1] - '0'));
      c += 2;
    } else if (c[0] == 'g') {
      out.Add(number, GeneralText(number, va_arg(args, double), 6, false));
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'g') {
      out.Add(number, GeneralText(number, va_arg(args, double), c[1] - '0', false));
      c += 2;
    } else if (c[0] == '#' && c[1] == '.' && c[2] >= '0' && c[2] <= '9' && c[3] == 'g') {
      out.Add(number, GeneralText(number, va_arg(args, double), c[2] - '0', true));
      c += 3;
    } else if (c[0] == '.' && c[1] == '*' && c[2] == 'f') {
      const int decimals = va_arg(args, int);
      if (decimals < 0 || decimals > kDecimalsTextMost) return false;
      out.Add(number, DecimalsText(number, va_arg(args, double), decimals));
      c += 2;
    } else {
      return false;
    }
    at = c + 1;
  }
}

}  // namespace

void AppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list plain;
  va_copy(plain, args);
  const std::size_t start = out.size();
  StringSink sink{out};
  const bool done = AddPlainForms(sink, format, plain);
  va_end(plain);
  if (done) {
    va_end(args);
    return;
  }
  // A conversion of another form: the C library's, the whole text.
  out.resize(start);
  va_list again;
  va_copy(again, args);
  char text[512];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof text) {
    out.append(text, static_cast<std::size_t>(n));
  } else if (n > 0) {
    // Longer than the room at hand: formatted again into out itself.
    out.resize(start + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&out[start], static_cast<std::size_t>(n) + 1, format, again);
    out.resize(start + static_cast<std::size_t>(n));
  }
  va_end(again);
  va_end(args);
}

std::size_t FormatInRoom(char* text, std::size_t room, const char* format, va_list args) {
  if (room == 0) return 0;
  va_list plain;
  va_copy(plain, args);
  RoomSink sink{text, room - 1, 0};
  const bool done = AddPlainForms(sink, format, plain);
  va_end(plain);
  if (done) return sink.len;
  const int n = std::vsnprintf(text, room, format, args);
  if (n < 0) return 0;
  return static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room - 1;
}
