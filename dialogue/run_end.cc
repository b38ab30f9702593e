// The ends of a run by a status or an end signal, the files written out
// first.
#include "dialogue/run_end.h"

#include <cstdlib>

#include "platform/platform.h"
#include "text/textio.h"

void EndRun(int status) {
  DropPage();
  FinishOutputs();
  std::exit(status);
}

void EndIfSignalled() {
  int sig = PendingEndSignal();
  if (sig == 0) return;
  // The terminal back first; then the files before the console, which
  // nobody may read and which must not hold up the record.
  RestoreConsole();
  DropPage();
  FinishOutputs();
  EndBySignal(sig);
}
