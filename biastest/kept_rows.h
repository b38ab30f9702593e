// Threshold rows already searched, kept for reuse by the tests that follow:
// a row depends on its two shapes alone, and a batch repeats them.
#ifndef BIASCHK_BIASTEST_KEPT_ROWS_H_
#define BIASCHK_BIASTEST_KEPT_ROWS_H_

// The row of shapes a, b when it is kept: its kThresholdColumns quantiles in
// quantileRow and, when convergedRow is given, its converged ones; the row
// then counts as the one used last. False when it is not kept.
bool TakeKeptRow(double a, double b, double* quantileRow, double* convergedRow);

// Whether the row of shapes a, b is kept; the order of use stays as it is.
bool IsKeptRow(double a, double b);

// Keeps a row just searched, with its converged quantiles when given (rows
// kept without them make every kept row count as lacking them), in place of
// the row of its set used longest ago. A row whose search wrote a console
// message is not to be kept: its reuse would leave the message out.
void KeepRow(double a, double b, const double* quantileRow, const double* convergedRow);

// Forgets the kept rows when any lacks its converged quantiles, for a run
// that is to compute them.
void ForgetRowsWithoutConverged();

#endif  // BIASCHK_BIASTEST_KEPT_ROWS_H_
