// The run from the banner to the end texts.
#ifndef BIASCHK_DIALOGUE_DRIVER_H_
#define BIASCHK_DIALOGUE_DRIVER_H_

#include "dialogue/status.h"
#include "planning/plan.h"

// What the command line can change about a run; the defaults are the run of
// the program started without arguments.
struct RunOptions {
  // The mode chosen in advance, so that no key is asked for: -k answers
  // from standard input, -b from the named file (opened as given).
  bool keyboard = false;
  const char* batchFile = nullptr;
  // The tests from a table (a CSV file), checked whole before the run.
  const char* tableFile = nullptr;
  // The table's column of labels, as the header names it (--label).
  const char* labelColumn = "label";
  // The output file's name in full, in place of the one the dialogue gives.
  const char* outputFile = nullptr;
  // The answers (-b, -k) checked whole, by the read rule, before the run.
  bool strict = false;
  // Nothing on standard output.
  bool quiet = false;
  // Every test's figures also as a row of this CSV file; "-" for standard
  // output (which makes the run quiet).
  const char* csvFile = nullptr;
  // The threshold table printed from the converged quantiles instead of the
  // fixed-budget search.
  bool converged = false;
  // The rate ratio and its lower confidence bounds printed after the
  // threshold table.
  bool bounds = false;
  // Sample-size plans in place of the tests: --plan with its fields read
  // into planSettings, or with -t the table's; the curve file of --curve.
  bool plan = false;
  bool planFields = false;  // given on the command line (else -t's table)
  PlanSettings planSettings;
  const char* curveFile = nullptr;
  // The report also as one HTML page, written at the run's end.
  const char* htmlFile = nullptr;
  // The page's title, in its heading and its window's or tab's name.
  const char* htmlTitle = nullptr;
  // With a table: each supplier's lots pooled in one history (--history),
  // grouped by the column byColumn names (--by; null: "supplier").
  bool history = false;
  const char* byColumn = nullptr;
  // The batch's figures after the run's last text, and a CSV row a test
  // with its chances in this file; "-" for standard output.
  const char* summaryFile = nullptr;
};

// Runs the whole dialogue and returns the process's exit status. Every piece
// of the run's state is set up afresh at its start, so a harness may run it
// again in the same process (after FinishRun).
int RunBiasChk(const RunOptions& options = RunOptions());

// Writes out and closes what the run left open.
void FinishRun();

// For harnesses: end the run as after an n answer once this many tests have
// run (0: no limit, as in the program).
void SetTestLimit(long tests);

#endif  // BIASCHK_DIALOGUE_DRIVER_H_
