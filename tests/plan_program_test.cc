// Whole-program runs of --plan: the report, its copy (-o), the CSV row and
// the curve of the worked cases, held against R's brute force
// (tests/plan_reference.inc), and the error lines of bad fields.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plan_reference.h"
#include "tests/program_run.h"

namespace {

// R's figures for ns = 5000, ds = 10, ratio 3 (the first plan of the
// reference table), as the report prints them.
const std::string kWorkedReport =
    "BiasChk plan for ns = 5000, ds = 10: supplier rate 0.002, customer rate 0.006 (3 x)\n"
    "target power 0.8, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action         1512  0.801        1895        6048        0.000\n"
    "warning         918  0.800        1317        3672        0.000\n"
    "exact          2085  0.800        2461        8340        0.000\n";

// ns = 1000, ds = 2, ratio 3: EXACT never reaches 0.8 (R: most
// 0.28076108481637169 at nc = 5387, limit 0.06196880441665896).
const std::string kNeverReport =
    "BiasChk plan for ns = 1000, ds = 2: supplier rate 0.002, customer rate 0.006 (3 x)\n"
    "target power 0.8, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action        23934  0.800       27556       95736        0.035\n"
    "warning        3019  0.800        4119       12076        0.035\n"
    "exact             -      -           -     1000000        0.062       0.281   5387\n"
    "\n"
    "exact: power 0.8 is not reached up to nc = 1000000 (most 0.281 at nc = 5387). "
    "Its limit level 0.062 is above 0.05, so power does not tend to 1 as nc grows, "
    "however many are inspected: the supplier's own count is too small for this "
    "ratio; a larger ratio or a larger supplier sample would help.\n";

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

TEST(PlanProgramTest, WorkedCasesReportAsRFinds) {
  struct Case {
    std::string plan;
    std::string report;
  };
  const Case kCases[] = {{"ns=5000,ds=10,ratio=3", kWorkedReport},
                         {"ns=1000,ds=2,ratio=3", kNeverReport},
                         {"ns=1000,ds=2,rate=0.006", kNeverReport}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.plan);
    ProgramRun run(Terminal::kNone);
    ASSERT_TRUE(run.Start({"--plan", c.plan, "-o", "plan.out"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(c.report, run.Output());
    EXPECT_EQ(c.report, run.ReadFile("plan.out"));
    EXPECT_EQ("", run.Errors());
  }
}

TEST(PlanProgramTest, CsvRowAndCurveHoldRsFigures) {
  ProgramRun run(Terminal::kNone);
  ASSERT_TRUE(run.Start(
      {"--plan", "ns=5000,ds=10,ratio=3", "-q", "--csv", "plan.csv", "--curve", "curve.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("", run.Output());
  const std::vector<std::string> lines = Split(run.ReadFile("plan.csv"), '\n');
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(
      "ns,ds,supplier_rate,ratio,rate,power,max_nc,action_nc_first,action_power_first,"
      "action_nc_holds,action_nc_checked,action_limit_level,action_most_power,"
      "action_nc_most,warning_nc_first,warning_power_first,warning_nc_holds,"
      "warning_nc_checked,warning_limit_level,warning_most_power,warning_nc_most,"
      "exact_nc_first,exact_power_first,exact_nc_holds,exact_nc_checked,"
      "exact_limit_level,exact_most_power,exact_nc_most,label\r",
      lines[0]);
  // R: the fields as text where they are whole or empty, as numbers within
  // a relative 1e-9 where they are real.
  const std::vector<std::string> want = {"5000",
                                         "10",
                                         "0.002",
                                         "3",
                                         "0.006",
                                         "0.8",
                                         "1000000",
                                         "1512",
                                         "0.80052069998215059",
                                         "1895",
                                         "6048",
                                         "1.2771688265162091e-05",
                                         "",
                                         "",
                                         "918",
                                         "0.8000572741231835",
                                         "1317",
                                         "3672",
                                         "1.2771688265162091e-05",
                                         "",
                                         "",
                                         "2085",
                                         "0.80013857773503738",
                                         "2461",
                                         "8340",
                                         "2.2348775738450595e-05",
                                         "",
                                         "",
                                         "\r"};
  std::vector<std::string> got = Split(lines[1], ',');
  if (!lines[1].empty() && lines[1].back() == ',') got.push_back("");
  ASSERT_EQ(want.size(), got.size()) << lines[1];
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].find_first_of(".e") == std::string::npos || want[i] == "0.002" ||
        want[i] == "0.006" || want[i] == "0.8") {
      EXPECT_EQ(want[i], got[i]) << "field " << i + 1;
    } else {
      EXPECT_LE(std::fabs(std::strtod(got[i].c_str(), nullptr) /
                              std::strtod(want[i].c_str(), nullptr) -
                          1),
                1e-9)
          << "field " << i + 1;
    }
  }
  // The curve: every nc up to the largest nc_checked, 8340; at nc = 1 one
  // item finds the one count each criterion takes with chance r.
  const std::vector<std::string> curve = Split(run.ReadFile("curve.csv"), '\n');
  ASSERT_EQ(8341u, curve.size());
  EXPECT_EQ("nc,action_dc,action_power,warning_dc,warning_power,exact_dc,exact_power\r", curve[0]);
  const std::vector<std::string> first = Split(curve[1], ',');
  ASSERT_EQ(7u, first.size());
  EXPECT_EQ("1", first[0]);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ("1", first[1 + 2 * c]);
    EXPECT_LE(std::fabs(std::strtod(first[2 + 2 * c].c_str(), nullptr) / 0.006 - 1), 1e-9);
  }
  EXPECT_EQ("8340,", curve.back().substr(0, 5));
}

// Beyond 100,000 rows the curve has the rows at and just before each jump
// of a d*: for ns = 1000, ds = 2, ratio 3 (the second plan of the reference
// table), whose EXACT search runs to nc = 10^6, every reference row is one
// of them, with R's d* and power.
TEST(PlanProgramTest, LongCurveHoldsTheRowsAroundEveryJump) {
  ProgramRun run(Terminal::kNone);
  ASSERT_TRUE(run.Start({"--plan", "ns=1000,ds=2,ratio=3", "-q", "--curve", "curve.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  const std::vector<std::string> lines = Split(run.ReadFile("curve.csv"), '\n');
  ASSERT_GT(lines.size(), 2u);
  std::map<long long, std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = Split(lines[i], ',');
    ASSERT_EQ(7u, fields.size()) << lines[i];
    rows[std::atoll(fields[0].c_str())] = fields;
  }
  EXPECT_LT(rows.size(), 100000u);
  EXPECT_EQ(1, rows.begin()->first);
  EXPECT_EQ(1000000, rows.rbegin()->first);
  // Every reference row that the curve has carries R's d* and power; and
  // every pair of reference rows nc, nc + 1 between which a d* jumps is in
  // the curve.
  std::map<long long, const PlanReferenceRow*> reference;
  for (const PlanReferenceRow& want : kPlanReferenceRows) {
    if (want.plan == 1) reference[want.nc] = &want;
  }
  int jumps = 0;
  for (const auto& entry : reference) {
    const PlanReferenceRow& want = *entry.second;
    const auto next = reference.find(want.nc + 1);
    if (next != reference.end()) {
      bool jump = false;
      for (int c = 0; c < kPlanCriteria; ++c) {
        jump = jump || next->second->cells[c].d != want.cells[c].d;
      }
      if (jump) {
        ++jumps;
        EXPECT_EQ(1u, rows.count(want.nc)) << "before the jump at " << want.nc + 1;
        EXPECT_EQ(1u, rows.count(want.nc + 1)) << "at the jump at " << want.nc + 1;
      }
    }
    const auto found = rows.find(want.nc);
    if (found == rows.end()) continue;
    for (int c = 0; c < kPlanCriteria; ++c) {
      const std::string& d = found->second[1 + 2 * c];
      EXPECT_EQ(want.cells[c].d, d.empty() ? 0 : std::atoll(d.c_str())) << want.nc;
      const double power = std::strtod(found->second[2 + 2 * c].c_str(), nullptr);
      if (want.cells[c].power == 0) {
        EXPECT_EQ(0, power) << want.nc;
      } else {
        EXPECT_LE(std::fabs(power / want.cells[c].power - 1), 1e-9) << want.nc;
      }
    }
  }
  EXPECT_GT(jumps, 100);
  // Between two rows of the curve no d* changes: each row that follows a gap
  // has the d* of the row before it, for every criterion, or is a jump's.
  long long last = 0;
  for (const auto& row : rows) {
    if (last > 0 && row.first > last + 1) {
      const auto& before = rows[last];
      for (int c = 0; c < kPlanCriteria; ++c) {
        EXPECT_EQ(before[1 + 2 * c], row.second[1 + 2 * c]) << last << " to " << row.first;
      }
    }
    last = row.first;
  }
}

TEST(PlanProgramTest, BadFieldsAreOneLineAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // all of standard error
  };
  const std::string usage =
      "usage: biaschk [-k | -b FILE | -t FILE] [-o FILE] [--strict] [-q]\n"
      "               [--csv FILE] [--converged] [--bounds] [-h] [--version]\n"
      "               [--label NAME] [--html FILE [--title TEXT]]\n"
      "       biaschk --plan FIELDS [-o FILE] [-q] [--csv FILE] [--curve FILE]\n"
      "               [--html FILE [--title TEXT]]\n"
      "       biaschk -t FILE --plan [--label NAME] [-o FILE] [-q] [--csv FILE]\n"
      "               [--html FILE [--title TEXT]]\n";
  const std::vector<Case> kCases = {
      {{"--plan", "ns=5000,ds=10,ratio=abc"}, "biaschk: --plan: ratio: not a number (abc)\n"},
      {{"--plan", "ns=5000,ds=10,ratio=-3"}, "biaschk: --plan: ratio: not a number (-3)\n"},
      {{"--plan", "ns=5000,ds=10,ratio=0"}, "biaschk: --plan: ratio: not above 0 (0)\n"},
      {{"--plan", "ns=5000,ds=6000,ratio=3"}, "biaschk: --plan: ds: above ns = 5000 (6000)\n"},
      {{"--plan", "ns=12o,ds=1,ratio=3"}, "biaschk: --plan: ns: not a whole number (12o)\n"},
      {{"--plan", "ns=50,ds=0,ratio=3"},
       "biaschk: --plan: ratio: ds = 0 gives a supplier rate of 0; give rate= instead (3)\n"},
      {{"--plan", "ns=50,ds=10,ratio=5"},
       "biaschk: --plan: ratio: gives a customer rate of 1 (ratio x ds/ns), not below 1 (5)\n"},
      {{"--plan", "ns=50,ds=10,rate=1"}, "biaschk: --plan: rate: not above 0 and below 1 (1)\n"},
      {{"--plan", "ns=50,ds=10,rate=0.1,power=1"},
       "biaschk: --plan: power: not above 0 and below 1 (1)\n"},
      {{"--plan", "ns=50,ds=10,rate=0.1,max_nc=0"}, "biaschk: --plan: max_nc: below 1 (0)\n"},
      {{"--plan", "ns=50,ds=10"}, "biaschk: --plan: ratio: missing (or rate)\n"},
      {{"--plan", "ns=50,ds=10,ratio=2,rate=0.1"},
       "biaschk: --plan: rate: give ratio or rate, not both\n"},
      {{"--plan", "ns=50,ds=10,ratio=2,ratio=3"}, "biaschk: --plan: ratio: given twice\n"},
      {{"--plan", "ns=50,nc=10,ratio=2"},
       "biaschk: --plan: nc: not a field of a plan (ns, ds, ratio or rate, power, max_nc)\n"},
      {{"--plan", "ns=50,ds=10,ratio=2", "-b", "x.inp"},
       "biaschk: give --plan without -b, -k, --strict, --converged and --bounds\n" + usage},
      {{"--curve", "c.csv", "-b", "x.inp"},
       "biaschk: give --curve with --plan and its fields\n" + usage},
      {{"--plan"},
       "biaschk: option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE\n" + usage},
      {{"--plan", "-q"},
       "biaschk: option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE\n" + usage},
      {{"-t", "plans.csv", "--plan", "ns=50,ds=10,ratio=2"},
       "biaschk: give --plan its fields or -t FILE, not both\n" + usage},
      {{"-t", "plans.csv", "--plan", "--curve", "c.csv"},
       "biaschk: give --curve with --plan and its fields\n" + usage},
      {{"-t", "bad.csv", "--plan"},
       "biaschk: bad.csv:2: column rate: not above 0 and below 1 (1.5)\n"
       "biaschk: bad.csv:3: column ns: not a whole number (12o)\n"
       "biaschk: bad.csv:4: column ds: above ns = 50 (60)\n"
       "biaschk: bad.csv:5: column power: not above 0 and below 1 (0)\n"
       "biaschk: bad.csv:6: column max_nc: above 2000000000 (2000000001)\n"
       "biaschk: bad.csv:7: column max_nc: missing: the row has 4 fields, the header 5\n"},
      {{"-t", "both.csv", "--plan"},
       "biaschk: both.csv:1: column rate: give a ratio or a rate column, not both "
       "(ns,ds,ratio,rate)\n"},
      {{"-t", "neither.csv", "--plan"},
       "biaschk: neither.csv:1: column ratio: missing from the header (or rate) (ns,ds,nc,dc)\n"},
      {{"-t", "ratio.csv", "--plan"},
       "biaschk: ratio.csv:2: column ratio: ds = 0 gives a supplier rate of 0; give rate= "
       "instead (3)\n"
       "biaschk: ratio.csv:3: column ratio: gives a customer rate of 1.2000000000000002 (ratio x "
       "ds/ns), not "
       "below 1 (6)\n"},
      {{"--plan", "ns=50,ds=10,ratio=2", "--curve", "nodir/c.csv"},
       "biaschk: cannot write curve file nodir/c.csv: no such file or folder\n"},
      {{"--plan", "ns=50,ds=10,ratio=2", "--curve", "made.csv"},
       "biaschk: cannot write curve file made.csv: the run writes it already\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    ProgramRun run(Terminal::kNone);
    run.WriteFile("plans.csv", "ns,ds,ratio\n5000,10,3\n");
    run.WriteFile("bad.csv",
                  "ns,ds,rate,power,max_nc\n5000,10,1.5,,\n12o,3,0.1,,\n50,60,0.1,,\n"
                  "50,5,0.2,0,\n50,5,0.2,,2000000001\n50,5,0.2,0.5\n");
    run.WriteFile("both.csv", "ns,ds,ratio,rate\n1,1,1,0.5\n");
    run.WriteFile("neither.csv", "ns,ds,nc,dc\n1,1,1,1\n");
    run.WriteFile("ratio.csv", "ns,ds,ratio\n50,0,3\n50,10,6\n");
    ASSERT_TRUE(run.Start([&] {
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.begin(), {"--csv", "made.csv", "-o", "made.out"});
      return arguments;
    }()));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.error, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_FALSE(run.FileExists("made.csv"));
    EXPECT_FALSE(run.FileExists("made.out"));
  }
}

// The three files are had as one: when the curve cannot be written, the
// output file and the CSV that were there keep every byte.
TEST(PlanProgramTest, RefusedCurveLeavesTheOtherFilesAsTheyWere) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("kept.out", "an earlier report\n");
  run.WriteFile("kept.csv", "an,earlier,row\r\n");
  ASSERT_TRUE(run.Start({"--plan", "ns=5000,ds=10,ratio=3", "-o", "kept.out", "--csv", "kept.csv",
                         "--curve", "nodir/curve.csv"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  EXPECT_EQ("", run.Output());
  EXPECT_EQ("biaschk: cannot write curve file nodir/curve.csv: no such file or folder\n",
            run.Errors());
  EXPECT_EQ("an earlier report\n", run.ReadFile("kept.out"));
  EXPECT_EQ("an,earlier,row\r\n", run.ReadFile("kept.csv"));
}

// A write that fails is told once and ends the run with status 3.
TEST(PlanProgramTest, FailedWriteIsStatusThree) {
  ProgramRun run(Terminal::kNone);
  ASSERT_TRUE(run.Start({"--plan", "ns=5000,ds=10,ratio=3", "--curve", "/dev/full"}));
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish());
  EXPECT_EQ(kWorkedReport, run.Output());
  EXPECT_EQ("biaschk: cannot write /dev/full: no space left on the device\n", run.Errors());
}

// A table of plans: each plan's report in turn, one CSV row each with its
// label; a power or max_nc left empty takes its default.
TEST(PlanProgramTest, TableOfPlansReportsEachInTurn) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("plans.csv",
                "Max_NC,Ratio,label,ds,NS,power,nc,Other\n"
                ",3,\"Lot 7, \"\"west\"\"\",10,5000,,7,x\n"
                "\n"
                "1000000,3,,2,1000,0.8,,\n");
  ASSERT_TRUE(run.Start({"-t", "plans.csv", "--plan", "--csv", "plans-out.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ(kWorkedReport + "\n" + kNeverReport, run.Output());
  EXPECT_EQ("", run.Errors());
  EXPECT_FALSE(run.FileExists("plans.out"));
  const std::vector<std::string> lines = Split(run.ReadFile("plans-out.csv"), '\n');
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("5000,10,0.002,3,0.006,0.8,1000000,1512,", lines[1].substr(0, 39));
  const std::string labelled = ",,,\"Lot 7, \"\"west\"\"\"\r";
  EXPECT_EQ(labelled, lines[1].substr(lines[1].size() - labelled.size()));
  // R: EXACT most 0.28076108481637169 at nc = 5387.
  EXPECT_EQ("1000,2,0.002,3,0.006,0.8,1000000,23934,", lines[2].substr(0, 39));
  const std::vector<std::string> fields = Split(lines[2], ',');
  ASSERT_EQ(29u, fields.size());  // the empty label is the line's end
  EXPECT_LE(std::fabs(std::strtod(fields[26].c_str(), nullptr) / 0.28076108481637169 - 1), 1e-9);
  EXPECT_EQ("5387", fields[27]);
  EXPECT_EQ("\r", fields[28]);
}

}  // namespace
