// Terminal keystrokes mapped to the key codes of the PC keyboard service.
//
// What it decodes, and the PC key code (scan code << 8 | character) each
// gives. The bytes of one keystroke are gathered by platform_posix.cc
// (ReadRestOfKey): after ESC, whatever follows within 50 ms; after "ESC O"
// one byte; after "ESC [" up to the final byte (0x40 to 0x7E), "ESC [ ["
// and one more on the Linux console.
//
//   One byte
//     printable ASCII          the key that types it, shifted or not:
//                              'K' 0x254B, 'k' 0x256B, '1' 0x0231, ' ' 0x3920
//     ESC alone                Esc 0x011B
//     CR, LF                   Enter 0x1C0D, 0x1C0A
//     HT                       Tab 0x0F09
//     BS, DEL                  Backspace 0x0E08 (DEL as BS: most terminals
//                              send DEL for the Backspace key)
//     0x01 to 0x1A             Ctrl with the letter: its key and the control
//                              character, Ctrl-C 0x2E03, Ctrl-K 0x250B
//     other controls, 0x80+    0 (no PC key)
//   Cursor keys
//     ESC [ A  B  C  D         Up 0x4800, Down 0x5000, Right 0x4D00,
//                              Left 0x4B00 (VT100 and ANSI, cursor mode)
//     ESC O A  B  C  D         the same (VT100 application cursor mode)
//     ESC [ H  F, ESC O H  F   Home 0x4700, End 0x4F00 (xterm)
//     ESC [ 1 ; m A ...        the same keys with modifiers (xterm: m is
//                              2 Shift, 3 Alt, 5 Ctrl...): the final byte
//                              decides, the modifiers are dropped
//   Editing keys, ESC [ n ~ (VT220; the digits after "ESC [" decide, so
//   xterm's "ESC [ n ; m ~" with modifiers gives the same key)
//     1, 7                     Home 0x4700 (1: VT220 Find, Linux console,
//                              xterm's VT220 mode; 7: rxvt)
//     4, 8                     End 0x4F00 (4: VT220 Select, Linux console;
//                              8: rxvt)
//     2, 3                     Insert 0x5200, Delete 0x5300
//     5, 6                     Page Up 0x4900, Page Down 0x5100
//   Function keys
//     ESC O P  Q  R  S         F1 to F4, 0x3B00 to 0x3E00 (VT100 PF1 to
//                              PF4, xterm)
//     ESC [ 1 ; m P ... S      F1 to F4 with modifiers (xterm)
//     ESC [ 11 ~ ... 15 ~      F1 to F5, 0x3B00 to 0x3F00 (rxvt, old xterm
//                              F1 to F4; F5 everywhere)
//     ESC [ 17 ~ ... 21 ~      F6 to F10, 0x4000 to 0x4400 (VT220, xterm)
//     ESC [ 23 ~, 24 ~         F11 0x8500, F12 0x8600
//     ESC [ [ A ... E          F1 to F5 (Linux console)
//   Anything else
//     ESC with one more byte   0: Alt with that key (meta sends ESC first)
//     UTF-8, 2 to 4 bytes      0: a character outside ASCII
//     other sequences          0: ESC [ Z (Shift-Tab), ESC [ E and ESC [ G
//                              (keypad 5), ESC [ 25 ~ and up (VT220 F13
//                              on, the Linux console's Shift with F1 to
//                              F8), an SS3 keypad key, a sequence cut short
// The cursor and editing keys give character 0, as the PC's keypad keys do
// with Num Lock off; only a lone ESC is the Esc key, so that a sequence
// that begins with it never reads as Esc at the break question.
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
