// The Windows test tools find the program they act on by its name.
#ifndef BIASCHK_TESTS_PROCESS_BY_NAME_WIN32_H_
#define BIASCHK_TESTS_PROCESS_BY_NAME_WIN32_H_

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

// The id of a process with that executable name (the last one listed); 0
// when none runs.
inline DWORD ProcessByName(const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

#endif  // BIASCHK_TESTS_PROCESS_BY_NAME_WIN32_H_
