// A supplier's history: its report block and its CSV row.
#include "history/report.h"

#include <cmath>
#include <string>

#include "biastest/range.h"
#include "text/csv_line.h"
#include "text/printf_forms.h"
#include "text/shown.h"
#include "text/textio.h"

namespace {

const char* const kCsvColumns[] = {"supplier",           "lots",           "lots_used",
                                   "dc_total",           "dc_expected",    "exact_level",
                                   "midp_level",         "range",          "ratio",
                                   "exact_lower_90",     "exact_lower_95", "exact_lower_99",
                                   "midp_lower_90",      "midp_lower_95",  "midp_lower_99",
                                   "homogeneity_g2",     "homogeneity_df", "homogeneity_level",
                                   "homogeneity_method", "worst_lot"};
constexpr int kHomogeneityColumns = 5;  // from homogeneity_g2 to worst_lot

// A ratio or a bound in four significant digits; "infinite" and "none"
// for the ratio of a history of the customer's defects alone and of one
// with no defect at all.
std::string RatioText(double value) {
  if (std::isnan(value)) return "none";
  if (std::isinf(value)) return "infinite";
  std::string text;
  AppendFormat(text, "%.4g", value);
  return text;
}

}  // namespace

void ReportHistory(const char* supplier, const HistoryResult& result, OutFile* outfile) {
  const std::string name = *supplier != '\0' ? ShownText(supplier) : std::string();
  ReportText(outfile, 1, "\n\n%s%s: %lld %s, %lld with defects",
             *supplier != '\0' ? "Supplier " : "", *supplier != '\0' ? name.c_str() : "All lots",
             result.lots, result.lots == 1 ? "lot" : "lots", result.lotsUsed);
  ReportText(outfile, 1, "\ncustomer's defects %lld against %.4g expected", result.dcTotal,
             result.dcExpected);
  ReportText(outfile, 1, "\npooled EXACT level = %.4g, mid-p %.4g: %s", result.exactLevel,
             result.midpLevel, RangeWord(RangeOfH109Level(result.exactLevel)));
  const std::string ratio = RatioText(result.ratio);
  ReportText(outfile, 1, "\ncommon ratio of the rates = %s", ratio.c_str());
  if (!std::isnan(result.ratio)) {
    for (int kind = 0; kind < 2; ++kind) {
      const double* bounds = kind == 0 ? result.exactLower : result.midpLower;
      const std::string b90 = RatioText(bounds[0]), b95 = RatioText(bounds[1]),
                        b99 = RatioText(bounds[2]);
      ReportText(outfile, 1, "\n%s lower bounds: %s (90 %%), %s (95 %%), %s (99 %%)",
                 kind == 0 ? "EXACT" : "mid-p", b90.c_str(), b95.c_str(), b99.c_str());
    }
  }
  ReportText(outfile, 1, "\nwhether the ratio is common: not computed");
}

void BeginHistoryCsv() {
  CsvLine header;
  for (const char* column : kCsvColumns) AddCsvText(header, column);
  BeginCsvFile(header);
}

void WriteHistoryCsvRow(const char* supplier, const HistoryResult& result) {
  if (!CsvFileOpen()) return;
  CsvLine line;
  AddCsvQuoted(line, supplier);
  AddCsvCount(line, result.lots);
  AddCsvCount(line, result.lotsUsed);
  AddCsvCount(line, result.dcTotal);
  AddCsvNumber(line, result.dcExpected);
  AddCsvNumber(line, result.exactLevel);
  AddCsvNumber(line, result.midpLevel);
  // The range by the design's bounds on a level, taken here of the exact
  // level: H109 has no pooled form.
  AddCsvText(line, RangeWord(RangeOfH109Level(result.exactLevel)));
  const bool known = !std::isnan(result.ratio);
  for (int i = 0; i < 1 + 2 * kHistoryBounds; ++i) {
    const double value = i == 0                ? result.ratio
                         : i <= kHistoryBounds ? result.exactLower[i - 1]
                                               : result.midpLower[i - 1 - kHistoryBounds];
    if (known) {
      AddCsvNumber(line, value);
    } else {
      AddCsvEmpty(line);
    }
  }
  for (int i = 0; i < kHomogeneityColumns; ++i) AddCsvEmpty(line);
  WriteCsvLine(line);
}
