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

// A homogeneity level at most this says the lots do not share the ratio.
constexpr double kNotCommon = 0.05;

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

// The lot that departs most as the block names it: "lot LABEL", or "the
// lot of line N".
std::string WorstLotText(const char* label, long line) {
  if (*label != '\0') return "lot " + ShownText(label);
  std::string text;
  AppendFormat(text, "the lot of line %ld", line);
  return text;
}

void ReportHistory(const char* supplier, const HistoryResult& result, const char* worstLot,
                   long worstLine, OutFile* outfile) {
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
  if (result.df <= 0) {
    ReportText(outfile, 1,
               "\nwhether the ratio is common: fewer than two lots used, none to compare");
    return;
  }
  if (!result.homogeneityKnown) {
    ReportText(outfile, 1,
               "\nhomogeneity G2 = %.4g on %lld degrees of freedom, its level not computed (too "
               "many lots and defects to sample)",
               result.g2, result.df);
    return;
  }
  if (result.draws == 0) {
    ReportText(outfile, 1, "\nhomogeneity G2 = %.4g on %lld degrees of freedom, exact level %.4g",
               result.g2, result.df, result.homogeneityLevel);
  } else {
    ReportText(outfile, 1,
               "\nhomogeneity G2 = %.4g on %lld degrees of freedom, level %.4g from %lld draws",
               result.g2, result.df, result.homogeneityLevel, result.draws);
  }
  if (result.homogeneityLevel <= kNotCommon && result.worstLot >= 0) {
    const std::string worst = WorstLotText(worstLot, worstLine);
    ReportText(outfile, 1, "\n%s departs: the ratio is not common", worst.c_str());
  } else {
    ReportText(outfile, 1, "\nthe lots agree");
  }
}

void BeginHistoryCsv() {
  CsvLine header;
  for (const char* column : kCsvColumns) AddCsvText(header, column);
  BeginCsvFile(header);
}

void WriteHistoryCsvRow(const char* supplier, const HistoryResult& result, const char* worstLot,
                        long worstLine) {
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
  if (result.df <= 0) {
    for (int i = 0; i < 5; ++i) AddCsvEmpty(line);
    WriteCsvLine(line);
    return;
  }
  AddCsvNumber(line, result.g2);
  AddCsvCount(line, result.df);
  if (result.homogeneityKnown) {
    AddCsvNumber(line, result.homogeneityLevel);
    if (result.draws == 0) {
      AddCsvText(line, "exact");
    } else {
      std::string method;
      AppendFormat(method, "sampled %lld", result.draws);
      AddCsvText(line, method.c_str());
    }
  } else {
    AddCsvEmpty(line);
    AddCsvEmpty(line);
  }
  if (result.worstLot < 0) {
    AddCsvEmpty(line);
  } else if (*worstLot != '\0') {
    AddCsvQuoted(line, worstLot);
  } else {
    AddCsvCount(line, worstLine);
  }
  WriteCsvLine(line);
}
