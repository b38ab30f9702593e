// Whole-program tests of a supplier's history (-t FILE --history): the
// report block on the console and in the output file, the history CSV read
// back against R's figures, the grouping by supplier, and the command lines
// and tables that are refused with nothing touched.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

struct HistoryLot {
  long long ns, nc, ds, dc;
};
constexpr int kHistoryBounds = 3;

struct Reference {
  const char* name;
  std::vector<HistoryLot> lots;
  double expected, exact, midp, ratio;
  double exactLower[kHistoryBounds];
  double midpLower[kHistoryBounds];
  double g2;
  long long df;
  double homogeneityLevel;  // not a number where R did not enumerate
  long long worstLot;
};

const Reference kReferences[] = {
#include "tests/history_reference.inc"
};

// The two worked histories (the first two references), their lots
// interleaved in one table as Acme's and Beta's.
std::string TwoSuppliers(const char* supplierColumn) {
  std::string table = std::string("Lot,ns,nc,ds,dc,") + supplierColumn + "\n";
  const std::vector<HistoryLot>& acme = kReferences[0].lots;
  const std::vector<HistoryLot>& beta = kReferences[1].lots;
  for (std::size_t i = 0; i < acme.size() || i < beta.size(); ++i) {
    for (int s = 0; s < 2; ++s) {
      const std::vector<HistoryLot>& lots = s == 0 ? acme : beta;
      if (i >= lots.size()) continue;
      const HistoryLot& l = lots[i];
      table += "L" + std::to_string(i + 1) + "," + std::to_string(l.ns) + "," +
               std::to_string(l.nc) + "," + std::to_string(l.ds) + "," + std::to_string(l.dc) +
               "," + (s == 0 ? "Acme" : "Beta") + "\n";
    }
  }
  return table;
}

// The blocks as R's figures give them to four significant digits.
const std::string kAcmeBlock =
    "\n\nSupplier Acme: 6 lots, 6 with defects"
    "\ncustomer's defects 6 against 1.613 expected"
    "\npooled EXACT level = 0.003701, mid-p 0.002151: ACTION"
    "\ncommon ratio of the rates = 5.093"
    "\nEXACT lower bounds: 2.317 (90 %), 1.886 (95 %), 1.252 (99 %)"
    "\nmid-p lower bounds: 2.612 (90 %), 2.123 (95 %), 1.408 (99 %)"
    "\nhomogeneity G2 = 0.1664 on 5 degrees of freedom, exact level 1"
    "\nthe lots agree";
const std::string kBetaBlock =
    "\n\nSupplier Beta: 5 lots, 5 with defects"
    "\ncustomer's defects 5 against 2.364 expected"
    "\npooled EXACT level = 0.08165, mid-p 0.05406: WARNING"
    "\ncommon ratio of the rates = 2.381"
    "\nEXACT lower bounds: 1.069 (90 %), 0.8576 (95 %), 0.5486 (99 %)"
    "\nmid-p lower bounds: 1.216 (90 %), 0.9767 (95 %), 0.6264 (99 %)"
    "\nhomogeneity G2 = 15.45 on 4 degrees of freedom, exact level 0.004713"
    "\nthe lot of line 11 departs: the ratio is not common";

const char* const kColumns[] = {"supplier",           "lots",           "lots_used",
                                "dc_total",           "dc_expected",    "exact_level",
                                "midp_level",         "range",          "ratio",
                                "exact_lower_90",     "exact_lower_95", "exact_lower_99",
                                "midp_lower_90",      "midp_lower_95",  "midp_lower_99",
                                "homogeneity_g2",     "homogeneity_df", "homogeneity_level",
                                "homogeneity_method", "worst_lot"};

void ExpectFigure(double reference, const std::string& field, double tolerance, const char* what) {
  const double got = std::strtod(field.c_str(), nullptr);
  EXPECT_LE(std::fabs(got / reference - 1), tolerance) << what << ": " << field;
}

// A row of the history CSV against its reference.
void ExpectRow(const CsvTable& csv, std::size_t row, const Reference& r, const char* range,
               const std::string& worst) {
  SCOPED_TRACE(r.name);
  EXPECT_EQ(std::to_string(r.lots.size()), csv.Field(row, "lots"));
  ExpectFigure(r.expected, csv.Field(row, "dc_expected"), 1e-12, "dc_expected");
  ExpectFigure(r.exact, csv.Field(row, "exact_level"), 1e-9, "exact_level");
  ExpectFigure(r.midp, csv.Field(row, "midp_level"), 1e-9, "midp_level");
  EXPECT_EQ(range, csv.Field(row, "range"));
  ExpectFigure(r.ratio, csv.Field(row, "ratio"), 1e-7, "ratio");
  const char* const levels[] = {"90", "95", "99"};
  for (int b = 0; b < kHistoryBounds; ++b) {
    ExpectFigure(r.exactLower[b], csv.Field(row, std::string("exact_lower_") + levels[b]), 1e-7,
                 "exact bound");
    ExpectFigure(r.midpLower[b], csv.Field(row, std::string("midp_lower_") + levels[b]), 1e-7,
                 "mid-p bound");
  }
  if (r.df <= 0) {
    for (const char* column : {"homogeneity_g2", "homogeneity_df", "homogeneity_level",
                               "homogeneity_method", "worst_lot"}) {
      EXPECT_EQ("", csv.Field(row, column)) << column;
    }
    return;
  }
  const double g2 = std::strtod(csv.Field(row, "homogeneity_g2").c_str(), nullptr);
  EXPECT_LE(std::fabs(g2 - r.g2), 1e-9 * (r.g2 > 1 ? r.g2 : 1)) << g2;
  EXPECT_EQ(std::to_string(r.df), csv.Field(row, "homogeneity_df"));
  if (!std::isnan(r.homogeneityLevel)) {
    ExpectFigure(r.homogeneityLevel, csv.Field(row, "homogeneity_level"), 1e-9,
                 "homogeneity_level");
    EXPECT_EQ("exact", csv.Field(row, "homogeneity_method"));
  }
  EXPECT_EQ(worst, csv.Field(row, "worst_lot"));
}

TEST(HistoryRunTest, TwoSuppliersInTheOrderTheyAppear) {
  ProgramRun run;
  run.WriteFile("lots.csv", TwoSuppliers("Supplier"));
  ASSERT_TRUE(run.Start({"-t", "lots.csv", "--history", "-o", "history.out", "--csv", "h.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("", run.Errors());
  EXPECT_EQ(kAcmeBlock + kBetaBlock + "\n", run.ReadFile("history.out"));
  // The console: the banner, then the blocks a tab in.
  const std::string console = run.Output();
  EXPECT_NE(std::string::npos, console.find("\n\n\tSupplier Acme: 6 lots, 6 with defects"
                                            "\n\tcustomer's defects 6 against 1.613 expected"));
  EXPECT_LT(console.find("Supplier Acme"), console.find("Supplier Beta"));
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("h.csv"), &csv));
  EXPECT_EQ(std::vector<std::string>(std::begin(kColumns), std::end(kColumns)), csv.header);
  ASSERT_EQ(2u, csv.rows.size());
  EXPECT_EQ("Acme", csv.Field(0, "supplier"));
  EXPECT_EQ("Beta", csv.Field(1, "supplier"));
  ExpectRow(csv, 0, kReferences[0], "ACTION", "2");
  ExpectRow(csv, 1, kReferences[1], "WARNING", "11");
  EXPECT_EQ((std::set<std::string>{"lots.csv", "history.out", "h.csv"}),
            FolderEntries(run.Folder()));
}

// With --html the run also writes the page, and every other output is the
// same bytes as the run's without it: the console, -o and the CSV (to its
// file and to standard output).
TEST(HistoryRunTest, ThePageChangesNoOtherOutput) {
  const std::vector<std::vector<std::string>> kRuns = {
      {"-t", "lots.csv", "--history", "-o", "history.out", "--csv", "h.csv"},
      {"-t", "lots.csv", "--history", "--csv", "-"},
  };
  for (const std::vector<std::string>& arguments : kRuns) {
    SCOPED_TRACE(arguments.back());
    ProgramRun plain;
    plain.WriteFile("lots.csv", TwoSuppliers("Supplier"));
    ASSERT_TRUE(plain.Start(arguments));
    EXPECT_EQ(ExitStatus::Exited(0), plain.Finish());
    ProgramRun paged;
    paged.WriteFile("lots.csv", TwoSuppliers("Supplier"));
    std::vector<std::string> withPage = arguments;
    withPage.insert(withPage.end(), {"--html", "p.html", "--title", "Lots <2026>"});
    ASSERT_TRUE(paged.Start(withPage));
    EXPECT_EQ(ExitStatus::Exited(0), paged.Finish());
    EXPECT_EQ("", paged.Errors());
    EXPECT_EQ(plain.Output(), paged.Output());
    if (arguments.back() == "h.csv") {
      EXPECT_EQ(plain.ReadFile("history.out"), paged.ReadFile("history.out"));
      EXPECT_EQ(plain.ReadFile("h.csv"), paged.ReadFile("h.csv"));
    }
    const std::string page = paged.ReadFile("p.html");
    EXPECT_EQ(0u, page.find("<!DOCTYPE html>"));
    EXPECT_NE(std::string::npos, page.find("<h1>Lots &lt;2026&gt;</h1>"));
    // Acme's pooled level (R: 0.003701) ranks it first, Beta's second.
    EXPECT_NE(std::string::npos, page.find("<td>0.003701</td>"));
    EXPECT_LT(page.find(">Acme</a>"), page.find(">Beta</a>"));
    EXPECT_NE(std::string::npos, page.find("id=\"supplier-2\""));
    EXPECT_EQ(page.size() - std::string("</html>\n").size(), page.rfind("</html>\n"));
  }
}

// A history whose draws would be too costly has its pooled test, its
// deviance and no level of it: the block says so, and the CSV leaves the
// level and the method empty. Known from the lots' sizes before anything
// of their size is made: two lots of 2 x 10^8 defects run in a few
// megabytes (their deviances and masses by dc would take gigabytes).
struct TooLarge {
  const char* name;
  std::string table;
  const char* used;
  const char* df;
};

std::string ManyLotsOfManyDefects() {
  std::string table = "supplier,ns,nc,ds,dc\n";
  for (int j = 0; j < 500; ++j) {
    const int dc = 80 + j % 41;
    table += "Big," + std::to_string(9000 + j) + ",1000," + std::to_string(1000 - dc) + "," +
             std::to_string(dc) + "\n";
  }
  return table;
}

TEST(HistoryRunTest, AHistoryTooLargeToSample) {
  const TooLarge kCases[] = {
      {"500 lots of 1000 defects", ManyLotsOfManyDefects(), "500", "499"},
      {"two lots of 2 x 10^8 defects",
       "supplier,ns,nc,ds,dc\nBig,2000000000,2000000000,100000000,100000000\n"
       "Big,2000000000,2000000000,100000000,100000000\n",
       "2", "1"},
  };
  for (const TooLarge& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.Child().memoryLimit = 256ll << 20;
    run.WriteFile("lots.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "lots.csv", "--history", "-q", "-o", "h.out", "--csv", "h.csv"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ("", run.Errors());
    const std::string block = run.ReadFile("h.out");
    EXPECT_NE(std::string::npos,
              block.find(std::string(" on ") + c.df +
                         " degrees of freedom, its level not computed (too many lots and "
                         "defects to sample)\n"))
        << block;
    CsvTable csv;
    ASSERT_TRUE(ReadCsvTable(run.ReadFile("h.csv"), &csv));
    ASSERT_EQ(1u, csv.rows.size());
    EXPECT_EQ(c.used, csv.Field(0, "lots_used"));
    EXPECT_EQ(c.df, csv.Field(0, "homogeneity_df"));
    EXPECT_NE("", csv.Field(0, "homogeneity_g2"));
    EXPECT_EQ("", csv.Field(0, "homogeneity_level"));
    EXPECT_EQ("", csv.Field(0, "homogeneity_method"));
  }
}

// With a label column, the lot that departs is named by its label.
TEST(HistoryRunTest, TheLotThatDepartsByItsLabel) {
  ProgramRun run;
  run.WriteFile("lots.csv", TwoSuppliers("Supplier"));
  ASSERT_TRUE(run.Start(
      {"-t", "lots.csv", "--history", "--label", "lot", "-q", "-o", "h.out", "--csv", "h.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_NE(std::string::npos,
            run.ReadFile("h.out").find("\nlot L5 departs: the ratio is not common\n"));
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("h.csv"), &csv));
  ASSERT_EQ(2u, csv.rows.size());
  EXPECT_EQ("L1", csv.Field(0, "worst_lot"));
  EXPECT_EQ("L5", csv.Field(1, "worst_lot"));
}

// Each reference alone, as a table without a supplier column (one history)
// or with its column named by --by; the CSV on standard output.
TEST(HistoryRunTest, EachReferenceAsOneHistory) {
  for (const Reference& r : kReferences) {
    for (const bool by : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (by ? ", --by Vendor" : ""));
      std::string table = by ? "ns,nc,ds,dc,Vendor\n" : "ns,nc,ds,dc\n";
      for (const HistoryLot& l : r.lots) {
        table += std::to_string(l.ns) + "," + std::to_string(l.nc) + "," + std::to_string(l.ds) +
                 "," + std::to_string(l.dc) + (by ? ",\"V, 1\"\n" : "\n");
      }
      ProgramRun run;
      run.WriteFile("lots.csv", table);
      std::vector<std::string> arguments = {"-t", "lots.csv", "--history", "--csv", "-"};
      if (by) arguments.insert(arguments.end(), {"--by", "vendor"});
      ASSERT_TRUE(run.Start(arguments));
      EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
      EXPECT_EQ("", run.Errors());
      CsvTable csv;
      ASSERT_TRUE(ReadCsvTable(run.Output(), &csv));
      ASSERT_EQ(1u, csv.rows.size());
      EXPECT_EQ(by ? "V, 1" : "", csv.Field(0, "supplier"));
      long long s = 0, used = 0;
      for (const HistoryLot& l : r.lots) {
        s += l.dc;
        used += l.ds + l.dc > 0;
      }
      EXPECT_EQ(std::to_string(used), csv.Field(0, "lots_used"));
      EXPECT_EQ(std::to_string(s), csv.Field(0, "dc_total"));
      if (s == 0) {
        EXPECT_EQ("1", csv.Field(0, "exact_level"));
        EXPECT_EQ("0", csv.Field(0, "ratio"));
        EXPECT_EQ("0", csv.Field(0, "exact_lower_95"));
        ExpectFigure(r.midp, csv.Field(0, "midp_level"), 1e-9, "midp_level");
        continue;
      }
      if (std::isinf(r.ratio)) {
        EXPECT_EQ("inf", csv.Field(0, "ratio"));
        ExpectFigure(r.exact, csv.Field(0, "exact_level"), 1e-9, "exact_level");
        ExpectFigure(r.exactLower[1], csv.Field(0, "exact_lower_95"), 1e-7, "exact bound");
        continue;
      }
      ExpectRow(csv, 0, r,
                r.exact <= 0.05   ? "ACTION"
                : r.exact <= 0.10 ? "WARNING"
                                  : "NORMAL",
                r.worstLot < 0 ? "" : std::to_string(r.worstLot + 2));
    }
  }
}

// A history of lots with no defect at all: nothing known of the ratio.
TEST(HistoryRunTest, NoLotWithDefects) {
  ProgramRun run;
  run.WriteFile("lots.csv", "ns,nc,ds,dc\n100,10,0,0\n200,20,0,0\n");
  ASSERT_TRUE(run.Start({"-t", "lots.csv", "--history", "-q", "-o", "h.out", "--csv", "h.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("", run.Output());
  EXPECT_EQ(
      "\n\nAll lots: 2 lots, 0 with defects"
      "\ncustomer's defects 0 against 0 expected"
      "\npooled EXACT level = 1, mid-p 0.5: NORMAL"
      "\ncommon ratio of the rates = none"
      "\nwhether the ratio is common: fewer than two lots used, none to compare\n",
      run.ReadFile("h.out"));
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("h.csv"), &csv));
  ASSERT_EQ(1u, csv.rows.size());
  EXPECT_EQ("2", csv.Field(0, "lots"));
  EXPECT_EQ("0", csv.Field(0, "lots_used"));
  EXPECT_EQ("", csv.Field(0, "ratio"));
  EXPECT_EQ("", csv.Field(0, "midp_lower_99"));
}

// Command lines refused: status 2, the line and the usage, and the files
// there keep their bytes.
TEST(HistoryRunTest, RefusedCommandLinesTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string without =
      "biaschk: give --history without -b, -k, --plan, --converged and --bounds\n";
  const std::vector<Case> kCases = {
      {{"-b", "t.inp", "--history"}, without},
      {{"-k", "--history"}, without},
      {{"-t", "lots.csv", "--plan", "--history"}, without},
      {{"-t", "lots.csv", "--history", "--bounds"}, without},
      {{"-t", "lots.csv", "--history", "--converged"}, without},
      {{"--history"}, "biaschk: give --history with -t\n"},
      {{"--history", "-o", "h.out"}, "biaschk: give --history with -t\n"},
      {{"-t", "lots.csv", "--by", "Supplier"}, "biaschk: give --by with --history\n"},
      {{"-t", "lots.csv", "--history", "--by", " "}, "biaschk: give --by a column name\n"},
      {{"-t", "lots.csv", "--history", "--by"}, "biaschk: option --by needs a column name\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    ProgramRun run;
    run.WriteFile("lots.csv", TwoSuppliers("supplier"));
    run.WriteFile("t.inp", "x\n");
    run.WriteFile("h.out", "kept\n");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--csv", "h.csv"});
    if (c.arguments.back() == "--by") arguments = c.arguments;
    ASSERT_TRUE(run.Start(arguments));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.error + kUsageText, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ("kept\n", run.ReadFile("h.out"));
    EXPECT_EQ((std::set<std::string>{"lots.csv", "t.inp", "h.out"}), FolderEntries(run.Folder()));
  }
}

// The supplier column's faults, told as the label's are; a plain -t run
// takes a supplier column for one it ignores.
TEST(HistoryRunTest, SupplierColumnFaults) {
  ProgramRun run;
  run.WriteFile("lots.csv", "ns,nc,ds,dc,supplier\n100,10,1,1,A\n100,10,1,1," +
                                std::string(1025, 's') + "\n100,10,1,1,\"A\"x\n");
  ASSERT_TRUE(run.Start({"-t", "lots.csv", "--history", "--csv", "h.csv"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  EXPECT_EQ("biaschk: lots.csv:3: column supplier: longer than 1024 bytes (" +
                std::string(40, 's') +
                "...)\n"
                "biaschk: lots.csv:4: column supplier: text after the closing quote (\"A\"x)\n",
            run.Errors());
  EXPECT_EQ((std::set<std::string>{"lots.csv"}), FolderEntries(run.Folder()));

  ProgramRun plain;
  plain.WriteFile("lots.csv", "ns,nc,ds,dc,supplier\n100,10,1,1," + std::string(1025, 's') + "\n");
  ASSERT_TRUE(plain.Start({"-t", "lots.csv", "-q"}));
  EXPECT_EQ(ExitStatus::Exited(0), plain.Finish());
  EXPECT_EQ("", plain.Errors());
}

}  // namespace
