// The break question, run in the main flow when a break has been recorded:
// at the next text written or, while a prompt waits, at once.
#include "dialogue/breakkey.h"

#include <cstdlib>

#include "dialogue/driver.h"
#include "dialogue/keyboard.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace {

bool gInQuestion = false;

// What the text layer hands a recorded break or end signal to: the end
// signal ends the run, the break asks its question; then the work goes on.
void TakeUpInterruption() {
  EndIfSignalled();
  if (BreakPending()) TakeBreak();
}

}  // namespace

bool InstallBreakKey() {
  SetBreakTaker(TakeUpInterruption);
  return InstallBreakHandler();
}

void TakeBreak() {
  ClearBreak();
  // A break that lands while the question itself is printed is answered by
  // the question already on its way.
  if (gInQuestion) return;
  // Without a keyboard nobody can answer: the break ends the run at once, as
  // Esc would, the files written out first. The question is not written: on
  // a console that nobody reads (a pipe left full) its write would wait for
  // ever, and so would the console's last text.
  if (!KeyboardAvailable()) {
    StopWaitingForReaders();
    EndRun(kStatusBreak);
  }
  gInQuestion = true;
  ConsoleText("\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n");
  int key = ReadKey();
  gInQuestion = false;
  if (key == kBreakArrived) {
    ClearBreak();  // a break at the question is a key other than Esc
    return;
  }
  if (key < 0 || ScanCode(key) == kScanEsc) {
    // The run ends at once: a pipe or FIFO gets what it takes now, no more.
    StopWaitingForReaders();
    EndRun(kStatusBreak);
  }
}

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
