// The strict check of batch answers (--strict), called directly: answers
// at the bounds of the read rule that pass, faults at its edges, and the
// check that only warns. The whole-program tests show the traps it is for.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/strict.h"
#include "tests/captured_streams.h"

namespace {

struct Case {
  const char* label;
  std::string text;
  // True stands for a run with -o: a name line such as "my rep.txt" then passes, but a count there
  // is a fault.
  bool outputNamed;
  bool warnings;
  // A %s in a line stands for the text of kEnds.
  const char* errors;  // each line after "biaschk: t.inp:"; "" when it passes
};

// Holds no line end, since the test adds it to a line that already has its own.
const char kEnds[] =
    "the input ends within a test, whose remaining counts would repeat the last answer "
    "(end of input)";

const Case kCases[] = {
    // Files that pass.
    {"one test", "results\n120\n10\n0\n2\nn\n", false, false, ""},
    {"an empty continuation answer, then N", "results\n120\n10\n0\n2\n\n240\n20\n1\n3\nN\n", false,
     false, ""},
    {"y and Y followed at once by the next ns",
     "results\n120\n10\n0\n2\ny240\n20\n1\n3\nY5\n5\n0\n0\nn\n", false, false, ""},
    {"a lone y whose line end answers ns as meant", "results\n120\n10\n0\n2\ny\n10\n0\n2\nn\n",
     false, false, ""},
    {"six-digit counts", "r\n999999\n999999\n999999\n999999\nn\n", false, false, ""},
    {"blanks around counts", "r\n 120 \n\t10\n0 \n2\nn\n", false, false, ""},
    {"empty answers keep the defaults", "\n\n\n\n\nn\n", false, false, ""},
    {"a name of eight characters", "abcdefgh\n1\n1\n0\n0\nn\n", false, false, ""},
    {"blanks after the name", "results  \n1\n1\n0\n0\nn\n", false, false, ""},
    {"a name line that begins with a CR is no answer", "\rx y.z\n1\n1\n0\n0\nn\n", false, false,
     ""},
    {"a UTF-8 byte-order mark before the name", "\xEF\xBB\xBFresults\n1\n1\n0\n0\nn\n", false,
     false, ""},
    {"n with no line end", "r\n1\n1\n0\n0\nn", false, false, ""},
    {"the input ends at the continuation answer", "r\n1\n1\n0\n0\n", false, false, ""},
    {"Ctrl-Z after the end",
     "r\n1\n1\n0\n0\nn\n\x1a"
     "12o\n",
     false, false, ""},
    {"with -o the name line is set aside", "my rep.txt\n1\n1\n0\n0\nn\n", true, false, ""},
    // Faults.
    {"an empty input", "", false, false, "1: ns: %s\n"},
    {"a ns of 0, clamped to 1, takes a ds of 1", "r\n0\n10\n1\n2\nn\n", false, false,
     "2: ns: below 1 (0)\n"},
    {"only the name line", "results\n", false, false, "2: ns: %s\n"},
    {"Ctrl-Z ends the input within a test",
     "r\n120\n10\x1a"
     "0\n2\nn\n",
     false, false, "3: ds: %s\n"},
    {"a name of eleven characters", "abcdefghijk\n1\n1\n0\n0\nn\n", false, false,
     "1: output file name: more than 8 characters or a dot: the output file would be "
     "abcdefgh.out (abcdefghijk)\n"},
    {"a count where the name line stands, with -o", "120\n10\n1\n2\n\nn\n", true, false,
     "1: output file name: with -o the first line is still the name line: leave it empty "
     "(120)\n"},
    {"an empty dc that keeps a value above the new nc", "r\n100\n10\n0\n5\n\n\n3\n\n\nn\n", false,
     false, "10: dc: empty, so it keeps dc = 5, above nc = 3 ()\n"},
    {"n with a blank after it", "r\n1\n1\n0\n0\nN \n", false, false,
     "6: continuation answer: not empty, y, Y, n or N alone (N )\n"},
    // Only warnings: the same lines as warnings; what the run tells itself
    // is not told.
    {"a fault as a warning", "r\n12o\n10\n0\n2\nn\n", false, true,
     "2: warning: ns: not a whole number (12o)\n"},
    {"the input ends within a test: the run tells it", "r\n120\n10\n", false, true, ""},
    {"a count on the name line with -o: the run tells it", "120\n10\n1\n2\n\nn\n", true, true, ""},
};

TEST(CheckAnswers, AtTheEdgesOfTheReadRule) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    CapturedStreams streams;
    // A failed start ends the whole test, not just this case.
    ASSERT_TRUE(streams.Start());
    const bool ok = CheckAnswers("t.inp", c.text.data(), c.text.size(), c.outputNamed, c.warnings);
    // Capture stops before the comparisons, which read what it gathered.
    streams.Stop();
    std::string expected;
    for (std::string lines = c.errors; !lines.empty();) {
      // Each line in errors must end with a line end: without one, find gives npos, end wraps to
      // 0, nothing is erased and the loop never finishes.
      const std::size_t end = lines.find('\n') + 1;
      std::string line = lines.substr(0, end);
      const std::size_t mark = line.find("%s");
      // Only the copy grows, so end still measures the line in lines and the erase below takes
      // exactly that much. "1: ns: %s" thus becomes "1: ns: the input ends within a test" and so
      // on.
      if (mark != std::string::npos) line.replace(mark, 2, kEnds);
      expected += "biaschk: t.inp:" + line;
      lines.erase(0, end);
    }
    EXPECT_EQ(expected, streams.err);
    // The result must be true exactly when nothing is told: a fault told as a warning still gives
    // false, while one left for the run to tell gives true.
    EXPECT_EQ(expected.empty(), ok);
    EXPECT_EQ("", streams.out);
  }
}

}  // namespace
