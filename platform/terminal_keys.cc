// Terminal keystrokes mapped to the key codes of the PC keyboard service.
#include "platform/terminal_keys.h"

#include "platform/keycodes.h"

namespace {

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
  if (bytes[1] == 'O') return KeyCode(ScanOfFinal(final), 0);
  if (bytes[1] != '[') return 0;
  if (count == 4 && bytes[2] == '[' && final >= 'A' && final <= 'E') {
    return KeyCode(kScanF1 + final - 'A', 0);  // the Linux console's F1 to F5
  }
  if (final == '~') {
    int n = 0;
    for (int i = 2; i < count && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
      n = n * 10 + (bytes[i] - '0');
    }
    return KeyCode(ScanOfTilde(n), 0);
  }
  return KeyCode(ScanOfFinal(final), 0);
}

}  // namespace

int KeyCodeOf(const unsigned char* bytes, int count) {
  if (count <= 0) return 0;
  if (count > 1) return bytes[0] == kCharEsc ? CodeOfSequence(bytes, count) : 0;
  return KeyCodeOfCharacter(bytes[0]);
}
