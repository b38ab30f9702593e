// The read rule behind every answer (ReadPrompt over a text stream), the
// count parse, and the whole-line read of the batch file name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogue/parameter_entry.h"
#include "text/textio.h"
#include "tests/scratch.h"

namespace {

using namespace std::string_literals;

// An input stream over text the test writes: a regular file (which never
// waits) or a pipe whose writing end is closed once the text is in.
class Input : public ::testing::Test {
 protected:
  // Runs after each test body, so a test may leave its last descriptor and scratch file in place.
  // The -1 and the empty path mark what was not opened or made.
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // Can be called repeatedly within one test: each call drops the previous descriptor and attaches
  // in_ to the new text, while one scratch file serves all the regular-file inputs.
  void Feed(const std::string& text, bool pipe = false) {
    if (fd_ >= 0) close(fd_);
    if (pipe) {
      int fds[2];
      ASSERT_TRUE(MakePipe(fds));
      // The whole text is written before anything reads the pipe, so it has to fit in the pipe's
      // own buffer; a larger write would block here for good.
      ASSERT_LT(text.size(), 60000u);
      ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fds[1], text.data(), text.size()));
      // With the last writing end closed, a reader that drains the pipe gets end of input instead
      // of waiting for more bytes.
      close(fds[1]);
      fd_ = fds[0];
    } else {
      if (path_.empty()) {
        path_ = MakeScratchFile("biaschk-input");
        ASSERT_FALSE(path_.empty());
      }
      // Opening for writing truncates the file, so a shorter text leaves no tail of the previous
      // one. Binary mode keeps CR, LF and Ctrl-Z bytes as given.
      FILE* file = std::fopen(path_.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
      fd_ = open(path_.c_str(), O_RDONLY);
      ASSERT_GE(fd_, 0);
    }
    AttachInFile(in_, fd_);
  }

  InFile in_;
  int fd_ = -1;
  std::string path_;
};

// One expected ReadPrompt call. A size of 0 falls back to the size of the case, which lets a
// single case mix prompts of different limits.
struct Read {
  bool answer;  // what ReadPrompt returns
  const char* buffer;  // the LineBuffer afterwards
  int size = 0;  // the size of this read when not the case's own
};

struct ReadCase {
  const char* what;
  std::string input;
  // The limit includes the closing NUL: size 8 takes at most seven characters, newline included,
  // and size 2 takes a single character.
  int size;
  // Matters because a read that meets the end of input at once leaves LineBuffer alone, and the
  // return value then judges this old text.
  const char* before;  // the LineBuffer before the first read
  std::vector<Read> reads;
};

// What does not fit stays in the stream for the next read: "averylongname" at size 13 gives twelve
// characters, then "e\n". CR LF collapses before it is counted, so "123456\r\n" is seven
// characters and fits size 8. The literals holding \x1a are split because a hex escape would
// otherwise swallow the digits after it.
const ReadCase kReadCases[] = {
    {"a count that fits", "12\n34\n", 8, "", {{true, "12\n"}, {true, "34\n"}}},
    {"an empty line is no answer", "\n5\n", 8, "", {{false, "\n"}, {true, "5\n"}}},
    {"a line of blanks is an answer", "   \n", 8, "", {{true, "   \n"}}},
    {"six characters and the newline", "123456\n7\n", 8, "", {{true, "123456\n"}, {true, "7\n"}}},
    {"seven characters leave the newline",
     "1234567\n5\n",
     8,
     "",
     {{true, "1234567"}, {false, "\n"}, {true, "5\n"}}},
    {"eight characters split the line", "12345678\n", 8, "", {{true, "1234567"}, {true, "8\n"}}},
    {"output name of eleven", "abcdefghijk\n", 13, "", {{true, "abcdefghijk\n"}}},
    {"output name of thirteen",
     "averylongname\n5\n",
     13,
     "",
     {{true, "averylongnam"}, {true, "e\n"}, {true, "5\n"}}},
    {"continuation: Enter alone", "\n7\n", 2, "", {{false, "\n"}, {true, "7"}}},
    {"continuation: y leaves its newline", "y\n", 2, "", {{true, "y"}, {false, "\n"}}},
    {"continuation y240, then the ns prompt",
     "y240\n20\n",
     2,
     "",
     {{true, "y"}, {true, "240\n", 8}, {true, "20\n", 8}}},
    {"continuation y alone, then the ns prompt",
     "y\n240\n",
     2,
     "",
     {{true, "y"}, {false, "\n", 8}, {true, "240\n", 8}}},
    {"continuation: yes, one at a time",
     "yes\n",
     2,
     "",
     {{true, "y"}, {true, "e"}, {true, "s"}, {false, "\n"}}},
    {"CR LF is one newline", "12\r\n34\r\n", 8, "", {{true, "12\n"}, {true, "34\n"}}},
    {"CR LF counts once toward the limit",
     "123456\r\n7\r\n",
     8,
     "",
     {{true, "123456\n"}, {true, "7\n"}}},
    {"CR LF alone is an empty answer", "\r\n", 8, "", {{false, "\n"}}},
    {"a lone CR is kept", "1\r2\n", 8, "", {{true, "1\r2\n"}}},
    {"a CR first is no answer", "\r5\n", 8, "", {{false, "\r5\n"}}},
    {"a CR at the end of input is kept", "12\r", 8, "", {{true, "12\r"}}},
    {"last line without newline", "12\n34", 8, "", {{true, "12\n"}, {true, "34"}}},
    {"the NUL overwrites a longer old text", "5\n", 8, "1234567", {{true, "5\n"}}},
    {"end of input keeps the old answer", "", 8, "42\n", {{true, "42\n"}, {true, "42\n"}}},
    {"end of input keeps the old non-answer", "", 8, "\n", {{false, "\n"}}},
    {"end of input at the first read", "", 13, "", {{false, ""}}},
    {"end after a line", "9\n", 8, "", {{true, "9\n"}, {true, "9\n"}}},
    {"Ctrl-Z ends the input",
     "12\n\x1a"
     "34\n",
     8,
     "",
     {{true, "12\n"}, {true, "12\n"}, {true, "12\n"}}},
    {"Ctrl-Z in mid-line",
     "1\x1a"
     "2\n",
     8,
     "",
     {{true, "1"}, {true, "1"}}},
    {"Ctrl-Z right after CR",
     "7\r\x1a"
     "8\n",
     8,
     "",
     {{true, "7\r"}, {true, "7\r"}}},
};

// Each case runs over a file and over a pipe, and both must give the same answers.
TEST_F(Input, ReadPromptFollowsTheReadRule) {
  for (const ReadCase& c : kReadCases) {
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (pipe ? " (pipe)" : " (file)"));
      Feed(c.input, pipe);
      // Set once per case and not between reads, since the end-of-input cases expect the text of
      // one read to survive the next.
      std::strcpy(LineBuffer, c.before);
      for (std::size_t i = 0; i < c.reads.size(); ++i) {
        int size = c.reads[i].size != 0 ? c.reads[i].size : c.size;
        bool answer = ReadPrompt(in_, size);
        EXPECT_EQ(c.reads[i].answer, answer) << "read " << i + 1;
        EXPECT_STREQ(LineBuffer, c.reads[i].buffer) << "read " << i + 1;
      }
    }
  }
}

// A NUL byte ends the input as Ctrl-Z does: what came before it is read,
// nothing after it, and a NUL first leaves the old text in place.
TEST_F(Input, ReadPromptEndsAtANulByte) {
  struct Case {
    std::string input;
    std::vector<std::string> answers;  // one a read until the end is found
  };
  // The s suffix keeps the NUL in the string; a plain literal turned into a std::string would stop
  // at it. The pieces are joined with + so that a digit after \0 does not become part of an octal
  // escape.
  const Case kCases[] = {
      {"5\n6\0"s + "7\n", {"5\n", "6"}},
      {"\0"s + "5\n", {}},
      {"5\r\0"s + "\n", {"5\r"}},
      {"5\n\0"s + "\x1a", {"5\n"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    Feed(c.input);
    std::strcpy(LineBuffer, "old");
    for (const std::string& answer : c.answers) {
      ReadPrompt(in_, 8);
      // A read that takes some characters and then meets the end does not count as having found
      // it: "6" before the NUL is still a normal read. The flag is expected from the following
      // read, which takes nothing.
      EXPECT_FALSE(LastReadFoundEnd());
      EXPECT_EQ(answer, std::string(LineBuffer));
    }
    const std::string before = LineBuffer;
    ReadPrompt(in_, 8);
    EXPECT_TRUE(LastReadFoundEnd());
    EXPECT_EQ(before, std::string(LineBuffer));
    // The end is lasting: the bytes behind the NUL, such as "7\n" in the first case, are not
    // handed out by a later GetChar either.
    EXPECT_EQ(kEndOfInput, GetChar(in_));
  }
}

// A CR LF line end split between two arrivals on a pipe is still one newline,
// and so is one split across a refill of the stream's buffer.
TEST_F(Input, LineEndSplitAcrossArrivals) {
  int fds[2];
  ASSERT_TRUE(MakePipe(fds));
  // The first arrival stops right after the CR, so the reader cannot yet tell a lone CR from the
  // first half of a line end.
  ASSERT_EQ(3, write(fds[1], "12\r", 3));
  // The rest has to come from another thread, because the first ReadPrompt may block until the
  // byte after the CR arrives.
  std::thread writer([&] {
    // The pause makes it likely that the reader meets the CR alone; the expected results are the
    // same if both parts are already there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ssize_t n = write(fds[1], "\n34\n", 4);
    (void)n;
    close(fds[1]);
  });
  fd_ = fds[0];
  AttachInFile(in_, fd_);
  EXPECT_TRUE(ReadPrompt(in_, 8));
  EXPECT_STREQ(LineBuffer, "12\n");
  EXPECT_TRUE(ReadPrompt(in_, 8));
  EXPECT_STREQ(LineBuffer, "34\n");
  // The thread uses fds by reference, and destroying a std::thread that is still joinable ends the
  // program, so it is joined before the test returns.
  writer.join();
}

TEST_F(Input, LineEndSplitAcrossBufferRefill) {
  // One less than the buffer, so that when a refill fills it completely the CR takes the last
  // place and the LF comes with the next refill.
  const std::size_t fill = sizeof in_.buf - 1;
  Feed(std::string(fill, 'a') + "\r\nb\rc");
  for (std::size_t i = 0; i < fill; ++i) ASSERT_EQ('a', GetChar(in_));
  EXPECT_EQ('\n', GetChar(in_));
  EXPECT_EQ('b', GetChar(in_));
  EXPECT_EQ('\r', GetChar(in_));
  EXPECT_EQ('c', GetChar(in_));
  EXPECT_EQ(kEndOfInput, GetChar(in_));
  // Asked a second time to show that the end of input repeats.
  EXPECT_EQ(kEndOfInput, GetChar(in_));

  // The same edge with an ordinary character behind the CR: the CR must come through as itself and
  // the b, fetched to decide this, must not be lost.
  Feed(std::string(fill, 'a') + "\rb");
  for (std::size_t i = 0; i < fill; ++i) ASSERT_EQ('a', GetChar(in_));
  EXPECT_EQ('\r', GetChar(in_));
  EXPECT_EQ('b', GetChar(in_));
  EXPECT_EQ(kEndOfInput, GetChar(in_));
}

struct ParseCase {
  const char* text;
  bool number;
  long value;  // the value afterwards; 42 stays when there is no number
};

// White space may come before the sign but not between sign and digits, and one sign is the limit.
// Parsing stops at the first character that is not a digit, so "5 6" gives 5 and "12abc" gives 12.
const ParseCase kParseCases[] = {
    {"  12", true, 12},    {"+12", true, 12},  {"12abc", true, 12},        {"12\n", true, 12},
    {"abc", false, 42},    {"-", false, 42},   {"+", false, 42},           {"   \n", false, 42},
    {"", false, 42},       {"\n", false, 42},  {"5 6", true, 5},           {"-7\n", true, -7},
    {"-0", true, 0},       {"0", true, 0},     {"007", true, 7},           {"\t\v\f\r 3", true, 3},
    {"+-3", false, 42},    {"- 3", false, 42}, {"1234567", true, 1234567}, {"x12", false, 42},
    {"y240\n", false, 42},
};

TEST(ParseCount, TakesSignAndDigitsAfterWhiteSpace) {
  for (const ParseCase& c : kParseCases) {
    // Reset for each case so that an untouched value shows up as 42.
    long value = 42;
    EXPECT_EQ(c.number, ParseCount(c.text, &value)) << '"' << c.text << '"';
    EXPECT_EQ(c.value, value) << '"' << c.text << '"';
  }
}

// Twenty-six digits overflow a long. The exact result is left open; it has to keep its sign and
// lie beyond 2000000000 in size, so that the clamps still bring it to the right bound.
TEST(ParseCount, LongDigitRunsStayBeyondTheClampBounds) {
  long value = 0;
  EXPECT_TRUE(ParseCount("99999999999999999999999999", &value));
  EXPECT_GT(value, 2000000000);
  EXPECT_TRUE(ParseCount("-99999999999999999999999999", &value));
  EXPECT_LT(value, -2000000000);
}

struct WholeLineCase {
  const char* what;
  std::string input;
  const char* before;
  std::string line;  // the LineBuffer afterwards
  const char* nextRead;  // what a following ReadPrompt(13) takes
};

// Unlike ReadPrompt, the line end is taken but not stored, so an empty line gives "" while the end
// of input leaves "old". Of the 600 w's 255 are kept, and the other 345 go together with their
// newline, which leaves the second "\n" for the next read. Where nothing follows, that next read
// finds the end and the buffer stays as it was.
const WholeLineCase kWholeLineCases[] = {
    {"a name", "data.txt\nresults\n", "", "data.txt", "results\n"},
    {"CR LF", "Test1\r\nresults\r\n", "", "Test1", "results\n"},
    {"empty line", "\nresults\n", "old", "", "results\n"},
    {"no line end", "Test1", "", "Test1", "Test1"},
    {"end of input", "", "old", "old", "old"},
    {"255 characters kept", std::string(255, 'x') + "\nr\n", "", std::string(255, 'x'), "r\n"},
    {"the rest dropped", std::string(255, 'y') + "zzz\nr\n", "", std::string(255, 'y'), "r\n"},
    {"a long line dropped to its end", std::string(600, 'w') + "\n\n", "", std::string(255, 'w'),
     "\n"},
};

TEST_F(Input, ReadWholeLineKeepsAtMost255Characters) {
  for (const WholeLineCase& c : kWholeLineCases) {
    SCOPED_TRACE(c.what);
    Feed(c.input);
    std::strcpy(LineBuffer, c.before);
    ReadWholeLine(in_);
    EXPECT_EQ(c.line, std::string(LineBuffer));
    ReadPrompt(in_, kOutputNameReadSize);
    EXPECT_STREQ(LineBuffer, c.nextRead);
  }
}

TEST(HoldsAnswer, JudgesTheFirstCharacterOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"\n", false},  {"\r", false}, {"\r\n", false},
      {" ", true}, {"\t\n", true}, {"y", true},   {"5\n", true},
  };
  for (const auto& c : cases) {
    std::strcpy(LineBuffer, c.first);
    EXPECT_EQ(c.second, HoldsAnswer()) << '"' << c.first << '"';
  }
  // The last case left "5\n", which holds an answer, so the false result below comes from the
  // clearing.
  ClearLineBuffer();
  EXPECT_FALSE(HoldsAnswer());
}

}  // namespace

namespace {

// The clamps and the answer test that the run and the strict check share.
TEST(Clamps, CountsAreBroughtWithinTheirBounds) {
  struct Case {
    long value, sampleSize, sample, found;  // sample: as a sample size; found: as nonconformances
  };
  // A sample size is held to 1 through 2000000000, a nonconformance count to 0 through its sample
  // size. So 11 against a sample of 10 stays 11 as a size but becomes 10 as a count.
  const Case kCases[] = {
      {0, 10, 1, 0},
      {-5, 10, 1, 0},
      {1, 10, 1, 1},
      {10, 10, 10, 10},
      {11, 10, 11, 10},
      {2000000000, 2000000000, 2000000000, 2000000000},
      {2000000001, 2000000000, 2000000000, 2000000000},
      {-2000000001, 0, 1, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.sample, ClampSampleSize(c.value)) << c.value;
    EXPECT_EQ(c.found, ClampNonconformances(c.value, c.sampleSize)) << c.value;
  }
}

TEST(Clamps, AnAnswerIsNotEmptyAndDoesNotStartALineEnd) {
  struct Case {
    const char* text;
    bool answer;
  };
  const Case kCases[] = {
      {"", false},   {"\n", false}, {"\r\n", false}, {"\r5\n", false},
      {" \n", true}, {"5\n", true}, {"x", true},     {"\t", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.answer, HoldsAnswerText(c.text)) << c.text;
}

// The tests the input in memory shows to come after a test of counts 50, 5,
// 0, 1: those in the plain form of a batch file, as its prompts would take
// them, and none past the first line of another form.
TEST(ComingTests, ThePlainFormAsThePromptsWouldTakeIt) {
  struct Case {
    const char* what;
    std::string text;
    // Upper limit on the tests returned; it may not exceed 8, the length of the array the results
    // go into.
    int most;
    std::vector<ParameterSettings> coming;
  };
  // clang-format off
  const Case kCases[] = {
      {"two tests, then n",
       "\n166\n999\n52\n22\n\n1815\n569\n174\n88\nn\n",
       8,
       {{166, 999, 52, 22}, {1815, 569, 174, 88}}},
      {"CR LF line ends", "\r\n166\r\n999\r\n52\r\n22\r\n", 8, {{166, 999, 52, 22}}},
      {"empty counts keep theirs", "\n\n\n7\n\n\n80\n\n\n\n", 8, {{50, 5, 7, 1}, {80, 5, 7, 1}}},
      {"the prompts' clamps, of kept counts too",
       "\n0\n3\n9\n8\n\n2\n2\n\n\n",
       8,
       {{1, 3, 1, 3}, {2, 2, 1, 2}}},
      {"six digits", "\n123456\n5\n1\n1\n", 8, {{123456, 5, 1, 1}}},
      {"seven digits: read in two", "\n1234567\n5\n1\n1\n", 8, {}},
      {"a y answer: its line end answers ns", "y\n166\n999\n52\n22\n", 8, {}},
      {"an n", "n\n166\n999\n52\n22\n", 8, {}},
      {"white space before a count", "\n 166\n999\n52\n22\n", 8, {}},
      {"a sign", "\n+166\n999\n52\n22\n", 8, {}},
      {"not a number", "\n16a\n999\n52\n22\n", 8, {}},
      {"a last line not whole", "\n166\n999\n52\n22", 8, {}},
      {"the second test not whole", "\n166\n999\n52\n22\n\n18", 8, {{166, 999, 52, 22}}},
      {"at most two",
       "\n1\n1\n1\n1\n\n2\n2\n2\n2\n\n3\n3\n3\n3\n",
       2,
       {{1, 1, 1, 1}, {2, 2, 2, 2}}},
      {"nothing", "", 8, {}},
  };
  // clang-format on
  const ParameterSettings current = {50, 5, 0, 1};
  for (const Case& c : kCases) {
    InFile in;
    AttachInText(in, c.text.data(), c.text.size());
    ParameterSettings coming[8];
    const int count = ComingTests(in, current, coming, c.most);
    // Has to stop the test on a mismatch, since the loop below uses count to index the expected
    // list.
    ASSERT_EQ(static_cast<int>(c.coming.size()), count) << c.what;
    for (int t = 0; t < count; ++t) {
      const ParameterSettings& want = c.coming[static_cast<std::size_t>(t)];
      EXPECT_EQ(want.ns, coming[t].ns) << c.what << ", test " << t;
      EXPECT_EQ(want.nc, coming[t].nc) << c.what << ", test " << t;
      EXPECT_EQ(want.ds, coming[t].ds) << c.what << ", test " << t;
      EXPECT_EQ(want.dc, coming[t].dc) << c.what << ", test " << t;
    }
  }
}

// In a batch file the look ahead starts where the reads stand, and sees no
// further than the bytes read in so far.
TEST_F(Input, ComingTestsStartWhereTheReadsStand) {
  // Starts at the ns line, without a continuation line, because the four reads below take the
  // first test's counts. The 2000 repeats add 18000 bytes, so that the text is longer than what
  // the stream has read in by then.
  std::string text = "166\n999\n52\n22\n\n1815\n569\n174\n88\n";
  for (int t = 0; t < 2000; ++t) text += "\n7\n7\n7\n7\n";
  Feed(text);
  // These reads use up 14 bytes, "166\n999\n52\n22\n", and leave the stream at the empty
  // continuation line of the next test.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ReadPrompt(in_, kCountReadSize));
  ParameterSettings coming[3];
  ASSERT_EQ(3, ComingTests(in_, ParameterSettings{166, 999, 52, 22}, coming, 3));
  EXPECT_EQ(1815, coming[0].ns);
  EXPECT_EQ(88, coming[0].dc);
  EXPECT_EQ(7, coming[2].ds);
  const char* bytes = nullptr;
  const std::size_t buffered = BufferedInput(in_, &bytes);
  // Fewer bytes buffered than remain in the text shows that the look ahead did not pull in the
  // rest of the file.
  EXPECT_LT(buffered, text.size() - 14);
  // The unread bytes still begin at offset 14, so looking ahead took nothing away from the prompts
  // that follow.
  EXPECT_EQ(0, std::memcmp(bytes, text.data() + 14, buffered));
}

}  // namespace
