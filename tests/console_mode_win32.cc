// console_mode NAME: prints, in hex, the input mode of the console that the
// running Windows program NAME is attached to. The console tests use it to
// see that the program's key read has begun (processed input off) before
// they type Ctrl-C there: a Ctrl-C typed before that is a break.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

#include "tests/process_by_name_win32.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_mode NAME\n");
    return 2;
  }
  DWORD pid = ProcessByName(argv[1]);
  if (pid == 0) return 1;
  // A console of our own, if Wine gave us one, would stand in the way.
  FreeConsole();
  if (!AttachConsole(pid)) return 1;
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return 1;
  CloseHandle(input);
  FreeConsole();
  return std::printf("%lx\n", static_cast<unsigned long>(mode)) > 0 && std::fflush(stdout) == 0 ? 0
                                                                                                : 1;
}
