// POSIX side of the platform layer: descriptors, the controlling terminal,
// signals.
//
// Signals never do work in their handlers here. SIGINT sets a flag and writes
// a byte to a self-pipe; every wait in the program polls that pipe beside its
// own descriptor, so a break that lands just before a wait begins still wakes
// it. The signals that end a process from outside (SIGTERM, SIGHUP, SIGQUIT
// and their kind) are recorded the same way for the whole run: the text layer
// looks at the record at every text and every wait, writes out the output
// file and the console, and then the process ends by the same signal, so the
// parent sees what ended it. SIGPIPE is ignored: a console that has gone away
// makes its writes fail, and the run goes on to its end with the output file
// whole.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <string.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keycodes.h"
#include "platform/terminal_keys.h"

// The calls on the run's own files and streams. A test build
// (BIASCHK_FAULTS) can make any one of them fail: platform/faults.h. The
// program itself calls the system directly.
#ifdef BIASCHK_FAULTS
#include "platform/faults.h"
#else
namespace {
inline ssize_t SystemWrite(int fd, const void* bytes, std::size_t count) {
  return write(fd, bytes, count);
}
inline int SystemOpen(const char* name, int flags, mode_t mode) { return open(name, flags, mode); }
inline int SystemClose(int fd) { return close(fd); }
inline int SystemTruncate(int fd, off_t size) { return ftruncate(fd, size); }
}  // namespace
#endif

namespace {

volatile sig_atomic_t gBreak = 0;
volatile sig_atomic_t gEndSignal = 0;
// Writes to consoles and pipes no longer wait (StopWaitingForReaders).
bool gNoWaiting = false;
int gWakeRead = -1;
int gWakeWrite = -1;

// How long the rest of an escape sequence may take to arrive after the Esc
// byte: a terminal sends a key's sequence in one go, a person cannot press
// two keys this fast.
const int kEscapeWaitMs = 50;

// The longest escape sequence read as one key.
const int kMaxKeyBytes = 16;

// The most one write takes: a text of hundreds of megabytes (a page) is
// written in pieces, each soon done.
const std::size_t kWriteChunk = 1 << 20;

// Signals whose default action ends the process and that may come from
// outside at any moment (kill, a closed terminal, a timer).
const int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

int gTerminal = -1;
bool gTerminalTried = false;
bool gNoTerminal = false;

// The terminal's settings while a key read holds it raw, to be put back.
termios gSavedSettings;
bool gRaw = false;

void Wake() {
  if (gWakeWrite >= 0) {
    char byte = 1;
    ssize_t ignored = write(gWakeWrite, &byte, 1);
    (void)ignored;
  }
}

void BreakHandler(int) {
  int saved = errno;
  gBreak = 1;
  Wake();
  errno = saved;
}

void EndSignalHandler(int sig) {
  int saved = errno;
  gEndSignal = sig;
  Wake();
  errno = saved;
}

// The console or pipe whose write was cut short because the process is to
// end; -1 while none has been.
int gCutShort = -1;

// Whether stream takes a write now without waiting.
bool WritableNow(int stream) {
  pollfd ready = {stream, POLLOUT, 0};
  for (;;) {
    int n = poll(&ready, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && (ready.revents & POLLOUT) != 0 &&
           (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
  }
}

void DrainWake() {
  char bytes[64];
  while (gWakeRead >= 0 && read(gWakeRead, bytes, sizeof bytes) > 0) {
  }
}

bool MakeWakePipe() {
  if (gWakeRead >= 0) return true;
  int fds[2];
  if (pipe(fds) != 0) return false;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  return true;
}

// The end signals are caught without SA_RESTART, so that a write blocked on
// a console nobody reads gives way to them.
void CatchEndSignals() {
  struct sigaction catcher = {};
  catcher.sa_handler = EndSignalHandler;
  sigemptyset(&catcher.sa_mask);
  for (int sig : kEndSignals) {
    // Only a signal left at its default action is caught: one the parent
    // ignores (nohup) stays ignored, and one that a host process already
    // handles (a test harness's timer) stays its own.
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
        before.sa_handler != SIG_DFL) {
      continue;
    }
    sigaction(sig, &catcher, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

int Terminal() {
  if (gNoTerminal) return -1;
  if (!gTerminalTried) {
    gTerminalTried = true;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios probe;
    if (fd >= 0 && tcgetattr(fd, &probe) != 0) {
      close(fd);
      fd = -1;
    }
    gTerminal = fd;
  }
  return gTerminal;
}

// Waits up to timeoutMs (-1: without limit) for fd or the wake pipe.
// 1: fd ready; 0: timed out; -1: a break or an end signal is pending.
int Await(int fd, int timeoutMs) {
  for (;;) {
    if (gEndSignal != 0 || gBreak != 0) return -1;
    pollfd fds[2] = {{fd, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    int n = poll(fds, gWakeRead >= 0 ? 2 : 1, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 1;  // let the read itself report the trouble
    }
    if (n == 0) return 0;
    if (fds[1].revents != 0) DrainWake();
    if (gEndSignal != 0 || gBreak != 0) return -1;
    if (fds[0].revents != 0) return 1;
  }
}

// Reads one more byte of a key already begun, if it comes in time.
bool NextKeyByte(int fd, unsigned char* byte) {
  if (Await(fd, kEscapeWaitMs) != 1) return false;
  return read(fd, byte, 1) == 1;
}

// After the first byte of a key, takes the rest of its sequence: an escape
// sequence (CSI "ESC [ ... final", SS3 "ESC O x", the Linux console's
// "ESC [ [ x", or Alt with a key, "ESC x") or the continuation bytes of a
// UTF-8 character.
void ReadRestOfKey(int fd, unsigned char* keys, int* count) {
  unsigned char byte;
  if (keys[0] == kCharEsc) {
    if (!NextKeyByte(fd, &byte)) return;  // a lone Esc
    keys[(*count)++] = byte;
    if (byte == 'O') {
      if (NextKeyByte(fd, &byte)) keys[(*count)++] = byte;
    } else if (byte == '[') {
      while (*count < kMaxKeyBytes && NextKeyByte(fd, &byte)) {
        keys[(*count)++] = byte;
        bool linuxConsoleF = *count == 3 && byte == '[';
        if (byte >= 0x40 && byte <= 0x7e && !linuxConsoleF) break;
      }
    }
    return;
  }
  int more = keys[0] >= 0xf0 ? 3 : keys[0] >= 0xe0 ? 2 : keys[0] >= 0xc0 ? 1 : 0;
  while (more-- > 0 && NextKeyByte(fd, &byte)) keys[(*count)++] = byte;
}

}  // namespace

bool LineEndsInCrLf() { return false; }

bool InstallBreakHandler() {
  if (!MakeWakePipe()) return false;
  struct sigaction action = {};
  action.sa_handler = BreakHandler;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART: a write or an open that blocks gives way to the
  // break, so that the question comes at once.
  action.sa_flags = 0;
  if (sigaction(SIGINT, &action, nullptr) != 0) return false;
  // A file grown past its size limit is a failed write that the run
  // reports, not the end of the process with the last buffer lost.
  signal(SIGXFSZ, SIG_IGN);
  CatchEndSignals();
  return true;
}

bool BreakPending() { return gBreak != 0; }

void ClearBreak() {
  gBreak = 0;
  DrainWake();
}

int PendingEndSignal() { return gEndSignal; }

bool WaitForInput(int stream) { return Await(stream, -1) == 1; }

void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is fd itself: those below it are open.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

const char* ErrorText(int error) {
  switch (error) {
    case ENOSPC:
      return "no space left on the device";
    case EFBIG:
      return "file too large";
#ifdef EDQUOT
    case EDQUOT:
      return "disk quota exceeded";
#endif
    case EIO:
      return "input/output error";
    case EPIPE:
      return "nobody reads it any more";
    case ENOENT:
    case ENOTDIR:
      return "no such file or folder";
    case EISDIR:
      return "a folder";
    case EACCES:
    case EPERM:
      return "no permission";
    default:
      return strerror(error);
  }
}

std::size_t ReadBytes(int stream, char* bytes, std::size_t count) {
  for (;;) {
    ssize_t n = read(stream, bytes, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

IoResult WriteBytes(int stream, const char* bytes, std::size_t count, std::size_t* written,
                    int* error) {
  *written = 0;
  *error = 0;
  while (count > 0) {
    // Between two writes, a break or an end signal that has come is handed
    // back: a long text, to a file or to a pipe read slowly, gives way to it
    // within one write.
    if (*written > 0 && (gBreak != 0 || gEndSignal != 0)) return IoResult::kInterrupted;
    std::size_t chunk = count > kWriteChunk ? kWriteChunk : count;
    if ((gEndSignal != 0 || gNoWaiting) && !IsRegularFile(stream)) {
      // The process is to end: a console or pipe that nobody reads must not
      // hold it up, and the signal that would cut a blocked write short has
      // come already. Such a stream gets only what it takes at once, no more
      // than PIPE_BUF bytes after poll says it has room; once it has had to
      // be cut short, nothing more, so that what it got is a prefix of the
      // run's text, without a hole. A file is always written out whole.
      if (stream == gCutShort || !WritableNow(stream)) {
        gCutShort = stream;
        return IoResult::kGone;
      }
      if (chunk > PIPE_BUF) chunk = PIPE_BUF;
    }
    ssize_t n = SystemWrite(stream, bytes, chunk);
    if (n < 0) {
      if (errno == EINTR) {
        // The break or end signal that cut the write short is the caller's
        // to take up; any other signal only interrupted it.
        if (gBreak != 0 || gEndSignal != 0) return IoResult::kInterrupted;
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking stream that is full: wait until it has room.
        pollfd room[2] = {{stream, POLLOUT, 0}, {gWakeRead, POLLIN, 0}};
        int ready = poll(room, gWakeRead >= 0 ? 2 : 1, -1);
        if (ready > 0 && room[1].revents != 0) DrainWake();
        if (gBreak != 0 || gEndSignal != 0) return IoResult::kInterrupted;
        continue;
      }
      *error = errno;
      return errno == EPIPE ? IoResult::kGone : IoResult::kFailed;
    }
    bytes += n;
    *written += static_cast<std::size_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return IoResult::kDone;
}

namespace {

// An open that may block (a FIFO without its other side) and that a break
// or an end signal must be able to cut short.
IoResult OpenStream(const char* name, int flags, int* stream, int* error) {
  *stream = -1;
  for (;;) {
    int fd = SystemOpen(name, flags | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *stream = fd;
      return IoResult::kDone;
    }
    if (errno == EINTR) {
      if (gBreak != 0 || gEndSignal != 0) return IoResult::kInterrupted;
      continue;
    }
    *error = errno;
    return IoResult::kFailed;
  }
}

}  // namespace

IoResult OpenForReading(const char* name, int* stream, int* error) {
  IoResult result = OpenStream(name, O_RDONLY, stream, error);
  if (result != IoResult::kDone) return result;
  struct stat st;
  if (fstat(*stream, &st) != 0 || S_ISDIR(st.st_mode)) {
    *error = EISDIR;
    close(*stream);
    *stream = -1;
    return IoResult::kFailed;
  }
  return IoResult::kDone;
}

IoResult OpenForWriting(const char* name, int* stream, int* error, bool* created) {
  // Made anew, or else the file that is there. A name that stops being there
  // between the two opens (or a link to no file) is made in the end, and not
  // counted as made: what is removed again is only ever a file this run has
  // certainly made.
  *created = false;
  IoResult result = OpenStream(name, O_WRONLY | O_CREAT | O_EXCL, stream, error);
  if (result == IoResult::kDone) {
    *created = true;
  } else if (result == IoResult::kFailed && *error == EEXIST) {
    result = OpenStream(name, O_WRONLY | O_CREAT, stream, error);
  }
  if (result != IoResult::kDone) return result;
  // An advisory lock that every run takes: a second run on the same file is
  // told, rather than writing between the first one's lines. A file system
  // without locks does not stop the run.
  // Only a regular file: a device such as /dev/null serves any number of
  // runs at once.
  if (IsRegularFile(*stream) && flock(*stream, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(*stream);
    *stream = -1;
    return IoResult::kHeld;
  }
  return IoResult::kDone;
}

bool EmptyFile(int stream, int* error) {
  // A file that is empty already is left alone: truncating it would change
  // nothing but would make ext4 write the file out when it is closed (its
  // guard for files rewritten in place), at a cost of about a millisecond.
  struct stat st;
  if (fstat(stream, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) return true;
  return TruncateFile(stream, 0, error);
}

bool TruncateFile(int stream, unsigned long long size, int* error) {
  if (!IsRegularFile(stream)) return true;
  while (SystemTruncate(stream, static_cast<off_t>(size)) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    return false;
  }
  // Later writes go on from the new end.
  if (lseek(stream, static_cast<off_t>(size), SEEK_SET) < 0) {
    *error = errno;
    return false;
  }
  return true;
}

bool CloseFile(int stream, int* error) {
  if (stream < 0) return true;
  // Not retried on EINTR: the descriptor is gone either way on Linux.
  if (SystemClose(stream) != 0 && errno != EINTR) {
    *error = errno;
    return false;
  }
  return true;
}

void RemoveFile(const char* name) { unlink(name); }

bool IsRegularFile(int stream) {
  struct stat st;
  return fstat(stream, &st) == 0 && S_ISREG(st.st_mode);
}

bool SizeOfFile(int stream, unsigned long long* size) {
  struct stat st;
  if (fstat(stream, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<unsigned long long>(st.st_size);
  return true;
}

bool IsDevice(int stream) {
  struct stat st;
  return fstat(stream, &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsDeviceName(const char*) { return false; }

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

}  // namespace

bool IdentityOfName(const char* name, FileIdentity* identity) {
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *identity = IdentityOfStat(st);
  return true;
}

bool IdentityOf(int stream, FileIdentity* identity) {
  struct stat st;
  if (fstat(stream, &st) != 0) return false;
  *identity = IdentityOfStat(st);
  return true;
}

bool IsOwnFile(const FileIdentity& identity) {
  FileIdentity own;
  return gWakeRead >= 0 && IdentityOf(gWakeRead, &own) && own.volume == identity.volume &&
         own.file == identity.file;
}

bool IsConsole(int stream) { return isatty(stream) == 1; }

bool KeyboardAvailable() { return Terminal() >= 0; }

void StopWaitingForReaders() { gNoWaiting = true; }

KeyEvent ReadConsoleKey(int* code) {
  *code = 0;
  int fd = Terminal();
  if (fd < 0) return KeyEvent::kNoTerminal;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) return KeyEvent::kNoTerminal;

  // Raw for one key: no line editing, no echo, Ctrl-C and Ctrl-\ as plain
  // keys, Enter as CR and Ctrl-S/Ctrl-Q as keys. TCSANOW, not TCSAFLUSH:
  // keys typed before the question are answers to it and must not be lost.
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gSavedSettings = saved;
  gRaw = true;
  tcsetattr(fd, TCSANOW, &raw);

  KeyEvent event = KeyEvent::kKey;
  for (;;) {
    int ready = Await(fd, -1);
    if (ready < 0) {
      event = gEndSignal != 0 ? KeyEvent::kSignalled : KeyEvent::kBreak;
      break;
    }
    unsigned char keys[kMaxKeyBytes];
    ssize_t n = read(fd, keys, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n != 1) {
      event = KeyEvent::kEnded;
      break;
    }
    int count = 1;
    ReadRestOfKey(fd, keys, &count);
    *code = KeyCodeOf(keys, count);
    // A break that came while the rest of the key was read leaves its record
    // for the caller; the key itself is complete.
    break;
  }

  if (gEndSignal != 0) event = KeyEvent::kSignalled;
  RestoreConsole();
  if (event == KeyEvent::kSignalled) *code = gEndSignal;
  return event;
}

void RestoreConsole() {
  if (!gRaw) return;
  gRaw = false;
  tcsetattr(gTerminal, TCSANOW, &gSavedSettings);
}

void UseNoTerminal() { gNoTerminal = true; }

void EndBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}
