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
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) std::remove(path_.c_str());
  }

  void Feed(const std::string& text, bool pipe = false) {
    if (fd_ >= 0) close(fd_);
    if (pipe) {
      int fds[2];
      ASSERT_TRUE(MakePipe(fds));
      ASSERT_LT(text.size(), 60000u);
      ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fds[1], text.data(), text.size()));
      close(fds[1]);
      fd_ = fds[0];
    } else {
      if (path_.empty()) {
        path_ = MakeScratchFile("biaschk-input");
        ASSERT_FALSE(path_.empty());
      }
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

struct Read {
  bool answer;  // what ReadPrompt returns
  const char* buffer;  // the LineBuffer afterwards
  int size = 0;  // the size of this read when not the case's own
};

struct ReadCase {
  const char* what;
  std::string input;
  int size;
  const char* before;  // the LineBuffer before the first read
  std::vector<Read> reads;
};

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

TEST_F(Input, ReadPromptFollowsTheReadRule) {
  for (const ReadCase& c : kReadCases) {
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (pipe ? " (pipe)" : " (file)"));
      Feed(c.input, pipe);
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
      EXPECT_FALSE(LastReadFoundEnd());
      EXPECT_EQ(answer, std::string(LineBuffer));
    }
    const std::string before = LineBuffer;
    ReadPrompt(in_, 8);
    EXPECT_TRUE(LastReadFoundEnd());
    EXPECT_EQ(before, std::string(LineBuffer));
    EXPECT_EQ(kEndOfInput, GetChar(in_));
  }
}

// A CR LF line end split between two arrivals on a pipe is still one newline,
// and so is one split across a refill of the stream's buffer.
TEST_F(Input, LineEndSplitAcrossArrivals) {
  int fds[2];
  ASSERT_TRUE(MakePipe(fds));
  ASSERT_EQ(3, write(fds[1], "12\r", 3));
  std::thread writer([&] {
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
  writer.join();
}

TEST_F(Input, LineEndSplitAcrossBufferRefill) {
  const std::size_t fill = sizeof in_.buf - 1;
  Feed(std::string(fill, 'a') + "\r\nb\rc");
  for (std::size_t i = 0; i < fill; ++i) ASSERT_EQ('a', GetChar(in_));
  EXPECT_EQ('\n', GetChar(in_));
  EXPECT_EQ('b', GetChar(in_));
  EXPECT_EQ('\r', GetChar(in_));
  EXPECT_EQ('c', GetChar(in_));
  EXPECT_EQ(kEndOfInput, GetChar(in_));
  EXPECT_EQ(kEndOfInput, GetChar(in_));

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
    long value = 42;
    EXPECT_EQ(c.number, ParseCount(c.text, &value)) << '"' << c.text << '"';
    EXPECT_EQ(c.value, value) << '"' << c.text << '"';
  }
}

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

}  // namespace
