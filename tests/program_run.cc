// The whole-program harness: fork, a pty as controlling terminal, pipes for
// the standard streams, and a poll loop that moves bytes both ways.
#include "tests/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
#if defined(__SANITIZE_ADDRESS__)
const bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kAddressSanitized = true;
#else
const bool kAddressSanitized = false;
#endif
#else
const bool kAddressSanitized = false;
#endif

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Shows control characters, so that a failure message tells a tab from
// blanks and shows where the line ends are.
std::string Visible(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += "\\n\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Appends what fd has to text; closes fd at its end.
void Drain(int* fd, std::string* text) {
  char bytes[4096];
  for (;;) {
    ssize_t n = read(*fd, bytes, sizeof bytes);
    if (n > 0) {
      text->append(bytes, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    CloseFd(fd);  // end of file, or an error that ends the stream alike
    return;
  }
}

// Writes what fd takes of pending, dropping it when fd is gone.
void Feed(int fd, std::string* pending) {
  while (!pending->empty()) {
    ssize_t n = write(fd, pending->data(), pending->size());
    if (n > 0) {
      pending->erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    pending->clear();  // the reader has gone (EPIPE)
    return;
  }
}

}  // namespace

bool SameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

bool operator==(const ExitStatus& a, const ExitStatus& b) {
  return a.kind == b.kind && (a.kind == ExitStatus::kTimedOut || a.value == b.value);
}

void PrintTo(const ExitStatus& status, std::ostream* os) {
  switch (status.kind) {
    case ExitStatus::kExited:
      *os << "exit status " << status.value;
      break;
    case ExitStatus::kSignalled:
      *os << "ended by signal " << status.value << " (" << strsignal(status.value) << ")";
      break;
    case ExitStatus::kTimedOut:
      *os << "still running at the deadline (killed)";
      break;
  }
}

ProgramRun::ProgramRun(Terminal terminal) : terminal_(terminal) {
  char pattern[] = "/tmp/biaschk-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder: " << strerror(errno);
  } else {
    folder_ = pattern;
  }
}

ProgramRun::~ProgramRun() {
  if (running_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(&master_);
  CloseFd(&slave_);
  CloseFd(&stdin_);
  CloseFd(&stdout_fd_);
  CloseFd(&stderr_fd_);
  CloseFd(&fifoIn_);
  CloseFd(&fifoOut_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void ProgramRun::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream file(folder_ + "/" + name, std::ios::binary);
  file << bytes;
  if (!file) ADD_FAILURE() << "cannot write " << name << " in the scratch folder";
}

void ProgramRun::MakeFolder(const std::string& name) const {
  if (mkdir((folder_ + "/" + name).c_str(), 0755) != 0) {
    ADD_FAILURE() << "cannot make folder " << name << ": " << strerror(errno);
  }
}

bool ProgramRun::FileExists(const std::string& name) const {
  struct stat st;
  return stat((folder_ + "/" + name).c_str(), &st) == 0;
}

std::string ProgramRun::ReadFile(const std::string& name) const {
  std::ifstream file(folder_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool ProgramRun::Start(const std::vector<std::string>& arguments) {
  if (folder_.empty() || pid_ >= 0) {
    ADD_FAILURE() << "the run has no scratch folder or was started before";
    return false;
  }
  // Built before the fork: the child only calls what is safe there.
  std::vector<char*> argv = {const_cast<char*>("biaschk")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child's environment, made before the fork: the child only execs.
  std::vector<std::string> changed;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool replaced = false;
    for (const std::string& change : child_.environment) {
      const std::string name = change.substr(0, change.find('='));
      replaced = replaced || variable.compare(0, name.size() + 1, name + "=") == 0;
    }
    if (!replaced) changed.push_back(variable);
  }
  for (const std::string& change : child_.environment) {
    if (change.find('=') != std::string::npos) changed.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& variable : changed) envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  // A write to the stdin pipe of a program that has ended must fail with
  // EPIPE, not end the test process.
  signal(SIGPIPE, SIG_IGN);

  if (terminal_ != Terminal::kNone) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << strerror(errno);
      return false;
    }
    SetCloseOnExec(master_);
    SetCloseOnExec(slave_);
    SetNonBlocking(master_);
    tcgetattr(slave_, &before_);
  }
  int in[2] = {-1, -1}, out[2], err[2];
  if ((terminal_ != Terminal::kStandardInput && pipe2(in, O_CLOEXEC) != 0) ||
      pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return false;
  }

  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    // The child: a session of its own, with the pty (if any) as its
    // controlling terminal and its process group in the foreground there,
    // so that Ctrl-C typed at the pty raises SIGINT in it.
    setsid();
    if (slave_ >= 0 && ioctl(slave_, TIOCSCTTY, 0) != 0) _exit(125);
    const std::string& folder = child_.workingFolder.empty() ? folder_ : child_.workingFolder;
    if (chdir(folder.c_str()) != 0) _exit(126);
    dup2(terminal_ == Terminal::kStandardInput ? slave_ : in[0], 0);
    dup2(terminal_ == Terminal::kConsole ? slave_ : out[1], 1);
    dup2(child_.standardErrorOnTerminal && slave_ >= 0 ? slave_ : err[1], 2);
    if (!child_.standardOutputFile.empty()) {
      int file = open(child_.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (file < 0 || dup2(file, 1) < 0) _exit(123);
      if (file != 1) close(file);
    }
    if (!child_.standardInputFile.empty()) {
      int file = open(child_.standardInputFile.c_str(), O_RDONLY);
      if (file < 0 || dup2(file, 0) < 0) _exit(123);
      if (file != 0) close(file);
    }
    if (child_.standardErrorFile == child_.standardOutputFile &&
        !child_.standardErrorFile.empty()) {
      if (dup2(1, 2) < 0) _exit(123);
    } else if (!child_.standardErrorFile.empty()) {
      int file = open(child_.standardErrorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (file < 0 || dup2(file, 2) < 0) _exit(123);
      if (file != 2) close(file);
    }
    // Whatever the test runner ignores or blocks, the program starts as from
    // a shell at a terminal.
    for (int sig :
         {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (child_.fileSizeLimit >= 0) {
      rlimit limit = {static_cast<rlim_t>(child_.fileSizeLimit),
                      static_cast<rlim_t>(child_.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    if (child_.memoryLimit >= 0 && !kAddressSanitized) {
      rlimit limit = {static_cast<rlim_t>(child_.memoryLimit),
                      static_cast<rlim_t>(child_.memoryLimit)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    if (child_.ignoreFileSizeSignal) signal(SIGXFSZ, SIG_IGN);
    if (child_.nonBlockingOutput) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    for (int fd : child_.closed) close(fd);
    // Nothing else of the harness's (or of what started it): the program
    // starts with the three standard descriptors only, as from a shell, so
    // that the descriptors it opens get the same numbers in every run.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execve(child_.executable.empty() ? BIASCHK_EXECUTABLE : child_.executable.c_str(), argv.data(),
           envp.data());
    _exit(127);
  }

  running_ = true;
  if (in[0] >= 0) close(in[0]);
  close(out[1]);
  close(err[1]);
  stdin_ = in[1];
  stdout_fd_ = out[0];
  stderr_fd_ = err[0];
  if (stdin_ >= 0) SetNonBlocking(stdin_);
  SetNonBlocking(stdout_fd_);
  SetNonBlocking(stderr_fd_);
  return true;
}

void ProgramRun::SendKeys(const std::string& bytes) {
  if (master_ < 0) {
    ADD_FAILURE() << "keys sent to a run without a terminal";
    return;
  }
  pendingKeys_ += bytes;
  Pump(0);
}

void ProgramRun::SendInput(const std::string& bytes) {
  if (terminal_ == Terminal::kStandardInput) {
    SendKeys(bytes);
    return;
  }
  if (closeInputWhenSent_) {
    ADD_FAILURE() << "input sent after standard input was closed";
    return;
  }
  pendingInput_ += bytes;
  Pump(0);
}

void ProgramRun::CloseInput() {
  if (terminal_ == Terminal::kStandardInput) {
    SendKeys(std::string(1, static_cast<char>(before_.c_cc[VEOF])));
    return;
  }
  closeInputWhenSent_ = true;
  Pump(0);
}

namespace {

// A FIFO in folder, made when missing and opened for reading and writing
// without waiting (as Linux allows), so that neither side's open waits and
// the FIFO never ends while it is held; -1 on failure.
int HeldFifo(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (mkfifo(path.c_str(), 0666) != 0 && errno != EEXIST) {
    ADD_FAILURE() << "cannot make FIFO " << name << ": " << strerror(errno);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ADD_FAILURE() << "cannot open FIFO " << name << ": " << strerror(errno);
  return fd;
}

// Appends to text what fd holds now, at most up to limit bytes in all.
void TakeUpTo(int fd, std::string* text, std::size_t limit) {
  char bytes[4096];
  while (text->size() < limit) {
    ssize_t got = read(fd, bytes, std::min(sizeof bytes, limit - text->size()));
    if (got > 0) {
      text->append(bytes, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // nothing there now (the FIFO never ends while held)
    }
  }
}

}  // namespace

void ProgramRun::FeedFifo(const std::string& name, const std::string& bytes) {
  if (fifoIn_ < 0) fifoIn_ = HeldFifo(folder_, name);
  pendingFifo_ += bytes;
  Pump(0);
}

void ProgramRun::CloseFifoInput() {
  closeFifoWhenSent_ = true;
  Pump(0);
}

::testing::AssertionResult ProgramRun::WaitForFifoTaken(int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    int unread = 0;
    if (fifoIn_ >= 0 && pendingFifo_.empty() && ioctl(fifoIn_, FIONREAD, &unread) == 0 &&
        unread == 0) {
      return ::testing::AssertionSuccess();
    }
    if (NowMs() >= deadline || !running_ || fifoIn_ < 0) {
      return ::testing::AssertionFailure()
             << "the program did not read what the FIFO was fed "
             << (NowMs() >= deadline ? "in time" : "before it ended") << Tail(matched_);
    }
    // What the FIFO holds unread changes without an event to poll for: look
    // again every millisecond, moving the child's output meanwhile.
    Pump(1);
    Reap(false);
  }
}

void ProgramRun::ReadFifo(const std::string& name, std::size_t limit) {
  if (fifoOut_ < 0) fifoOut_ = HeldFifo(folder_, name);
  fifoLimit_ = limit;
}

void ProgramRun::SetFifoLimit(std::size_t limit) {
  fifoLimit_ = limit;
  Pump(0);
}

::testing::AssertionResult ProgramRun::WaitForFifo(std::size_t bytes, int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    if (fifoOutput_.size() >= bytes) return ::testing::AssertionSuccess();
    long long left = deadline - NowMs();
    if (left <= 0 || !running_ || fifoOut_ < 0) {
      return ::testing::AssertionFailure()
             << "the FIFO gave " << fifoOutput_.size() << " bytes, not " << bytes << ", "
             << (left <= 0 ? "in time" : "before the program ended") << Tail(matched_);
    }
    Pump(static_cast<int>(std::min(left, 10LL)));
    if (stdout_fd_ < 0 && stderr_fd_ < 0) Reap(false);
  }
}

void ProgramRun::Pump(int timeoutMs) {
  pollfd fds[6];
  int n = 0;
  const bool readOutput = stdout_fd_ >= 0 && !(holdOutput_ && running_);
  if (readOutput) fds[n++] = {stdout_fd_, POLLIN, 0};
  if (stderr_fd_ >= 0) fds[n++] = {stderr_fd_, POLLIN, 0};
  if (master_ >= 0) {
    fds[n++] = {master_, static_cast<short>(POLLIN | (pendingKeys_.empty() ? 0 : POLLOUT)), 0};
  }
  if (stdin_ >= 0 && !pendingInput_.empty()) fds[n++] = {stdin_, POLLOUT, 0};
  if (fifoIn_ >= 0 && !pendingFifo_.empty()) fds[n++] = {fifoIn_, POLLOUT, 0};
  const bool readFifo = fifoOut_ >= 0 && (!running_ || fifoOutput_.size() < fifoLimit_);
  if (readFifo) fds[n++] = {fifoOut_, POLLIN, 0};
  if (poll(fds, static_cast<nfds_t>(n), timeoutMs) < 0 && errno != EINTR) return;

  if (readOutput && outputLimit_ != std::string::npos) {
    // Only up to the limit, then the pipe is closed with whatever is left.
    char bytes[4096];
    while (stdout_fd_ >= 0 && stdout_.size() < outputLimit_) {
      ssize_t got = read(stdout_fd_, bytes, std::min(sizeof bytes, outputLimit_ - stdout_.size()));
      if (got > 0) {
        stdout_.append(bytes, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        if (got == 0 || errno != EAGAIN) CloseFd(&stdout_fd_);
        break;
      }
    }
    if (stdout_.size() >= outputLimit_) CloseFd(&stdout_fd_);
  }
  if (readOutput && stdout_fd_ >= 0) Drain(&stdout_fd_, &stdout_);
  if (stderr_fd_ >= 0) Drain(&stderr_fd_, &stderr_);
  if (master_ >= 0) {
    // The master never ends while the harness holds the slave open; its
    // errors are only "nothing there yet".
    char bytes[4096];
    ssize_t got;
    while ((got = read(master_, bytes, sizeof bytes)) > 0) {
      terminalOutput_.append(bytes, static_cast<std::size_t>(got));
    }
    Feed(master_, &pendingKeys_);
  }
  if (stdin_ >= 0) {
    Feed(stdin_, &pendingInput_);
    if (closeInputWhenSent_ && pendingInput_.empty()) CloseFd(&stdin_);
  }
  if (fifoIn_ >= 0) {
    Feed(fifoIn_, &pendingFifo_);
    if (closeFifoWhenSent_ && pendingFifo_.empty()) CloseFd(&fifoIn_);
  }
  if (readFifo) TakeUpTo(fifoOut_, &fifoOutput_, running_ ? fifoLimit_ : std::string::npos);
}

::testing::AssertionResult ProgramRun::WaitForOutput(const std::string& text, int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    std::size_t at = stdout_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return ::testing::AssertionSuccess();
    }
    long long left = deadline - NowMs();
    if (stdout_fd_ < 0 || left <= 0) {
      return ::testing::AssertionFailure()
             << "standard output did not show \"" << Visible(text) << "\" "
             << (stdout_fd_ < 0 ? "before it ended" : "in time") << Tail(matched_);
    }
    Pump(static_cast<int>(left));
  }
}

::testing::AssertionResult ProgramRun::WaitForTerminalOutput(const std::string& text,
                                                             int timeoutMs) {
  if (master_ < 0) return ::testing::AssertionFailure() << "the run has no terminal";
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    std::size_t at = terminalOutput_.find(text, terminalMatched_);
    if (at != std::string::npos) {
      terminalMatched_ = at + text.size();
      return ::testing::AssertionSuccess();
    }
    long long left = deadline - NowMs();
    if (!running_ || left <= 0) {
      if (!running_) Pump(0);
      if (terminalOutput_.find(text, terminalMatched_) != std::string::npos) continue;
      return ::testing::AssertionFailure()
             << "the terminal did not show \"" << Visible(text) << "\" "
             << (running_ ? "in time" : "before the program ended") << "; it showed:\n"
             << Visible(terminalOutput_.substr(terminalMatched_)) << Tail(matched_);
    }
    Pump(static_cast<int>(std::min(left, 10LL)));
    Reap(false);
  }
}

::testing::AssertionResult ProgramRun::WaitForKeyRead(int timeoutMs) {
  if (slave_ < 0) return ::testing::AssertionFailure() << "the run has no terminal";
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    if ((CurrentSettings().c_lflag & ICANON) == 0) return ::testing::AssertionSuccess();
    if (NowMs() >= deadline || (stdout_fd_ < 0 && stderr_fd_ < 0)) {
      return ::testing::AssertionFailure()
             << "the program did not start a key read at its terminal "
             << (NowMs() >= deadline ? "in time" : "before it ended") << Tail(matched_);
    }
    // The terminal's mode changes without an event to poll for: look again
    // every millisecond, moving the child's output meanwhile.
    Pump(1);
  }
}

::testing::AssertionResult ProgramRun::WaitForKeysTaken(int timeoutMs) {
  if (slave_ < 0) return ::testing::AssertionFailure() << "the run has no terminal";
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    int unread = 0;
    if (pendingKeys_.empty() && ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0) {
      return ::testing::AssertionSuccess();
    }
    if (NowMs() >= deadline || (stdout_fd_ < 0 && stderr_fd_ < 0)) {
      return ::testing::AssertionFailure()
             << "the program did not read the keys sent "
             << (NowMs() >= deadline ? "in time" : "before it ended") << Tail(matched_);
    }
    Pump(1);
  }
}

void ProgramRun::CloseOutputAfter(std::size_t bytes) {
  outputLimit_ = bytes;
  Pump(0);
}

void ProgramRun::HoldOutput() { holdOutput_ = true; }

void ProgramRun::Signal(int sig) {
  if (running_) kill(pid_, sig);
}

void ProgramRun::Reap(bool block) {
  int status;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    running_ = false;
    status_ = status;
  }
}

ExitStatus ProgramRun::Finish(int timeoutMs) {
  if (pid_ < 0) {
    ADD_FAILURE() << "Finish on a run that was not started";
    return {ExitStatus::kTimedOut, 0};
  }
  long long deadline = NowMs() + timeoutMs;
  bool timedOut = false;
  while (running_) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      timedOut = true;
      kill(pid_, SIGKILL);
      Reap(true);
      break;
    }
    // Until both output pipes end, poll wakes on them; after that the child
    // is about to be reaped, and short rounds wait for it.
    bool open = (stdout_fd_ >= 0 && !holdOutput_) || stderr_fd_ >= 0;
    Pump(static_cast<int>(open ? left : std::min(left, 10LL)));
    if (!open) Reap(false);
  }
  for (int i = 0; i < 100 && (stdout_fd_ >= 0 || stderr_fd_ >= 0); ++i) Pump(10);
  Pump(0);  // the terminal's last echo
  if (timedOut) {
    ADD_FAILURE() << "the program did not end within " << timeoutMs << " ms" << Tail(matched_);
    return {ExitStatus::kTimedOut, 0};
  }
  if (WIFSIGNALED(status_)) return ExitStatus::Signalled(WTERMSIG(status_));
  return ExitStatus::Exited(WEXITSTATUS(status_));
}

termios ProgramRun::CurrentSettings() const {
  termios now = {};
  if (slave_ >= 0) tcgetattr(slave_, &now);
  return now;
}

std::string ProgramRun::Tail(std::size_t from) const {
  const std::size_t kShown = 600;
  from = std::max(from, stdout_.size() > kShown ? stdout_.size() - kShown : 0);
  std::string shown = "\n--- standard output, from the last text waited for:\n" +
                      Visible(stdout_.substr(std::min(from, stdout_.size())));
  if (!stderr_.empty()) shown += "\n--- standard error:\n" + Visible(stderr_);
  return shown;
}
