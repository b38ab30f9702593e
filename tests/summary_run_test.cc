// The batch's summary as the program writes it (--summary FILE): the block
// after the run's last text, every byte before it as without the option,
// the CSV rows against R (tests/summary_reference.inc), and the refusals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"
#include "tests/summary_reference.h"

namespace {

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// "%#.3g", as the block shows a figure.
std::string Digits3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%#.3g", value);
  return text;
}

// The table of every reference test, labelled "lot 1", "lot 2", ...
std::string ReferenceTable() {
  std::string table = "ns,nc,ds,dc,label\n";
  int row = 0;
  for (const ChanceCase& c : kChanceCases) {
    table += std::to_string(c.ns) + "," + std::to_string(c.nc) + "," + std::to_string(c.ds) + "," +
             std::to_string(c.dc) + ",lot " + std::to_string(++row) + "\n";
  }
  return table;
}

// The block's lines, from R's figures of that batch.
std::vector<std::string> BlockLines() {
  const BatchFigures& f = kBatchFigures;
  std::vector<std::string> lines;
  lines.push_back("Summary of the batch: " + std::to_string(f.tests) + " tests.");
  lines.push_back("ACTION: " + std::to_string(f.actions) + " (" + std::to_string(f.actionsNoCount) +
                  " of them with dc = 0); WARNING: " + std::to_string(f.warnings) + ".");
  const char* const names[2] = {"ACTIONs", "WARNINGs or ACTIONs"};
  for (int c = 0; c < 2; ++c) {
    const std::string seen = std::to_string(f.seen[c]);
    lines.push_back(std::string(names[c]) + " with dc >= 1: " + seen +
                    "; by chance alone, if no supplier were biased, " + Digits3(f.expected[c]) +
                    " expected, and " + seen + " or more with probability " + Digits3(f.tail[c]) +
                    ".");
  }
  lines.push_back(
      "Tests that could reach an EXACT level of 0.05 at all: " + std::to_string(f.reachable) + ".");
  // R's q-values of this batch: tests 11 and 13 stand at 5 % and at 10 %.
  lines.push_back(
      "Tests that stand at a false discovery rate of 5 %: 2 (tests 11 and 13); of 10 %: 2 "
      "(tests 11 and 13).");
  return lines;
}

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::stringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!row.empty() && row.back() == ',') fields.push_back("");
  return fields;
}

void ExpectNear(double expected, const std::string& text, double relative, const char* what) {
  const double actual = std::strtod(text.c_str(), nullptr);
  if (expected == 0) {
    EXPECT_EQ(0, actual) << what;
  } else {
    EXPECT_LE(std::fabs(actual / expected - 1), relative) << what << ": " << text;
  }
}

TEST(SummaryRunTest, BlockFollowsTheLastTextAndTheRowsHoldRsFigures) {
  ProgramRun plain(Terminal::kNone);
  plain.WriteFile("t.csv", ReferenceTable());
  ASSERT_TRUE(plain.Start({"-t", "t.csv"}));
  ASSERT_EQ(ExitStatus::Exited(0), plain.Finish());

  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.csv", ReferenceTable());
  ASSERT_TRUE(run.Start({"-t", "t.csv", "--summary", "s.csv"}));
  ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("", run.Errors());

  std::string fileBlock = "\n\n*****************\n";
  std::string consoleBlock;
  for (const std::string& line : BlockLines()) {
    fileBlock += "\n" + line;
    consoleBlock += "\t" + line + "\n";
  }
  consoleBlock += "\n";
  const std::string plainFile = plain.ReadFile("t.out");
  const std::string file = run.ReadFile("t.out");
  ASSERT_TRUE(IsPrefix(plainFile, file));
  EXPECT_EQ(fileBlock, file.substr(plainFile.size()));
  ASSERT_TRUE(IsPrefix(plain.Output(), run.Output()));
  EXPECT_EQ(consoleBlock, run.Output().substr(plain.Output().size()));

  std::stringstream csv(run.ReadFile("s.csv"));
  std::string row;
  ASSERT_TRUE(std::getline(csv, row));
  EXPECT_EQ(
      "test,label,ns,nc,ds,dc,exact_level,h109_level,range,action_chance,warning_chance,"
      "exact_chance,exact_q\r",
      row);
  std::size_t test = 0;
  for (; std::getline(csv, row); ++test) {
    ASSERT_LT(test, sizeof kChanceCases / sizeof kChanceCases[0]);
    ASSERT_EQ('\r', row.back());
    row.pop_back();
    const ChanceCase& c = kChanceCases[test];
    const std::vector<std::string> f = Fields(row);
    ASSERT_EQ(13u, f.size()) << row;
    EXPECT_EQ(std::to_string(test + 1), f[0]);
    EXPECT_EQ("lot " + std::to_string(test + 1), f[1]);
    EXPECT_EQ(std::to_string(c.ns) + "," + std::to_string(c.nc) + "," + std::to_string(c.ds) + "," +
                  std::to_string(c.dc),
              f[2] + "," + f[3] + "," + f[4] + "," + f[5]);
    EXPECT_EQ(c.dc == 0, f[6].empty()) << row;
    for (int k = 0; k < 3; ++k) ExpectNear(c.chance[k], f[9 + k], 1e-12, "chance");
    // The q-values rank the program's EXACT levels (BETAI's, to a relative
    // 3e-7), R's rank pbeta's.
    ExpectNear(kBatchFigures.q[test], f[12], 1e-6, "q");
  }
  EXPECT_EQ(sizeof kChanceCases / sizeof kChanceCases[0], test);
}

// "--summary -": the rows on standard output and nothing else there; the
// block in the output file alone. A batch of one test.
TEST(SummaryRunTest, RowsOnStandardOutput) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("one.inp", "one\n1000\n5\n0\n1\nn\n");
  ASSERT_TRUE(run.Start({"-b", "one.inp", "--summary", "-"}));
  ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
  const std::string header =
      "test,label,ns,nc,ds,dc,exact_level,h109_level,range,action_chance,warning_chance,"
      "exact_chance,exact_q\r\n";
  ASSERT_TRUE(IsPrefix(header + "1,,1000,5,0,1,", run.Output())) << run.Output();
  EXPECT_EQ(2u,
            static_cast<std::size_t>(std::count(run.Output().begin(), run.Output().end(), '\n')));
  const std::string file = run.ReadFile("one.out");
  EXPECT_NE(std::string::npos, file.find("Exiting BiasChk...\n\n*****************\n\nSummary of "
                                         "the batch: 1 test."));
}

// A summary that cannot be written whole: told once, status 3, the block
// still in the output file.
TEST(SummaryRunTest, FailedWriteIsStatusThree) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.csv", ReferenceTable());
  ASSERT_TRUE(run.Start({"-t", "t.csv", "-q", "--summary", "/dev/full"}));
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish());
  EXPECT_EQ("biaschk: cannot write /dev/full: no space left on the device\n", run.Errors());
  EXPECT_NE(std::string::npos, run.ReadFile("t.out").find("\nSummary of the batch: 19 tests."));
}

// A summary that cannot be had, or a command line that asks for one where
// there is no batch: status 2, one line and nothing touched.
TEST(SummaryRunTest, RefusalsTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } const cases[] = {
      {{"-t", "t.csv", "-o", "kept.out", "--csv", "kept.csv", "--summary", "nodir/s.csv"},
       "biaschk: cannot write summary file nodir/s.csv: no such file or folder\n"},
      {{"-t", "t.csv", "--summary", "t.csv"},
       "biaschk: cannot write summary file t.csv: it is the file the answers come from\n"},
      {{"-t", "t.csv", "-o", "kept.out", "--summary", "kept.out"},
       "biaschk: cannot write summary file kept.out: the run writes it already\n"},
      {{"--summary", "s.csv"},
       "biaschk: give --summary with -b, -k or -t, without --plan and --history\n" + kUsageText},
      {{"--plan", "ns=5000,ds=10,ratio=3", "--summary", "s.csv"},
       "biaschk: give --summary with -b, -k or -t, without --plan and --history\n" + kUsageText},
      {{"-t", "t.csv", "--history", "--summary", "s.csv"},
       "biaschk: give --summary with -b, -k or -t, without --plan and --history\n" + kUsageText},
      {{"-t", "t.csv", "--summary", "s.csv", "--summary", "r.csv"},
       "biaschk: give --summary only once\n" + kUsageText},
      {{"-t", "t.csv", "--summary", "-", "--csv", "-"},
       "biaschk: give - (standard output) to one file only\n" + kUsageText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.csv", ReferenceTable());
    run.WriteFile("kept.out", "an earlier report\n");
    run.WriteFile("kept.csv", "an,earlier,row\r\n");
    ASSERT_TRUE(run.Start(c.arguments));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.error, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(ReferenceTable(), run.ReadFile("t.csv"));
    EXPECT_EQ("an earlier report\n", run.ReadFile("kept.out"));
    EXPECT_EQ("an,earlier,row\r\n", run.ReadFile("kept.csv"));
    EXPECT_FALSE(run.FileExists("s.csv"));
    EXPECT_FALSE(run.FileExists("t.out"));
  }
}

}  // namespace
