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

// Whether the customer rate is not above the supplier's: then there is no
// bias to find, and what the plan calls power is the chance of a false
// alarm.
bool FalseAlarm(const PlanResult& result) { return !(result.rate > result.supplierRate); }

// "is below 0.05", "is at 0.05" or "is above 0.05": the limit level against
// the criterion's bound.
std::string AgainstBound(double level, double bound) {
  return std::string(level < bound   ? " is below "
                     : level > bound ? " is above "
                                     : " is at ") +
         Shortest(bound);
}

// Where the check of a reached target ended, in the words of its rule.
std::string CheckEnd(const PlanSettings& settings, const PlanAnswer& answer) {
  return answer.ncChecked == settings.maxNc ? "max_nc" : "4 times nc_first";
}

const char kTooFewSupplierItems[] =
    "the supplier's own count is too small for this ratio; a larger ratio or a larger supplier "
    "sample would help.";

// The sentence for a criterion: the nc to inspect when its target is
// reached and holds; else what keeps it from that.
std::string Sentence(int c, const PlanSettings& settings, const PlanAnswer& answer) {
  const std::string name = PlanCriterionNames[c];
  const std::string target = Shortest(settings.power);
  const double bound = CriterionBound(c);
  const std::string limit =
      "Its limit level " + Fixed(answer.limitLevel, 0) + AgainstBound(answer.limitLevel, bound);
  if (Reached(answer) && answer.ncHolds > 0) {
    return "\n" + name + ": inspect at least " + Count(answer.ncHolds) +
           " items: from there power stays at " + target + " or more up to " +
           Count(answer.ncChecked) + " checked.";
  }
  if (Reached(answer)) {
    std::string text = "\n" + name + ": power reaches " + target +
                       " at nc = " + Count(answer.ncFirst) +
                       " but is below it again at nc = " + Count(answer.ncChecked) +
                       ", where the check ends (" + CheckEnd(settings, answer) + "). " + limit;
    if (answer.limitLevel < bound) {
      text += ", so power tends to 1 as nc grows: it holds from some nc above " +
              Count(answer.ncChecked) + " on";
      return text +
             (answer.ncChecked == settings.maxNc ? "; a larger max_nc checks further." : ".");
    }
    if (answer.limitLevel > bound) {
      return text +
             ", so power tends to 0 as nc grows: from some nc on the target is lost for good, "
             "however many are inspected; " +
             kTooFewSupplierItems;
    }
    return text + ", so power does not tend to 1 as nc grows, however many are inspected: " +
           kTooFewSupplierItems;
  }
  std::string text =
      "\n" + name + ": power " + target + " is not reached up to nc = " + Count(settings.maxNc) +
      " (most " + Fixed(answer.mostPower, 0) + " at nc = " + Count(answer.ncMost) + "). " + limit;
  if (answer.limitLevel < bound) {
    return text + ", so power tends to 1 as nc grows: a larger max_nc would reach it.";
  }
  return text + ", so power does not tend to 1 as nc grows, however many are inspected: " +
         kTooFewSupplierItems;
}

// The same where the customer rate is not above the supplier's: the chance
// of a false alarm, told as it is, with nothing to raise.
std::string FalseAlarmSentence(int c, const PlanSettings& settings, const PlanAnswer& answer) {
  const std::string name = PlanCriterionNames[c];
  const std::string target = Shortest(settings.power);
  const double bound = CriterionBound(c);
  std::string text = "\n" + name + ": the chance of a false alarm ";
  if (Reached(answer) && answer.ncHolds > 0) {
    return text + "is " + target + " or more from nc = " + Count(answer.ncHolds) + " on, up to " +
           Count(answer.ncChecked) + " checked.";
  }
  if (Reached(answer)) {
    text += "reaches " + target + " at nc = " + Count(answer.ncFirst) +
            " but is below it again at nc = " + Count(answer.ncChecked) +
            ", where the check ends (" + CheckEnd(settings, answer) + ").";
  } else {
    text += "stays below " + target + " up to nc = " + Count(settings.maxNc) + " (most " +
            Fixed(answer.mostPower, 0) + " at nc = " + Count(answer.ncMost) + ").";
  }
  text +=
      " Its limit level " + Fixed(answer.limitLevel, 0) + AgainstBound(answer.limitLevel, bound);
  if (answer.limitLevel < bound) return text + ", so the chance tends to 1 as nc grows.";
  if (answer.limitLevel > bound) return text + ", so the chance tends to 0 as nc grows.";
  return text + ", so the chance does not tend to 1 as nc grows.";
}

// What the columns of the table mean.
std::string Legend(bool falseAlarm) {
  return std::string("\n\nfirst nc     the smallest nc at which power reaches the target") +
         (falseAlarm ? "\npower        at first nc: here the chance of a false alarm, since the"
                       "\n             customer rate is not above the supplier's"
                     : "\npower        at first nc: the chance that the count dc meets the "
                       "criterion") +
         "\nholds from   power stays at the target or more from this nc up to checked to"
         "\nchecked to   the check's end: 4 times first nc (at most max_nc), else max_nc"
         "\nlimit level  the level as nc grows without end (dc/nc at the customer rate):"
         "\n             power tends to 1 when it is below 0.05 (warning: 0.1)"
         "\nmost power   and at nc: the most power, where the target is not reached";
}

// The table's columns after the criterion's name, each right-aligned in its
// width: the header's name, and the width it has when the figures fit.
struct Column {
  const char* name;
  std::size_t width;
};
constexpr int kColumns = 7;
const Column kTableColumns[kColumns] = {{"first nc", 10},   {"power", 7},        {"holds from", 12},
                                        {"checked to", 12}, {"limit level", 13}, {"most power", 12},
                                        {"at nc", 7}};
const std::size_t kNameWidth = 9;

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

// One criterion's saw read in order of nc, one merged segment at a time
// (two segments with the same d* are one here): nothing kept but the
// segment at hand and the one after it.
struct SawReader {
  PlanSawWalk walk;
  std::int64_t end;
  std::int64_t first, last, d;  // the segment at hand
  bool pending;  // the walk's next segment, read ahead
  std::int64_t nextFirst, nextLast, nextD;
};

bool ReadAhead(SawReader& saw) {
  saw.pending = NextSawSegment(&saw.walk, saw.end, &saw.nextFirst, &saw.nextLast, &saw.nextD);
  return saw.pending;
}

// The segment after the one at hand: false past the end.
bool NextMerged(SawReader& saw) {
  if (!saw.pending) return false;
  saw.first = saw.nextFirst;
  saw.last = saw.nextLast;
  saw.d = saw.nextD;
  while (ReadAhead(saw) && saw.nextD == saw.d) saw.last = saw.nextLast;
  return true;
}

void StartReaders(const PlanSettings& settings, std::int64_t end, const PlanWatch* watch,
                  SawReader* saws) {
  for (int c = 0; c < kPlanCriteria; ++c) {
    SawReader& saw = saws[c];
    StartSawWalk(settings, c, &saw.walk, watch, kPlanCurveStage);
    saw.end = end;
    saw.first = saw.last = 0;
    saw.d = 0;
    ReadAhead(saw);
    NextMerged(saw);
  }
}

// d* at nc, nc never below the one asked for before.
std::int64_t DAt(SawReader& saw, std::int64_t nc) {
  while (saw.last < nc && NextMerged(saw)) {
  }
  return saw.d;
}

// A row of the curve in its every-nc or jump form: nc and the three d*.
struct CurveRow {
  std::int64_t nc;
  std::int64_t d[kPlanCriteria];
};

void WriteCurveHeader(bool stretches) {
  Line header;
  if (stretches) {
    Add(header, "nc_from");
    Add(header, "nc_to");
  } else {
    Add(header, "nc");
  }
  for (const char* criterion : PlanCriterionNames) {
    if (stretches) {
      Add(header, std::string(criterion) + "_dc_from");
      Add(header, std::string(criterion) + "_dc_to");
      Add(header, std::string(criterion) + "_power_low");
      Add(header, std::string(criterion) + "_power_high");
    } else {
      Add(header, std::string(criterion) + "_dc");
      Add(header, std::string(criterion) + "_power");
    }
  }
  SideRecordLine(header.text.data(), header.text.size());
}

void WriteCurveLine(std::int64_t nc, const std::int64_t* d, double rate) {
  Line line;
  Add(line, Count(nc));
  for (int c = 0; c < kPlanCriteria; ++c) {
    Add(line, d[c] > 0 ? Count(d[c]) : "");
    Add(line, Shortest(PlanPower(nc, d[c], rate)));
  }
  SideRecordLine(line.text.data(), line.text.size());
}

void WriteCurveRow(std::int64_t nc, SawReader* saws, double rate) {
  std::int64_t d[kPlanCriteria];
  for (int c = 0; c < kPlanCriteria; ++c) d[c] = DAt(saws[c], nc);
  WriteCurveLine(nc, d, rate);
}

// The rows at nc = 1, at the end, and at and just before every jump of a
// d*, into *rows; false, as soon as they are more than kCurveMostRows, when
// they are.
bool JumpRows(const PlanSettings& settings, std::int64_t end, const PlanWatch* watch,
              std::vector<CurveRow>* rows) {
  SawReader saws[kPlanCriteria];
  StartReaders(settings, end, watch, saws);
  std::int64_t nc = 1;
  for (;;) {
    if (rows->size() >= static_cast<std::size_t>(kCurveMostRows)) return false;
    CurveRow row{nc, {}};
    for (int c = 0; c < kPlanCriteria; ++c) row.d[c] = DAt(saws[c], nc);
    rows->push_back(row);
    if (nc == end) return true;
    // The next row: the last nc of a segment, or the first of the next
    // one, whichever of the three saws comes first; else the end.
    std::int64_t next = end;
    for (const SawReader& saw : saws) {
      if (saw.last >= end) continue;
      next = std::min(next, saw.last > nc ? saw.last : saw.last + 1);
    }
    nc = next;
  }
}

}  // namespace

void ReportPlan(const PlanSettings& settings, const PlanResult& result, OutFile* outfile) {
  // The cells first: a column whose figure would touch the one before it
  // (a count of 7 digits in "at nc") is widened for this table, so that two
  // blanks stand between them as in the header; the names leave at least two
  // blanks before "first nc" in any case.
  std::string cells[kPlanCriteria][kColumns];
  std::size_t widths[kColumns];
  for (int k = 0; k < kColumns; ++k) widths[k] = kTableColumns[k].width;
  for (int c = 0; c < kPlanCriteria; ++c) {
    const PlanAnswer& a = result.answers[c];
    std::string* row = cells[c];
    row[0] = Reached(a) ? Count(a.ncFirst) : "-";
    row[1] = Reached(a) ? Fixed(a.powerFirst, 0) : "-";
    row[2] = a.ncHolds > 0 ? Count(a.ncHolds) : "-";
    row[3] = Count(a.ncChecked);
    row[4] = Fixed(a.limitLevel, 0);
    if (!Reached(a)) {
      row[5] = Fixed(a.mostPower, 0);
      row[6] = Count(a.ncMost);
    }
    for (int k = 1; k < kColumns; ++k) {
      if (row[k].size() >= widths[k]) widths[k] = row[k].size() + 2;
    }
  }
  std::string head = "BiasChk plan for ns = " + Count(settings.ns) +
                     ", ds = " + Count(settings.ds) + ": supplier rate " +
                     Shortest(result.supplierRate) + ", customer rate " + Shortest(result.rate);
  if (HasRatio(settings)) head += " (" + Shortest(RatioOf(settings, result)) + " x)";
  head += "\ntarget power " + Shortest(settings.power) + ", nc from 1 to " + Count(settings.maxNc) +
          "\n\ncriterion";
  for (int k = 0; k < kColumns; ++k) head += RightAligned(kTableColumns[k].name, widths[k]);
  ReportText(outfile, 0, "%s", head.c_str());
  const bool falseAlarm = FalseAlarm(result);
  std::string sentences;
  for (int c = 0; c < kPlanCriteria; ++c) {
    std::string name = PlanCriterionNames[c];
    name += std::string(kNameWidth - name.size(), ' ');
    std::string line = "\n" + name;
    const int shown = Reached(result.answers[c]) ? 5 : kColumns;
    for (int k = 0; k < shown; ++k) line += RightAligned(cells[c][k], widths[k]);
    ReportText(outfile, 0, "%s", line.c_str());
    sentences += falseAlarm ? FalseAlarmSentence(c, settings, result.answers[c])
                            : Sentence(c, settings, result.answers[c]);
  }
  ReportText(outfile, 0, "%s\n%s", Legend(falseAlarm).c_str(), sentences.c_str());
}

bool OpenPlanCsv(const char* name, const char** why) {
  ClosePlanCsv();
  if (name == nullptr) {
    OpenStandardOutputRecords();
  } else if (!OpenRecords(name, nullptr, why)) {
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

void WritePlanCurve(const PlanSettings& settings, const PlanResult& result,
                    const PlanWatch* watch) {
  std::int64_t end = 0;
  for (const PlanAnswer& a : result.answers) {
    const std::int64_t upTo = Reached(a) ? a.ncChecked : settings.maxNc;
    end = std::max(end, upTo);
  }
  const double rate = result.rate;
  if (end <= kCurveEveryRow) {
    WriteCurveHeader(false);
    SawReader saws[kPlanCriteria];
    StartReaders(settings, end, watch, saws);
    for (std::int64_t nc = 1; nc <= end; ++nc) WriteCurveRow(nc, saws, rate);
    return;
  }
  // The rows at and just before every jump, while they are few enough to
  // keep: then in that form.
  std::vector<CurveRow> rows;
  if (JumpRows(settings, end, watch, &rows)) {
    WriteCurveHeader(false);
    for (const CurveRow& row : rows) WriteCurveLine(row.nc, row.d, rate);
    return;
  }
  rows = std::vector<CurveRow>();  // given back before the long walk
  // Stretches of equal width, as many as kCurveMostRows at most.
  WriteCurveHeader(true);
  const std::int64_t width = (end + kCurveMostRows - 1) / kCurveMostRows;
  SawReader saws[kPlanCriteria];
  StartReaders(settings, end, watch, saws);
  for (std::int64_t from = 1; from <= end; from += width) {
    const std::int64_t to = std::min(end, from + width - 1);
    Line line;
    Add(line, Count(from));
    Add(line, Count(to));
    for (SawReader& saw : saws) {
      // Power rises within a segment: each piece of one in the stretch has
      // its lowest power at its start and its highest at its end.
      const std::int64_t dFrom = DAt(saw, from);
      double low = 2, high = -1;
      for (std::int64_t nc = from; nc <= to;) {
        const std::int64_t d = DAt(saw, nc);
        const std::int64_t pieceEnd = std::min(saw.last, to);
        low = std::min(low, PlanPower(nc, d, rate));
        high = std::max(high, PlanPower(pieceEnd, d, rate));
        nc = pieceEnd + 1;
      }
      const std::int64_t dTo = DAt(saw, to);
      Add(line, dFrom > 0 ? Count(dFrom) : "");
      Add(line, dTo > 0 ? Count(dTo) : "");
      Add(line, Shortest(low));
      Add(line, Shortest(high));
    }
    SideRecordLine(line.text.data(), line.text.size());
  }
}
