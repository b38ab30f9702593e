// Windows side: what platform_win32.cc gives the other files of the Windows
// side (the line editor), beyond the platform interface of platform.h.
#ifndef BIASCHK_PLATFORM_PLATFORM_WIN32_H_
#define BIASCHK_PLATFORM_PLATFORM_WIN32_H_

#include <windows.h>

// Whether a break or an end signal is pending.
bool ConsoleInterrupted();
// The console's output handle, opened on first use; may be invalid.
HANDLE ConsoleOutput();
// Sets the console's input mode, keeping the mode it had for RestoreConsole.
bool ChangeConsoleMode(HANDLE console, DWORD clear, DWORD set);
// Waits for the console's next input record and reads it. 1: a key event,
// in *key; 0: another record, or a wake-up with nothing read; -1: the
// console has gone.
int NextConsoleKeyEvent(HANDLE console, KEY_EVENT_RECORD* key);

#endif  // BIASCHK_PLATFORM_PLATFORM_WIN32_H_
