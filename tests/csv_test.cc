// The CSV row's label column: whatever a label holds, it reads back as it was
// given, and the row keeps its fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "biastest/csv.h"
#include "biastest/report.h"
#include "tests/csv_table.h"
#include "tests/scratch.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CsvLabel, ReadsBackAsGiven) {
  // clang-format off
  const std::string labels[] = {
      "",           "lot 7731",       "Acme, Inc.",      "the \"A\" line", "\"",
      "two\nlines", "cr lf\r\nended", "a,\"b\"\r\n,c\n", std::string(kMaxCsvLabel, '"'),
  };
  // clang-format on
  const std::string path = MakeScratchFile("csv");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(OpenCsv(path.c_str()));
  const ParameterSettings settings = {50, 5, 0, 1};
  TestResult result = {};
  for (const std::string& label : labels) WriteCsvRow(settings, result, label.c_str());
  CloseCsv();

  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(ReadBytes(path), &table));
  ASSERT_EQ(sizeof labels / sizeof labels[0], table.rows.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    EXPECT_EQ(labels[i], table.Field(i, "label"));
    EXPECT_EQ(table.header.size(), table.rows[i].size());
    EXPECT_EQ("50", table.Field(i, "ns"));
  }
  std::remove(path.c_str());
}

// The fields a row leaves empty or fills with a word, row by row: the range
// from the H109 level, no EXACT level nor converged EXACT row when dc = 0,
// no rate ratio when ds = dc = 0; and the field after them still in place.
TEST(CsvRow, WordsAndEmptyFields) {
  struct Case {
    ParameterSettings settings;
    double h109Level;
    double rateRatio;
    const char* range;
    const char* exactLevel;
    const char* convergedExact1;
    const char* rateRatioText;
  };
  const Case kCases[] = {
      {{50, 5, 0, 1}, 0.25, 0.5, "NORMAL", "0.125", "2", "0.5"},
      {{50, 5, 2, 1}, 0.1, 0.5, "WARNING", "0.125", "2", "0.5"},
      {{50, 5, 2, 1}, 0.05, 0.5, "ACTION", "0.125", "2", "0.5"},
      {{50, 5, 2, 0}, 0.5, 0, "NORMAL", "", "", "0"},
      {{50, 5, 0, 0}, 0.5, std::nan(""), "NORMAL", "", "", ""},
  };
  const std::string path = MakeScratchFile("csv");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(OpenCsv(path.c_str()));
  for (const Case& c : kCases) {
    TestResult result = {};
    result.exactLevel = 0.125;
    result.h109Level = c.h109Level;
    result.convergedExactRow[0] = 2;
    result.rateRatio = c.rateRatio;
    result.exactBounds[0] = 0.75;
    WriteCsvRow(c.settings, result);
  }
  CloseCsv();

  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(std::string::npos, bytes.find(",\r\n"));  // no field after the last
  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(bytes, &table));
  ASSERT_EQ(sizeof kCases / sizeof kCases[0], table.rows.size());
  EXPECT_EQ("h109_bound_99", table.header.back());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const Case& c = kCases[i];
    EXPECT_EQ(table.header.size(), table.rows[i].size()) << i;
    EXPECT_EQ(c.range, table.Field(i, "range")) << i;
    EXPECT_EQ(c.exactLevel, table.Field(i, "exact_level")) << i;
    EXPECT_EQ(c.convergedExact1, table.Field(i, "converged_exact_1")) << i;
    EXPECT_EQ("", table.Field(i, "label")) << i;
    EXPECT_EQ(c.rateRatioText, table.Field(i, "rate_ratio")) << i;
    EXPECT_EQ("0.75", table.Field(i, "exact_bound_90")) << i;
    EXPECT_EQ("0", table.Field(i, "h109_bound_99")) << i;
  }
  std::remove(path.c_str());
}

}  // namespace
