// The CSV rows: one line built per test by the text layer's CSV writer,
// which writes it in one go, so that a row is either in the file whole or not
// at all.
#include "biastest/csv.h"

#include <cmath>
#include <cstring>

#include "text/csv_line.h"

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

constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
static_assert(kColumnCount <= kCsvMostFields, "a line must hold every column at its widest");

void AddRow(CsvLine& line, const double* row, int columns = kThresholdColumns) {
  for (int i = 0; i < columns; ++i) AddCsvNumber(line, row[i]);
}

// The range's word, eight characters copied (the word and what pads it to
// eight, which the next field overwrites) and its length added.
void AddRange(CsvLine& line, ResultRange range) {
  const int index = static_cast<int>(range);
  std::memcpy(line.text + line.len, kRangeWords[index], 8);
  line.len += static_cast<std::size_t>(kRangeWordLengths[index]);
  EndCsvField(line);
}

CsvLine Header() {
  CsvLine header;
  for (const char* column : kColumns) AddCsvText(header, column);
  return header;
}

}  // namespace

bool OpenCsv(const char* name, const char** why) { return OpenCsvFile(name, Header(), why); }

void BeginCsv() { BeginCsvFile(Header()); }

void WriteCsvRow(const ParameterSettings& settings, const TestResult& result, const char* label) {
  if (!CsvFileOpen()) return;
  CsvLine line;
  AddCsvCount(line, settings.ns);
  AddCsvCount(line, settings.nc);
  AddCsvCount(line, settings.ds);
  AddCsvCount(line, settings.dc);
  AddCsvNumber(line, result.ratio);
  AddCsvNumber(line, result.p);
  if (settings.dc > 0) {
    AddCsvNumber(line, result.exactLevel);
  } else {
    AddCsvEmpty(line);  // no EXACT level without a customer nonconformance
  }
  AddCsvNumber(line, result.h109Level);
  AddRange(line, RangeOfH109Level(result.h109Level));
  AddRow(line, result.exactRow);
  AddRow(line, result.h109Row);
  if (settings.dc > 0) {
    AddRow(line, result.convergedExactRow);
  } else {
    for (int i = 0; i < kThresholdColumns; ++i) AddCsvEmpty(line);
  }
  AddRow(line, result.convergedH109Row);
  AddCsvQuoted(line, label);
  if (std::isnan(result.rateRatio)) {
    AddCsvEmpty(line);  // no nonconformance in either sample
  } else {
    AddCsvNumber(line, result.rateRatio);  // "inf" when ds = 0 < dc
  }
  AddRow(line, result.exactBounds, kBoundColumns);
  AddRow(line, result.h109Bounds, kBoundColumns);
  WriteCsvLine(line);
}

void CloseCsv() { CloseCsvFile(); }
