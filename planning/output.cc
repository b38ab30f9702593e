// A plan's report, CSV row and curve, each written through the text layer.
#include "planning/output.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text/shortest_digits.h"
#include "text/textio.h"
#include "text/three_decimals.h"

namespace {

// A figure as "%<width>.3lf" prints it, and a real number or a count in the
// shortest text, each as a string.
std::string Fixed(double value, int width) {
  // The helper's return value is the length of the text it wrote. Both constructor arguments are
  // evaluated before the constructor copies, so the string takes the finished text and needs no
  // terminator.
  char text[kFixedTextMax + 1];
  return std::string(text, FixedText(text, value, width));
}

std::string Shortest(double value) {
  char text[kShortestTextRoom];
  return std::string(text, ShortestText(text, value));
}

std::string Count(std::int64_t value) {
  char text[kShortestTextRoom];
  return std::string(text, IntegerText(text, value));
}

std::string RightAligned(const std::string& text, std::size_t width) {
  // The size test comes first because width minus a longer size would wrap round, both being
  // unsigned. Text too long for its column is kept whole and pushes the rest of the line right.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Counts start at 1, so the 0 that AnswerFor leaves in ncFirst can only mean the target was not
// reached.
bool Reached(const PlanAnswer& answer) { return answer.ncFirst > 0; }

// Whether a ratio can be given for the plan: as asked, or the rate over a
// supplier rate above 0.
bool HasRatio(const PlanSettings& settings) { return settings.byRatio || settings.ds > 0; }

double RatioOf(const PlanSettings& settings, const PlanResult& result) {
  // Call only after HasRatio: without byRatio, a ds of 0 makes this a division by zero. A ratio
  // the user gave is returned as given, since dividing the rates back could differ in the last
  // bits.
  return settings.byRatio ? settings.ratio : result.rate / result.supplierRate;
}

// The sentence for a criterion whose target is not reached, or reached but
// not holding up to the end of the check; empty otherwise.
std::string Sentence(int c, const PlanSettings& settings, const PlanAnswer& answer) {
  const std::string name = PlanCriterionNames[c];
  const std::string target = Shortest(settings.power);
  const double bound = CriterionBound(c);
  if (Reached(answer)) {
    // ncHolds is 0 only when power at ncChecked is still below the target; otherwise there is
    // nothing to explain.
    if (answer.ncHolds > 0) return std::string();
    // AnswerFor checks up to the smaller of 4 * ncFirst and maxNc. With ncFirst 50, a maxNc of
    // 1000 ends the check at 200, "4 times nc_first"; a maxNc of 150 ends it there, "max_nc". When
    // the two coincide, max_nc is named.
    return "\n" + name + ": power reaches " + target + " at nc = " + Count(answer.ncFirst) +
           " but is below it again at nc = " + Count(answer.ncChecked) +
           ", where the check ends (" +
           (answer.ncChecked == settings.maxNc ? "max_nc" : "4 times nc_first") + ").";
  }
  std::string text = "\n" + name + ": power " + target +
                     " is not reached up to nc = " + Count(settings.maxNc) + " (most " +
                     Fixed(answer.mostPower, 0) + " at nc = " + Count(answer.ncMost) +
                     "). Its limit level " + Fixed(answer.limitLevel, 0);
  // The limit level against the criterion's bound decides whether a larger sample can help at all,
  // so the advice differs on each side of it.
  if (answer.limitLevel < bound) {
    return text + " is below " + Shortest(bound) +
           ", so power tends to 1 as nc grows: a larger max_nc would reach it.";
  }
  return text + (answer.limitLevel > bound ? " is above " : " is at ") + Shortest(bound) +
         ", so power does not tend to 1 as nc grows, however many are "
         "inspected: the supplier's own count is too small for this ratio; a "
         "larger ratio or a larger supplier sample would help.";
}

const char* const kCsvFixedColumns[] = {"ns",   "ds",    "supplier_rate", "ratio",
                                        "rate", "power", "max_nc"};
// Repeated once per criterion with its name in front. The order must match the fields
// WritePlanCsvRow adds for each answer, as nothing else ties a value to its column.
const char* const kCsvAnswerColumns[] = {"nc_first",    "power_first", "nc_holds", "nc_checked",
                                         "limit_level", "most_power",  "nc_most"};

// Set by BeginPlanCsv and cleared by ClosePlanCsv. While it is false, writing a row or closing
// does nothing.
bool gCsvOpen = false;

// A CSV line under construction.
struct Line {
  std::string text;
  // Counted rather than inferred from text being empty, because a first field may itself be empty:
  // "" then "5" must give ",5".
  int fields = 0;
};

void Add(Line& line, const std::string& field) {
  if (line.fields++ > 0) line.text += ',';
  line.text += field;
}

void AddQuoted(Line& line, const char* text) {
  // Only a comma, quote or line break forces quoting. Inside quotes a quote is doubled, so a"b
  // becomes "a""b". The text must not be null.
  if (std::strpbrk(text, ",\"\r\n") == nullptr) {
    Add(line, text);
    return;
  }
  std::string quoted = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"') quoted += '"';
    quoted += *c;
  }
  Add(line, quoted + "\"");
}

}  // namespace

void ReportPlan(const PlanSettings& settings, const PlanResult& result, OutFile* outfile) {
  std::string head = "BiasChk plan for ns = " + Count(settings.ns) +
                     ", ds = " + Count(settings.ds) + ": supplier rate " +
                     Shortest(result.supplierRate) + ", customer rate " + Shortest(result.rate);
  if (HasRatio(settings)) head += " (" + Shortest(RatioOf(settings, result)) + " x)";
  head += "\ntarget power " + Shortest(settings.power) + ", nc from 1 to " + Count(settings.maxNc) +
          "\n\ncriterion  first nc  power  holds from  checked to  limit level"
          "  most power  at nc";
  ReportText(outfile, 0, "%s", head.c_str());
  // Held back until the table is complete, so that no sentence splits its rows.
  std::string sentences;
  for (int c = 0; c < kPlanCriteria; ++c) {
    const PlanAnswer& a = result.answers[c];
    std::string name = PlanCriterionNames[c];
    // Pads to the 9 characters of the "criterion" heading; a name longer than 9 would wrap the
    // unsigned subtraction.
    name += std::string(9 - name.size(), ' ');
    std::string line = "\n" + name;
    // Each width below is that of its heading with the two spaces before it: "  first nc" is 10, "
    // power" is 7. Change heading and width together.
    line += RightAligned(Reached(a) ? Count(a.ncFirst) : "-", 10);
    line += RightAligned(Reached(a) ? Fixed(a.powerFirst, 0) : "-", 7);
    line += RightAligned(a.ncHolds > 0 ? Count(a.ncHolds) : "-", 12);
    line += RightAligned(Count(a.ncChecked), 12);
    line += RightAligned(Fixed(a.limitLevel, 0), 13);
    if (!Reached(a)) {
      line += RightAligned(Fixed(a.mostPower, 0), 12);
      line += RightAligned(Count(a.ncMost), 7);
    }
    ReportText(outfile, 0, "%s", line.c_str());
    sentences += Sentence(c, settings, a);
  }
  if (!sentences.empty()) ReportText(outfile, 0, "\n%s", sentences.c_str());
}

bool OpenPlanCsv(const char* name, const char** why) {
  // Ends a CSV still open from an earlier call, so a failed open below leaves no CSV open and
  // later rows are dropped.
  ClosePlanCsv();
  if (name == nullptr) {
    OpenStandardOutputRecords();
  } else if (!OpenRecords(name, why)) {
    return false;
  }
  BeginPlanCsv();
  return true;
}

void BeginPlanCsv() {
  gCsvOpen = true;
  Line header;
  for (const char* column : kCsvFixedColumns) Add(header, column);
  for (const char* criterion : PlanCriterionNames) {
    for (const char* column : kCsvAnswerColumns) {
      Add(header, std::string(criterion) + "_" + column);
    }
  }
  Add(header, "label");
  RecordLine(header.text.data(), header.text.size());
}

void WritePlanCsvRow(const PlanSettings& settings, const PlanResult& result, const char* label) {
  if (!gCsvOpen) return;
  Line line;
  Add(line, Count(settings.ns));
  Add(line, Count(settings.ds));
  Add(line, Shortest(result.supplierRate));
  // An empty field is still added, which keeps the later columns in place.
  Add(line, HasRatio(settings) ? Shortest(RatioOf(settings, result)) : "");
  Add(line, Shortest(result.rate));
  Add(line, Shortest(settings.power));
  Add(line, Count(settings.maxNc));
  for (const PlanAnswer& a : result.answers) {
    const bool reached = Reached(a);
    Add(line, reached ? Count(a.ncFirst) : "");
    Add(line, reached ? Shortest(a.powerFirst) : "");
    Add(line, a.ncHolds > 0 ? Count(a.ncHolds) : "");
    Add(line, Count(a.ncChecked));
    Add(line, Shortest(a.limitLevel));
    Add(line, reached ? "" : Shortest(a.mostPower));
    Add(line, reached ? "" : Count(a.ncMost));
  }
  AddQuoted(line, label);
  RecordLine(line.text.data(), line.text.size());
}

void ClosePlanCsv() {
  if (!gCsvOpen) return;
  CloseRecords();
  gCsvOpen = false;
}

void WritePlanCurve(const PlanSettings& settings, const PlanResult& result) {
  std::int64_t end = 0;
  for (const PlanAnswer& a : result.answers) {
    // The largest end among the criteria serves them all, so every row has a d* and power for
    // each.
    const std::int64_t upTo = Reached(a) ? a.ncChecked : settings.maxNc;
    end = std::max(end, upTo);
  }
  std::vector<PlanSegment> segments[kPlanCriteria];
  for (int c = 0; c < kPlanCriteria; ++c) {
    // Walked afresh, since AnswerFor keeps only its answers and stops at its own checked end.
    PlanSegments(settings, c, end, &segments[c]);
  }
  Line header;
  Add(header, "nc");
  for (const char* criterion : PlanCriterionNames) {
    Add(header, std::string(criterion) + "_dc");
    Add(header, std::string(criterion) + "_power");
  }
  SideRecordLine(header.text.data(), header.text.size());

  // The rows: every nc, or those at and just before each jump.
  std::vector<std::int64_t> rows;
  const bool every = end <= kCurveEveryRow;
  if (!every) {
    rows.push_back(1);
    rows.push_back(end);
    for (const auto& list : segments) {
      for (const PlanSegment& s : list) {
        // Power rises within a segment and drops at a jump, so a jump at 120 needs rows 119 and
        // 120 to show peak and dip. A segment starting at 1 has no row before it, and row 1 is
        // already in.
        if (s.start > 1) {
          rows.push_back(s.start - 1);
          rows.push_back(s.start);
        }
      }
    }
    // Criteria can share jumps, and unique drops only neighbouring duplicates, so the sort must
    // come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
  // One cursor per criterion into its segments. It only moves forward, which relies on the rows
  // being in ascending order.
  std::size_t at[kPlanCriteria] = {};
  const std::size_t count = every ? static_cast<std::size_t>(end) : rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t nc = every ? static_cast<std::int64_t>(i) + 1 : rows[i];
    Line line;
    Add(line, Count(nc));
    for (int c = 0; c < kPlanCriteria; ++c) {
      const std::vector<PlanSegment>& list = segments[c];
      while (at[c] + 1 < list.size() && list[at[c] + 1].start <= nc) ++at[c];
      const std::int64_t d = list.empty() ? 0 : list[at[c]].d;
      // Where no count meets the criterion d is 0: the field stays empty and PlanPower gives 0.
      Add(line, d > 0 ? Count(d) : "");
      Add(line, Shortest(PlanPower(nc, d, result.rate)));
    }
    SideRecordLine(line.text.data(), line.text.size());
  }
}
