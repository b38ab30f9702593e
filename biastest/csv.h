// Every test's figures as one row of a CSV file (RFC 4180), for the
// spreadsheets and scripts that take over from the report text.
//
// One header row, then one row per test, each written whole the moment its
// test ends, so a run that is cut short leaves whole rows only. Every line
// ends in CR LF on every platform, as RFC 4180 has it. No field ever needs
// quotes but a label, which is quoted when it holds a comma, a quote or a
// line end (its quotes doubled).
//
// Columns, in this order (the header's names):
//   ns, nc, ds, dc                 the counts of the test
//   ratio, p                       ns/nc and 1/(ratio + 1)
//   exact_level                    the EXACT level; empty when dc = 0
//   h109_level                     the H109 level
//   range                          NORMAL, WARNING or ACTION
//   exact_1 ... exact_50           the EXACT threshold row, 1% to 50%, of
//                                  the table's fixed-budget search
//   h109_1 ... h109_50             the H109 threshold row, likewise
//   converged_exact_1 ... _50      the EXACT row from the quantiles carried
//                                  to convergence; empty when dc = 0
//   converged_h109_1 ... _50       the H109 row, likewise
//   label                          the test's label, as given with it; empty
//                                  for a test typed or read from a batch file
//   rate_ratio                     (dc/nc)/(ds/ns), the customer's defect
//                                  rate over the supplier's; inf when
//                                  ds = 0 < dc, empty when ds = dc = 0
//   exact_bound_90 ... _99         its EXACT lower confidence bounds at 90,
//                                  95 and 99 % (0 when dc = 0)
//   h109_bound_90 ... _99          its H109 lower bounds, likewise
// Real numbers are written in the shortest form that reads back to the same
// double (so 0.1, 1e-05, 2e+09), the defaults of the threshold table
// included (9999.999, 999.999). Columns are only ever added at the end, so a
// reader that goes by position keeps working.
#ifndef BIASCHK_BIASTEST_CSV_H_
#define BIASCHK_BIASTEST_CSV_H_

#include "biastest/report.h"
#include "text/csv_line.h"

// Creates or empties the named file (as given) and writes the header row;
// false when the file cannot be had, *why then telling what stands in the
// way. A null name writes the CSV to standard output instead. One CSV file
// at a time.
bool OpenCsv(const char* name, const char** why = nullptr);

// Writes the header row to the records the text layer has open already (a
// file had with the run's other files, or standard output).
void BeginCsv();

// The row of the test just reported; nothing when no CSV file is open.
// label is at most kMaxCsvLabel characters.
void WriteCsvRow(const ParameterSettings& settings, const TestResult& result,
                 const char* label = "");

void CloseCsv();

#endif  // BIASCHK_BIASTEST_CSV_H_
