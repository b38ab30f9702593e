// Line ends found and written as CR LF eight bytes at a time: against the
// plain byte-at-a-time meaning, over the bytes that can fool a word-wide test
// (the one just above a line end, the same with the top bit set, a CR) at
// every length and every position in a word.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/bytes.h"
#include "tests/draws.h"
#include "text/line_ends.h"

namespace {

std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct LineCase {
  const char* what;
  std::string text;
};

const LineCase kLineCases[] = {
    {"empty", ""},
    {"no line end, shorter than a word", "abc"},
    {"no line end, several words", "abcdefghijklmnopqrstuvwxyz"},
    {"only line ends", "\n\n\n\n\n\n\n\n\n\n\n"},
    {"line end last of a word", "abcdefg\nabcdefg\n"},
    {"line end first of a word", "\nabcdefg\nabcdefg"},
    {"the byte above a line end after one", "\n\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b"},
    {"the byte above a line end before one", "\x0b\x0b\x0b\x0b\x0b\x0b\x0b\n"},
    {"top bit set", "\x8a\x8a\x8a\x8a\x8a\x8a\x8a\x8a\x8a\n"},
    {"CR already there", "a\r\nb\r\n"},
    {"report line", "\n\n     ***  BiasChk ...using H109 and EXACT\n\t\tNORMAL\n"},
};

class LineEnds : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEnds, CopyWithCrLfWritesEachLineEndAsCrLf) {
  const std::string& text = GetParam().text;
  std::string to(2 * text.size() + 1, '#');
  const std::size_t n = CopyWithCrLf(&to[0], text.data(), text.size());
  EXPECT_EQ(Plain(text), to.substr(0, n));
  EXPECT_EQ('#', to[2 * text.size()]);  // nothing past its room
}

TEST_P(LineEnds, FindByteFindsTheFirstLineEnd) {
  const std::string& text = GetParam().text;
  const char* found = FindByte(text.data(), text.size(), '\n');
  const std::size_t at = text.find('\n');
  if (at == std::string::npos) {
    EXPECT_EQ(nullptr, found);
  } else {
    EXPECT_EQ(text.data() + at, found);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineEnds, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

// Random texts of the fooling bytes, from every offset of a buffer, so that a
// word starts at every position relative to a line end and to the text's end.
TEST(LineEnds, RandomTextsAtEveryOffset) {
  const char kAlphabet[] = {'\n', '\x0b', '\x8a', '\r', 'a', '\x09', '\0'};
  Draws draws{20261224};
  for (int round = 0; round < 20000; ++round) {
    const std::size_t len = draws.Next() % 41;
    const std::size_t offset = draws.Next() % 8;
    std::string buffer(offset, 'z');
    for (std::size_t i = 0; i < len; ++i) buffer += kAlphabet[draws.Next() % sizeof kAlphabet];
    const std::string text = buffer.substr(offset);
    const char* start = buffer.data() + offset;

    const std::size_t shift = static_cast<std::size_t>(round % 8);
    std::string to(shift + 2 * len + 1, '#');
    const std::size_t n = CopyWithCrLf(&to[shift], start, len);
    ASSERT_EQ(Plain(text), to.substr(shift, n)) << "round " << round;
    ASSERT_EQ('#', to.back()) << "round " << round;

    const char* found = FindByte(start, len, '\n');
    const std::size_t at = text.find('\n');
    ASSERT_EQ(at == std::string::npos ? nullptr : start + at, found) << "round " << round;
  }
}

}  // namespace
