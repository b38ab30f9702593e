// Windows side of the platform layer: handles, the console, console control
// events.
//
// Streams are the C runtime's file descriptors, read and written through
// their handles in binary form: the dialogue applies its own CR LF and Ctrl-Z
// rules.
//
// Control events never do work in the handler. The system runs the handler
// on a thread of its own; it only records the event and sets an event object
// that every wait in the program waits on beside its own handle, so an event
// that lands just before a wait begins still wakes it. Ctrl-C is a break,
// except while a key is awaited: then it is the Ctrl-C keystroke, which is
// what a real console delivers with processed input off, while Wine's console
// raises the control event all the same. Ctrl-Break is always a break. A
// console close, logoff or shutdown is recorded as an end signal; the handler
// then holds its thread until the main flow has written out the output file
// and ended the process, since the system ends the process as soon as the
// handler returns.
//
// At the console, prompts are answered through the line editor of
// line_editor_win32.cc.
#include "platform/platform.h"
#include "platform/platform_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/console_keys_win32.h"
#include "platform/line_editor_win32.h"
#include "platform/keycodes.h"

namespace {

// End signals by their POSIX numbers, so that the exit status (128 + the
// number) reads as on POSIX: a closed console is a hang-up, a logoff or
// shutdown a request to terminate.
const int kSignalHangUp = 1;
const int kSignalTerminate = 15;

// How often a wait on a pipe looks again for input: pipes cannot be waited
// on beside the event object.
const DWORD kPipePollMs = 20;

volatile LONG gBreak = 0;
volatile LONG gEndSignal = 0;
// Writes to pipes no longer wait (StopWaitingForReaders).
bool gNoWaiting = false;
HANDLE gWake = nullptr;

// Whether a key read is waiting, and a Ctrl-C control event that came during
// it; the handler and the key read agree on these under the lock, so that a
// Ctrl-C is either the keystroke or a break, never neither.
SRWLOCK gKeyLock = SRWLOCK_INIT;
bool gKeyWaiting = false;
bool gCtrlCKey = false;

// The program's thread, and whether it is in a write that may wait (a pipe
// nobody reads): the handler cuts such a write short, under the lock, so
// that it never cancels anything but that write.
HANDLE gMainThread = nullptr;
SRWLOCK gWriteLock = SRWLOCK_INIT;
bool gWriting = false;

bool gNoTerminal = false;
bool gConsoleTried = false;
HANDLE gConsoleIn = INVALID_HANDLE_VALUE;
HANDLE gConsoleOut = INVALID_HANDLE_VALUE;

// The console input mode while a key read or the line editor holds it
// changed, to be put back.
HANDLE gModeHandle = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;
bool gModeChanged = false;

bool SetBinaryStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  return true;
}
const bool gBinaryStandardStreams = SetBinaryStandardStreams();

HANDLE HandleOf(int stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(stream)); }

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

void RecordEnd(int sig) { InterlockedCompareExchange(&gEndSignal, sig, 0); }

// Cuts the program's write short if it is in one: a write blocked on a pipe
// gives way to the event as a POSIX write gives way to a signal. A write
// about to begin when the event came is not yet there to be cancelled: the
// cancel is tried again for a while, as long as the program is in a write
// (one cut short needlessly is only written on).
void CutWriteShort() {
  for (int tries = 0; tries < 100; ++tries) {
    AcquireSRWLockExclusive(&gWriteLock);
    const bool writing = gWriting && gMainThread != nullptr;
    if (writing) CancelSynchronousIo(gMainThread);
    ReleaseSRWLockExclusive(&gWriteLock);
    if (!writing) return;
    Sleep(1);
  }
}

void SetWriting(bool writing) {
  AcquireSRWLockExclusive(&gWriteLock);
  gWriting = writing;
  ReleaseSRWLockExclusive(&gWriteLock);
}

BOOL WINAPI ControlHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      AcquireSRWLockExclusive(&gKeyLock);
      if (gKeyWaiting) {
        gCtrlCKey = true;
      } else {
        InterlockedExchange(&gBreak, 1);
      }
      ReleaseSRWLockExclusive(&gKeyLock);
      SetEvent(gWake);
      CutWriteShort();
      return TRUE;
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&gBreak, 1);
      SetEvent(gWake);
      CutWriteShort();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RecordEnd(event == CTRL_CLOSE_EVENT ? kSignalHangUp : kSignalTerminate);
      SetEvent(gWake);
      CutWriteShort();
      // The main flow ends the process (EndBySignal); returning would let
      // the system end it before the output file is written out.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

// Waits for handle or the wake event. 1: handle ready; 0: woken (look at the
// records again); -1: the wait failed.
int AwaitHandle(HANDLE handle) {
  HANDLE handles[2] = {handle, gWake};
  DWORD count = gWake != nullptr ? 2 : 1;
  DWORD result = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
  if (result == WAIT_OBJECT_0) return 1;
  if (result == WAIT_OBJECT_0 + 1) return 0;
  return -1;
}

void OpenConsole() {
  if (gConsoleTried) return;
  gConsoleTried = true;
  gConsoleIn = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (gConsoleIn != INVALID_HANDLE_VALUE && !IsConsoleHandle(gConsoleIn)) {
    CloseHandle(gConsoleIn);
    gConsoleIn = INVALID_HANDLE_VALUE;
  }
  gConsoleOut = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool ConsoleInterrupted() { return gBreak != 0 || gEndSignal != 0; }

HANDLE ConsoleOutput() {
  OpenConsole();
  return gConsoleOut;
}

namespace {

HANDLE ConsoleInput() {
  if (gNoTerminal) return INVALID_HANDLE_VALUE;
  OpenConsole();
  return gConsoleIn;
}

}  // namespace

// Sets the console's input mode, keeping the mode it had for RestoreConsole.
bool ChangeConsoleMode(HANDLE console, DWORD clear, DWORD set) {
  DWORD mode;
  if (!GetConsoleMode(console, &mode)) return false;
  gModeHandle = console;
  gSavedMode = mode;
  gModeChanged = true;
  SetConsoleMode(console, (mode & ~clear) | set);
  return true;
}

// Waits for the console's next input record and reads it. 1: a key event,
// in *key; 0: another record, or a wake-up with nothing read; -1: the
// console has gone.
int NextConsoleKeyEvent(HANDLE console, KEY_EVENT_RECORD* key) {
  int wait = AwaitHandle(console);
  if (wait == 0) return 0;
  INPUT_RECORD record;
  DWORD count = 0;
  if (wait < 0 || !ReadConsoleInputW(console, &record, 1, &count)) return -1;
  if (count != 1 || record.EventType != KEY_EVENT) return 0;
  *key = record.Event.KeyEvent;
  return 1;
}

namespace {

// Waits for a pipe to hold input or to end. A pipe that cannot be looked
// into (Wine's pipes from the host) counts as ready: its read waits.
bool AwaitPipe(HANDLE pipe) {
  for (;;) {
    if (ConsoleInterrupted()) return false;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      return true;
    }
    if (gWake != nullptr) {
      WaitForSingleObject(gWake, kPipePollMs);
    } else {
      Sleep(kPipePollMs);
    }
  }
}

void SetKeyWaiting() {
  AcquireSRWLockExclusive(&gKeyLock);
  gKeyWaiting = true;
  ReleaseSRWLockExclusive(&gKeyLock);
}

// Ends the key wait; true when a Ctrl-C came that the wait did not take.
bool EndKeyWaiting() {
  AcquireSRWLockExclusive(&gKeyLock);
  gKeyWaiting = false;
  bool left = gCtrlCKey;
  gCtrlCKey = false;
  ReleaseSRWLockExclusive(&gKeyLock);
  return left;
}

bool TakeCtrlCKey() {
  AcquireSRWLockExclusive(&gKeyLock);
  bool taken = gCtrlCKey;
  gCtrlCKey = false;
  ReleaseSRWLockExclusive(&gKeyLock);
  return taken;
}

}  // namespace

bool LineEndsInCrLf() { return true; }

bool InstallBreakHandler() {
  if (gWake == nullptr) gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (gWake == nullptr) return false;
  if (gMainThread == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMainThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  }
  return SetConsoleCtrlHandler(ControlHandler, TRUE) != 0;
}

bool BreakPending() { return gBreak != 0; }

void ClearBreak() { InterlockedExchange(&gBreak, 0); }

int PendingEndSignal() { return static_cast<int>(gEndSignal); }

bool WaitForInput(int stream) {
  if (ConsoleInterrupted()) return false;
  HANDLE handle = HandleOf(stream);
  if (IsConsoleHandle(handle)) return EditLine(handle, true);
  if (GetFileType(handle) == FILE_TYPE_PIPE) return AwaitPipe(handle);
  return true;
}

void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    // The lowest free number is fd itself: those below it are open.
    int null = _open("NUL", _O_RDWR | _O_BINARY);
    if (null >= 0 && null != fd) _close(null);
  }
}

const char* ErrorText(int error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "no space left on the device";
    case ERROR_FILE_TOO_LARGE:
      return "file too large";
    case ERROR_NOT_ENOUGH_QUOTA:
      return "disk quota exceeded";
    case ERROR_CRC:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
      return "input/output error";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return "nobody reads it any more";
    case ERROR_INVALID_NAME:
      return "not a name a file can have here";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "no such file or folder";
    case ERROR_DIRECTORY:
      return "a folder";
    case ERROR_ACCESS_DENIED:
      return "no permission";
    default:
      break;
  }
  static char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  // The system's text ends in its own line end and full stop.
  while (n > 0 &&
         (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.' || text[n - 1] == ' ')) {
    --n;
  }
  if (n == 0) return "error";
  text[n] = '\0';
  return text;
}

std::size_t ReadBytes(int stream, char* bytes, std::size_t count) {
  HANDLE handle = HandleOf(stream);
  if (IsConsoleHandle(handle)) {
    // A break here stays recorded for the next text; the line is awaited.
    EditLine(handle, false);
    return TakeTypedLine(bytes, count);
  }
  if (count > 0x40000000) count = 0x40000000;
  DWORD n = 0;
  if (!ReadFile(handle, bytes, static_cast<DWORD>(count), &n, nullptr)) return 0;
  return n;
}

IoResult WriteBytes(int stream, const char* bytes, std::size_t count, std::size_t* written,
                    int* error) {
  *written = 0;
  *error = 0;
  HANDLE handle = HandleOf(stream);
  // A pipe cannot be asked how much it takes at once: with nobody to read it
  // out, it gets nothing more.
  if (gNoWaiting && GetFileType(handle) == FILE_TYPE_PIPE) return IoResult::kGone;
  while (count > 0) {
    // Between two writes, a break or an end event that has come is handed
    // back: a long text gives way to it within one write.
    if (*written > 0 && ConsoleInterrupted()) return IoResult::kInterrupted;
    DWORD chunk = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
    DWORD n = 0;
    SetWriting(true);
    const BOOL wrote = WriteFile(handle, bytes, chunk, &n, nullptr);
    const DWORD failure = wrote ? 0 : GetLastError();
    SetWriting(false);
    if (!wrote && failure == ERROR_OPERATION_ABORTED) {
      // Cut short by a break or an end event (CutWriteShort).
      *written += n;
      if (ConsoleInterrupted()) return IoResult::kInterrupted;
      bytes += n;
      count -= n;
      continue;
    }
    if (!wrote) {
      *error = static_cast<int>(failure);
      // A pipe whose reader has closed it, or has gone before it connected.
      return *error == ERROR_BROKEN_PIPE || *error == ERROR_NO_DATA ||
                     *error == ERROR_PIPE_NOT_CONNECTED
                 ? IoResult::kGone
                 : IoResult::kFailed;
    }
    if (n == 0) {
      *error = ERROR_WRITE_FAULT;
      return IoResult::kFailed;
    }
    bytes += n;
    *written += n;
    count -= n;
  }
  return IoResult::kDone;
}

namespace {

// A C runtime descriptor over a file handle just opened; -1, the handle
// closed, when none can be had.
int StreamOfHandle(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

bool IsDeviceName(const char* name) {
  const char* base = name;
  for (const char* at = name; *at != '\0'; ++at) {
    if (*at == '/' || *at == '\\' || *at == ':') base = at + 1;
  }
  char stem[8];
  std::size_t len = 0;
  for (; base[len] != '\0' && base[len] != '.' && base[len] != ':'; ++len) {
    if (len == sizeof stem - 1) return false;
    char c = base[len];
    stem[len] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  while (len > 0 && stem[len - 1] == ' ') --len;
  stem[len] = '\0';
  static const char* const kDevices[] = {"NUL", "CON", "PRN", "AUX"};
  for (const char* device : kDevices) {
    if (std::strcmp(stem, device) == 0) return true;
  }
  return len == 4 && (std::strncmp(stem, "COM", 3) == 0 || std::strncmp(stem, "LPT", 3) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

namespace {

IoResult OpenedOrNot(const char* name, int fd, int* stream, int* error) {
  *stream = fd;
  if (fd >= 0) return IoResult::kDone;
  *error = static_cast<int>(GetLastError());
  // A folder is refused as access denied: told as what it is.
  if (*error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *error = ERROR_DIRECTORY;
    }
  }
  return *error == ERROR_SHARING_VIOLATION || *error == ERROR_LOCK_VIOLATION ? IoResult::kHeld
                                                                             : IoResult::kFailed;
}

}  // namespace

IoResult OpenForReading(const char* name, int* stream, int* error) {
  // Without backup semantics a directory does not open: it is not readable.
  return OpenedOrNot(name,
                     StreamOfHandle(CreateFileA(name, GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                                    _O_RDONLY),
                     stream, error);
}

IoResult OpenForWriting(const char* name, int* stream, int* error, bool* created) {
  // Shared for reading only: a second run that opens the file for writing
  // is refused (kHeld) instead of writing between this one's lines.
  HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  *created = handle != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
  return OpenedOrNot(name, StreamOfHandle(handle, _O_WRONLY), stream, error);
}

bool EmptyFile(int stream, int* error) { return TruncateFile(stream, 0, error); }

bool TruncateFile(int stream, unsigned long long size, int* error) {
  if (!IsRegularFile(stream)) return true;
  HANDLE handle = HandleOf(stream);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  return true;
}

bool CloseFile(int stream, int* error) {
  if (stream < 0) return true;
  if (_close(stream) != 0) {
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  return true;
}

namespace {

// A handle's file information, and whether it is a regular file: a file on
// a disk that is no folder.
bool InformationOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

bool IsRegularHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileType(handle) == FILE_TYPE_DISK && InformationOf(handle, info) &&
         (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileIdentity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool IdentityOfName(const char* name, FileIdentity* identity) {
  // No access asked for: the open does not meet another's share mode.
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = IsRegularHandle(handle, &info);
  CloseHandle(handle);
  if (known) *identity = IdentityOfInformation(info);
  return known;
}

bool IdentityOf(int stream, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!InformationOf(HandleOf(stream), &info)) return false;
  *identity = IdentityOfInformation(info);
  return true;
}

void RemoveFile(const char* name) { DeleteFileA(name); }

bool IsRegularFile(int stream) {
  BY_HANDLE_FILE_INFORMATION info;
  return IsRegularHandle(HandleOf(stream), &info);
}

bool SizeOfFile(int stream, unsigned long long* size) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsRegularHandle(HandleOf(stream), &info)) return false;
  *size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

bool IsDevice(int stream) { return GetFileType(HandleOf(stream)) == FILE_TYPE_CHAR; }

// The program holds no file of its own open: its break handling waits on an
// event, not a pipe.
bool IsOwnFile(const FileIdentity&) { return false; }

bool KeyboardAvailable() { return ConsoleInput() != INVALID_HANDLE_VALUE; }

void StopWaitingForReaders() { gNoWaiting = true; }

// GetFileType calls both a console and NUL a character device; only a
// console has a console mode.
bool IsConsole(int stream) { return IsConsoleHandle(HandleOf(stream)); }

KeyEvent ReadConsoleKey(int* code) {
  *code = 0;
  HANDLE console = ConsoleInput();
  if (console == INVALID_HANDLE_VALUE) return KeyEvent::kNoTerminal;
  // Processed input off: Ctrl-C arrives as a key. Keys typed before the
  // question stay in the console's buffer and answer it. The wait is on
  // before the mode changes, so that a console showing processed input off
  // takes Ctrl-C as the key, whichever way the console delivers it.
  SetKeyWaiting();
  if (!ChangeConsoleMode(console, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT,
                         0)) {
    if (EndKeyWaiting()) InterlockedExchange(&gBreak, 1);
    return KeyEvent::kNoTerminal;
  }
  KeyEvent event = KeyEvent::kKey;
  for (;;) {
    if (gEndSignal != 0) {
      event = KeyEvent::kSignalled;
      break;
    }
    if (TakeCtrlCKey()) {
      *code = KeyCodeOfCharacter(kCharCtrlC);
      break;
    }
    if (gBreak != 0) {
      event = KeyEvent::kBreak;
      break;
    }
    KEY_EVENT_RECORD key;
    int got = NextConsoleKeyEvent(console, &key);
    if (got < 0) {
      event = KeyEvent::kEnded;
      break;
    }
    if (got == 0) continue;
    int pc = KeyCodeOfConsoleKey(
        {key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.UnicodeChar});
    if (pc == kNotAKeystroke) continue;
    *code = pc;
    break;
  }
  // A Ctrl-C that came after the key was read is a break, as at any other
  // moment.
  if (EndKeyWaiting()) InterlockedExchange(&gBreak, 1);
  if (gEndSignal != 0) event = KeyEvent::kSignalled;
  RestoreConsole();
  if (event == KeyEvent::kSignalled) *code = static_cast<int>(gEndSignal);
  return event;
}

void RestoreConsole() {
  if (!gModeChanged) return;
  gModeChanged = false;
  SetConsoleMode(gModeHandle, gSavedMode);
}

void UseNoTerminal() { gNoTerminal = true; }

void EndBySignal(int sig) {
  RestoreConsole();
  // TerminateProcess, not ExitProcess: the control handler's thread is held
  // inside the system's control routine, whose locks an orderly exit would
  // wait for. Everything of ours is written out and closed by now.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + sig));
  ExitProcess(static_cast<UINT>(128 + sig));
}
