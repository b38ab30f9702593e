// The "%g" text of a double: byte for byte "%.*g" and "%#.*g" as the C
// standard defines them over "%e" and "%f", which round the exact binary
// value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/printf_forms.h"

namespace {

// The text as the C standard defines "%g": with X the exponent of the "%e"
// text at precision P, the "%f" text with P - 1 - X decimals when
// P > X >= -4, the "%e" text with P - 1 otherwise; without "#" the zeros
// ending the decimals left off, and a point left alone. Its "%e" and "%f"
// round the exact binary value. (Not the library's own "%#g": the GNU C
// library's drops the zeros of "1.000e+04" where 9999.999 rounds up.)
std::string Library(double value, int precision, bool trailingZeros) {
  char text[512];
  if (!std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
  const int x = std::atoi(std::strchr(text, 'e') + 1);
  if (precision > x && x >= -4) {
    std::snprintf(text, sizeof text, trailingZeros ? "%#.*f" : "%.*f", precision - 1 - x, value);
  } else {
    std::snprintf(text, sizeof text, trailingZeros ? "%#.*e" : "%.*e", precision - 1, value);
  }
  std::string out = text;
  if (trailingZeros || out.find('.') == std::string::npos) return out;
  const std::size_t e = out.find('e');
  std::string mantissa = out.substr(0, e);
  const std::string power = e == std::string::npos ? "" : out.substr(e);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + power;
}

std::string Ours(double value, int precision, bool trailingZeros) {
  char text[kGeneralTextRoom];
  return std::string(text, GeneralText(text, value, precision, trailingZeros));
}

// Values at each turn of the text: zero and its sign, a tie of the decimal
// at precision digits that is exact in binary, one that is not, a carry
// into a new digit (and across the fixed form's end), each end of the fixed
// form, the exponent's third digit, integers beyond 2^53, subnormals, and
// the values the page writes (levels, ratios, a rate ratio's default).
TEST(GeneralTextTest, EachTurnAsTheCLibraryWritesIt) {
  // clang-format off
  const double kValues[] = {
      0.0,     -0.0,    1.0,      -1.0,     0.5,      0.125,   0.00125,  2.5,
      0.05010, 0.04987, 0.09983,  0.0909,   9.9995,   9.99949, 9.99951,  99995,
      999950,  1e-4,    0.99995e-4, 9.9995e-5, 1e-5,   1234.5,  12345,    123456,
      1e15,    1e16,    1e22,     1e23,     1.5e300,  1e-300,  5e-324,   2.2250738585072014e-308,
      9007199254740993.0, 18446744073709551616.0, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3,
      10.0,    100.0,   1000.0,   9999.5,   9999.4,   0.00099995, 4.35, 0.015, 1.005,
      9999.999, 999.999, 2e9,     1.7976931348623157e308,
      // one digit past those asked for, a 5 and not a 5
      12.344,  12.346,  12.345,   1.2344e10, 99.996,  0.99996, 123456.75, 1234567.25,
  };
  // clang-format on

  for (double value : kValues) {
    for (int precision : {1, 2, 3, 4, 6, 15, 16, 17}) {
      for (bool trailingZeros : {false, true}) {
        SCOPED_TRACE(::testing::Message() << Library(value, 17, false) << " at " << precision
                                          << (trailingZeros ? " with #" : ""));
        EXPECT_EQ(Library(value, precision, trailingZeros), Ours(value, precision, trailingZeros));
        EXPECT_EQ(Library(-value, precision, trailingZeros),
                  Ours(-value, precision, trailingZeros));
      }
    }
  }
}

TEST(GeneralTextTest, InfinityAndNotANumber) {
  const double kValues[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double value : kValues) {
    EXPECT_EQ(Library(value, 4, true), Ours(value, 4, true));
    EXPECT_EQ(Library(value, 6, false), Ours(value, 6, false));
  }
}

// Random doubles of every exponent, and random decimals of few digits (near
// which the ties and carries lie), at the page's precisions and others.
TEST(GeneralTextTest, RandomValuesAsTheCLibraryWritesThem) {
  std::mt19937_64 random(9101);
  std::uniform_int_distribution<int> digits(1, 8);
  std::uniform_int_distribution<int> powers(-12, 12);
  long differ = 0;
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2 == 0) {
      const std::uint64_t bits = random() & 0x7fffffffffffffffull;
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    } else {
      const int n = digits(random);
      const double mantissa =
          static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10, n)));
      value = mantissa * std::pow(10.0, powers(random));
    }
    for (int precision : {4, 6, 3}) {
      for (bool trailingZeros : {true, false}) {
        if (Library(value, precision, trailingZeros) != Ours(value, precision, trailingZeros) &&
            ++differ <= 5) {
          ADD_FAILURE() << Library(value, 17, false) << " at " << precision << ": "
                        << Library(value, precision, trailingZeros) << " against "
                        << Ours(value, precision, trailingZeros);
        }
      }
    }
  }
  EXPECT_EQ(0, differ);
}

std::string LibraryDecimals(double value, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string OurDecimals(double value, int decimals) {
  char text[kDecimalsTextRoom];
  return std::string(text, DecimalsText(text, value, decimals));
}

// Decimals as the C library's "%.*f" writes them: ties exact in binary
// (0.25, 0.125, 2.5), ties that are not (0.15, 1.005), a carry through nines
// into a new digit, values that round to zero on either side, the page's
// coordinates, values beyond the fast path's reach and the special ones.
TEST(DecimalsTextTest, EachTurnAsTheCLibraryWritesIt) {
  // clang-format off
  const double kValues[] = {
      0.0,    -0.0,   0.04,    -0.04,  0.05,     0.25,   0.125,  2.5,   3.5,    0.15,
      1.005,  9.95,   9.96,    99.99,  999.951,  0.061,  0.0049, 1e-9,  5e-10,  123.45,
      12.0,   417.5,  -6.25,   1e14,   4.5e14,   3.9e14, 1e15,   1e22,  1e300,  5e-324,
      1.0 / 3, 2.0 / 3, 4.35, 1234567.891, 9007199254740993.0,
      // one decimal past those asked for, a 5 and not a 5, small and large
      0.26,   0.24,   0.35,    0.36,   0.0026,   99999999999999.26, 9999999999999.26,
      12345678901234.26, 1234567890123.27,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
  };
  // clang-format on

  for (double value : kValues) {
    for (int decimals : {0, 1, 2, 3, 6, 9}) {
      SCOPED_TRACE(::testing::Message() << LibraryDecimals(value, 20) << " to " << decimals);
      EXPECT_EQ(LibraryDecimals(value, decimals), OurDecimals(value, decimals));
      EXPECT_EQ(LibraryDecimals(-value, decimals), OurDecimals(-value, decimals));
    }
  }
}

// Random coordinates and decimals of few digits around the places kept.
TEST(DecimalsTextTest, RandomValuesAsTheCLibraryWritesThem) {
  std::mt19937_64 random(9101);
  std::uniform_real_distribution<double> coordinates(-50, 1200);
  std::uniform_int_distribution<int> digits(1, 7);
  std::uniform_int_distribution<int> powers(-6, 3);
  long differ = 0;
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2 == 0) {
      value = coordinates(random);
    } else {
      const int n = digits(random);
      value = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10, n))) *
              std::pow(10.0, powers(random));
    }
    for (int decimals : {1, 0, 3}) {
      if (LibraryDecimals(value, decimals) != OurDecimals(value, decimals) && ++differ <= 5) {
        ADD_FAILURE() << LibraryDecimals(value, 20) << " to " << decimals << ": "
                      << LibraryDecimals(value, decimals) << " against "
                      << OurDecimals(value, decimals);
      }
    }
  }
  EXPECT_EQ(0, differ);
}

// Every magnitude (random bit patterns: subnormals, the edge of 2^52, huge
// values, infinities and NaN) and ties exact in binary (multiples of 2^-j
// halfway between two of the places kept), as the C library writes them.
TEST(DecimalsTextTest, EveryMagnitudeAndExactTieAsTheCLibraryWritesThem) {
  std::mt19937_64 random(2612);
  long differ = 0;
  const auto check = [&](double value) {
    for (int decimals : {0, 1, 2, 3, 4}) {
      if (LibraryDecimals(value, decimals) != OurDecimals(value, decimals) && ++differ <= 5) {
        ADD_FAILURE() << LibraryDecimals(value, 20) << " to " << decimals << ": "
                      << LibraryDecimals(value, decimals) << " against "
                      << OurDecimals(value, decimals);
      }
    }
  };
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    check(value);
  }
  for (int j = 1; j <= 12; ++j) {
    for (std::int64_t n = -300; n <= 300; ++n) check(std::ldexp(static_cast<double>(n), -j));
  }
  for (double edge : {4503599627370495.5, 4503599627370496.0, 2251799813685247.75, 0x1p-11, 0x1p-12,
                      0x1.8p-11, 0x1p-1022, 0x1p-1074}) {
    check(edge);
    check(std::nextafter(edge, 0.0));
    check(std::nextafter(edge, 1e300));
  }
  EXPECT_EQ(0, differ);
}

// ---- The one formatter of printf formats, against the C library's.

#ifdef __MINGW_PRINTF_FORMAT
#define BIASCHK_TEST_PRINTF(a, b) __attribute__((format(__MINGW_PRINTF_FORMAT, a, b)))
#else
#define BIASCHK_TEST_PRINTF(a, b) __attribute__((format(printf, a, b)))
#endif

template <typename... Arguments>
std::string Formatted(const char* format, Arguments... arguments) {
  std::string out = "before:";  // appended to, never overwritten
  AppendFormat(out, format, arguments...);
  return out;
}

std::string LibraryFormatted(const char* format, ...) BIASCHK_TEST_PRINTF(1, 2);
std::string LibraryFormatted(const char* format, ...) {
  std::vector<char> text(4096);
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  return "before:" + std::string(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

struct FormattedCase {
  const char* what;
  std::string ours;
  std::string library;
};

#define BOTH(what, ...) \
  FormattedCase { what, Formatted(__VA_ARGS__), LibraryFormatted(__VA_ARGS__) }

// Each conversion the formatter writes itself, a mix of them in one text,
// and those it leaves to the C library (a width, a flag, another letter,
// more decimals than its writers take, a text longer than its room).
TEST(AppendFormattedTest, EachFormAsTheCLibraryWritesIt) {
  const std::string kLong(3000, 'x');
  const FormattedCase kCases[] = {
      BOTH("no conversion", "plain text"),
      BOTH("percent", "100 %% sure"),
      BOTH("string", "[%s][%s]", "word", ""),
      BOTH("int", "%d %d %d", 0, -7, 2147483647),
      BOTH("long", "%ld %ld", -2000000000L, 123456789L),
      BOTH("long long", "%lld %lld", -9223372036854775807LL - 1, 1000000LL),
      BOTH("size", "%zu %zu", static_cast<std::size_t>(0), static_cast<std::size_t>(4294967296u)),
      BOTH("decimals", "%.0f %.1f %.3f %.9f", 2.5, 0.05, -0.0005, 1.0 / 3),
      BOTH("decimals of a large value", "%.1f %.0f", 1e300, 4503599627370497.0),
      BOTH("decimals as an argument", "%.*f %.*f", 0, 1234.5, 6, 0.1),
      BOTH("general", "%g %g %g %g", 0.0001, 123456789.0, 100000.0, -0.0),
      BOTH("general to N digits", "%.6g %.1g %.9g", 1.0 / 7, 0.96, 6741.0),
      BOTH("general with zeros kept", "%#.4g %#.4g %#.4g", 0.05010, 6741.0, 1e-7),
      BOTH("not finite", "%g %.1f %#.4g", std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()),
      BOTH("a mix", "<line x1=\"%.1f\" y=\"%d\">%s %zu%%</line>", 80.25, 14, "a & b",
           static_cast<std::size_t>(3)),
      BOTH("a width", "[%5.2f][%-4d]", 3.14159, 7),
      BOTH("a flag", "%+d %05ld", 5, 42L),
      BOTH("another letter", "%x %c %e", 255u, 'q', 1.5),
      BOTH("more decimals than its writers take", "%.*f", 12, 0.1),
      BOTH("a text longer than its room", "%s|%d", kLong.c_str(), 9),
      BOTH("a fallback after a plain conversion", "%d then %5d", 1, 2),
  };
  for (const FormattedCase& c : kCases) EXPECT_EQ(c.ours, c.library) << c.what;
}

#undef BOTH

std::string InRoom(std::size_t room, const char* format, ...) BIASCHK_TEST_PRINTF(2, 3);
std::string InRoom(std::size_t room, const char* format, ...) {
  std::vector<char> text(room + 1, '#');
  va_list args;
  va_start(args, format);
  const std::size_t len = FormatInRoom(text.data(), room, format, args);
  va_end(args);
  EXPECT_EQ('#', text[room]);  // nothing written past the room
  return std::string(text.data(), len);
}

std::string LibraryInRoom(std::size_t room, const char* format, ...) BIASCHK_TEST_PRINTF(2, 3);
std::string LibraryInRoom(std::size_t room, const char* format, ...) {
  if (room == 0) return std::string();  // vsnprintf writes nothing
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, room < sizeof text ? room : sizeof text, format, args);
  va_end(args);
  return text;
}

// Into a text of a fixed room: cut short where vsnprintf cuts it, in the
// text, in a conversion and in the C library's forms, at every room.
TEST(AppendFormattedTest, InARoomCutShortAsTheCLibraryCutsIt) {
  for (std::size_t room = 0; room <= 24; ++room) {
    SCOPED_TRACE(room);
    EXPECT_EQ(LibraryInRoom(room, "ns = %ld, %s: %.3f %%", 120L, "ratio", 12.3456),
              InRoom(room, "ns = %ld, %s: %.3f %%", 120L, "ratio", 12.3456));
    EXPECT_EQ(LibraryInRoom(room, "level %#.4g and %g", 0.05010, 1e-7),
              InRoom(room, "level %#.4g and %g", 0.05010, 1e-7));
    EXPECT_EQ(LibraryInRoom(room, "%8.3f|%-5d|", 3.14159, 42),
              InRoom(room, "%8.3f|%-5d|", 3.14159, 42));
  }
}

// Where the GNU C library strays from the C standard's "%#g" (a carry into
// a new power of ten), the standard's text, as GeneralText writes it.
TEST(AppendFormattedTest, ZerosKeptAfterACarryAsTheStandardHasThem) {
  EXPECT_EQ(Formatted("%#.4g|%#.4g", 9999.999, 999.999), "before:1.000e+04|1000.");
}

}  // namespace
