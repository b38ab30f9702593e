// Windows console key events mapped to PC key codes. The events are those a
// console reports for the keys (as measured under Wine and as Windows
// documents them), so these cases stand also for what only a real Windows
// console delivers: Ctrl-C as a key while a key is awaited, and keys read
// with standard input redirected.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/console_keys_win32.h"
#include "platform/keycodes.h"

namespace {

struct EventCase {
  const char* what;
  ConsoleKey key;
  int code;
};

const EventCase kEventCases[] = {
    {"k", {true, 'K', 0x25, 'k'}, 0x256b},
    {"K with Shift", {true, 'K', 0x25, 'K'}, 0x254b},
    {"b", {true, 'B', 0x30, 'b'}, 0x3062},
    {"Ctrl-K", {true, 'K', 0x25, 0x0b}, 0x250b},
    {"Ctrl-C as a key (processed input off)", {true, 'C', 0x2e, 0x03}, 0x2e03},
    {"Esc without its character (Wine)", {true, VK_ESCAPE, 0x01, 0}, 0x011b},
    {"Esc with its character", {true, VK_ESCAPE, 0x01, 0x1b}, 0x011b},
    {"Up", {true, VK_UP, 0x48, 0}, 0x4800},
    {"Down", {true, VK_DOWN, 0x50, 0}, 0x5000},
    {"F1", {true, VK_F1, 0x3b, 0}, 0x3b00},
    {"F12", {true, VK_F12, 0x58, 0}, 0x5800},
    {"Delete", {true, VK_DELETE, 0x53, 0}, 0x5300},
    {"Enter", {true, VK_RETURN, 0x1c, 0x0d}, 0x1c0d},
    {"Backspace", {true, VK_BACK, 0x0e, 0x08}, 0x0e08},
    {"Tab", {true, VK_TAB, 0x0f, 0x09}, 0x0f09},
    {"Space", {true, VK_SPACE, 0x39, ' '}, 0x3920},
    {"1", {true, '1', 0x02, '1'}, 0x0231},
    {"e acute: the key, no ASCII character", {true, 0xde, 0x28, 0xe9}, 0x2800},
    {"pasted K without a scan code", {true, 'K', 0, 'K'}, 0x254b},
    {"pasted b without a scan code", {true, 0, 0, 'b'}, 0x3062},
    {"sent text beyond ASCII without a scan code", {true, 0, 0, 0x20ac}, 0x0000},
};

TEST(KeyCodeOfConsoleKey, PcKeyCodes) {
  for (const EventCase& c : kEventCases) {
    int code = KeyCodeOfConsoleKey(c.key);
    EXPECT_EQ(c.code, code) << c.what << std::hex << ": 0x" << code;
  }
}

// The same keys give the same codes as a character typed at a terminal does
// (the POSIX side and a process without a console).
TEST(KeyCodeOfConsoleKey, SameAsTheCharacterTable) {
  const char kTyped[] = "KkBb019 =?`";
  for (const char* at = kTyped; *at != '\0'; ++at) {
    unsigned char c = static_cast<unsigned char>(*at);
    int expected = KeyCodeOfCharacter(c);
    ConsoleKey key = {true, 0, static_cast<unsigned>(ScanCode(expected)), c};
    EXPECT_EQ(expected, KeyCodeOfConsoleKey(key)) << *at;
  }
  for (unsigned char c : {kCharCtrlC, kCharEsc, kCharTab, kCharReturn, kCharBackspace}) {
    int expected = KeyCodeOfCharacter(c);
    ConsoleKey key = {true, 0, static_cast<unsigned>(ScanCode(expected)), c};
    EXPECT_EQ(expected, KeyCodeOfConsoleKey(key)) << std::hex << int{c};
  }
}

struct SkippedCase {
  const char* what;
  ConsoleKey key;
};

const SkippedCase kSkippedCases[] = {
    {"release of k", {false, 'K', 0x25, 'k'}},
    {"release of Esc", {false, VK_ESCAPE, 0x01, 0}},
    {"Shift alone", {true, VK_SHIFT, 0x2a, 0}},
    {"right Shift alone", {true, VK_SHIFT, 0x36, 0}},
    {"Ctrl alone", {true, VK_CONTROL, 0x1d, 0}},
    {"Alt alone", {true, VK_MENU, 0x38, 0}},
    {"Windows key alone", {true, VK_LWIN, 0x5b, 0}},
    {"Caps Lock", {true, VK_CAPITAL, 0x3a, 0}},
    {"Num Lock", {true, VK_NUMLOCK, 0x45, 0}},
    {"Scroll Lock", {true, VK_SCROLL, 0x46, 0}},
};

TEST(KeyCodeOfConsoleKey, ReleasesAndModifiersAreNoKeystrokes) {
  for (const SkippedCase& c : kSkippedCases) {
    EXPECT_EQ(kNotAKeystroke, KeyCodeOfConsoleKey(c.key)) << c.what;
  }
}

}  // namespace
