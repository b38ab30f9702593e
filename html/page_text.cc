// The page's text writers: its escaping and its formatter (see page.h and
// page_parts.h).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "html/page_parts.h"
#include "text/printf_forms.h"
#include "text/shortest_digits.h"
#include "text/shown.h"
#include "text/textio.h"

namespace {

// The conversions the page's texts use, written by our own writers, byte
// for byte as the C library writes them (the "%g" forms as the C standard
// has them): %s, %d, %ld, %lld, %zu, %.Nf (N one digit) and %.*f, %g, %.Ng
// and %#.Ng, and %%. False at any other, the text unfinished.
// A pass through the C library's formatter costs ten times as much, and a
// page of 500 charts writes some 50,000 coordinates.
bool FormatPlain(std::string& out, const char* format, va_list args) {
  char number[kDecimalsTextRoom];
  for (const char* at = format;;) {
    const char* percent = std::strchr(at, '%');
    if (percent == nullptr) {
      out += at;
      return true;
    }
    out.append(at, static_cast<std::size_t>(percent - at));
    const char* c = percent + 1;
    if (*c == '%') {
      out += '%';
    } else if (*c == 's') {
      out += va_arg(args, const char*);
    } else if (*c == 'd') {
      out.append(number, IntegerText(number, va_arg(args, int)));
    } else if (c[0] == 'l' && c[1] == 'd') {
      out.append(number, IntegerText(number, va_arg(args, long)));
      ++c;
    } else if (c[0] == 'l' && c[1] == 'l' && c[2] == 'd') {
      out.append(number, IntegerText(number, va_arg(args, long long)));
      c += 2;
    } else if (c[0] == 'z' && c[1] == 'u') {
      const std::size_t count = va_arg(args, std::size_t);
      if (count > static_cast<std::size_t>(INT64_MAX)) return false;
      out.append(number, IntegerText(number, static_cast<std::int64_t>(count)));
      ++c;
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'f') {
      out.append(number, DecimalsText(number, va_arg(args, double), c[1] - '0'));
      c += 2;
    } else if (c[0] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), 6, false));
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), c[1] - '0', false));
      c += 2;
    } else if (c[0] == '#' && c[1] == '.' && c[2] >= '0' && c[2] <= '9' && c[3] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), c[2] - '0', true));
      c += 3;
    } else if (c[0] == '.' && c[1] == '*' && c[2] == 'f') {
      const int decimals = va_arg(args, int);
      if (decimals < 0 || decimals > kDecimalsTextMost) return false;
      out.append(number, DecimalsText(number, va_arg(args, double), decimals));
      c += 2;
    } else {
      return false;
    }
    at = c + 1;
  }
}

}  // namespace

void AddFormatted(std::string& out, const char* format, ...) {
  PollInterruption();  // building a page of many charts takes a while
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const std::size_t start = out.size();
  const bool done = FormatPlain(out, format, args);
  va_end(args);
  if (!done) {
    // A conversion the page's own writer does not take: the C library's.
    out.resize(start);
    char text[512];
    va_list third;
    va_copy(third, again);
    const int n = std::vsnprintf(text, sizeof text, format, again);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof text) {
      out.append(text, static_cast<std::size_t>(n));
    } else if (n > 0) {
      // Longer than the room at hand: formatted again into the page itself.
      out.resize(start + static_cast<std::size_t>(n) + 1);
      std::vsnprintf(&out[start], static_cast<std::size_t>(n) + 1, format, third);
      out.resize(start + static_cast<std::size_t>(n));
    }
    va_end(third);
  }
  va_end(again);
}

void AddSignificant(std::string& out, double value) { AddFormatted(out, "%#.4g", value); }

std::string HtmlEscaped(const char* text) {
  std::string out;
  const std::size_t len = std::strlen(text);
  for (std::size_t at = 0; at < len;) {
    const Character character = CharacterAt(text + at, len - at);
    const char c = text[at];
    if (character.kind == CharacterKind::kNotText) {
      out += "\xEF\xBF\xBD";  // no XML text may hold it: U+FFFD
    } else if (character.kind != CharacterKind::kPlain) {
      AddWrittenOut(out, text + at, character);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.append(text + at, character.length);
    }
    at += character.length;
  }
  return out;
}
