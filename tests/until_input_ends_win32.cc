// until_input_ends: a Windows program that says "up" on its standard output
// once it runs, then does nothing until its standard input ends. The Wine
// stretch of the tests keeps one running throughout, started before anything
// else and waited for: once the last program of a Wine prefix has ended, Wine
// shuts its system processes down after a second or two, and the next
// program then waits for them to start again (seconds, on a new prefix), or
// meets them while they go down.
#include <windows.h>

int main() {
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "up\n", 3, &count, nullptr);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char bytes[256];
  while (ReadFile(input, bytes, sizeof bytes, &count, nullptr) && count > 0) {
  }
  return 0;
}
