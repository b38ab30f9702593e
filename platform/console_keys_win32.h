// Windows console key events turned into the PC key codes of keycodes.h, so
// that a key gives the same code as on the PC keyboard service and on the
// POSIX side.
#ifndef BIASCHK_PLATFORM_CONSOLE_KEYS_WIN32_H_
#define BIASCHK_PLATFORM_CONSOLE_KEYS_WIN32_H_

// One key event as the console reports it (KEY_EVENT_RECORD's fields).
struct ConsoleKey {
  bool down;
  unsigned virtualKey;
  unsigned scanCode;
  unsigned character;  // UTF-16 code unit, 0 for a key without one
};

// Not a keystroke: a key release, or Shift, Ctrl, Alt, a Windows key or a
// lock key pressed on its own.
constexpr int kNotAKeystroke = -1;

// The PC key code of the event: its scan code in the high byte, its character
// in the low byte (0 outside ASCII; Esc as 0x1B, which consoles leave out).
// A key that arrives without a scan code (pasted or sent text) takes the
// scan code of the key that types its character.
int KeyCodeOfConsoleKey(const ConsoleKey& key);

#endif  // BIASCHK_PLATFORM_CONSOLE_KEYS_WIN32_H_
