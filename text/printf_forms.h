// A double to a number of significant digits or of decimals, byte for byte
// as printf's "%.*g", "%#.*g" and "%.*f" write it, at a tenth of its cost;
// and the one formatter of printf formats that every text of the program
// goes through.
#ifndef BIASCHK_TEXT_PRINTF_FORMS_H_
#define BIASCHK_TEXT_PRINTF_FORMS_H_

#include <cstdarg>
#include <cstddef>
#include <string>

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

// The most decimals DecimalsText writes.
constexpr int kDecimalsTextMost = 9;

// Writes value with decimals decimals (0 to kDecimalsTextMost; more are taken
// as that many) as snprintf's "%.*f" does: rounded to nearest from the exact
// binary value, ties to even, "-" before a negative value, a negative zero's
// and one that rounds to zero included. text has room for the longest text
// of a double (kDecimalsTextRoom). Writes no NUL; returns the length.
constexpr std::size_t kDecimalsTextRoom = 330;
std::size_t DecimalsText(char* text, double value, int decimals);

// Appends the text of a printf format and its arguments to out, byte for
// byte as the C library's vsnprintf writes it. The conversions the
// program's texts use are written by the writers here and IntegerText:
// %s, %d, %ld, %lld, %zu, %.Nf (N one digit) and %.*f, %g, %.Ng and %#.Ng
// (as the C standard has them), and %%; a format with any other (a width,
// a flag, another letter) is written whole by the C library. A pass through
// the C library's formatter costs ten times as much, and a page of 500
// charts writes some 50,000 coordinates. MinGW-w64 formats with its own C99
// printf in C++ (sizes as %zu among them) and names that family for the
// compiler's checks.
#ifdef __MINGW_PRINTF_FORMAT
void AppendFormat(std::string& out, const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));
#else
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

// The same text written into text, which has room characters (room - 1 and
// no NUL written at most), cut short as vsnprintf cuts it; returns its
// length.
std::size_t FormatInRoom(char* text, std::size_t room, const char* format, va_list args);

#endif  // BIASCHK_TEXT_PRINTF_FORMS_H_
