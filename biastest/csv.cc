// The CSV rows: one fixed-size line built per test and handed to the text
// layer's records file, which writes it in one go, so that a row is either in
// the file whole or not at all.
#include "biastest/csv.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/shortest_digits.h"
#include "text/textio.h"

namespace {

// clang-format off
const char* const kColumns[] = {
    "ns",       "nc",       "ds",        "dc",        "ratio",
    "p",        "exact_level", "h109_level", "range",  "exact_1",
    "exact_5",  "exact_10", "exact_25",  "exact_50",  "h109_1",
    "h109_5",   "h109_10",  "h109_25",   "h109_50",   "converged_exact_1",
    "converged_exact_5",  "converged_exact_10", "converged_exact_25",
    "converged_exact_50", "converged_h109_1",   "converged_h109_5",
    "converged_h109_10",  "converged_h109_25",  "converged_h109_50",
    "label",              "rate_ratio",         "exact_bound_90",
    "exact_bound_95",     "exact_bound_99",     "h109_bound_90",
    "h109_bound_95",      "h109_bound_99",
};
// clang-format on

// One line under construction. Every field but the label is a column name,
// a word or a number, and a number in shortest form takes kShortestTextMax
// (24) characters and kShortestTextRoom (32) of room to be written in: with
// its comma, no field needs more than kFieldRoom. The label, quoted with
// every character a quote, takes 2 kMaxCsvLabel + 2 at most.
// Each field is written with the comma after it, which the next field
// follows; the line ends without the last one.
// Only the length starts set: the text is written before it is read, and
// clearing its 2 KB cost some 500 instructions a row.
constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
constexpr std::size_t kFieldRoom = kShortestTextRoom + 1;
constexpr std::size_t kFieldsRoom = 2048;
static_assert(kColumnCount * kFieldRoom <= kFieldsRoom,
              "a line must hold every column at its widest");
struct CsvLine {
  char text[kFieldsRoom + 2 * kMaxCsvLabel + 2];
  std::size_t len = 0;
};

void EndField(CsvLine& line) { line.text[line.len++] = ','; }

void AddText(CsvLine& line, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(line.text + line.len, text, n);
  line.len += n;
  EndField(line);
}

// A field left empty.
void AddEmpty(CsvLine& line) { EndField(line); }

// A text field, quoted when it holds a comma, a quote or a line end.
void AddQuoted(CsvLine& line, const char* text) {
  if (text[0] == '\0') {
    AddEmpty(line);
    return;
  }
  std::size_t n = std::strlen(text);
  if (n > kMaxCsvLabel) n = kMaxCsvLabel;
  if (std::strpbrk(text, ",\"\r\n") == nullptr) {
    std::memcpy(line.text + line.len, text, n);
    line.len += n;
    EndField(line);
    return;
  }
  line.text[line.len++] = '"';
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '"') line.text[line.len++] = '"';
    line.text[line.len++] = text[i];
  }
  line.text[line.len++] = '"';
  EndField(line);
}

// Real numbers in the shortest text that reads back to the same double, as
// std::to_chars writes it; the counts as plain integers.
void AddNumber(CsvLine& line, double value) {
  line.len += ShortestText(line.text + line.len, value);
  EndField(line);
}

void AddNumber(CsvLine& line, std::int32_t value) {
  line.len += IntegerText(line.text + line.len, value);
  EndField(line);
}

void AddRow(CsvLine& line, const double* row, int columns = kThresholdColumns) {
  for (int i = 0; i < columns; ++i) AddNumber(line, row[i]);
}

// The range's word, eight characters copied (the word and what pads it to
// eight, which the next field overwrites) and its length added.
void AddRange(CsvLine& line, ResultRange range) {
  const int index = static_cast<int>(range);
  std::memcpy(line.text + line.len, kRangeWords[index], 8);
  line.len += static_cast<std::size_t>(kRangeWordLengths[index]);
  EndField(line);
}

// The line without the comma after its last field.
void WriteLine(const CsvLine& line) { RecordLine(line.text, line.len - 1); }

bool gCsvOpen = false;

}  // namespace

bool OpenCsv(const char* name, const char** why) {
  CloseCsv();
  if (name == nullptr) {
    OpenStandardOutputRecords();
  } else if (!OpenRecords(name, why)) {
    return false;
  }
  BeginCsv();
  return true;
}

void BeginCsv() {
  gCsvOpen = true;
  CsvLine header;
  for (const char* column : kColumns) AddText(header, column);
  WriteLine(header);
}

void WriteCsvRow(const ParameterSettings& settings, const TestResult& result, const char* label) {
  if (!gCsvOpen) return;
  CsvLine line;
  AddNumber(line, settings.ns);
  AddNumber(line, settings.nc);
  AddNumber(line, settings.ds);
  AddNumber(line, settings.dc);
  AddNumber(line, result.ratio);
  AddNumber(line, result.p);
  if (settings.dc > 0) {
    AddNumber(line, result.exactLevel);
  } else {
    AddEmpty(line);  // no EXACT level without a customer nonconformance
  }
  AddNumber(line, result.h109Level);
  AddRange(line, RangeOfH109Level(result.h109Level));
  AddRow(line, result.exactRow);
  AddRow(line, result.h109Row);
  if (settings.dc > 0) {
    AddRow(line, result.convergedExactRow);
  } else {
    for (int i = 0; i < kThresholdColumns; ++i) AddEmpty(line);
  }
  AddRow(line, result.convergedH109Row);
  AddQuoted(line, label);
  if (std::isnan(result.rateRatio)) {
    AddEmpty(line);  // no nonconformance in either sample
  } else {
    AddNumber(line, result.rateRatio);  // "inf" when ds = 0 < dc
  }
  AddRow(line, result.exactBounds, kBoundColumns);
  AddRow(line, result.h109Bounds, kBoundColumns);
  WriteLine(line);
}

void CloseCsv() {
  if (!gCsvOpen) return;
  CloseRecords();
  gCsvOpen = false;
}
