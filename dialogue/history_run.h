// The histories of a table's lots (-t FILE --history): the lots grouped by
// supplier, each group pooled and reported.
#ifndef BIASCHK_DIALOGUE_HISTORY_RUN_H_
#define BIASCHK_DIALOGUE_HISTORY_RUN_H_

#include "dialogue/table.h"

struct OutFile;

// Each supplier of tests, in the order they first appear (a table without
// a supplier column is one history), pooled and reported on the console,
// in outfile, in the CSV and on the page (read from inputName) when one is
// open.
void RunHistories(const char* inputName, const TableTests& tests, OutFile* outfile);

#endif  // BIASCHK_DIALOGUE_HISTORY_RUN_H_
