// The CSV row's label column: whatever a label holds, it reads back as it was
// given, and the row keeps its fields.
#include <gtest/gtest.h>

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

}  // namespace
