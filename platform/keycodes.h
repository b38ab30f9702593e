// The key codes of the PC keyboard service, the one table of them: a key's
// scan code (its key number on the PC keyboard) in the high byte, its
// character (0 for a key without one) in the low byte. Both sides of the
// platform layer report keys in these codes, so the same key gives the same
// code on every platform.
#ifndef BIASCHK_PLATFORM_KEYCODES_H_
#define BIASCHK_PLATFORM_KEYCODES_H_

enum ScanCodeOfKey : int {
  kScanEsc = 0x01,
  kScanBackspace = 0x0e,
  kScanTab = 0x0f,
  kScanEnter = 0x1c,
  kScanK = 0x25,
  kScanC = 0x2e,
  kScanB = 0x30,
  kScanSpace = 0x39,
  kScanF1 = 0x3b,
  kScanF6 = 0x40,
  kScanF10 = 0x44,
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

// Characters that stand for keys of their own.
enum KeyCharacter : unsigned char {
  kCharCtrlC = 0x03,
  kCharBackspace = 0x08,
  kCharTab = 0x09,
  kCharLineFeed = 0x0a,
  kCharReturn = 0x0d,
  kCharCtrlZ = 0x1a,
  kCharEsc = 0x1b,
  kCharDelete = 0x7f,
};

inline int KeyCode(int scan, int character) { return scan << 8 | character; }
inline int ScanCode(int key) { return (key >> 8) & 0xff; }

// The scan code of the key that types the ASCII character c on the PC
// keyboard, shifted or not; 0 where no key types it.
int ScanOfCharacter(unsigned char c);

// The PC key code of one character typed as a key: printable ASCII with its
// key's scan code, Ctrl with a letter as that letter's key, Enter, Tab,
// Backspace (also DEL) and Esc as theirs. Scan code 0 for anything else.
int KeyCodeOfCharacter(unsigned char c);

#endif  // BIASCHK_PLATFORM_KEYCODES_H_
