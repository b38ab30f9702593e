// ReadKey over the platform's key read, and the key a process without a
// terminal takes from its standard input.
#include "dialogue/keyboard.h"

#include "dialogue/run_end.h"
#include "platform/platform.h"
#include "text/textio.h"

int KeyFromStandardInput() {
  int c = GetChar(StandardInput);
  if (c == kEndOfInput) return kNoKey;
  for (int rest = c; rest != '\n' && rest != kEndOfInput;) {
    rest = GetChar(StandardInput);
  }
  return KeyCodeOfCharacter(static_cast<unsigned char>(c));
}

int ReadKey() {
  FlushOutputsForKey();
  int code = 0;
  switch (ReadConsoleKey(&code)) {
    case KeyEvent::kKey:
      return code;
    case KeyEvent::kNoTerminal:
      return kNoKeyboard;
    case KeyEvent::kEnded:
      return kNoKey;
    case KeyEvent::kBreak:
      return kBreakArrived;
    case KeyEvent::kSignalled:
      break;
  }
  EndIfSignalled();
  return kNoKey;
}
