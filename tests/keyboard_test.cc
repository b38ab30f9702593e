// Terminal keystrokes mapped to PC key codes: what the mode question and the
// break question see.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keycodes.h"
#include "platform/terminal_keys.h"

namespace {

struct KeyCase {
  const char* what;
  std::vector<unsigned char> bytes;
  int code;  // -1: only the scan code 0 is asked for
};

const KeyCase kKeyCases[] = {
    {"K", {'K'}, 0x254b},
    {"k", {'k'}, 0x256b},
    {"B", {'B'}, 0x3042},
    {"b", {'b'}, 0x3062},
    {"Ctrl-K", {0x0b}, 0x250b},
    {"Ctrl-B", {0x02}, 0x3002},
    {"Ctrl-C", {0x03}, 0x2e03},
    {"lone Esc", {0x1b}, 0x011b},
    {"Up", {0x1b, '[', 'A'}, 0x4800},
    {"Down", {0x1b, '[', 'B'}, 0x5000},
    {"F1 (SS3)", {0x1b, 'O', 'P'}, 0x3b00},
    {"F1 (ESC [ 11 ~)", {0x1b, '[', '1', '1', '~'}, 0x3b00},
    {"F1 (Linux console)", {0x1b, '[', '[', 'A'}, 0x3b00},
    {"Delete key", {0x1b, '[', '3', '~'}, 0x5300},
    // Every kind of sequence terminal_keys.cc lists, with the PC keyboard
    // service's codes of the keys.
    {"Right", {0x1b, '[', 'C'}, 0x4d00},
    {"Left", {0x1b, '[', 'D'}, 0x4b00},
    {"Up (application mode)", {0x1b, 'O', 'A'}, 0x4800},
    {"Left (application mode)", {0x1b, 'O', 'D'}, 0x4b00},
    {"Home (xterm)", {0x1b, '[', 'H'}, 0x4700},
    {"End (xterm application mode)", {0x1b, 'O', 'F'}, 0x4f00},
    {"Ctrl-Up (xterm)", {0x1b, '[', '1', ';', '5', 'A'}, 0x4800},
    {"Home (VT220)", {0x1b, '[', '1', '~'}, 0x4700},
    {"Home (rxvt)", {0x1b, '[', '7', '~'}, 0x4700},
    {"End (VT220)", {0x1b, '[', '4', '~'}, 0x4f00},
    {"End (rxvt)", {0x1b, '[', '8', '~'}, 0x4f00},
    {"Insert", {0x1b, '[', '2', '~'}, 0x5200},
    {"Page Up", {0x1b, '[', '5', '~'}, 0x4900},
    {"Page Down", {0x1b, '[', '6', '~'}, 0x5100},
    {"Ctrl-Delete (xterm)", {0x1b, '[', '3', ';', '5', '~'}, 0x5300},
    {"F4 (SS3)", {0x1b, 'O', 'S'}, 0x3e00},
    {"Shift-F1 (xterm)", {0x1b, '[', '1', ';', '2', 'P'}, 0x3b00},
    {"F5", {0x1b, '[', '1', '5', '~'}, 0x3f00},
    {"F6", {0x1b, '[', '1', '7', '~'}, 0x4000},
    {"F10", {0x1b, '[', '2', '1', '~'}, 0x4400},
    {"F11", {0x1b, '[', '2', '3', '~'}, 0x8500},
    {"F12", {0x1b, '[', '2', '4', '~'}, 0x8600},
    {"F5 (Linux console)", {0x1b, '[', '[', 'E'}, 0x3f00},
    {"Backspace as BS", {0x08}, 0x0e08},
    {"Backspace as DEL", {0x7f}, 0x0e08},
    {"Shift-Tab", {0x1b, '[', 'Z'}, -1},
    {"keypad 5 (xterm)", {0x1b, '[', 'E'}, -1},
    {"F13 (VT220)", {0x1b, '[', '2', '5', '~'}, -1},
    {"keypad Enter (SS3)", {0x1b, 'O', 'M'}, -1},
    {"a sequence cut short", {0x1b, '['}, -1},
    {"NUL", {0x00}, -1},
    {"Enter", {0x0d}, 0x1c0d},
    {"Enter as LF", {0x0a}, 0x1c0a},
    {"Tab", {0x09}, 0x0f09},
    {"Space", {' '}, 0x3920},
    {"1", {'1'}, 0x0231},
    {"9", {'9'}, 0x0a39},
    {"0", {'0'}, 0x0b30},
    {"Alt-K", {0x1b, 'k'}, -1},
    {"Alt-B", {0x1b, 'b'}, -1},
    {"UTF-8 e acute", {0xc3, 0xa9}, -1},
    {"UTF-8 euro sign", {0xe2, 0x82, 0xac}, -1},
    {"lone high byte", {0xc3}, -1},
};

TEST(KeyCodeOf, PcKeyCodes) {
  for (const KeyCase& c : kKeyCases) {
    int code = KeyCodeOf(c.bytes.data(), static_cast<int>(c.bytes.size()));
    if (c.code >= 0) {
      EXPECT_EQ(c.code, code) << c.what << std::hex << ": 0x" << code;
    } else {
      EXPECT_EQ(0, ScanCode(code)) << c.what << std::hex << ": 0x" << code;
    }
  }
}

// Only the lone escape byte is the Esc key: sequences that begin with it are
// other keys, and none of them is K or B either.
TEST(KeyCodeOf, OnlyALoneEscapeIsEsc) {
  for (const KeyCase& c : kKeyCases) {
    int scan = ScanCode(KeyCodeOf(c.bytes.data(), static_cast<int>(c.bytes.size())));
    if (c.bytes.size() > 1) {
      EXPECT_NE(scan, kScanEsc) << c.what;
      EXPECT_NE(scan, kScanK) << c.what;
      EXPECT_NE(scan, kScanB) << c.what;
    }
  }
}

}  // namespace
