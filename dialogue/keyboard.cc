// Terminal keystrokes mapped to the key codes of the PC keyboard service.
#include "dialogue/keyboard.h"

#include <cstring>
#include <initializer_list>

#include "dialogue/breakkey.h"
#include "dialogue/platform.h"
#include "dialogue/textio.h"

namespace {

enum KeyByte : unsigned char {
  kCtrlH = 0x08,
  kTab = 0x09,
  kLineFeed = 0x0a,
  kReturn = 0x0d,
  kEscByte = 0x1b,
  kDelete = 0x7f,
};

enum Scan : int {
  kScanBackspace = 0x0e,
  kScanTab = 0x0f,
  kScanEnter = 0x1c,
  kScanSpace = 0x39,
  kScanF1 = 0x3b,
  kScanF6 = 0x40,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPageUp = 0x49,
  kScanLeft = 0x4b,
  kScanRight = 0x4d,
  kScanEnd = 0x4f,
  kScanDown = 0x50,
  kScanPageDown = 0x51,
  kScanInsert = 0x52,
  kScanDelete = 0x53,
  kScanF11 = 0x85,
  kScanF12 = 0x86,
};

// The PC keyboard's rows: each character's key number is its row's first
// number plus its place in the row, unshifted and shifted alike.
struct KeyRow {
  int first;
  const char* plain;
  const char* shifted;
};
const KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1e, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2b, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

int ScanOfCharacter(unsigned char c) {
  if (c == ' ') return kScanSpace;
  for (const KeyRow& row : kRows) {
    for (const char* keys : {row.plain, row.shifted}) {
      const char* at = c != 0 ? std::strchr(keys, c) : nullptr;
      if (at != nullptr) return row.first + static_cast<int>(at - keys);
    }
  }
  return 0;
}

int Code(int scan, int character) { return scan << 8 | character; }

// Ctrl with a letter gives that letter's key, as on the PC; the control
// characters that are keys of their own on a terminal keep those.
int CodeOfControl(unsigned char c) {
  switch (c) {
    case kCtrlH:
      return Code(kScanBackspace, c);
    case kTab:
      return Code(kScanTab, c);
    case kLineFeed:
    case kReturn:
      return Code(kScanEnter, c);
    case kEscByte:
      return Code(kScanEsc, c);
    default:
      if (c >= 1 && c <= 26) return Code(ScanOfCharacter('a' + c - 1), c);
      return 0;
  }
}

// "ESC [ n ~" keys by n.
int ScanOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPageUp;
    case 6:
      return kScanPageDown;
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
    default:
      if (n >= 11 && n <= 15) return kScanF1 + n - 11;
      if (n >= 17 && n <= 21) return kScanF6 + n - 17;
      return 0;
  }
}

// Cursor and function keys by the final byte of "ESC [ ... x" or "ESC O x".
int ScanOfFinal(unsigned char final) {
  switch (final) {
    case 'A':
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kScanF1 + final - 'P';
    default:
      return 0;
  }
}

int CodeOfSequence(const unsigned char* bytes, int count) {
  if (count < 3) return 0;  // Esc with one more key (Alt): no PC key number
  unsigned char final = bytes[count - 1];
  if (bytes[1] == 'O') return Code(ScanOfFinal(final), 0);
  if (bytes[1] != '[') return 0;
  if (count == 4 && bytes[2] == '[' && final >= 'A' && final <= 'E') {
    return Code(kScanF1 + final - 'A', 0);  // the Linux console's F1 to F5
  }
  if (final == '~') {
    int n = 0;
    for (int i = 2; i < count && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
      n = n * 10 + (bytes[i] - '0');
    }
    return Code(ScanOfTilde(n), 0);
  }
  return Code(ScanOfFinal(final), 0);
}

// Without a terminal: the first character of the next line of standard input
// is the key, the rest of that line goes with it.
int KeyFromStandardInput() {
  int c = GetChar(StandardInput);
  if (c == kEndOfInput) return kNoKey;
  for (int rest = c; rest != '\n' && rest != kEndOfInput;) {
    rest = GetChar(StandardInput);
  }
  unsigned char byte = static_cast<unsigned char>(c);
  return KeyCodeOf(&byte, 1);
}

}  // namespace

int KeyCodeOf(const unsigned char* bytes, int count) {
  if (count <= 0) return 0;
  unsigned char c = bytes[0];
  if (count > 1) return c == kEscByte ? CodeOfSequence(bytes, count) : 0;
  if (c < 0x20) return CodeOfControl(c);
  if (c == kDelete) return Code(kScanBackspace, kCtrlH);
  if (c < 0x7f) return Code(ScanOfCharacter(c), c);
  return 0;
}

int ReadKey() {
  FlushOutputs();
  for (;;) {
    unsigned char bytes[kMaxKeyBytes];
    int count = 0;
    switch (ReadTerminalKey(bytes, &count)) {
      case KeyEvent::kKey:
        return KeyCodeOf(bytes, count);
      case KeyEvent::kNoTerminal:
        // Nobody can answer the break question; a mode key can still come
        // from standard input.
        return InBreakQuestion() ? kNoKey : KeyFromStandardInput();
      case KeyEvent::kEnded:
        return kNoKey;
      case KeyEvent::kBreak:
        if (InBreakQuestion()) {
          ClearBreak();
          return 0;  // a break at the question is a key other than Esc
        }
        TakeBreak();
        break;  // then wait on for the key that was asked for
      case KeyEvent::kSignalled:
        CloseOutfile();
        FlushOutputs();
        EndBySignal(count);
    }
  }
}
