// Windows side: the line editor that answers prompts typed at the console.
//
// Keys are read as key events, echoed to the console itself (never into a
// redirected standard output) and Backspace takes back a character. A break
// while a line is half typed drops that line, as a POSIX terminal drops its
// pending line on Ctrl-C; the prompt then waits for a new one.
#ifndef BIASCHK_PLATFORM_LINE_EDITOR_WIN32_H_
#define BIASCHK_PLATFORM_LINE_EDITOR_WIN32_H_

#include <windows.h>

#include <cstddef>

// Lets the user type one line at the console. True when a line is ready to
// be read or the console has gone; false when a break or an end signal came
// first and stopAtBreak holds (the half-typed line is then dropped).
bool EditLine(HANDLE console, bool stopAtBreak);

// Up to count bytes of the line typed (its line end CR LF), from where the
// last take left off; 0 when no line is ready or the console has gone.
std::size_t TakeTypedLine(char* bytes, std::size_t count);

#endif  // BIASCHK_PLATFORM_LINE_EDITOR_WIN32_H_
