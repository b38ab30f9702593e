// Characters mapped to the PC keyboard's key numbers.
#include "platform/keycodes.h"

#include <cstring>
#include <initializer_list>

namespace {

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

// Ctrl with a letter gives that letter's key, as on the PC; the control
// characters that are keys of their own on a terminal keep those.
int CodeOfControl(unsigned char c) {
  switch (c) {
    case kCharBackspace:
      return KeyCode(kScanBackspace, c);
    case kCharTab:
      return KeyCode(kScanTab, c);
    case kCharLineFeed:
    case kCharReturn:
      return KeyCode(kScanEnter, c);
    case kCharEsc:
      return KeyCode(kScanEsc, c);
    default:
      if (c >= 1 && c <= 26) return KeyCode(ScanOfCharacter('a' + c - 1), c);
      return 0;
  }
}

}  // namespace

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

int KeyCodeOfCharacter(unsigned char c) {
  if (c < 0x20) return CodeOfControl(c);
  if (c == kCharDelete) return KeyCode(kScanBackspace, kCharBackspace);
  if (c < 0x7f) return KeyCode(ScanOfCharacter(c), c);
  return 0;
}
