// The report of one test: the levels, the range and the threshold table as
// the console and the output file receive them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "biastest/bounds.h"
#include "biastest/report.h"
#include "text/textio.h"
#include "numeric/numeric.h"
#include "platform/platform.h"
#include "tests/scratch.h"

namespace {

std::vector<std::string> gMessages;

void CollectMessage(const char* text) { gMessages.emplace_back(text); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text as written, its line ends made "\n" again where the platform
// writes CR LF; every line end must be in that form.
std::string TextOfPlatform(const std::string& bytes) {
  if (!LineEndsInCrLf()) return bytes;
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  std::string back;
  for (char c : text) back += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(back, bytes) << "a line end not in CR LF form";
  return text;
}

// Right-aligns a printed figure in a field as printf does: a longer text
// widens the field.
std::string Field(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

struct Report {
  std::string console;
  std::string outfile;
  TestResult result;
};

// Runs ReportLevels, ReportThresholds and ReportRateBounds with the console (descriptor 1)
// redirected to a file of a private directory, and with an output file there
// when asked for.
class ReportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchFolder("biaschk-report");
    ASSERT_FALSE(dir_.empty());
    gMessages.clear();
    SetNumericMessageSink(CollectMessage);
  }

  void TearDown() override {
    SetNumericMessageSink(nullptr);
    std::remove((dir_ + "/console.txt").c_str());
    std::remove((dir_ + "/report.out").c_str());
    rmdir(dir_.c_str());
  }

  Report Run(std::int32_t ns, std::int32_t nc, std::int32_t ds, std::int32_t dc,
             bool withOutfile = true, const ComingTestsSource* coming = nullptr) {
    const std::string consolePath = dir_ + "/console.txt";
    const std::string outPath = dir_ + "/report.out";
    FlushOutputs();
    std::fflush(stdout);
    int saved = dup(1);
    int fd = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);

    OutFile* out = withOutfile ? OpenOutfile(outPath.c_str(), nullptr) : nullptr;
    ParameterSettings settings = {ns, nc, ds, dc};
    Report report;
    std::memset(&report.result, 0, sizeof report.result);
    ReportLevels(settings, report.result, out);
    ReportThresholds(settings, report.result, out, coming);
    ReportRateBounds(settings, report.result, out);
    FlushOutputs();
    CloseOutfile();

    dup2(saved, 1);
    close(saved);
    report.console = TextOfPlatform(ReadFile(consolePath));
    if (withOutfile) report.outfile = TextOfPlatform(ReadFile(outPath));
    return report;
  }

  std::string dir_;
};

enum class Range { kNormal, kWarning, kAction };

const char kNormalText[] = "\n\n\tThis result is in the NORMAL range (No warn/action.)";
const char kWarningText[] = "\n\n\tThis result is in the WARNING range (no action yet.)";
const char kActionText[] =
    "\n\n\tThis result is in the ACTION range..."
    "\n\tSupplier data show significant (5% level) downward bias.";

struct LevelRow {
  std::int32_t ns, nc, ds, dc;
  const char* ratio;
  const char* exact;  // nullptr: no EXACT level when dc = 0
  const char* h109;
  const char* h109Fine;  // the unrounded level to five places, where it decides
  Range range;
};

const LevelRow kLevelRows[] = {
    {50, 5, 0, 1, "10.000", "0.091", "0.012", nullptr, Range::kAction},
    {50, 5, 0, 0, "10.000", nullptr, "0.195", nullptr, Range::kNormal},
    {40, 1, 0, 0, "40.000", nullptr, "0.100", "0.09983", Range::kWarning},
    {100, 20, 2, 2, "5.000", "0.132", "0.051", "0.05097", Range::kWarning},
    {100, 50, 3, 3, "2.000", "0.320", "0.190", nullptr, Range::kNormal},
    {200, 20, 5, 3, "10.000", "0.030", "0.011", nullptr, Range::kAction},
    {15, 1, 2, 1, "15.000", "0.176", "0.050", "0.05010", Range::kWarning},
    {4, 5, 0, 3, "0.800", "0.171", "0.050", "0.04987", Range::kAction},
    {14, 4, 4, 3, "3.500", "0.188", "0.100", "0.10020", Range::kNormal},
    {27, 5, 1, 1, "5.400", "0.288", "0.100", "0.09979", Range::kWarning},
    {2000000000, 1, 0, 1, "2000000000.000", "0.000", "0.000", nullptr, Range::kAction},
    {1, 2000000000, 0, 1, "0.000", "1.000", "1.000", nullptr, Range::kNormal},
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ReportRun, WorkedLevelsAndRanges) {
  for (const LevelRow& row : kLevelRows) {
    SCOPED_TRACE(::testing::Message() << "ns = " << row.ns << ", nc = " << row.nc
                                      << ", ds = " << row.ds << ", dc = " << row.dc);
    Report report = Run(row.ns, row.nc, row.ds, row.dc);
    const std::string& console = report.console;
    EXPECT_TRUE(Contains(console,
                         "\n\n\tThe observed sample size ratio of ns/nc = " + Field(row.ratio, 7)));
    if (row.exact != nullptr) {
      EXPECT_TRUE(Contains(console, "\n\t\t...has EXACT observed significance level = " +
                                        Field(row.exact, 6)));
      EXPECT_TRUE(Contains(console, "\n\t\t...and H109  observed significance level = " +
                                        Field(row.h109, 6)));
    } else {
      EXPECT_FALSE(Contains(console, "...has EXACT"));
      EXPECT_TRUE(
          Contains(console, "\n\t\tH109  observed significance level = " + Field(row.h109, 6)));
    }
    if (row.h109Fine != nullptr) {
      char fine[32];
      std::snprintf(fine, sizeof fine, "%.5f", report.result.h109Level);
      EXPECT_STREQ(fine, row.h109Fine);
    }
    EXPECT_EQ(row.range == Range::kNormal, Contains(console, kNormalText));
    EXPECT_EQ(row.range == Range::kWarning, Contains(console, kWarningText));
    EXPECT_EQ(row.range == Range::kAction, Contains(console, kActionText));
  }
  EXPECT_TRUE(gMessages.empty());
}

// The range bounds are the doubles 0.05 and 0.1 themselves: a level equal to
// a bound belongs to the range below it, the next double above it to the
// range above. No count gives a level this close to a bound, so the
// decision is checked on the levels directly.
TEST(RangeBounds, EachBoundBelongsToTheRangeBelowIt) {
  struct Case {
    double h109Level;
    ResultRange range;
  };
  const Case kCases[] = {
      {std::nextafter(0.05, 0.0), ResultRange::kAction},
      {0.05, ResultRange::kAction},
      {std::nextafter(0.05, 1.0), ResultRange::kWarning},
      {std::nextafter(0.1, 0.0), ResultRange::kWarning},
      {0.1, ResultRange::kWarning},
      {std::nextafter(0.1, 1.0), ResultRange::kNormal},
      {0.0, ResultRange::kAction},
      {1.0, ResultRange::kNormal},
      {std::nan(""), ResultRange::kAction},  // above neither bound
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.range, RangeOfH109Level(c.h109Level)) << std::hexfloat << c.h109Level;
  }
}

struct ThresholdRow {
  std::int32_t ds, dc;
  const char* exact[kThresholdColumns];
  const char* h109[kThresholdColumns];
};

const ThresholdRow kThresholdRows[] = {
    {0,
     1,
     {"99.000", "19.000", "9.000", "3.000", "1.000"},
     {"11.372", "3.376", "1.846", "0.675", "0.195"}},
    {0,
     0,
     {"9999.999", "9999.999", "9999.999", "9999.999", "9999.999"},
     {"3979.881", "161.448", "39.863", "5.828", "1.000"}},
    {2,
     0,
     {"9999.999", "9999.999", "9999.999", "9999.999", "9999.999"},
     {"27448.841", "1150.809", "286.200", "44.099", "9.468"}},
    {1,
     1,
     {"198.499", "38.494", "18.487", "6.464", "2.414"},
     {"29.457", "9.277", "5.391", "2.356", "1.000"}},
    {2,
     1,
     {"297.998", "57.989", "27.977", "9.936", "3.847"},
     {"47.062", "15.022", "8.849", "4.016", "1.837"}},
    {2,
     2,
     {"22.810", "9.245", "6.015", "3.115", "1.593"},
     {"10.967", "5.050", "3.453", "1.895", "1.000"}},
    {3,
     3,
     {"10.802", "5.529", "3.977", "2.368", "1.373"},
     {"6.993", "3.787", "2.785", "1.701", "1.000"}},
    {5,
     3,
     {"15.437", "8.000", "5.809", "3.534", "2.120"},
     {"10.274", "5.662", "4.218", "2.651", "1.629"}},
    {5,
     5,
     {"5.647", "3.496", "2.741", "1.852", "1.214"},
     {"4.462", "2.818", "2.227", "1.518", "1.000"}},
};

std::string TableLine(const char* label, const char* const (&entries)[kThresholdColumns]) {
  std::string line = std::string("\n\t") + label;
  for (const char* entry : entries) line += " " + Field(entry, 8);
  return line;
}

std::string Table(const std::string& console) {
  std::size_t at = console.find("\n\n\tThresholds");
  return at == std::string::npos ? std::string() : console.substr(at);
}

TEST_F(ReportRun, WorkedThresholdRowsWhateverNsAndNc) {
  for (const ThresholdRow& row : kThresholdRows) {
    SCOPED_TRACE(::testing::Message() << "ds = " << row.ds << ", dc = " << row.dc);
    std::string table = Table(Run(50, 5, row.ds, row.dc).console);
    EXPECT_EQ(
        "\n\n\tThresholds"
        "\n\tfor ns/nc:   1%       5%      10%      25%      50%" +
            TableLine("EXACT:", row.exact) + TableLine("H109 :", row.h109),
        table);
    EXPECT_EQ(table, Table(Run(1000, 7, row.ds, row.dc).console));
  }
  EXPECT_EQ(Table(Run(1, 1, 0, 1).console), Table(Run(50, 5, 0, 1).console));
  EXPECT_TRUE(gMessages.empty());
}

// The whole report of the start-up settings, an ACTION result.
TEST_F(ReportRun, StartUpSettingsWholeText) {
  Report report = Run(50, 5, 0, 1);
  EXPECT_EQ(
      "\n\n\n\tBiasChk results for 50=ns, 5=nc, 0=ds, and 1=dc."
      "\n\n\tThe observed sample size ratio of ns/nc =  10.000"
      "\n\t\t...has EXACT observed significance level =  0.091"
      "\n\t\t...and H109  observed significance level =  0.012"
      "\n\n\tThis result is in the ACTION range..."
      "\n\tSupplier data show significant (5% level) downward bias."
      "\n\n\tThresholds"
      "\n\tfor ns/nc:   1%       5%      10%      25%      50%"
      "\n\tEXACT:   99.000   19.000    9.000    3.000    1.000"
      "\n\tH109 :   11.372    3.376    1.846    0.675    0.195",
      report.console);
  EXPECT_EQ(
      "\n\n*****************\n"
      "\nBiasChk results for 50=ns, 5=nc, 0=ds, and 1=dc."
      "\n\nThe observed sample size ratio of ns/nc =  10.000"
      "\n...has EXACT observed significance level =  0.091"
      "\n...and H109  observed significance level =  0.012"
      "\n\nThis result is in the ACTION range..."
      "\nSupplier data show significant (5% level) downward bias."
      "\n\nThresholds"
      "\nfor ns/nc:   1%       5%      10%      25%      50%"
      "\nEXACT:   99.000   19.000    9.000    3.000    1.000"
      "\nH109 :   11.372    3.376    1.846    0.675    0.195",
      report.outfile);
  EXPECT_EQ(report.console, Run(50, 5, 0, 1, false).console);
}

// dc = 0: no EXACT level, the note and the ruled lines, and a default row.
TEST_F(ReportRun, NoCustomerNonconformanceWholeText) {
  Report report = Run(50, 5, 0, 0);
  const std::string rule(52, '=');
  EXPECT_EQ(
      "\n\n\n\tBiasChk results for 50=ns, 5=nc, 0=ds, and 0=dc."
      "\n\n\tThe observed sample size ratio of ns/nc =  10.000"
      "\n\t\tH109  observed significance level =  0.195"
      "\n\tNOTE: This level is actually useless because dc = 0."
      "\n\t" +
          rule +
          "\n\tExact calculations are impossible in this case."
          "\n\t" +
          rule +
          "\n\n\tThis result is in the NORMAL range (No warn/action.)"
          "\n\n\tThresholds"
          "\n\tfor ns/nc:   1%       5%      10%      25%      50%"
          "\n\tEXACT: 9999.999 9999.999 9999.999 9999.999 9999.999"
          "\n\tH109 : 3979.881  161.448   39.863    5.828    1.000",
      report.console);
  EXPECT_EQ(
      "\n\n*****************\n"
      "\nBiasChk results for 50=ns, 5=nc, 0=ds, and 0=dc."
      "\n\nThe observed sample size ratio of ns/nc =  10.000"
      "\nH109  observed significance level =  0.195"
      "\nNOTE: This level is actually useless because dc = 0."
      "\n" +
          rule +
          "\nExact calculations are impossible in this case."
          "\n" +
          rule +
          "\n\nThis result is in the NORMAL range (No warn/action.)"
          "\n\nThresholds"
          "\nfor ns/nc:   1%       5%      10%      25%      50%"
          "\nEXACT: 9999.999 9999.999 9999.999 9999.999 9999.999"
          "\nH109 : 3979.881  161.448   39.863    5.828    1.000",
      report.outfile);
  EXPECT_EQ(report.console, Run(50, 5, 0, 0, false).console);
}

// The threshold tables of ds = 0 .. 70, dc = 0 .. 50 as the fixed-budget
// search prints them when its incomplete beta is exact, worked out by
// tools/make-search-table; and the few entries whose last digits depend on
// where the program's fraction stops, each with the span it may print in.
struct SearchReference {
  std::int32_t ds, dc;
  const char* exact;
  const char* h109;
};
const SearchReference kSearchReferences[] = {
#define SEARCH_REFERENCE_ROWS
#include "search_reference.inc"
#undef SEARCH_REFERENCE_ROWS
};
const std::int32_t kReferenceDs = 70, kReferenceDc = 50;

struct SearchSpread {
  std::int32_t ds, dc;
  int row, column;
  double lowest, highest;
};
const SearchSpread kSearchSpreads[] = {
#define SEARCH_REFERENCE_SPREADS
#include "search_reference.inc"
#undef SEARCH_REFERENCE_SPREADS
};

std::vector<std::string> Entries(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> entries;
  for (std::string entry; in >> entry;) entries.push_back(entry);
  return entries;
}

// What is wrong with a printed table against the reference of its ds and dc;
// empty when nothing is.
std::string TableAgainstReference(const std::string& table, std::int32_t ds, std::int32_t dc) {
  const SearchReference& ref = kSearchReferences[ds * (kReferenceDc + 1) + dc];
  if (ref.ds != ds || ref.dc != dc) return "no reference";
  const std::string heading =
      "\n\n\tThresholds"
      "\n\tfor ns/nc:   1%       5%      10%      25%      50%";
  const std::string exactLabel = "\n\tEXACT:", h109Label = "\n\tH109 :";
  const std::string want = heading + exactLabel + ref.exact + h109Label + ref.h109;
  if (table == want) return "";
  // Where the table differs, it may only be in entries with a spread.
  const std::size_t h109At = table.find(h109Label);
  if (table.compare(0, heading.size() + exactLabel.size(), heading + exactLabel) != 0 ||
      h109At == std::string::npos) {
    return "\nprinted:" + table + "\nreference:" + want;
  }
  const std::size_t exactAt = heading.size() + exactLabel.size();
  const std::string printedRows[2] = {table.substr(exactAt, h109At - exactAt),
                                      table.substr(h109At + h109Label.size())};
  const char* const refRows[2] = {ref.exact, ref.h109};
  for (int row = 0; row < 2; ++row) {
    const std::vector<std::string> printed = Entries(printedRows[row]);
    const std::vector<std::string> reference = Entries(refRows[row]);
    std::string layout;
    for (const std::string& entry : printed) layout += " " + Field(entry, 8);
    if (printed.size() != reference.size() || layout != printedRows[row]) {
      return "\nprinted:" + table + "\nreference:" + want;
    }
    for (int column = 0; column < kThresholdColumns; ++column) {
      if (printed[column] == reference[column]) continue;
      const double value = std::strtod(printed[column].c_str(), nullptr);
      bool within = false;
      for (const SearchSpread& spread : kSearchSpreads) {
        within = within ||
                 (spread.ds == ds && spread.dc == dc && spread.row == row &&
                  spread.column == column && spread.lowest <= value && value <= spread.highest);
      }
      if (!within) return "\nprinted:" + table + "\nreference:" + want;
    }
  }
  return "";
}

// A batch that repeats its shapes takes rows kept from earlier tests. Every
// pair of a grid large enough that kept rows give way to others, twice over:
// each row, searched or reused, has the bits of a search of its own (the H109
// row, left in the result), and both rows print the reference's digits.
TEST_F(ReportRun, ReusedRowsAreTheSearchedOnes) {
  long differ = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t ds = 0; ds <= kReferenceDs; ++ds) {
      for (std::int32_t dc = 0; dc <= kReferenceDc; ++dc) {
        Report report = Run(5000, 1000, ds, dc, false);
        std::string wrong = TableAgainstReference(Table(report.console), ds, dc);
        const TestResult& result = report.result;
        for (int i = 0; i < kThresholdColumns; ++i) {
          double q = BETAQ(ThresholdLevels[i], result.h109A, result.h109B);
          if (std::memcmp(&q, &result.quantileRow[i], sizeof q) != 0) {
            wrong += "\nH109 column " + std::to_string(i) + " not the bits of its search";
          }
        }
        if (!wrong.empty() && ++differ <= 5) {
          ADD_FAILURE() << "pass " << pass << ", ds = " << ds << ", dc = " << dc << ":" << wrong;
        }
      }
    }
  }
  EXPECT_EQ(0, differ);
  EXPECT_TRUE(gMessages.empty());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

void MessageToConsole(const char* text) { ConsoleText("%s", text); }

// A row whose search wrote the continued fraction's message is searched
// again, message and all, each time a test needs it: a repeated test's
// console is that of the first, with each row's messages before its line.
TEST_F(ReportRun, RowsWithAMessageAreSearchedEachTime) {
  SetNumericMessageSink(MessageToConsole);
  const Report first = Run(100000, 100000, 50000, 50000);
  const Report again = Run(100000, 100000, 50000, 50000);
  const Report other = Run(120000, 90000, 50000, 50000);
  const std::string message = "a or b too big, or ITMAX too small in BETACF.";
  const std::string& console = first.console;
  const std::size_t heading = console.find("\n\n\tThresholds");
  const std::size_t h109Row = console.find("\n\tH109 :");
  ASSERT_NE(heading, std::string::npos);
  ASSERT_NE(h109Row, std::string::npos);
  const std::size_t exactMessages =
      Count(console.substr(0, heading), message) -
      Count(console.substr(0, console.find("\n\n\tThis result")), message);
  EXPECT_GT(exactMessages, 0u);
  EXPECT_GT(Count(console.substr(heading, h109Row - heading), message), 0u);
  EXPECT_EQ(first.console, again.console);
  // The range line ends the levels, whose messages depend on ns and nc.
  const auto rowMessages = [&](const std::string& text) {
    return Count(text.substr(text.find("\n\n\tThis result")), message);
  };
  EXPECT_EQ(rowMessages(console), rowMessages(other.console));
  EXPECT_EQ(Table(console), Table(other.console));
  EXPECT_EQ(0u, Count(first.outfile, message));
}

// The tests a source of tests to come foresees before each test (context,
// a vector of them); a run searches the rows of those it foresees along
// with the test's own.
int Foreseen(void* context, const ParameterSettings&, ParameterSettings* coming, int most) {
  int count = 0;
  for (const ParameterSettings& test : *static_cast<std::vector<ParameterSettings>*>(context)) {
    if (count == most) break;
    coming[count++] = test;
  }
  return count;
}

enum class Foresight {
  kTrue,  // the tests that do follow, in order
  kSkipped,  // the tests after the next
  kFalse,  // tests that never come
};

struct AheadCase {
  const char* what;
  std::vector<ParameterSettings> tests;
  Foresight foresight;
};

const std::vector<ParameterSettings> kNeverComing = {{900, 700, 161, 147},
                                                     {900, 700, 113, 0},
                                                     {900, 700, 0, 138},
                                                     {900, 700, 144, 9}};

// The shapes of every case are new to the run (beyond those the tests above
// take), so that their rows are searched, not kept ones.
// clang-format off
const AheadCase kAheadCases[] = {
    {"new rows, foreseen", {{5000, 1000, 73, 2}, {5000, 1000, 117, 9}, {5000, 1000, 140, 53},
                            {5000, 1000, 0, 92}, {5000, 1000, 129, 0}, {5000, 1000, 155, 98},
                            {5000, 1000, 6, 71}, {5000, 1000, 163, 5}, {5000, 1000, 81, 81},
                            {5000, 1000, 8, 60}}, Foresight::kTrue},
    {"rows repeated, foreseen", {{5000, 1000, 84, 54}, {5000, 1000, 84, 55}, {5000, 1000, 84, 54},
                                 {5000, 1000, 85, 54}, {5000, 1000, 84, 55}, {5000, 1000, 84, 54}},
     Foresight::kTrue},
    {"foreseen one test late", {{5000, 1000, 131, 7}, {5000, 1000, 112, 64}, {5000, 1000, 166, 1},
                                {5000, 1000, 2, 77}, {5000, 1000, 150, 70}}, Foresight::kSkipped},
    {"foreseen wrongly", {{5000, 1000, 114, 3}, {5000, 1000, 137, 75}, {5000, 1000, 9, 88}},
     Foresight::kFalse},
    {"rows with the fraction's message, foreseen", {{100000, 100000, 50000, 50000},
                                                    {5000, 1000, 91, 91},
                                                    {100000, 100000, 50000, 50000},
                                                    {120000, 90000, 50000, 49999}},
     Foresight::kTrue},
};
// clang-format on

// The table's entry of a quantile, as the report forms it.
double EntryOf(double q, double fallback) { return q > 0 ? (1 - q) / q : fallback; }

// The rows of a report against the serial search's, bit for bit.
std::string RowsAgainstSearch(const TestResult& result, bool exact) {
  std::string wrong;
  for (int i = 0; i < kThresholdColumns; ++i) {
    const double h109 = EntryOf(BETAQ(ThresholdLevels[i], result.h109A, result.h109B), 999.999);
    if (std::memcmp(&h109, &result.h109Row[i], sizeof h109) != 0) {
      wrong += " H109 column " + std::to_string(i);
    }
    if (!exact) continue;
    const double e = EntryOf(BETAQ(ThresholdLevels[i], result.exactA, result.exactB), 9999.999);
    if (std::memcmp(&e, &result.exactRow[i], sizeof e) != 0) {
      wrong += " EXACT column " + std::to_string(i);
    }
  }
  return wrong;
}

// Each test of a run that searches ahead reports as its own search would
// have it: its rows are the serial search's bits, its console and output
// file those of the same test alone, and a row that writes the fraction's
// message writes it each time, in its place.
TEST_F(ReportRun, RowsSearchedAheadAreTheRowsOfTheirOwnTurn) {
  SetNumericMessageSink(MessageToConsole);
  for (const AheadCase& c : kAheadCases) {
    std::vector<Report> ahead;
    std::vector<ParameterSettings> foreseen;
    const ComingTestsSource source = {Foreseen, &foreseen};
    for (std::size_t t = 0; t < c.tests.size(); ++t) {
      const std::size_t from = c.foresight == Foresight::kSkipped ? t + 2 : t + 1;
      foreseen.clear();
      if (c.foresight == Foresight::kFalse) {
        foreseen = kNeverComing;
      } else if (from < c.tests.size()) {
        foreseen.assign(c.tests.begin() + static_cast<std::ptrdiff_t>(from), c.tests.end());
      }
      const ParameterSettings& test = c.tests[t];
      ahead.push_back(Run(test.ns, test.nc, test.ds, test.dc, true, &source));
      const std::string message = "a or b too big, or ITMAX too small in BETACF.";
      if (Count(ahead.back().console, message) == 0) {
        EXPECT_EQ("", RowsAgainstSearch(ahead.back().result, test.dc > 0))
            << c.what << ", test " << t;
      }
    }
    for (std::size_t t = 0; t < c.tests.size(); ++t) {
      const ParameterSettings& test = c.tests[t];
      const Report alone = Run(test.ns, test.nc, test.ds, test.dc);
      EXPECT_EQ(alone.console, ahead[t].console) << c.what << ", test " << t;
      EXPECT_EQ(alone.outfile, ahead[t].outfile) << c.what << ", test " << t;
    }
  }
}

#ifndef _WIN32
// What the console and the output file held each time a break was taken up.
struct AtBreak {
  std::string console;
  std::string outfile;
};
std::vector<AtBreak> gAtBreaks;
std::string gConsoleFile, gReportFile;

// Takes up a break as the question would, noting both streams as they stand,
// and records the next break at once: every text of the report is then a
// place where a break is taken.
void NoteStreamsAndBreakAgain() {
  ClearBreak();
  FlushOutputs();
  gAtBreaks.push_back({ReadFile(gConsoleFile), ReadFile(gReportFile)});
  raise(SIGINT);
}

// Wherever a break comes, the console and the output file stand between the
// same two report items: the file holds every item the console shows, and
// no other. The header and the end text have two forms each, and are the
// items where the two could part.
TEST_F(ReportRun, ABreakFindsBothStreamsBetweenTheSameItems) {
  ASSERT_TRUE(InstallBreakHandler());
  gConsoleFile = dir_ + "/console.txt";
  gReportFile = dir_ + "/report.out";
  gAtBreaks.clear();
  StartConsole(false, NoteStreamsAndBreakAgain);
  raise(SIGINT);
  Run(100, 20, 2, 2);
  StartConsole(false, nullptr);
  ClearBreak();
  signal(SIGINT, SIG_DFL);
  ASSERT_GT(gAtBreaks.size(), 5u);
  for (std::size_t i = 0; i < gAtBreaks.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "break " << i);
    for (const char* item : {"BiasChk results for", "observed sample size ratio",
                             "observed significance level", "range", "Thresholds", "H109 :"}) {
      EXPECT_EQ(Count(gAtBreaks[i].console, item), Count(gAtBreaks[i].outfile, item)) << item;
    }
  }
}
#endif

}  // namespace

namespace {

// The converged table in place of the fixed-budget one: the same report but
// for the heading, which says so, and the two rows, which are the converged
// thresholds. Asking for the converged rows alone (for the CSV results)
// changes no byte. ds = 5000, dc = 4 is where the two tables are furthest
// apart (the fixed-budget 1 % entries are twice the converged ones).
class ConvergedReportRun : public ReportRun {
 protected:
  void TearDown() override {
    SetConvergedThresholds(false, false);
    ReportRun::TearDown();
  }
};

std::string RowLine(const char* label, const double* row) {
  std::string line = label;
  for (int i = 0; i < kThresholdColumns; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, " %8.3lf", row[i]);
    line += entry;
  }
  return line;
}

TEST_F(ConvergedReportRun, PrintedInPlaceOfTheFixedBudgetTable) {
  struct Counts {
    std::int32_t ns, nc, ds, dc;
  };
  const Counts kCounts[] = {{50, 5, 0, 1}, {20000, 4, 5000, 4}, {50, 5, 0, 0}};
  for (const Counts& c : kCounts) {
    SCOPED_TRACE(::testing::Message() << "ds = " << c.ds << ", dc = " << c.dc);
    SetConvergedThresholds(false, false);
    Report plain = Run(c.ns, c.nc, c.ds, c.dc);

    SetConvergedThresholds(true, false);
    Report computed = Run(c.ns, c.nc, c.ds, c.dc);
    EXPECT_EQ(plain.console, computed.console);
    EXPECT_EQ(plain.outfile, computed.outfile);

    SetConvergedThresholds(false, true);
    Report converged = Run(c.ns, c.nc, c.ds, c.dc);
    const TestResult& r = converged.result;
    for (int i = 0; i < kThresholdColumns; ++i) {
      const double h109q = BETAINV(ThresholdLevels[i], r.h109A, r.h109B);
      EXPECT_EQ((1 - h109q) / h109q, r.convergedH109Row[i]) << i;
      if (c.dc > 0) {
        const double exactq = BETAINV(ThresholdLevels[i], r.exactA, r.exactB);
        EXPECT_EQ((1 - exactq) / exactq, r.convergedExactRow[i]) << i;
      } else {
        EXPECT_EQ(9999.999, r.convergedExactRow[i]) << i;
      }
    }

    // Everything before the table is the same; the table is the converged one.
    const std::string before = plain.outfile.substr(0, plain.outfile.find("\n\nThresholds"));
    EXPECT_EQ(before +
                  "\n\nThresholds, converged"
                  "\nfor ns/nc:   1%       5%      10%      25%      50%" +
                  "\n" + RowLine("EXACT:", r.convergedExactRow) + "\n" +
                  RowLine("H109 :", r.convergedH109Row),
              converged.outfile);
    const std::string consoleBefore =
        plain.console.substr(0, plain.console.find("\n\n\tThresholds"));
    EXPECT_EQ(consoleBefore +
                  "\n\n\tThresholds, converged"
                  "\n\tfor ns/nc:   1%       5%      10%      25%      50%" +
                  "\n\t" + RowLine("EXACT:", r.convergedExactRow) + "\n\t" +
                  RowLine("H109 :", r.convergedH109Row),
              converged.console);
  }
}

}  // namespace

namespace {

// The rate ratio and its bounds after the threshold table: asked for the
// CSV results alone they change no byte; printed, they add their lines and
// nothing else, the ratio spelt out where it is infinite or undefined.
class BoundsReportRun : public ReportRun {
 protected:
  void TearDown() override {
    SetRateBounds(false, false);
    ReportRun::TearDown();
  }
};

TEST_F(BoundsReportRun, PrintedAfterTheThresholdTable) {
  struct Case {
    std::int32_t ns, nc, ds, dc;
    const char* lines;  // in the output file's form
  };
  const Case kCases[] = {
      {1000, 100, 2, 3,
       "\n\nRate ratio (dc/nc)/(ds/ns) =  15.000"
       "\nLower bound 90%      95%      99%"
       "\nEXACT:    3.274    2.334    1.181"
       "\nH109 :    4.855    3.525    1.877"},
      {50, 5, 0, 1,
       "\n\nRate ratio (dc/nc)/(ds/ns) = infinite"
       "\nLower bound 90%      95%      99%"
       "\nEXACT:    1.111    0.526    0.101"
       "\nH109 :    5.417    2.962    0.879"},
      {50, 5, 0, 0,
       "\n\nRate ratio (dc/nc)/(ds/ns) = undefined"
       "\nLower bound 90%      95%      99%"
       "\nEXACT:    0.000    0.000    0.000"
       "\nH109 :    0.251    0.062    0.002"},
      {2000000000, 1, 1, 1,
       "\n\nRate ratio (dc/nc)/(ds/ns) = 2000000000.000"
       "\nLower bound 90%      95%      99%"
       "\nEXACT: 108185106.779 51956704.170 10075630.518"
       "\nH109 : 371004287.509 215595577.060 67896279.314"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.ns << "/" << c.nc << "/" << c.ds << "/" << c.dc);
    SetRateBounds(false, false);
    const Report plain = Run(c.ns, c.nc, c.ds, c.dc);
    SetRateBounds(true, false);
    const Report computed = Run(c.ns, c.nc, c.ds, c.dc);
    EXPECT_EQ(plain.console, computed.console);
    EXPECT_EQ(plain.outfile, computed.outfile);

    SetRateBounds(false, true);
    const Report printed = Run(c.ns, c.nc, c.ds, c.dc);
    EXPECT_EQ(plain.outfile + c.lines, printed.outfile);
    std::string consoleLines;
    for (const char* at = c.lines; *at != '\0'; ++at) {
      consoleLines += *at;
      if (*at == '\n' && at[1] != '\n') consoleLines += '\t';
    }
    EXPECT_EQ(plain.console + consoleLines, printed.console);
  }
}

// Without an output file the console shows the same lines.
TEST_F(BoundsReportRun, ConsoleAloneWithoutAnOutputFile) {
  SetRateBounds(false, true);
  const Report withFile = Run(1000, 100, 2, 3);
  const Report without = Run(1000, 100, 2, 3, false);
  EXPECT_EQ(withFile.console, without.console);
}

// Kept rows carry their converged quantiles too: over the grid that makes
// kept rows give way, twice over, every converged entry has the bits of
// BETAINV for its shapes, after rows were kept without them (a run that
// turns the converged rows on late must not take those).
TEST_F(ConvergedReportRun, ReusedRowsCarryTheConvergedOnes) {
  SetConvergedThresholds(false, false);
  for (std::int32_t dc = 0; dc <= 50; ++dc) Run(5000, 1000, 0, dc, false);
  SetConvergedThresholds(true, false);
  long differ = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t ds = 0; ds <= 70; ++ds) {
      for (std::int32_t dc = 0; dc <= 50; ++dc) {
        const TestResult r = Run(5000, 1000, ds, dc, false).result;
        bool same = true;
        for (int i = 0; i < kThresholdColumns; ++i) {
          const double h109q = BETAINV(ThresholdLevels[i], r.h109A, r.h109B);
          const double h109 = (1 - h109q) / h109q;
          same = same && std::memcmp(&h109, &r.convergedH109Row[i], sizeof h109) == 0;
          double exact = 9999.999;
          if (dc > 0) {
            const double exactq = BETAINV(ThresholdLevels[i], r.exactA, r.exactB);
            exact = (1 - exactq) / exactq;
          }
          same = same && std::memcmp(&exact, &r.convergedExactRow[i], sizeof exact) == 0;
        }
        if (!same && ++differ <= 5) {
          ADD_FAILURE() << "pass " << pass << ", ds = " << ds << ", dc = " << dc;
        }
      }
    }
  }
  EXPECT_EQ(0, differ);
  EXPECT_TRUE(gMessages.empty());
}

}  // namespace
