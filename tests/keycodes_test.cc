// The one table of PC key codes: the code of a character typed as a key,
// which both platforms give for the keys that type characters, and which a
// process without a terminal or console takes from its standard input.
#include <gtest/gtest.h>

#include "platform/keycodes.h"

namespace {

struct CharacterCase {
  const char* what;
  unsigned char character;
  int code;
};

const CharacterCase kCharacterCases[] = {
    {"K", 'K', 0x254b},
    {"k", 'k', 0x256b},
    {"B", 'B', 0x3042},
    {"b", 'b', 0x3062},
    {"1", '1', 0x0231},
    {"0", '0', 0x0b30},
    {"=", '=', 0x0d3d},
    {"shifted row: ?", '?', 0x353f},
    {"last of its row: `", '`', 0x2960},
    {"Space", ' ', 0x3920},
    {"Ctrl-C", kCharCtrlC, 0x2e03},
    {"Ctrl-Z", kCharCtrlZ, 0x2c1a},
    {"Backspace", kCharBackspace, 0x0e08},
    {"DEL as Backspace", kCharDelete, 0x0e08},
    {"Tab", kCharTab, 0x0f09},
    {"Enter", kCharReturn, 0x1c0d},
    {"Enter as LF", kCharLineFeed, 0x1c0a},
    {"Esc", kCharEsc, 0x011b},
    {"NUL: no key", 0x00, 0x0000},
    {"Ctrl-\\: no key of its own", 0x1c, 0x0000},
    {"beyond ASCII: no key", 0xe9, 0x0000},
};

TEST(KeyCodeOfCharacter, PcKeyCodes) {
  for (const CharacterCase& c : kCharacterCases) {
    EXPECT_EQ(c.code, KeyCodeOfCharacter(c.character))
        << c.what << std::hex << ": 0x" << KeyCodeOfCharacter(c.character);
  }
}

}  // namespace
