// The break question, run in the main flow when a break has been recorded:
// at the next text written or, while a prompt waits, at once.
#include "dialogue/breakkey.h"

#include "dialogue/keyboard.h"
#include "dialogue/run_end.h"
#include "dialogue/status.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace {

bool gInQuestion = false;

}  // namespace

bool InstallBreakKey() { return InstallBreakHandler(); }

void TakeUpBreak() {
  EndIfSignalled();
  if (BreakPending()) TakeBreak();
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
