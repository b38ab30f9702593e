// Text from outside the program (file names, answers, fields of a table) as
// it may be shown on a terminal or on a page: nothing in it can drive the
// terminal, reorder what is shown around it, or be taken for markup.
#ifndef BIASCHK_TEXT_SHOWN_H_
#define BIASCHK_TEXT_SHOWN_H_

#include <cstddef>
#include <string>

// What one character of outside text is, for everything that shows it. The
// one rule of the program: the terminal's text and the page's both ask it.
enum class CharacterKind {
  kPlain,  // shown as it stands
  kNamedControl,  // CR, LF or tab: written out as \r, \n, \t
  kControl,  // written out as \xHH, each byte of it
  kNotText,  // one byte that starts no well-formed UTF-8 character
};

struct Character {
  std::size_t length;  // in bytes, at least 1
  CharacterKind kind;
};

// The character that starts at text (len > 0 bytes there). Controls are the
// C0 controls, DEL, the C1 controls U+0080 to U+009F in UTF-8, and the
// bidirectional embeddings, overrides and isolates U+202A to U+202E and
// U+2066 to U+2069, which would reorder the text shown after them. A byte
// outside any well-formed character (an overlong form, a surrogate, a lead
// byte cut short, a byte of a single-byte code page) is kNotText, one byte.
Character CharacterAt(const char* text, std::size_t len);

// Appends the written-out form of a kNamedControl or kControl character, or
// of a kNotText byte, to out: \r, \n, \t, or \xHH for each of its bytes.
void AddWrittenOut(std::string& out, const char* text, Character character);

// No limit on the characters shown.
constexpr std::size_t kShowAll = static_cast<std::size_t>(-1);

// The text as a terminal is shown it: every control written out; a byte
// outside any character written out when it is 0x80 to 0x9F (a terminal may
// take it for a C1 control), else as it stands, so a name in UTF-8 (or in a
// single-byte code page) reads as typed. At most maxCharacters characters
// are shown (a character, or a byte outside one, counts one), the cut never
// inside a character; "..." then follows.
std::string ShownText(const char* text, std::size_t len, std::size_t maxCharacters = kShowAll);
std::string ShownText(const char* text);

#endif  // BIASCHK_TEXT_SHOWN_H_
