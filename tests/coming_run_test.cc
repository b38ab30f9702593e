// A run hands the report the tests to come: a batch's coming answers and a
// table's coming rows are searched in one lockstep run with the test being
// reported, so that a run of tests of new shapes makes a lockstep run for
// every few tests, not one for each.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "dialogue/driver.h"
#include "numeric/numeric.h"
#include "tests/scratch.h"

namespace {

// Tests of shapes no other test of the program takes, dc > 0 so that each
// has two rows to search (EXACT and H109), of sizes whose searches write no
// message.
const int kTests = 12;
int Ds(int i, int base) { return base + 7 * i; }
int Dc(int i, int base) { return base + 3 + 5 * i; }

struct Case {
  const char* what;
  bool table;
  int base;  // of the shapes, a case its own
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ComingRun : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("bcoming");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

TEST_P(ComingRun, SearchesTheTestsToComeWithEachTest) {
  if (BETAQLANES() <= 1) GTEST_SKIP() << "no lanes here: nothing is searched ahead";
  const Case& c = GetParam();
  const std::string input = folder_ + (c.table ? "/tests.csv" : "/tests.inp");
  {
    std::ofstream file(input, std::ios::binary);
    // A batch's name line empty: the output file is -o's, nothing set aside.
    file << (c.table ? "ns,nc,ds,dc\n" : "\n");
    for (int i = 0; i < kTests; ++i) {
      const int ns = 40000 + i;
      const int nc = 9000 + i;
      if (c.table) {
        file << ns << ',' << nc << ',' << Ds(i, c.base) << ',' << Dc(i, c.base) << '\n';
      } else {
        file << ns << '\n' << nc << '\n' << Ds(i, c.base) << '\n' << Dc(i, c.base) << '\n';
        file << (i + 1 == kTests ? "n\n" : "\n");
      }
    }
  }
  const std::string output = folder_ + "/tests.out";
  RunOptions options;
  (c.table ? options.tableFile : options.batchFile) = input.c_str();
  options.outputFile = output.c_str();
  options.quiet = true;

  const unsigned long before = BetaRowRunCount();
  EXPECT_EQ(kStatusNormal, RunBiasChk(options));
  FinishRun();
  signal(SIGINT, SIG_DFL);
  const unsigned long runs = BetaRowRunCount() - before;
  // Alone, each test would be a run of its own (kTests); with the tests to
  // come, a run takes as many rows as it can, two a test.
  EXPECT_EQ(static_cast<unsigned long>((2 * kTests + BETAQ_MOST_ROWS - 1) / BETAQ_MOST_ROWS), runs);

  std::ifstream report(output, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(report)),
                         std::istreambuf_iterator<char>());
  std::size_t reported = 0;
  for (std::size_t at = 0; (at = text.find("Thresholds", at)) != std::string::npos; ++at) {
    ++reported;
  }
  EXPECT_EQ(static_cast<std::size_t>(kTests), reported);
}

const Case kCases[] = {
    {"a batch's coming answers", false, 301},
    {"a table's coming rows", true, 401},
};

INSTANTIATE_TEST_SUITE_P(Runs, ComingRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.table ? std::string("Table") : std::string("Batch");
                         });

}  // namespace
