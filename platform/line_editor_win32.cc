// Windows side: the line editor for prompts typed at the console.
#include "platform/line_editor_win32.h"

#include <cstring>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "platform/platform_win32.h"

namespace {

// The longest line the line editor takes, its CR LF included; what is typed
// beyond it is not taken, as at a POSIX terminal's line limit.
const std::size_t kMaxLine = 4096;

// The line being typed at the console, and once Enter has ended it, what of
// it the dialogue has not read yet. One byte length per typed character, for
// Backspace.
char gLine[kMaxLine];
std::size_t gLineLen = 0;
std::size_t gLinePos = 0;
bool gLineReady = false;
bool gConsoleEnded = false;
unsigned char gCharBytes[kMaxLine];
std::size_t gCharCount = 0;

void Echo(const wchar_t* text, DWORD count) {
  HANDLE console = ConsoleOutput();
  DWORD written;
  if (console != INVALID_HANDLE_VALUE) {
    WriteConsoleW(console, text, count, &written, nullptr);
  }
}

// Takes one typed character into the line, when it has room, and echoes it.
void TypeCharacter(wchar_t character) {
  char bytes[8];
  int count = 1;
  if (character < 0x80) {
    bytes[0] = static_cast<char>(character);
  } else {
    count = WideCharToMultiByte(GetConsoleCP(), 0, &character, 1, bytes, sizeof bytes, nullptr,
                                nullptr);
    if (count <= 0) return;
  }
  std::size_t n = static_cast<std::size_t>(count);
  if (gLineLen + n + 2 > kMaxLine) return;  // room for CR LF stays
  std::memcpy(gLine + gLineLen, bytes, n);
  gLineLen += n;
  gCharBytes[gCharCount++] = static_cast<unsigned char>(n);
  if (character == kCharCtrlZ) {
    Echo(L"^Z", 2);  // as the console's own line input shows it
  } else {
    Echo(&character, 1);
  }
}

// One key pressed at the line editor; true when it ends the line.
bool TypeKey(const KEY_EVENT_RECORD& key) {
  wchar_t character = key.uChar.UnicodeChar;
  if (key.wVirtualKeyCode == VK_RETURN || character == kCharReturn) {
    gLine[gLineLen++] = '\r';
    gLine[gLineLen++] = '\n';
    Echo(L"\r\n", 2);
    return true;
  }
  if (key.wVirtualKeyCode == VK_BACK || character == kCharBackspace) {
    if (gCharCount > 0) {
      gLineLen -= gCharBytes[--gCharCount];
      Echo(L"\b \b", 3);
    }
    return false;
  }
  // Ctrl-Z is kept: the dialogue's text rule makes it the end of input.
  if (character == kCharTab || character == kCharCtrlZ ||
      (character >= 0x20 && character != kCharDelete)) {
    TypeCharacter(character);
  }
  return false;  // other keys (cursor, function, control keys) do nothing
}

void DropLine() {
  gLineLen = 0;
  gLinePos = 0;
  gCharCount = 0;
  gLineReady = false;
}

}  // namespace

bool EditLine(HANDLE console, bool stopAtBreak) {
  if (gLineReady || gConsoleEnded) return true;
  // Processed input on, so that a real console raises Ctrl-C as a break
  // here; line input and echo off, for the editing is done here.
  ChangeConsoleMode(console, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT, ENABLE_PROCESSED_INPUT);
  bool ready = false;
  while (!ready) {
    if (stopAtBreak && ConsoleInterrupted()) {
      DropLine();
      break;
    }
    KEY_EVENT_RECORD key;
    int got = NextConsoleKeyEvent(console, &key);
    if (got < 0) {
      gConsoleEnded = true;
      ready = true;
      break;
    }
    if (got == 0 || !key.bKeyDown) continue;
    for (WORD i = 0; i < key.wRepeatCount && !ready; ++i) ready = TypeKey(key);
  }
  RestoreConsole();
  if (ready && !gConsoleEnded) gLineReady = true;
  return ready;
}

std::size_t TakeTypedLine(char* bytes, std::size_t count) {
  if (!gLineReady) return 0;
  std::size_t n = gLineLen - gLinePos;
  if (n > count) n = count;
  std::memcpy(bytes, gLine + gLinePos, n);
  gLinePos += n;
  if (gLinePos == gLineLen) DropLine();
  return n;
}
