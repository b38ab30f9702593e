// A plan's report on the console and in the output file, its CSV row and
// its curve.
//
// The CSV (RFC 4180, lines in CR LF, a header row, one row a plan):
//   ns, ds, supplier_rate, ratio, rate, power, max_nc
//   then for each criterion c of action, warning, exact:
//   c_nc_first, c_power_first, c_nc_holds, c_nc_checked, c_limit_level,
//   c_most_power, c_nc_most
//   then label.
// Empty fields where there is none: ratio for a rate given with ds = 0;
// nc_first and power_first when the target is not reached, most_power and
// nc_most when it is; nc_holds when power is below the target at
// nc_checked. Real numbers in the shortest form that reads back to the same
// double, as the test CSV writes them.
//
// The curve (the same CSV form): nc, then d* and power for each criterion,
// for every nc from 1 to the largest nc_checked, or to the search's end when
// a target is not reached; when that is more than kCurveEveryRow rows, the
// rows just before and at every jump of a d* (and the first and last nc),
// so that a plot of it shows every dip exactly. d* is empty where no count
// meets the criterion (power 0).
//
// Where those rows would be more than kCurveMostRows, the curve is written
// in stretches instead, so that its length (and what the run keeps) is
// bounded whatever max_nc: nc_from, nc_to, then for each criterion
// c_dc_from, c_dc_to (d* at the stretch's ends, empty for none),
// c_power_low, c_power_high (the lowest and the highest power at any nc of
// the stretch, so that a plot still shows every dip's depth). The
// stretches are of one width, the fewest nc that make at most
// kCurveMostRows of them; the last may be shorter. The first field of the
// header, nc or nc_from, tells the forms apart.
#ifndef BIASCHK_PLANNING_OUTPUT_H_
#define BIASCHK_PLANNING_OUTPUT_H_

#include <cstddef>

#include "planning/plan.h"

struct OutFile;

constexpr std::int64_t kCurveEveryRow = 100000;
constexpr std::int64_t kCurveMostRows = 200000;

// The report: the plan as asked, one line per criterion, the legend of the
// columns, then a sentence for each criterion: the nc to inspect where the
// target is reached and holds, else what keeps it from that. Where the
// customer rate is not above the supplier's, the sentences tell the chance
// of a false alarm and advise nothing. A column whose figures would touch
// the column before is widened for that plan.
void ReportPlan(const PlanSettings& settings, const PlanResult& result, OutFile* outfile);

// The plan CSV, through the text layer's CSV file: the header row, once the
// records file is open (OpenNamedOutputs), then a row a plan.
void BeginPlanCsv();
void WritePlanCsvRow(const PlanSettings& settings, const PlanResult& result,
                     const char* label = "");
void ClosePlanCsv();

// The curve of the plan, to the side records file, which the caller has
// opened; the walks along the saws tell watch (when not null) as the
// search does.
void WritePlanCurve(const PlanSettings& settings, const PlanResult& result,
                    const PlanWatch* watch = nullptr);

#endif  // BIASCHK_PLANNING_OUTPUT_H_
