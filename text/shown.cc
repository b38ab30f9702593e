// Text from outside made safe to show on a terminal or a page.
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

// U+202A to U+202E (E2 80 AA to E2 80 AE) and U+2066 to U+2069 (E2 81 A6 to
// E2 81 A9): the embeddings, overrides and isolates of the bidirectional
// algorithm.
bool IsBidiControl(const unsigned char* c) {
  if (c[0] != 0xe2) return false;
  return (c[1] == 0x80 && c[2] >= 0xaa && c[2] <= 0xae) ||
         (c[1] == 0x81 && c[2] >= 0xa6 && c[2] <= 0xa9);
}

}  // namespace

Character CharacterAt(const char* text, std::size_t len) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char c = bytes[0];
  if (c < 0x80) {
    if (c == '\r' || c == '\n' || c == '\t') return {1, CharacterKind::kNamedControl};
    if (c < 0x20 || c == 0x7f) return {1, CharacterKind::kControl};
    return {1, CharacterKind::kPlain};
  }
  const std::size_t n = CharacterLength(bytes, len);
  if (n == 0) return {1, CharacterKind::kNotText};
  if (n == 2 && c == 0xc2 && bytes[1] <= 0x9f) return {2, CharacterKind::kControl};
  if (n == 3 && IsBidiControl(bytes)) return {3, CharacterKind::kControl};
  return {n, CharacterKind::kPlain};
}

void AddWrittenOut(std::string& out, const char* text, Character character) {
  if (character.kind == CharacterKind::kNamedControl) {
    out += text[0] == '\r' ? "\\r" : text[0] == '\n' ? "\\n" : "\\t";
    return;
  }
  for (std::size_t i = 0; i < character.length; ++i) {
    AddHex(out, static_cast<unsigned char>(text[i]));
  }
}

std::string ShownText(const char* text, std::size_t len, std::size_t maxCharacters) {
  std::string out;
  std::size_t characters = 0;
  std::size_t at = 0;
  for (; at < len && characters < maxCharacters; ++characters) {
    const Character character = CharacterAt(text + at, len - at);
    const bool c1Byte =
        character.kind == CharacterKind::kNotText && static_cast<unsigned char>(text[at]) <= 0x9f;
    if (character.kind == CharacterKind::kPlain ||
        (character.kind == CharacterKind::kNotText && !c1Byte)) {
      out.append(text + at, character.length);
    } else {
      AddWrittenOut(out, text + at, character);
    }
    at += character.length;
  }
  if (at < len) out += "...";
  return out;
}

std::string ShownText(const char* text) { return ShownText(text, std::strlen(text)); }
