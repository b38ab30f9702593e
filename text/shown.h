// Text from outside the program (file names, answers, fields of a table) as
// it may be shown on a terminal: nothing in it can drive the terminal.
#ifndef BIASCHK_TEXT_SHOWN_H_
#define BIASCHK_TEXT_SHOWN_H_

#include <cstddef>
#include <string>

// No limit on the characters shown.
constexpr std::size_t kShowAll = static_cast<std::size_t>(-1);

// The text with every control written out: CR, LF and tab as \r, \n and \t,
// the other C0 controls, DEL and the C1 controls as \xHH, each byte of them.
// A C1 control is a byte 0x80 to 0x9F that is not part of a UTF-8 character,
// or the character U+0080 to U+009F encoded in UTF-8 (two bytes, both shown
// as \xHH): a terminal may take either as a control. Every other byte stands
// as it is, so a name in UTF-8 (or in a single-byte code page) reads as
// typed. At most maxCharacters characters are shown (a UTF-8 character, or a
// byte outside one, counts one), the cut never inside a character; "..."
// then follows.
std::string ShownText(const char* text, std::size_t len, std::size_t maxCharacters = kShowAll);
std::string ShownText(const char* text);

#endif  // BIASCHK_TEXT_SHOWN_H_
