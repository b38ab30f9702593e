// Text from outside as a terminal is shown it: every control written out,
// every character as it stands, the cut on a character's boundary.
#include "text/shown.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
  const char* what;
  // Held as a string and not as a C string, so that a case can carry a NUL: std::string("a\0b", 3)
  // keeps all three bytes.
  std::string text;
  // Counted in characters of the input, not in bytes of it or of the result; the "..." that marks
  // a cut comes on top, so "abcdef" with 3 gives "abc...".
  std::size_t most;
  std::string shown;
};

const ShownCase kShownCases[] = {
    {"plain", "lots.csv", kShowAll, "lots.csv"},
    {"named controls", "a\rb\nc\td", kShowAll, "a\\rb\\nc\\td"},
    {"ESC and DEL", "\x1b[2J\x7f", kShowAll, "\\x1B[2J\\x7F"},
    {"NUL inside", std::string("a\0b", 3), kShowAll, "a\\x00b"},
    {"a C1 byte alone",
     "x\x9b"
     "31m",
     kShowAll, "x\\x9B31m"},
    {"U+009B encoded",
     "x\xc2\x9b"
     "31m",
     kShowAll, "x\\xC2\\x9B31m"},
    {"U+0085 encoded", "\xc2\x85", kShowAll, "\\xC2\\x85"},
    {"U+00A0 is no control", "\xc2\xa0", kShowAll, "\xc2\xa0"},
    {"U+0080 and U+009F", "\xc2\x80\xc2\x9f", kShowAll, "\\xC2\\x80\\xC2\\x9F"},
    {"U+202A to U+202E", "\xe2\x80\xaa\xe2\x80\xae", kShowAll, "\\xE2\\x80\\xAA\\xE2\\x80\\xAE"},
    {"U+2066 to U+2069",
     "a\xe2\x81\xa6"
     "b\xe2\x81\xa9",
     kShowAll, "a\\xE2\\x81\\xA6b\\xE2\\x81\\xA9"},
    {"neighbours of the bidi controls stand", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
     kShowAll, "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
    {"a bidi control cut short is no character", "\xe2\x80", kShowAll, "\xe2\\x80"},
    {"a cut counts a bidi control as one",
     "\xe2\x80\xae"
     "ab",
     2, "\\xE2\\x80\\xAEa..."},
    {"accented letters", "Qualit\xc3\xa4t", kShowAll, "Qualit\xc3\xa4t"},
    {"three and four bytes", "\xe2\x82\xac\xf0\x9f\x98\x80", kShowAll,
     "\xe2\x82\xac\xf0\x9f\x98\x80"},
    {"Latin-1 letter stands", "caf\xe9", kShowAll, "caf\xe9"},
    {"lead byte without its continuation",
     "\xc3"
     "a",
     kShowAll,
     "\xc3"
     "a"},
    {"overlong C1 is no character", "\xc0\x9b", kShowAll, "\xc0\\x9B"},
    {"cut after three", "abcdef", 3, "abc..."},
    {"cut exactly at the end", "abc", 3, "abc"},
    {"cut counts characters, not bytes", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", 2,
     "\xc3\xa4\xc3\xb6..."},
    {"cut counts an escaped byte as one", "\x1b\x1b\x1b", 2, "\\x1B\\x1B..."},
    {"empty", "", kShowAll, ""},
};

TEST(ShownTextTest, ControlsWrittenOutCharactersKept) {
  for (const ShownCase& c : kShownCases) {
    // Passing the size lets the text run on past a NUL.
    EXPECT_EQ(c.shown, ShownText(c.text.data(), c.text.size(), c.most)) << c.what;
  }
}

}  // namespace
