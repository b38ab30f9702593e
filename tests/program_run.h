// Runs the built biaschk program as a person at a terminal would, for tests
// that look at the whole run: its console output byte for byte, its output
// file, its exit status and what it leaves of the terminal's settings.
//
// Each run gets a scratch folder of its own as its working directory and, by
// default, a pseudo-terminal as its controlling terminal, so that the
// program's key reads (which open /dev/tty) take the keys a test sends with
// SendKeys. Standard input is a pipe carrying the answers, unless the run is
// made with Terminal::kStandardInput, where standard input is the terminal
// itself. Standard output and standard error are pipes read by the harness.
//
// No threads: every step pumps the child's descriptors with poll, draining
// the terminal's echo so the program never blocks on it. Every wait has a
// deadline, so a program that stops answering fails its test instead of
// hanging it.
#ifndef BIASCHK_TESTS_PROGRAM_RUN_H_
#define BIASCHK_TESTS_PROGRAM_RUN_H_

#include <sys/types.h>
#include <termios.h>

#include <iosfwd>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// How the child sees its terminal.
enum class Terminal {
  kKeyboard,  // a pty is the controlling terminal; stdin is a pipe
  kStandardInput,  // a pty is the controlling terminal and also stdin
  kConsole,  // a pty is the controlling terminal and also stdout;
             // what the program prints is in TerminalOutput()
  kNone,  // no controlling terminal at all; stdin is a pipe
};

// How a run ended.
struct ExitStatus {
  enum Kind { kExited, kSignalled, kTimedOut };
  Kind kind;
  int value;  // the exit code, or the terminating signal

  static ExitStatus Exited(int code) { return {kExited, code}; }
  static ExitStatus Signalled(int sig) { return {kSignalled, sig}; }
};
bool operator==(const ExitStatus& a, const ExitStatus& b);
void PrintTo(const ExitStatus& status, std::ostream* os);

// The default deadline of each wait.
constexpr int kWaitMs = 5000;

// Whether two terminal settings agree in every flag and control character.
bool SameTerminalSettings(const termios& a, const termios& b);

// How the child process starts beyond its terminal: faults that a test
// makes real.
struct ChildSetup {
  long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes; -1: as inherited
  // RLIMIT_AS in bytes; -1: as inherited. Not set for a program built with
  // AddressSanitizer (as the tests are, with the same flags), whose shadow
  // memory takes terabytes of address space: its results are checked, not
  // its memory.
  long long memoryLimit = -1;
  bool ignoreFileSizeSignal = false;  // SIGXFSZ ignored rather than default
  bool nonBlockingOutput = false;  // standard output set O_NONBLOCK
  std::vector<int> closed;  // standard descriptors closed at start
  std::string standardOutputFile;  // standard output opened on this path
  std::string standardInputFile;  // standard input opened on this path
  // Standard error appended to this path, as 2>> does; standard output's
  // own path: the very file standard output is open on, as 2>&1 does.
  std::string standardErrorFile;
  std::string workingFolder;  // the run's folder in place of its own
  // The program to run in place of biaschk (a test build of it).
  std::string executable;
  // Standard error on the pty as well (a run with a terminal): what the
  // program writes there is in TerminalOutput().
  bool standardErrorOnTerminal = false;
  // The environment as the harness's with these changes: "NAME=VALUE" sets
  // NAME, "NAME" alone removes it. A page is dated by default with one fixed
  // moment, so that the pages of two runs compare byte for byte whatever
  // second each starts in; a test of the date itself sets its own list.
  std::vector<std::string> environment = {"SOURCE_DATE_EPOCH=1700000000"};
};

class ProgramRun {
 public:
  explicit ProgramRun(Terminal terminal = Terminal::kKeyboard);
  ~ProgramRun();  // kills a child still running, removes the scratch folder
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The scratch folder, and files in it (before or after the run).
  const std::string& Folder() const { return folder_; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  void MakeFolder(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;  // "" when missing

  // What the child starts with; to be set before Start.
  ChildSetup& Child() { return child_; }

  // Starts the program with these command-line arguments; false (and a
  // test failure) when it cannot.
  bool Start(const std::vector<std::string>& arguments = {});

  // Bytes typed at the terminal: keys for the program's key reads, and, in
  // canonical mode, line input (Ctrl-C there raises SIGINT at once).
  void SendKeys(const std::string& bytes);
  // Bytes on standard input (with Terminal::kStandardInput: typed at the
  // terminal, like SendKeys).
  void SendInput(const std::string& bytes);
  // Ends standard input. With Terminal::kStandardInput this types the
  // terminal's end-of-file character, which ends input at a line start.
  void CloseInput();

  // Waits until standard output shows text after the place where the last
  // successful wait matched, and moves that place past it; so waiting twice
  // for the same text waits for two occurrences.
  ::testing::AssertionResult WaitForOutput(const std::string& text, int timeoutMs = kWaitMs);

  // The same for what the terminal shows (TerminalOutput), from its own
  // place.
  ::testing::AssertionResult WaitForTerminalOutput(const std::string& text,
                                                   int timeoutMs = kWaitMs);

  // Waits until the program holds the terminal in its key-read mode (line
  // editing off), so that a key sent now reaches the key read itself: in
  // line mode the terminal would turn Ctrl-C into SIGINT at once.
  ::testing::AssertionResult WaitForKeyRead(int timeoutMs = kWaitMs);

  // Waits until the program has read every key sent so far: the terminal
  // holds none of them unread.
  ::testing::AssertionResult WaitForKeysTaken(int timeoutMs = kWaitMs);

  // The console going away: once standard output has given this many bytes
  // (counted from the start), the harness closes its end of the pipe, and
  // the program's later writes find no reader.
  void CloseOutputAfter(std::size_t bytes);

  // A console that nobody reads: standard output is left in its pipe while
  // the program runs, so the program's writes block once the pipe is full.
  // What it holds is read once the program has ended.
  void HoldOutput();

  // A FIFO in the scratch folder that the test writes and the program reads
  // (a batch file, say): made when missing and held open by the harness for
  // reading and writing, so that the program's open of it never waits and
  // its input does not end while the test holds it, however fast the
  // program reads. The bytes go in as the program takes them; CloseFifoInput
  // ends its input once they are in. One such FIFO a run.
  void FeedFifo(const std::string& name, const std::string& bytes);
  void CloseFifoInput();
  // Waits until the program has read every byte fed to the FIFO so far: the
  // harness holds none of them back and the FIFO holds none unread.
  ::testing::AssertionResult WaitForFifoTaken(int timeoutMs = kWaitMs);

  // A FIFO in the scratch folder that the program writes and the test reads
  // (a page, a curve, a CSV file): made and held open by the harness, so
  // that the program's open of it never waits. While the program runs the
  // harness takes at most limit bytes of it, so that the program's write
  // waits there for as long as the test likes; the rest is taken once the
  // program has ended. One such FIFO a run.
  void ReadFifo(const std::string& name, std::size_t limit = std::string::npos);
  void SetFifoLimit(std::size_t limit);
  // Waits until the FIFO has given at least bytes bytes.
  ::testing::AssertionResult WaitForFifo(std::size_t bytes, int timeoutMs = kWaitMs);
  const std::string& FifoOutput() const { return fifoOutput_; }

  // The child's process id while it runs.
  pid_t Pid() const { return pid_; }

  // Sends a signal to the child.
  void Signal(int sig);

  // Waits for the child to end (killing it after the deadline) and collects
  // the rest of its output.
  ExitStatus Finish(int timeoutMs = kWaitMs);

  // Everything read so far: standard output, standard error, and what the
  // terminal showed (its echo).
  const std::string& Output() const { return stdout_; }
  const std::string& Errors() const { return stderr_; }
  const std::string& TerminalOutput() const { return terminalOutput_; }

  // The terminal's settings as the harness set them up before the start, and
  // as they are now (after Finish: as the program left them).
  const termios& SettingsBeforeStart() const { return before_; }
  termios CurrentSettings() const;

 private:
  // One round of poll over the child's descriptors: reads what is there,
  // writes what is pending. Waits at most timeoutMs for something to happen.
  void Pump(int timeoutMs);
  void Reap(bool block);
  // For failure messages: standard output from position from (at most its
  // last few hundred characters) and standard error.
  std::string Tail(std::size_t from) const;

  Terminal terminal_;
  ChildSetup child_;
  std::string folder_;
  pid_t pid_ = -1;
  bool running_ = false;
  int status_ = 0;
  int master_ = -1;  // the pty's master side: keys in, echo out
  int slave_ = -1;  // kept open for tcgetattr after the child has gone
  int stdin_ = -1;  // write end of the child's standard input (pipe mode)
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  bool closeInputWhenSent_ = false;
  std::size_t outputLimit_ = std::string::npos;
  bool holdOutput_ = false;
  int fifoIn_ = -1;
  bool closeFifoWhenSent_ = false;
  std::string pendingFifo_;
  int fifoOut_ = -1;
  std::size_t fifoLimit_ = std::string::npos;
  std::string fifoOutput_;
  std::string pendingKeys_;
  std::string pendingInput_;
  std::string stdout_;
  std::string stderr_;
  std::string terminalOutput_;
  std::size_t matched_ = 0;
  std::size_t terminalMatched_ = 0;
  termios before_ = {};
};

#endif  // BIASCHK_TESTS_PROGRAM_RUN_H_
