// Whole-program runs of --plan: the report, its copy (-o), the CSV row and
// the curve of the worked cases, held against R's brute force
// (tests/plan_reference.inc), and the error lines of bad fields.
#include <signal.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/curve_reference.h"
#include "tests/plan_reference.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

// What the columns mean, under every plan's table: the power line as the
// customer rate is above the supplier's (kLegendPower) or not
// (kLegendFalseAlarm).
const std::string kLegendFirst =
    "\n"
    "first nc     the smallest nc at which power reaches the target\n";
const std::string kLegendPower =
    "power        at first nc: the chance that the count dc meets the criterion\n";
const std::string kLegendFalseAlarm =
    "power        at first nc: here the chance of a false alarm, since the\n"
    "             customer rate is not above the supplier's\n";
const std::string kLegendRest =
    "holds from   power stays at the target or more from this nc up to checked to\n"
    "checked to   the check's end: 4 times first nc (at most max_nc), else max_nc\n"
    "limit level  the level as nc grows without end (dc/nc at the customer rate):\n"
    "             power tends to 1 when it is below 0.05 (warning: 0.1)\n"
    "most power   and at nc: the most power, where the target is not reached\n"
    "\n";
const std::string kLegend = kLegendFirst + kLegendPower + kLegendRest;

// R's figures for ns = 5000, ds = 10, ratio 3 (the first plan of the
// reference table), as the report prints them.
const std::string kWorkedReport =
    "BiasChk plan for ns = 5000, ds = 10: supplier rate 0.002, customer rate 0.006 (3 x)\n"
    "target power 0.8, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action         1512  0.801        1895        6048        0.000\n"
    "warning         918  0.800        1317        3672        0.000\n"
    "exact          2085  0.800        2461        8340        0.000\n" +
    kLegend +
    "action: inspect at least 1895 items: from there power stays at 0.8 or more up to 6048 "
    "checked.\n"
    "warning: inspect at least 1317 items: from there power stays at 0.8 or more up to 3672 "
    "checked.\n"
    "exact: inspect at least 2461 items: from there power stays at 0.8 or more up to 8340 "
    "checked.\n";

// ns = 1000, ds = 2, ratio 3: EXACT never reaches 0.8 (R: most
// 0.28076108481637169 at nc = 5387, limit 0.06196880441665896).
const std::string kNeverReport =
    "BiasChk plan for ns = 1000, ds = 2: supplier rate 0.002, customer rate 0.006 (3 x)\n"
    "target power 0.8, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action        23934  0.800       27556       95736        0.035\n"
    "warning        3019  0.800        4119       12076        0.035\n"
    "exact             -      -           -     1000000        0.062       0.281   5387\n" +
    kLegend +
    "action: inspect at least 27556 items: from there power stays at 0.8 or more up to 95736 "
    "checked.\n"
    "warning: inspect at least 4119 items: from there power stays at 0.8 or more up to 12076 "
    "checked.\n"
    "exact: power 0.8 is not reached up to nc = 1000000 (most 0.281 at nc = 5387). "
    "Its limit level 0.062 is above 0.05, so power does not tend to 1 as nc grows, "
    "however many are inspected: the supplier's own count is too small for this "
    "ratio; a larger ratio or a larger supplier sample would help.\n";

// ns = 1000, ds = 1, ratio 3, target 0.4 (R): WARNING reaches it at
// nc = 171 (0.4017646511290649), is below it at 684 = 4 x 171, and its
// limit Q(1.5, 3) = 0.11161022509471258 is above 0.1; ACTION's most is
// 0.27492665604762673 at nc = 107, EXACT's 0.080424984810179095 at 156
// (limit Q(2, 3) = 0.19914827347145581).
const std::string kLostReport =
    "BiasChk plan for ns = 1000, ds = 1: supplier rate 0.001, customer rate 0.003 (3 x)\n"
    "target power 0.4, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action            -      -           -     1000000        0.112       0.275    107\n"
    "warning         171  0.402           -         684        0.112\n"
    "exact             -      -           -     1000000        0.199       0.080    156\n" +
    kLegend +
    "action: power 0.4 is not reached up to nc = 1000000 (most 0.275 at nc = 107). Its limit "
    "level 0.112 is above 0.05, so power does not tend to 1 as nc grows, however many are "
    "inspected: the supplier's own count is too small for this ratio; a larger ratio or a "
    "larger supplier sample would help.\n"
    "warning: power reaches 0.4 at nc = 171 but is below it again at nc = 684, where the check "
    "ends (4 times nc_first). Its limit level 0.112 is above 0.1, so power tends to 0 as nc "
    "grows: from some nc on the target is lost for good, however many are inspected; the "
    "supplier's own count is too small for this ratio; a larger ratio or a larger supplier "
    "sample would help.\n"
    "exact: power 0.4 is not reached up to nc = 1000000 (most 0.080 at nc = 156). Its limit "
    "level 0.199 is above 0.05, so power does not tend to 1 as nc grows, however many are "
    "inspected: the supplier's own count is too small for this ratio; a larger ratio or a "
    "larger supplier sample would help.\n";

// ns = 1000, ds = 10, ratio 1, target 0.2 (R): no bias to find, so the
// chances are of a false alarm; WARNING's reaches 0.2 at nc = 23
// (0.20638571635634448) and is below it at 92; ACTION's most 0.14854222890512442
// at 16, EXACT's 0.039403990000000028 at 4; limits 0.52126125048395233 (H109)
// and 0.58303975019298537.
const std::string kFalseAlarmReport =
    "BiasChk plan for ns = 1000, ds = 10: supplier rate 0.01, customer rate 0.01 (1 x)\n"
    "target power 0.2, nc from 1 to 1000000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action            -      -           -     1000000        0.521       0.149     16\n"
    "warning          23  0.206           -          92        0.521\n"
    "exact             -      -           -     1000000        0.583       0.039      4\n" +
    kLegendFirst + kLegendFalseAlarm + kLegendRest +
    "action: the chance of a false alarm stays below 0.2 up to nc = 1000000 (most 0.149 at "
    "nc = 16). Its limit level 0.521 is above 0.05, so the chance tends to 0 as nc grows.\n"
    "warning: the chance of a false alarm reaches 0.2 at nc = 23 but is below it again at "
    "nc = 92, where the check ends (4 times nc_first). Its limit level 0.521 is above 0.1, so "
    "the chance tends to 0 as nc grows.\n"
    "exact: the chance of a false alarm stays below 0.2 up to nc = 1000000 (most 0.039 at "
    "nc = 4). Its limit level 0.583 is above 0.05, so the chance tends to 0 as nc grows.\n";

// ns = 10^6, ds = 1000, rate 0.0011 up to nc = 1100000 (R): EXACT's most
// 0.79658793348008738 at nc = 1099438, a count of 7 digits, which today's
// width of "at nc" would run into the column before: the column is widened
// to keep two blanks, its header with it.
const std::string kWideReport =
    "BiasChk plan for ns = 1000000, ds = 1000: supplier rate 0.001, customer rate 0.0011 "
    "(1.1 x)\n"
    "target power 0.8, nc from 1 to 1100000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power    at nc\n"
    "action      1078657  0.800     1099823     1100000        0.001\n"
    "warning      638953  0.800      664814     1100000        0.001\n"
    "exact             -      -           -     1100000        0.001       0.797  1099438\n" +
    kLegend +
    "action: inspect at least 1099823 items: from there power stays at 0.8 or more up to "
    "1100000 checked.\n"
    "warning: inspect at least 664814 items: from there power stays at 0.8 or more up to "
    "1100000 checked.\n"
    "exact: power 0.8 is not reached up to nc = 1100000 (most 0.797 at nc = 1099438). Its "
    "limit level 0.001 is below 0.05, so power tends to 1 as nc grows: a larger max_nc would "
    "reach it.\n";

// ns = 5000, ds = 10, ratio 3 up to nc = 1000 (R, the reference table's
// third plan): WARNING reaches 0.8 at nc = 918 (0.8000572741231835) and is
// below it at 1000, where max_nc ends the check; the limits,
// 1.2771688265162091e-05 and 2.2348775738450595e-05, are below the bounds;
// ACTION's most 0.71008201847951968 at 993, EXACT's 0.55480384155345375 at
// 1000.
const std::string kShortReport =
    "BiasChk plan for ns = 5000, ds = 10: supplier rate 0.002, customer rate 0.006 (3 x)\n"
    "target power 0.8, nc from 1 to 1000\n"
    "\n"
    "criterion  first nc  power  holds from  checked to  limit level  most power  at nc\n"
    "action            -      -           -        1000        0.000       0.710    993\n"
    "warning         918  0.800           -        1000        0.000\n"
    "exact             -      -           -        1000        0.000       0.555   1000\n" +
    kLegend +
    "action: power 0.8 is not reached up to nc = 1000 (most 0.710 at nc = 993). Its limit "
    "level 0.000 is below 0.05, so power tends to 1 as nc grows: a larger max_nc would reach "
    "it.\n"
    "warning: power reaches 0.8 at nc = 918 but is below it again at nc = 1000, where the check "
    "ends (max_nc). Its limit level 0.000 is below 0.1, so power tends to 1 as nc grows: it "
    "holds from some nc above 1000 on; a larger max_nc checks further.\n"
    "exact: power 0.8 is not reached up to nc = 1000 (most 0.555 at nc = 1000). Its limit "
    "level 0.000 is below 0.05, so power tends to 1 as nc grows: a larger max_nc would reach "
    "it.\n";

// Cuts at every separator, quoted or not, so a label holding a comma comes apart. std::getline
// gives no part after a closing separator: "a,b," yields two parts, and a text ending in a newline
// yields no empty last line. Empty text yields no parts. Splitting a CRLF file at '\n' leaves the
// '\r' on each line.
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
                         {"ns=1000,ds=2,rate=0.006", kNeverReport},
                         // Names in any case, blanks around "," and "=".
                         {"NS=5000, Ds = 10 ,\tRATIO=3 ", kWorkedReport},
                         {"ns=1000,ds=1,ratio=3,power=0.4", kLostReport},
                         {"ns=5000,ds=10,ratio=3,max_nc=1000", kShortReport},
                         {"ns=1000,ds=10,ratio=1,power=0.2", kFalseAlarmReport},
                         {"ns=1000000,ds=1000,rate=0.0011,max_nc=1100000", kWideReport}};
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
  // With -q the report is not printed, while both files are still written.
  EXPECT_EQ("", run.Output());
  const std::vector<std::string> lines = Split(run.ReadFile("plan.csv"), '\n');
  // One header and one row. The newline that ends the row adds no third part, see Split.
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
  // Split drops an empty field after a closing comma, so it is put back to keep the fields in step
  // with the names. A row that ends in ",\r" needs no such help: its '\r' counts as the last
  // field, which is what the table above expects for an empty label.
  if (!lines[1].empty() && lines[1].back() == ',') got.push_back("");
  ASSERT_EQ(want.size(), got.size()) << lines[1];
  for (std::size_t i = 0; i < want.size(); ++i) {
    // A point or an exponent marks a real number, so "1512", "" and "\r" are held as text. The
    // three reals named here are the plan's own rates and power, which must come out in this short
    // form exactly and not just close to it.
    if (want[i].find_first_of(".e") == std::string::npos || want[i] == "0.002" ||
        want[i] == "0.006" || want[i] == "0.8") {
      EXPECT_EQ(want[i], got[i]) << "field " << i + 1;
    } else {
      // The test is relative, since the figures run from about 1e-5 to 0.8. An empty or unreadable
      // field reads as 0, which gives a difference of 1 and fails.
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
  // The header and one row for each nc from 1 to 8340. Of the three nc_checked, 6048, 3672 and
  // 8340, the largest sets the end for all the criteria.
  ASSERT_EQ(8341u, curve.size());
  EXPECT_EQ("nc,action_dc,action_power,warning_dc,warning_power,exact_dc,exact_power\r", curve[0]);
  const std::vector<std::string> first = Split(curve[1], ',');
  ASSERT_EQ(7u, first.size());
  EXPECT_EQ("1", first[0]);
  // After nc the columns go in pairs: criterion c has its count at 1 + 2c and its power at 2 + 2c,
  // so c = 2 reads fields 5 and 6. With one item inspected, the chance of finding one is the
  // customer rate, 0.006.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ("1", first[1 + 2 * c]);
    EXPECT_LE(std::fabs(std::strtod(first[2 + 2 * c].c_str(), nullptr) / 0.006 - 1), 1e-9);
  }
  // The comma is part of the comparison, so a longer number that begins with 8340 does not pass.
  EXPECT_EQ("8340,", curve.back().substr(0, 5));
}

// Every plan of R's reference table as a row of a table of plans, its CSV
// row against R's answers field by field: a count where there is one, an
// empty field where there is none (nc_holds too: never a 0 that a
// spreadsheet would take for a sample size).
TEST(PlanProgramTest, CsvRowsHoldRsAnswersAndNothingWhereThereIsNone) {
  const std::size_t plans = sizeof kPlanReferences / sizeof kPlanReferences[0];
  std::string byRatio = "label,ns,ds,ratio,power,max_nc\n";
  std::string byRate = "label,ns,ds,rate,power,max_nc\n";
  for (std::size_t i = 0; i < plans; ++i) {
    const PlanReference& ref = kPlanReferences[i];
    char row[200];
    std::snprintf(row, sizeof row, "%zu,%d,%d,%.17g,%.17g,%lld\n", i, ref.ns, ref.ds,
                  ref.byRatio ? ref.ratio : ref.rate, ref.power, ref.maxNc);
    (ref.byRatio ? byRatio : byRate) += row;
  }
  int rows = 0;
  int emptyHolds = 0;
  struct Table {
    const char* name;
    const std::string& text;
  };
  for (const Table& table : {Table{"ratio.csv", byRatio}, Table{"rate.csv", byRate}}) {
    SCOPED_TRACE(table.name);
    ProgramRun run(Terminal::kNone);
    run.WriteFile(table.name, table.text);
    ASSERT_TRUE(run.Start({"-t", table.name, "--plan", "-q", "--csv", "out.csv"}));
    ASSERT_EQ(ExitStatus::Exited(0), run.Finish(60000));
    const std::vector<std::string> lines = Split(run.ReadFile("out.csv"), '\n');
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t l = 1; l < lines.size(); ++l) {
      std::string line = lines[l];
      ASSERT_FALSE(line.empty());
      ASSERT_EQ('\r', line.back());
      line.pop_back();
      std::vector<std::string> got = Split(line, ',');
      ASSERT_EQ(29u, got.size()) << line;
      const std::size_t i = static_cast<std::size_t>(std::atoi(got[28].c_str()));
      ASSERT_LT(i, plans);
      const PlanReference& ref = kPlanReferences[i];
      SCOPED_TRACE("plan " + got[28]);
      ++rows;
      EXPECT_EQ(std::to_string(ref.ns), got[0]);
      EXPECT_EQ(std::to_string(ref.ds), got[1]);
      EXPECT_EQ(std::to_string(ref.maxNc), got[6]);
      const auto close = [](double want, const std::string& field) {
        if (want == 0) return field == "0";
        return std::fabs(std::strtod(field.c_str(), nullptr) / want - 1) <= 1e-9;
      };
      EXPECT_TRUE(close(ref.rate, got[4])) << got[4];
      for (int c = 0; c < kPlanCriteria; ++c) {
        SCOPED_TRACE(c);
        const ReferenceAnswer& want = ref.answers[c];
        const std::string* f = &got[7 + 7 * c];
        const bool reached = want.ncFirst > 0;
        EXPECT_EQ(reached ? std::to_string(want.ncFirst) : "", f[0]);
        EXPECT_TRUE(reached ? close(want.powerFirst, f[1]) : f[1].empty()) << f[1];
        EXPECT_EQ(want.ncHolds > 0 ? std::to_string(want.ncHolds) : "", f[2]);
        if (reached && want.ncHolds == 0) ++emptyHolds;
        EXPECT_EQ(std::to_string(want.ncChecked), f[3]);
        EXPECT_TRUE(close(want.limitLevel, f[4])) << f[4];
        EXPECT_TRUE(reached ? f[5].empty() : close(want.mostPower, f[5])) << f[5];
        EXPECT_EQ(reached ? "" : std::to_string(want.ncMost), f[6]);
      }
    }
  }
  EXPECT_EQ(static_cast<int>(plans), rows);
  // Targets reached that do not hold: the empty nc_holds was looked at.
  EXPECT_GE(emptyHolds, 3);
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
  // Ordered by nc, whatever the order in the file, so that the first and last keys are the ends of
  // the curve and the walk at the end meets neighbours in turn.
  std::map<long long, std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = Split(lines[i], ',');
    // The count holds also where the fields of a criterion are empty, because the '\r' keeps the
    // last one from being dropped. The reads at 1 + 2c and 2 + 2c below rely on it.
    ASSERT_EQ(7u, fields.size()) << lines[i];
    rows[std::atoll(fields[0].c_str())] = fields;
  }
  // Shows that rows were left out: a full curve to nc = 1000000 would have a million of them.
  EXPECT_LT(rows.size(), 100000u);
  EXPECT_EQ(1, rows.begin()->first);
  EXPECT_EQ(1000000, rows.rbegin()->first);
  // Every reference row that the curve has carries R's d* and power; and
  // every pair of reference rows nc, nc + 1 between which a d* jumps is in
  // the curve.
  std::map<long long, const PlanReferenceRow*> reference;
  for (const PlanReferenceRow& want : kPlanReferenceRows) {
    // Plans are numbered from 0, so 1 is the second plan. Keying its rows by nc lets the loop
    // below look up the neighbour nc + 1.
    if (want.plan == 1) reference[want.nc] = &want;
  }
  int jumps = 0;
  for (const auto& entry : reference) {
    const PlanReferenceRow& want = *entry.second;
    const auto next = reference.find(want.nc + 1);
    // A jump can be placed only where the table has both nc and nc + 1. Across a wider step a
    // changed d* would not tell at which nc it changed.
    if (next != reference.end()) {
      bool jump = false;
      for (int c = 0; c < kPlanCriteria; ++c) {
        // One criterion is enough: the curve has one row per nc for all three, so a jump in any of
        // them calls for both rows.
        jump = jump || next->second->cells[c].d != want.cells[c].d;
      }
      if (jump) {
        ++jumps;
        EXPECT_EQ(1u, rows.count(want.nc)) << "before the jump at " << want.nc + 1;
        EXPECT_EQ(1u, rows.count(want.nc + 1)) << "at the jump at " << want.nc + 1;
      }
    }
    const auto found = rows.find(want.nc);
    // A reference row away from a jump may be missing from the curve. The rows at jumps have
    // already been asked for above, so skipping here hides none of those.
    if (found == rows.end()) continue;
    for (int c = 0; c < kPlanCriteria; ++c) {
      const std::string& d = found->second[1 + 2 * c];
      // An empty count in the curve matches a d of 0 in the reference.
      EXPECT_EQ(want.cells[c].d, d.empty() ? 0 : std::atoll(d.c_str())) << want.nc;
      const double power = std::strtod(found->second[2 + 2 * c].c_str(), nullptr);
      // A power of 0 is compared directly, as the ratio below would divide by it.
      if (want.cells[c].power == 0) {
        EXPECT_EQ(0, power) << want.nc;
      } else {
        EXPECT_LE(std::fabs(power / want.cells[c].power - 1), 1e-9) << want.nc;
      }
    }
  }
  // Keeps the loop above from passing on nothing: were the reference to lose its neighbouring
  // rows, no jump would be found and no row asked for.
  EXPECT_GT(jumps, 100);
  // Between two rows of the curve no d* changes: each row that follows a gap
  // has the d* of the row before it, for every criterion, or is a jump's.
  long long last = 0;
  for (const auto& row : rows) {
    // Neighbouring rows may differ, as that is where a jump lies; a gap may not. With rows at 10,
    // 11 and 20, the row at 20 is held against the one at 11, while 10 and 11 are not compared. A
    // last of 0 means that no row came before.
    if (last > 0 && row.first > last + 1) {
      // The key last was visited a step earlier, so this lookup inserts nothing into the map being
      // walked.
      const auto& before = rows[last];
      for (int c = 0; c < kPlanCriteria; ++c) {
        EXPECT_EQ(before[1 + 2 * c], row.second[1 + 2 * c]) << last << " to " << row.first;
      }
    }
    last = row.first;
  }
}

// Where the rows at the jumps would be more than 200,000, the curve is
// written in stretches of one width, each with the lowest and the highest
// power in it: for ns = 1000, ds = 500, ratio 1.01 up to 2000000 (a jump at
// nearly every nc, some 3,000,000 in all), 200,000 stretches of 10, held
// against R's brute force at every nc (tests/curve_reference.inc); and the
// run keeps no row a jump: it fits in 32 MiB of address space, where a row
// kept for each would take over 100 MiB.
TEST(PlanProgramTest, CurveOfMoreJumpsThanRowsKeepsEachStretchsLowestAndHighest) {
  ProgramRun run(Terminal::kNone);
  run.Child().memoryLimit = 32 << 20;
  run.Child().fileSizeLimit = 256 << 20;
  const std::string plan = "ns=" + std::to_string(kCurvePlanNs) +
                           ",ds=" + std::to_string(kCurvePlanDs) +
                           ",ratio=1.01,max_nc=" + std::to_string(kCurvePlanMaxNc);
  ASSERT_EQ(1.01, kCurvePlanRatio);
  ASSERT_TRUE(run.Start({"--plan", plan, "-q", "--curve", "curve.csv"}));
  ASSERT_EQ(ExitStatus::Exited(0), run.Finish(120000));
  EXPECT_EQ("", run.Errors());
  const std::vector<std::string> lines = Split(run.ReadFile("curve.csv"), '\n');
  ASSERT_EQ(static_cast<std::size_t>(kCurveStretches) + 1, lines.size());
  EXPECT_EQ(
      "nc_from,nc_to,action_dc_from,action_dc_to,action_power_low,action_power_high,"
      "warning_dc_from,warning_dc_to,warning_power_low,warning_power_high,exact_dc_from,"
      "exact_dc_to,exact_power_low,exact_power_high\r",
      lines[0]);
  // Every stretch in its place, of its width.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const long long from = static_cast<long long>(i - 1) * kCurveStretchWidth + 1;
    const std::string ends =
        std::to_string(from) + "," +
        std::to_string(std::min(from + kCurveStretchWidth - 1, kCurvePlanMaxNc)) + ",";
    ASSERT_EQ(ends, lines[i].substr(0, ends.size())) << "row " << i;
  }
  int compared = 0;
  for (const CurveReferenceRow& want : kCurveReferenceRows) {
    const std::size_t row = static_cast<std::size_t>((want.ncFrom - 1) / kCurveStretchWidth) + 1;
    ASSERT_LT(row, lines.size());
    std::string line = lines[row];
    line.pop_back();  // the CR
    const std::vector<std::string> fields = Split(line, ',');
    ASSERT_EQ(14u, fields.size()) << line;
    EXPECT_EQ(std::to_string(want.ncTo), fields[1]);
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("nc from " + fields[0] + ", criterion " + std::to_string(c) + ", margin " +
                   std::to_string(want.cells[c].margin));
      const CurveReferenceCell& cell = want.cells[c];
      const std::string* f = &fields[2 + 4 * c];
      EXPECT_EQ(cell.dFrom > 0 ? std::to_string(cell.dFrom) : "", f[0]);
      EXPECT_EQ(cell.dTo > 0 ? std::to_string(cell.dTo) : "", f[1]);
      const double got[2] = {std::strtod(f[2].c_str(), nullptr),
                             std::strtod(f[3].c_str(), nullptr)};
      const double expected[2] = {cell.low, cell.high};
      for (int k = 0; k < 2; ++k) {
        if (expected[k] == 0) {
          EXPECT_EQ("0", f[2 + k]);
        } else {
          EXPECT_LE(std::fabs(got[k] / expected[k] - 1), 1e-9) << f[2 + k];
        }
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}

TEST(PlanProgramTest, BadFieldsAreOneLineAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // all of standard error
  };
  const std::string& usage = kUsageText;
  const std::vector<Case> kCases = {
      {{"--plan", "ns=5000,ds=10,ratio=abc"}, "biaschk: --plan: ratio: not a number (abc)\n"},
      {{"--plan", "ns=5000,ds=10,ratio=-3"}, "biaschk: --plan: ratio: not a number (-3)\n"},
      {{"--plan", "ns=5000,ds=10,ratio=0"}, "biaschk: --plan: ratio: not above 0 (0)\n"},
      // A ratio above 0 whose customer rate comes to 0.
      {{"--plan", "ns=5000,ds=10,ratio=5e-324"},
       "biaschk: --plan: ratio: gives a customer rate of 0 (ratio x ds/ns), not above 0 "
       "(5e-324)\n"},
      // Fields of any length are shown cut as a table's fields are, their
      // controls written out.
      {{"--plan", "ns=5000,ds=10,ratio=" + std::string(130000, '7') + "x"},
       "biaschk: --plan: ratio: not a number (" + std::string(40, '7') + "...)\n"},
      {{"--plan", std::string(130000, 'q') + "=1,ns=5000"},
       "biaschk: --plan: " + std::string(40, 'q') +
           "...: not a field of a plan (ns, ds, ratio or rate, power, max_nc)\n"},
      {{"--plan", "ns=50,ds=10,ra\x1b[2Jtio=2"},
       "biaschk: --plan: ra\\x1B[2Jtio: not a field of a plan (ns, ds, ratio or rate, power, "
       "max_nc)\n"},
      {{"--plan", "ns=50,ds=10,ratio=2, " + std::string(100, 'r')},
       "biaschk: --plan: " + std::string(40, 'r') + "...: not name=value\n"},
      {{"--plan", "ns=50,ds=10,ratio=2,RATIO=3"}, "biaschk: --plan: ratio: given twice\n"},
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
       "below 1 (6)\n"
       "biaschk: ratio.csv:4: column ratio: gives a customer rate of 0 (ratio x ds/ns), not "
       "above 0 (5e-324)\n"},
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
    run.WriteFile("ratio.csv", "ns,ds,ratio\n50,0,3\n50,10,6\n50,10,5e-324\n");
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
  // No folder nodir is made, so the curve cannot be opened, although the plan and the two other
  // files are good.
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
  // On Linux /dev/full can be opened, but each write to it fails for want of space. The run thus
  // gets past the point where a bad folder gives status 2 and fails in the writing.
  ASSERT_TRUE(run.Start({"--plan", "ns=5000,ds=10,ratio=3", "--curve", "/dev/full"}));
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish());
  // The report still comes out whole on standard output.
  EXPECT_EQ(kWorkedReport, run.Output());
  EXPECT_EQ("biaschk: cannot write /dev/full: no space left on the device\n", run.Errors());
}

// A table of plans: each plan's report in turn, one CSV row each with its
// label; a power or max_nc left empty takes its default.
TEST(PlanProgramTest, TableOfPlansReportsEachInTurn) {
  ProgramRun run(Terminal::kNone);
  // The header mixes case and order and has two columns, nc and Other, that plans do not use. The
  // first label is quoted, with a comma and doubled quotes inside, and an empty line parts the
  // rows. The first plan leaves power and Max_NC empty, the second gives 0.8 and 1000000, and both
  // must report the same target and range.
  run.WriteFile("plans.csv",
                "Max_NC,Ratio,label,ds,NS,power,nc,Other\n"
                ",3,\"Lot 7, \"\"west\"\"\",10,5000,,7,x\n"
                "\n"
                "1000000,3,,2,1000,0.8,,\n");
  ASSERT_TRUE(run.Start({"-t", "plans.csv", "--plan", "--csv", "plans-out.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  // One empty line stands between two reports, with none after the last.
  EXPECT_EQ(kWorkedReport + "\n" + kNeverReport, run.Output());
  EXPECT_EQ("", run.Errors());
  // Without -o, no output file named after the table is made.
  EXPECT_FALSE(run.FileExists("plans.out"));
  const std::vector<std::string> lines = Split(run.ReadFile("plans-out.csv"), '\n');
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("5000,10,0.002,3,0.006,0.8,1000000,1512,", lines[1].substr(0, 39));
  // The row is compared from its end, since Split would cut this label at its comma. The commas
  // before it enclose the empty most power and its nc, as EXACT does reach 0.8 here. The label is
  // written back quoted, with its inner quotes doubled.
  const std::string labelled = ",,,\"Lot 7, \"\"west\"\"\"\r";
  EXPECT_EQ(labelled, lines[1].substr(lines[1].size() - labelled.size()));
  // R: EXACT most 0.28076108481637169 at nc = 5387.
  EXPECT_EQ("1000,2,0.002,3,0.006,0.8,1000000,23934,", lines[2].substr(0, 39));
  const std::vector<std::string> fields = Split(lines[2], ',');
  ASSERT_EQ(29u, fields.size());  // the empty label is the line's end
  // Seven fields describe the plan and seven more follow for each criterion, so EXACT starts at 7
  // + 2 x 7 = 21; its most power is the sixth of them, 26, and the nc of that is 27.
  EXPECT_LE(std::fabs(std::strtod(fields[26].c_str(), nullptr) / 0.28076108481637169 - 1), 1e-9);
  EXPECT_EQ("5387", fields[27]);
  EXPECT_EQ("\r", fields[28]);
}

// A long plan at a terminal: from about a second on, its progress stands on
// standard error as one line rewritten in place; the break key asks its
// question there (the line cleared first) and Esc ends the run with status
// 1; an end signal ends it by that signal; the line is cleared at every end.
// The plans run for half an hour and more if nothing stops them, so that
// the moment of the break is the test's, not the run's speed. (The curve's
// walks tell the same watch: tests/plan_test.cc.)
TEST(PlanProgramTest, LongPlanShowsProgressAtATerminalAndTakesTheBreakKey) {
  const std::string kQuestion =
      "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
  const std::string kLong = "ns=1000,ds=500,ratio=1.01,max_nc=2000000000";
  enum Ending { kEscape, kGoOnThenEscape, kTerminate };
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string progress;  // the line's start, once the stage is reached
    Ending ending;
    ExitStatus status;
  };
  const Case kCases[] = {
      {"Esc",
       {"--plan", kLong},
       "\rbiaschk: plan 1 of 1, action: nc ",
       kEscape,
       ExitStatus::Exited(1)},
      {"another key, then Esc",
       {"--plan", kLong},
       "\rbiaschk: plan 1 of 1, action: nc ",
       kGoOnThenEscape,
       ExitStatus::Exited(1)},
      {"SIGTERM",
       {"--plan", kLong},
       "\rbiaschk: plan 1 of 1, action: nc ",
       kTerminate,
       ExitStatus::Signalled(SIGTERM)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(Terminal::kKeyboard);
    run.Child().standardErrorOnTerminal = true;
    run.Child().fileSizeLimit = 64 << 20;
    run.Child().memoryLimit = 1LL << 30;
    ASSERT_TRUE(run.Start(c.arguments));
    ASSERT_TRUE(run.WaitForTerminalOutput(c.progress, 20000));
    ASSERT_TRUE(run.WaitForTerminalOutput(" of ", 1000));  // the line's end
    if (c.ending == kTerminate) {
      run.Signal(SIGTERM);
    } else {
      run.SendKeys("\x03");  // Ctrl-C in line mode: SIGINT
      ASSERT_TRUE(run.WaitForOutput(kQuestion));
      ASSERT_TRUE(run.WaitForKeyRead());
      // The progress line was cleared before the question: blanks over it,
      // the cursor back at the line's start.
      const std::string shown = run.TerminalOutput();
      const std::size_t last = shown.rfind("\rbiaschk: plan");
      ASSERT_NE(std::string::npos, last);
      const std::size_t width = shown.find_first_of("\r^", last + 1) - last - 1;
      EXPECT_NE(std::string::npos, shown.find("\r" + std::string(width, ' ') + "\r", last));
      if (c.ending == kGoOnThenEscape) {
        run.SendKeys("x");
        ASSERT_TRUE(run.WaitForTerminalOutput("\rbiaschk: plan 1 of 1, ", 5000));
        run.SendKeys("\x03");
        ASSERT_TRUE(run.WaitForOutput(kQuestion));
        ASSERT_TRUE(run.WaitForKeyRead());
      }
      run.SendKeys("\x1b");
    }
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ((c.ending == kTerminate        ? ""
               : c.ending == kGoOnThenEscape ? kQuestion + kQuestion
                                             : kQuestion),
              run.Output());
    EXPECT_EQ("", run.Errors());
    // Cleared at the end: the last the terminal shows of it is blanks.
    const std::string shown = run.TerminalOutput();
    const std::size_t last = shown.rfind("\rbiaschk: plan");
    ASSERT_NE(std::string::npos, last);
    const std::size_t clear = shown.find("\r ", last + 1);
    ASSERT_NE(std::string::npos, clear);
    EXPECT_EQ(std::string::npos, shown.find_first_not_of(" \r", clear)) << shown.substr(last);
  }
}

// Where standard error is not a terminal, a plan writes nothing there,
// however long it runs: a log keeps no progress line.
TEST(PlanProgramTest, LongPlanShowsNoProgressWhereStandardErrorIsNoTerminal) {
  const std::string kQuestion =
      "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
  ProgramRun run(Terminal::kKeyboard);
  run.Child().fileSizeLimit = 64 << 20;
  run.Child().memoryLimit = 1LL << 30;
  ASSERT_TRUE(run.Start({"--plan", "ns=1000,ds=500,ratio=1.01,max_nc=2000000000"}));
  // Well past the second after which a terminal gets the line.
  timespec pause = {1, 500000000};
  nanosleep(&pause, nullptr);
  run.SendKeys("\x03");
  ASSERT_TRUE(run.WaitForOutput(kQuestion));
  ASSERT_TRUE(run.WaitForKeyRead());
  run.SendKeys("\x1b");
  EXPECT_EQ(ExitStatus::Exited(1), run.Finish());
  EXPECT_EQ(kQuestion, run.Output());
  EXPECT_EQ("", run.Errors());
  EXPECT_EQ(std::string::npos, run.TerminalOutput().find("biaschk"));
  // A plan done within the second shows none at a terminal either.
  ProgramRun quick(Terminal::kKeyboard);
  quick.Child().standardErrorOnTerminal = true;
  ASSERT_TRUE(quick.Start({"--plan", "ns=5000,ds=10,ratio=3"}));
  EXPECT_EQ(ExitStatus::Exited(0), quick.Finish());
  EXPECT_EQ(kWorkedReport, quick.Output());
  EXPECT_EQ("", quick.TerminalOutput());
}

}  // namespace
