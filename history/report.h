// A supplier's history on the streams of a run: the report block a person
// reads at a glance (console and output file) and the CSV row.
#ifndef BIASCHK_HISTORY_REPORT_H_
#define BIASCHK_HISTORY_REPORT_H_

#include "history/history.h"

struct OutFile;

// The block of one supplier (its name as the table gives it; "" for a
// table without a supplier column, the whole table one history), on the
// console and in outfile when there is one.
void ReportHistory(const char* supplier, const HistoryResult& result, OutFile* outfile);

// The history CSV's header row, in the records the run has open.
void BeginHistoryCsv();

// The CSV row of one supplier; nothing when no CSV file is open. The
// homogeneity columns and worst_lot are empty.
void WriteHistoryCsvRow(const char* supplier, const HistoryResult& result);

#endif  // BIASCHK_HISTORY_REPORT_H_
