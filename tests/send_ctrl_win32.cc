// send_ctrl NAME EVENT: delivers a console control event (c, break or close)
// to the running Windows program NAME, the way the console itself delivers
// one: a new thread in that process running the system's control routine,
// which calls the program's handlers. The console tests use it for what a
// terminal cannot type under Wine: Ctrl-Break, and the console's close.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

#include "tests/process_by_name_win32.h"

namespace {

struct EventName {
  const char* name;
  DWORD event;
};
const EventName kEvents[] = {{"c", CTRL_C_EVENT},
                             {"break", CTRL_BREAK_EVENT},
                             {"close", CTRL_CLOSE_EVENT}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: send_ctrl NAME c|break|close\n");
    return 2;
  }
  const EventName* event = nullptr;
  for (const EventName& e : kEvents) {
    if (std::strcmp(e.name, argv[2]) == 0) event = &e;
  }
  // The control routine sits at the same address in every process: system
  // DLLs are mapped alike.
  FARPROC routine = GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
  DWORD pid = ProcessByName(argv[1]);
  if (event == nullptr || routine == nullptr || pid == 0) {
    std::fprintf(stderr, "send_ctrl: no such event, routine or process\n");
    return 1;
  }
  HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                   PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                               FALSE, pid);
  if (process == nullptr) return 1;
  LPTHREAD_START_ROUTINE start;
  std::memcpy(&start, &routine, sizeof start);
  HANDLE thread =
      CreateRemoteThread(process, nullptr, 0, start,
                         reinterpret_cast<void*>(static_cast<ULONG_PTR>(event->event)), 0, nullptr);
  if (thread == nullptr) return 1;
  CloseHandle(thread);
  CloseHandle(process);
  return 0;
}
