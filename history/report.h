// A supplier's history on the streams of a run: the report block a person
// reads at a glance (console and output file) and the CSV row.
#ifndef BIASCHK_HISTORY_REPORT_H_
#define BIASCHK_HISTORY_REPORT_H_

#include "history/history.h"

struct OutFile;

// The block of one supplier (its name as the table gives it; "" for a
// table without a supplier column, the whole table one history), on the
// console and in outfile when there is one.
// worstLot: the label of the lot that departs most, or else the line of the
// table its row begins on ("" when none departs).
void ReportHistory(const char* supplier, const HistoryResult& result, const char* worstLot,
                   long worstLine, OutFile* outfile);

// The history CSV's header row, in the records the run has open.
void BeginHistoryCsv();

// The CSV row of one supplier; nothing when no CSV file is open. The
// homogeneity columns are empty when no two lots are used, its level and
// method when it is not known; worst_lot is the label, or else the line.
void WriteHistoryCsvRow(const char* supplier, const HistoryResult& result, const char* worstLot,
                        long worstLine);

#endif  // BIASCHK_HISTORY_REPORT_H_
