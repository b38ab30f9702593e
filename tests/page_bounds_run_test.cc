// A page of a long run, of a plan with millions of jumps and of many plans,
// in bounded memory: each run under a limit of 64 MiB besides what the same
// run takes without the page, and a file-size limit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

// The program's own address space and what a run keeps of its tests to
// come, with room to spare: a run of 100,000 tests without a page takes
// less than 5 MiB.
const long long kProgramMemory = 8ll << 20;
const long long kPageMemory = 64ll << 20;
const long long kFileSizeLimit = 256ll << 20;

const int kTests = 100010;

std::string TableOfManyTests() {
  std::string table = "ns,nc,ds,dc,label\n";
  for (int i = 0; i < kTests; ++i) {
    table +=
        Format("%d,%d,%d,%d,Lot %d\n", 1000 + i, 5 + i % 50, i % 7, i % 11 == 0 ? 0 : 1 + i % 5, i);
  }
  return table;
}

struct LongRun {
  ExitStatus status = ExitStatus::Exited(-1);
  std::string errors, csv, page;
};

// A run of -k (its answers a file on standard input), -b or -t, with or
// without a page; the console and the output file go to /dev/null, the
// CSV is the record to compare.
LongRun RunLong(const std::string& mode, const std::string& input, bool page) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("in.txt", input);
  std::vector<std::string> args = {mode};
  if (mode == "-k") {
    run.Child().standardInputFile = run.Folder() + "/in.txt";
    run.Child().standardOutputFile = "/dev/null";
  } else {
    args.insert(args.end(), {"in.txt", "-q"});
  }
  args.insert(args.end(), {"-o", "/dev/null", "--csv", "t.csv"});
  if (page) args.insert(args.end(), {"--html", "p.html"});
  // A table is read whole, in at most twice its size and 1 MiB.
  const long long reading = mode == "-t" ? 2 * static_cast<long long>(input.size()) + (1 << 20) : 0;
  run.Child().memoryLimit = kProgramMemory + reading + (page ? kPageMemory : 0);
  run.Child().fileSizeLimit = kFileSizeLimit;
  LongRun got;
  if (!run.Start(args)) return got;
  run.CloseInput();
  got.status = run.Finish(12 * kWaitMs);
  got.errors = run.Errors();
  got.csv = run.ReadFile("t.csv");
  if (page) got.page = run.ReadFile("p.html");
  return got;
}

// 100,010 tests from the keyboard's input, a batch file and a table: the
// page holds the first 100,000, its sentence counts the other ten by range
// as the CSV has them, and the CSV is the one the run writes without it.
TEST(PageBoundsRun, ALongRunsPageHoldsTheFirst100000Tests) {
  const struct {
    const char* mode;
    std::string input;
    const char* errors;
  } kCases[] = {
      {"-k", ManyTests("p", kTests),
       "biaschk: standard input:1: warning: with -o the first line is still the name line, and "
       "its answer is set aside (p)\n"},
      {"-b", ManyTests("p", kTests),
       "biaschk: in.txt:1: warning: with -o the first line is still the name line, and its "
       "answer is set aside (p)\n"},
      {"-t", TableOfManyTests(), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    const LongRun without = RunLong(c.mode, c.input, false);
    ASSERT_EQ(ExitStatus::Exited(0), without.status) << without.errors;
    const LongRun with = RunLong(c.mode, c.input, true);
    EXPECT_EQ(ExitStatus::Exited(0), with.status);
    EXPECT_EQ(c.errors, with.errors);
    EXPECT_EQ(without.csv, with.csv);
    CsvTable csv;
    ASSERT_TRUE(ReadCsvTable(with.csv, &csv));
    ASSERT_EQ(static_cast<std::size_t>(kTests), csv.rows.size());
    std::size_t counts[3] = {0, 0, 0};
    for (std::size_t row = 100000; row < csv.rows.size(); ++row) {
      const std::string range = csv.Field(row, "range");
      ++counts[range == "NORMAL" ? 0 : range == "WARNING" ? 1 : 2];
    }
    EXPECT_NE(std::string::npos,
              with.page.find(Format("This page holds the first 100000 of the run's 100010 tests. "
                                    "The other 10 (%zu NORMAL, %zu WARNING, %zu ACTION) are "
                                    "reported in the output file and in the CSV",
                                    counts[0], counts[1], counts[2])));
    EXPECT_EQ(100000u, Count(with.page, "<tr id=\"row-"));
    EXPECT_EQ(std::string::npos, with.page.find("<tr id=\"row-100001\""));
    EXPECT_EQ(with.page.size() - 16, with.page.rfind("</body>\n</html>\n"));
  }
}

// A plan whose every second nc or so is a jump of d*, up to 2,000,000: its
// chart is a few thousand points a curve, its page small, and the run fits
// in the page's bound (the saw kept whole took 16 MB, its path 58 MB).
TEST(PageBoundsRun, APlanOfMillionsOfJumpsHasASmallChart) {
  ProgramRun run(Terminal::kNone);
  run.Child().memoryLimit = kProgramMemory + kPageMemory;
  run.Child().fileSizeLimit = kFileSizeLimit;
  ASSERT_TRUE(run.Start(
      {"--plan", "ns=1000,ds=500,ratio=1.01,max_nc=2000000", "--html", "p.html", "-o", "p.out"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish(12 * kWaitMs));
  EXPECT_EQ("", run.Errors());
  const std::string page = run.ReadFile("p.html");
  EXPECT_LT(page.size(), 200000u);
  EXPECT_EQ(page.size() - 16, page.rfind("</body>\n</html>\n"));
  for (const char* criterion : {"action", "warning", "exact"}) {
    const std::size_t at = page.find(std::string("data-criterion=\"") + criterion + "\"");
    ASSERT_NE(std::string::npos, at) << criterion;
    const std::size_t from = page.find(" d=\"", at) + 4;
    const std::size_t points = Count(page.substr(from, page.find('"', from) - from), "L") + 1;
    EXPECT_GT(points, 1000u) << criterion;
    EXPECT_LE(points, 3000u) << criterion;
  }
}

// Tables of plans: beyond 500 plans, 500 charts and the sentence that says
// so; beyond 100,000, the first 100,000 in the table and a sentence for the
// rest; every plan in the CSV.
TEST(PageBoundsRun, ATableOfPlansChartsAtMost500AndHoldsAtMost100000) {
  const struct {
    int plans;
    int maxNc;  // plus the plan's number
    std::size_t rows;
    const char* note;
  } kCases[] = {
      {501, 1000, 501,
       "<p class=\"charts-note\">With more than 500 plans, only the first 500 have a chart of "
       "their own here; every plan on this page is in the table.</p>"},
      {100005, 5, 100000,
       "<p class=\"more-note\">This page holds the first 100000 of the run's 100005 plans. The "
       "other 5 are reported in the run's report and in its CSV, when one is written;"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plans);
    std::string table = "label,ns,ds,ratio,max_nc\n";
    for (int i = 0; i < c.plans; ++i) {
      table += Format("Lot %d,%d,10,3,%d\n", i, 5000 + i, c.maxNc + i % 100);
    }
    ProgramRun run(Terminal::kNone);
    run.WriteFile("plans.csv", table);
    run.Child().memoryLimit =
        kProgramMemory + 2 * static_cast<long long>(table.size()) + (1 << 20) + kPageMemory;
    run.Child().fileSizeLimit = kFileSizeLimit;
    ASSERT_TRUE(
        run.Start({"-t", "plans.csv", "--plan", "--html", "p.html", "--csv", "p.csv", "-q"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish(12 * kWaitMs));
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ(static_cast<std::size_t>(c.plans) + 1, Count(run.ReadFile("p.csv"), "\r\n"));
    const std::string page = run.ReadFile("p.html");
    EXPECT_EQ(500u, Count(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plan\""));
    EXPECT_EQ(c.rows, Count(page, "<tr><td>"));
    EXPECT_NE(std::string::npos, page.find(c.note));
    EXPECT_NE(std::string::npos, page.find(Format("<tr><td>%zu</td><td class=\"left\">Lot %zu</td>",
                                                  c.rows, c.rows - 1)));
    EXPECT_EQ(page.size() - 16, page.rfind("</body>\n</html>\n"));
  }
}

}  // namespace
