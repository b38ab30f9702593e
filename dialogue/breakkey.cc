// The break question, run in the main flow when a break has been recorded:
// at the next text written or, while a prompt waits, at once.
#include "dialogue/breakkey.h"

#include <cstdlib>

#include "dialogue/keyboard.h"
#include "dialogue/platform.h"
#include "dialogue/textio.h"

namespace {

bool gInQuestion = false;

}  // namespace

bool InBreakQuestion() { return gInQuestion; }

void TakeBreak() {
  ClearBreak();
  if (gInQuestion) return;
  gInQuestion = true;
  ConsoleText(
      "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n");
  int key = ReadKey();
  gInQuestion = false;
  if (key == kNoKey || ScanCode(key) == kScanEsc) EndRun(1);
}

void EndRun(int status) {
  CloseOutfile();
  FlushOutputs();
  std::exit(status);
}
