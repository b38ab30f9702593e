// Scratch folders, files and pipes for the unit tests, on POSIX and on
// Windows (where the tests run under Wine).
#ifndef BIASCHK_TESTS_SCRATCH_H_
#define BIASCHK_TESTS_SCRATCH_H_

#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

// A new empty folder of its own under the temporary folder; "" when it
// cannot be made.
inline std::string MakeScratchFolder(const char* tag) {
#ifdef _WIN32
  static int made = 0;
  char temp[MAX_PATH];
  if (GetTempPathA(sizeof temp, temp) == 0) return "";
  std::string path = std::string(temp) + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(++made);
  return CreateDirectoryA(path.c_str(), nullptr) ? path : "";
#else
  std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
  return mkdtemp(&pattern[0]) != nullptr ? pattern : "";
#endif
}

// A new empty file of its own under the temporary folder; "" when it cannot
// be made.
inline std::string MakeScratchFile(const char* tag) {
#ifdef _WIN32
  char temp[MAX_PATH];
  char path[MAX_PATH];
  if (GetTempPathA(sizeof temp, temp) == 0) return "";
  return GetTempFileNameA(temp, tag, 0, path) != 0 ? path : "";
#else
  std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) return "";
  close(fd);
  return pattern;
#endif
}

// A pipe, read end in fds[0], write end in fds[1], carrying bytes as they
// are (no line-end translation).
inline bool MakePipe(int fds[2]) {
#ifdef _WIN32
  return _pipe(fds, 65536, _O_BINARY) == 0;
#else
  return pipe(fds) == 0;
#endif
}

#endif  // BIASCHK_TESTS_SCRATCH_H_
