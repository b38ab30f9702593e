// Console key events mapped to PC key codes.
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
