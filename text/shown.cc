// Text from outside made safe to show on a terminal.
#include "text/shown.h"

#include <cstring>

namespace {

const char kHex[] = "0123456789ABCDEF";

void AddHex(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xf];
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xbf; }

// The length of the UTF-8 character that starts at text (at most len bytes
// there), or 0 when no well-formed one starts there.
std::size_t CharacterLength(const unsigned char* text, std::size_t len) {
  const unsigned char lead = text[0];
  std::size_t n = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
  } else {
    return 0;
  }
  if (n > len) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!IsContinuation(text[i])) return 0;
  }
  // The overlong and out-of-range forms are no characters either.
  if (lead == 0xe0 && text[1] < 0xa0) return 0;
  if (lead == 0xed && text[1] > 0x9f) return 0;  // UTF-16 surrogates
  if (lead == 0xf0 && text[1] < 0x90) return 0;
  if (lead == 0xf4 && text[1] > 0x8f) return 0;
  return n;
}

}  // namespace

std::string ShownText(const char* text, std::size_t len, std::size_t maxCharacters) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::string out;
  std::size_t characters = 0;
  std::size_t at = 0;
  for (; at < len && characters < maxCharacters; ++characters) {
    const unsigned char c = bytes[at];
    if (c < 0x80) {
      if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20 || c == 0x7f) {
        AddHex(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++at;
      continue;
    }
    const std::size_t n = CharacterLength(bytes + at, len - at);
    if (n == 0) {
      // A byte outside any character: a C1 control as such, the rest as it
      // stands.
      if (c <= 0x9f) {
        AddHex(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++at;
    } else if (n == 2 && c == 0xc2 && bytes[at + 1] <= 0x9f) {
      AddHex(out, c);  // U+0080 to U+009F
      AddHex(out, bytes[at + 1]);
      at += 2;
    } else {
      out.append(text + at, n);
      at += n;
    }
  }
  if (at < len) out += "...";
  return out;
}

std::string ShownText(const char* text) { return ShownText(text, std::strlen(text)); }
