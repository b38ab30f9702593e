// The one CSV writer: each kind of field as RFC 4180 has it, the line
// without a comma after its last field and ended in CR LF, the header as
// the file's first line, and nothing written once the file is closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scratch.h"
#include "text/csv_line.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A label as RFC 4180 (section 2, rules 5 to 7) writes it: as it is, unless
// it holds a comma, a quote, a CR or an LF; then in quotes, each of its
// quotes doubled.
struct QuotedCase {
  std::string text;
  std::string field;
};
const QuotedCase kQuotedCases[] = {
    {"", ""},
    {"lot 7731", "lot 7731"},
    {"semi;colon\ttab", "semi;colon\ttab"},  // no separator of this file
    {"Acme, Inc.", "\"Acme, Inc.\""},
    {"the \"A\" line", "\"the \"\"A\"\" line\""},
    {"\"", "\"\"\"\""},
    {"two\nlines", "\"two\nlines\""},
    {"cr\ronly", "\"cr\ronly\""},
    {"cr lf\r\nended", "\"cr lf\r\nended\""},
    {" blanks kept ", " blanks kept "},
    {std::string(1024, 'x'), std::string(1024, 'x')},
    // Beyond the most a label holds, the rest is not written.
    {std::string(1024, 'x') + "yz", std::string(1024, 'x')},
    {std::string(1024, '"') + ",", "\"" + std::string(2048, '"') + "\""},
};

TEST(CsvLine, QuotedFields) {
  for (const QuotedCase& c : kQuotedCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    CsvLine line;
    AddCsvQuoted(line, c.text.c_str());
    ASSERT_EQ(c.field.size() + 1, line.len);
    EXPECT_EQ(c.field + ",", std::string(line.text, line.len));
  }
}

// Numbers as std::to_chars writes them: the shortest text that reads back,
// fixed or scientific, whichever is shorter.
TEST(CsvLine, NumberFields) {
  struct Case {
    double value;
    const char* field;
  };
  const Case kCases[] = {
      {0.1, "0.1"},
      {1e-05, "1e-05"},
      {2e+09, "2e+09"},
      {9999.999, "9999.999"},
      {1.0 / 3, "0.3333333333333333"},
      {0, "0"},
      {-0.0, "-0"},
      {HUGE_VAL, "inf"},
  };
  for (const Case& c : kCases) {
    CsvLine line;
    AddCsvNumber(line, c.value);
    EXPECT_EQ(std::string(c.field) + ",", std::string(line.text, line.len));
  }
  CsvLine line;
  AddCsvCount(line, 2000000000);
  AddCsvCount(line, -3);
  AddCsvEmpty(line);
  AddCsvText(line, "WARNING");
  EXPECT_EQ("2000000000,-3,,WARNING,", std::string(line.text, line.len));
}

// The file: the header first, each line without the comma after its last
// field and ended in CR LF, a line end inside a quoted field as it was
// given; nothing once it is closed.
TEST(CsvLine, FileOfLines) {
  const std::string path = MakeScratchFile("csvline");
  ASSERT_FALSE(path.empty());
  CsvLine header;
  AddCsvText(header, "nc");
  AddCsvText(header, "label");
  ASSERT_TRUE(OpenCsvFile(path.c_str(), header));
  EXPECT_TRUE(CsvFileOpen());
  CsvLine row;
  AddCsvCount(row, 7);
  AddCsvQuoted(row, "a\nb");
  WriteCsvLine(row);
  CsvLine last;
  AddCsvEmpty(last);
  AddCsvEmpty(last);
  WriteCsvLine(last);
  CloseCsvFile();
  EXPECT_FALSE(CsvFileOpen());
  WriteCsvLine(row);  // no file open: nothing
  EXPECT_EQ("nc,label\r\n7,\"a\nb\"\r\n,\r\n", ReadBytes(path));
  std::remove(path.c_str());
}

// A file that cannot be had is told, and no line goes anywhere.
TEST(CsvLine, FileThatCannotBeHad) {
  const std::string file = MakeScratchFile("csvline");
  ASSERT_FALSE(file.empty());
  CsvLine header;
  AddCsvText(header, "nc");
  const std::string path = file + "/r.csv";  // a file is no folder
  EXPECT_FALSE(OpenCsvFile(path.c_str(), header));
  EXPECT_FALSE(CsvFileOpen());
  EXPECT_EQ("", ReadBytes(file));
  std::remove(file.c_str());
}

}  // namespace
