// Console key events mapped to PC key codes.
//
// What it decodes: one KEY_EVENT_RECORD at a time, no sequences. The
// console reports the PC keyboard's own key numbers (scan code set 1), so
// the code is mostly the event's scan code and its character:
//   key released; Shift, Ctrl, Alt, a Windows key, Caps, Num or Scroll Lock
//     alone                    not a keystroke (kNotAKeystroke)
//   an ASCII character         its key and the character: 'K' 0x254B,
//                              Enter 0x1C0D, Tab 0x0F09, Backspace 0x0E08,
//                              Ctrl-C 0x2E03 (Ctrl with a letter gives the
//                              control character, as on the PC)
//   Esc                        0x011B, also from a console that leaves its
//                              character out (Wine's)
//   cursor, editing and function keys
//                              their scan code, character 0: Up 0x4800,
//                              Delete 0x5300, F1 0x3B00 to F10 0x4400; the
//                              grey keys (ENHANCED_KEY) as the keypad's.
//                              F11 and F12 come as the console reports
//                              them, 0x5700 and 0x5800, where the PC's
//                              keyboard service and the POSIX side give
//                              0x8500 and 0x8600
//   a character outside ASCII  its key's scan code, character 0
//   no scan code (pasted or sent text, VK_PACKET)
//                              the scan code of the key that types the
//                              character; 0 for a character outside ASCII
#include "platform/console_keys_win32.h"

#include <windows.h>

#include "platform/keycodes.h"

namespace {

bool IsModifierOnly(unsigned virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

int KeyCodeOfConsoleKey(const ConsoleKey& key) {
  if (!key.down || IsModifierOnly(key.virtualKey)) return kNotAKeystroke;
  int character = key.character < 0x80 ? static_cast<int>(key.character) : 0;
  // Some consoles (Wine's among them) report Esc without its character; the
  // PC gives it 0x1B.
  if (key.virtualKey == VK_ESCAPE) character = kCharEsc;
  int scan = static_cast<int>(key.scanCode & 0xff);
  if (scan == 0) {
    if (character == 0) return 0;
    return KeyCode(ScanCode(KeyCodeOfCharacter(static_cast<unsigned char>(character))), character);
  }
  return KeyCode(scan, character);
}
