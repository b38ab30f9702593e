// until_input_ends: a Windows program that does nothing until its standard
// input ends. The Wine stretch of the tests keeps one running throughout:
// once the last program of a Wine prefix has ended, Wine shuts its system
// processes down after a second or two, and the next program then waits a
// second or more for them to start again, or meets them while they go down.
#include <windows.h>

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char bytes[256];
  DWORD count = 0;
  while (ReadFile(input, bytes, sizeof bytes, &count, nullptr) && count > 0) {
  }
  return 0;
}
