// The whole-input checks' common parts, called directly: a count as the
// checks take it, its bounds, and the error lines with the text found, the
// fifty shown and the count of the rest, as errors and as warnings.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/whole_input_check.h"
#include "tests/captured_streams.h"

namespace {

TEST(WholeCountFault, CountsAndWhatIsWrong) {
  struct Case {
    std::string text;
    const char* fault;
    long long value;  // when there is no fault
  };
  const Case kCases[] = {
      {"0", "", 0},
      {"7", "", 7},
      {"007", "", 7},
      {" 12 ", "", 12},
      {"\t12\t", "", 12},
      {" \t5 \t", "", 5},
      {"2000000000", "", 2000000000},
      {"2000000001", "", 2000000001},  // one past: held there, told by the bound
      {"99999999999999999999999", "", 2000000001},
      {"", "empty: a count is needed", 0},
      {"   ", "empty: a count is needed", 0},
      {"\t", "empty: a count is needed", 0},
      {"+1", "a count takes no sign", 0},
      {"-0", "a count takes no sign", 0},
      {" -5", "a count takes no sign", 0},
      {"1-", "not a whole number", 0},
      {"1 2", "not a whole number", 0},
      {"1.0", "not a whole number", 0},
      {"1e3", "not a whole number", 0},
      {"12o", "not a whole number", 0},
      {"x", "not a whole number", 0},
      {"5\r", "not a whole number", 0},  // only blanks and tabs go round a count
      {"\n5", "not a whole number", 0},
      {std::string("5\0", 2), "not a whole number", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    long long value = -1;
    EXPECT_EQ(c.fault, WholeCountFault(c.text.data(), c.text.size(), &value));
    if (c.fault[0] == '\0') {
      EXPECT_EQ(c.value, value);
    }
  }
  // The length given is the text: what lies past it is not read.
  long long value = -1;
  EXPECT_EQ("", WholeCountFault("12x", 2, &value));
  EXPECT_EQ(12, value);
}

TEST(CountBoundFault, SampleSizesAndNonconformances) {
  struct Case {
    long long value;
    const char* sampleName;
    long long sample;
    const char* fault;
  };
  const Case kCases[] = {
      {0, nullptr, 0, "below 1"},
      {1, nullptr, 0, ""},
      {2000000000, nullptr, 0, ""},
      {2000000001, nullptr, 0, "above 2000000000"},
      {0, "ns", 1, ""},
      {1, "ns", 1, ""},
      {2, "ns", 1, "above ns = 1"},
      {2000000000, "nc", 2000000000, ""},
      {2000000001, "nc", 2000000000, "above nc = 2000000000"},
      {11, "ns", 10, "above ns = 10"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.fault, CountBoundFault(c.value, c.sampleName, c.sample))
        << c.value << " against " << (c.sampleName ? c.sampleName : "the bounds") << " "
        << c.sample;
  }
}

// What a check wrote on standard error, and its count of errors.
struct Told {
  std::string err;
  long errors;
};

template <typename Check>
Told CheckOf(const char* file, bool warnings, Check check) {
  CapturedStreams streams;
  EXPECT_TRUE(streams.Start());
  StartCheck(file, warnings);
  EXPECT_EQ(warnings, CheckWarnsOnly());
  check();
  const long errors = EndCheck();
  streams.Stop();
  EXPECT_EQ("", streams.out);
  return {streams.err, errors};
}

// Each line names the file and the line, then what is wrong and the text
// found, its controls written out and a long one cut short.
TEST(CheckError, TheErrorLine) {
  struct Case {
    std::string what, found;
    const char* line;  // after "biaschk: t.inp:9: "
  };
  const std::string forty(40, 'x');
  const Case kCases[] = {
      {"ns: not a whole number", "12o", "ns: not a whole number (12o)\n"},
      {"ds: empty", "", "ds: empty ()\n"},
      {"name", "a\tb\rc\nd", "name (a\\tb\\rc\\nd)\n"},
      {"name", "\x1b[2J", "name (\\x1B[2J)\n"},
      {"name", std::string("a\0b", 3), "name (a\\x00b)\n"},
      {"name", forty, nullptr},
      {"name", forty + "y", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what + " " + std::to_string(c.found.size()));
    const Told told = CheckOf("t.inp", false, [&] { CheckError(9, c.what, c.found); });
    EXPECT_EQ(1, told.errors);
    if (c.line != nullptr) {
      EXPECT_EQ("biaschk: t.inp:9: " + std::string(c.line), told.err);
    }
  }
  // Forty characters are shown whole; more are cut after forty.
  Told told = CheckOf("t.inp", false, [&] { CheckError(9, "name", forty); });
  EXPECT_EQ("biaschk: t.inp:9: name (" + forty + ")\n", told.err);
  told = CheckOf("t.inp", false, [&] { CheckError(9, "name", forty + "yyyy"); });
  EXPECT_EQ("biaschk: t.inp:9: name (" + forty + "...)\n", told.err);
  // A text and its length: the bytes given, no more.
  told = CheckOf("t.inp", false, [&] { CheckError(3, "ns", "12345", 3); });
  EXPECT_EQ("biaschk: t.inp:3: ns (123)\n", told.err);
  // No text to show: no parentheses.
  told = CheckOf("lots.csv", false, [&] { CheckErrorWithoutText(1, "no header row"); });
  EXPECT_EQ("biaschk: lots.csv:1: no header row\n", told.err);
  EXPECT_EQ(1, told.errors);
}

TEST(CheckError, FiftyShownThenTheCountOfTheRest) {
  struct Case {
    int errors;
    bool warnings;
    const char* last;  // the line after the fifty; "" for none
  };
  const Case kCases[] = {
      {0, false, ""},
      {1, false, ""},
      {50, false, ""},
      {51, false, "biaschk: t.inp: 1 more errors not shown\n"},
      {120, false, "biaschk: t.inp: 70 more errors not shown\n"},
      {50, true, ""},
      {53, true, "biaschk: t.inp: 3 more warnings not shown\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.errors) + (c.warnings ? " warnings" : " errors"));
    const Told told = CheckOf("t.inp", c.warnings, [&] {
      for (int i = 1; i <= c.errors; ++i) {
        if (i % 2) {
          CheckError(i, "a fault", "x");
        } else {
          CheckErrorWithoutText(i, "a fault");
        }
      }
    });
    EXPECT_EQ(c.errors, told.errors);
    std::string expected;
    for (int i = 1; i <= c.errors && i <= 50; ++i) {
      expected += "biaschk: t.inp:" + std::to_string(i) + (c.warnings ? ": warning: " : ": ") +
                  "a fault" + (i % 2 ? " (x)" : "") + "\n";
    }
    EXPECT_EQ(expected + c.last, told.err);
  }
}

// A new check counts from nothing, under its own name and kind.
TEST(CheckError, EachCheckStartsAfresh) {
  Told told = CheckOf("a.inp", true, [] {
    for (int i = 0; i < 60; ++i) CheckErrorWithoutText(1, "old");
  });
  EXPECT_EQ(60, told.errors);
  told = CheckOf("b.csv", false, [] { CheckErrorWithoutText(2, "new"); });
  EXPECT_EQ(1, told.errors);
  EXPECT_EQ("biaschk: b.csv:2: new\n", told.err);
  told = CheckOf("c.csv", false, [] {});
  EXPECT_EQ(0, told.errors);
  EXPECT_EQ("", told.err);
}

}  // namespace
