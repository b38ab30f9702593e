// The break question, run in the main flow when a break has been recorded:
// at the next text written or, while a prompt waits, at once.
#include "dialogue/breakkey.h"

#include <cstdlib>

#include "dialogue/keyboard.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace {

bool gInQuestion = false;

}  // namespace

bool InstallBreakKey() {
  SetBreakTaker(TakeBreak);
  return InstallBreakHandler();
}

void TakeBreak() {
  ClearBreak();
  // A break that lands while the question itself is printed is answered by
  // the question already on its way.
  if (gInQuestion) return;
  gInQuestion = true;
  ConsoleText(
      "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n");
  int key = ReadKey();
  gInQuestion = false;
  if (key == kBreakArrived) {
    ClearBreak();  // a break at the question is a key other than Esc
    return;
  }
  if (key < 0 || ScanCode(key) == kScanEsc) EndRun(1);
}

void EndRun(int status) {
  FinishOutputs();
  std::exit(status);
}
