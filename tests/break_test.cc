// Whole-program tests of the break key: the built biaschk at a
// pseudo-terminal that is its controlling terminal, broken into by SIGINT
// (sent, or raised by Ctrl-C typed in line mode), with the question it asks,
// the keys that answer it and every way a run can end from there.
//
// The console of a run with a break must be the console of the same run
// without one, with the question put in where the break came. So each test
// first makes that run without a break and compares against it byte for
// byte; the texts of the run itself are checked by the other program tests.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kQuestion = "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
const std::string kOutputPrompt = "Output [biaschk] : ";
const std::string kExiting = "Exiting BiasChk...";
const char kEsc[] = "\x1b";
const char kCtrlC[] = "\x03";

// The test runs used throughout: Enter at the output prompt, a first test
// of 120/10/0/2 and Enter to go on, so that the second test's ns prompt
// waits; the break comes there. Then the second test, 240/20/1/3, and n.
const std::string kFirstAnswers = "\n120\n10\n0\n2\n\n";
const std::string kSecondAnswers = "240\n20\n1\n3\nn\n";
const std::string kWaitingPrompt = "[ns=120] : ";
const std::string kSecondEcho = "\n\tSupplier Sample Size: ns =240";
const std::string kSecondReport = "\n\n*****************\n\nBiasChk results for 240=ns";

// A long text shown in short: where two texts part, with a little of each.
std::string Around(const std::string& text, std::size_t at) {
  std::size_t from = at > 60 ? at - 60 : 0;
  std::string shown;
  for (unsigned char c : text.substr(from, 120)) {
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    }
  }
  return shown;
}

// EXPECT_EQ for texts too long to print whole on a failure.
::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure()
         << "texts of " << expected.size() << " and " << actual.size() << " bytes part at byte "
         << at << "\n  expected: ..." << Around(expected, at) << "\n  actual:   ..."
         << Around(actual, at);
}

// The harness waits for the key read to begin; this waits for it to end:
// the terminal back in line mode. Keys typed at a terminal that is also
// standard input must come after that, or the key read would take them.
::testing::AssertionResult WaitForLineMode(const ProgramRun& run) {
  for (int ms = 0; ms < kWaitMs; ++ms) {
    if ((run.CurrentSettings().c_lflag & ICANON) != 0) return ::testing::AssertionSuccess();
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return ::testing::AssertionFailure() << "the program did not end its key read";
}

::testing::AssertionResult SettingsKept(const ProgramRun& run) {
  if (SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the terminal's settings were not put back";
}

// A run without a break: the mode key, then all of standard input at once.
struct Reference {
  std::string console;
  std::string file;
};
Reference RunThrough(const std::string& key, const std::string& input,
                     const std::string& outfile = "biaschk.out", const std::string& batchFile = "",
                     const std::string& batchContent = "") {
  Reference ref;
  ProgramRun run;
  if (!batchFile.empty()) run.WriteFile(batchFile, batchContent);
  if (!run.Start()) return ref;
  EXPECT_TRUE(run.WaitForKeyRead());
  run.SendKeys(key);
  run.SendInput(input);
  run.CloseInput();
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  ref.console = run.Output();
  ref.file = run.ReadFile(outfile);
  return ref;
}

// The two-test run cut where the break comes: the console up to the waiting
// prompt and from there on, the output file up to the second report.
struct TwoTests {
  std::string consoleBefore;
  std::string consoleAfter;
  std::string fileBefore;
  std::string file;
};
TwoTests TwoTestRun() {
  Reference ref = RunThrough("k", kFirstAnswers + kSecondAnswers);
  std::size_t cut = ref.console.find(kWaitingPrompt);
  std::size_t fileCut = ref.file.find(kSecondReport);
  if (ref.console.compare(0, kBanner.size(), kBanner) != 0 || cut == std::string::npos ||
      ref.file.compare(0, kFileStart.size(), kFileStart) != 0 || fileCut == std::string::npos) {
    ADD_FAILURE() << "the run without a break is not the two-test run";
    return {};
  }
  cut += kWaitingPrompt.size();
  return {ref.console.substr(0, cut), ref.console.substr(cut), ref.file.substr(0, fileCut),
          ref.file};
}

// Starts a run and answers until the second test's ns prompt waits.
void RunToSecondTest(ProgramRun& run) {
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForKeyRead());
  run.SendKeys("k");
  ASSERT_TRUE(run.WaitForOutput(kOutputPrompt));
  run.SendInput(kFirstAnswers);
  ASSERT_TRUE(run.WaitForOutput(kWaitingPrompt));
}

// ---- A break at a prompt ------------------------------------------------------

// How a break reaches a prompt: SIGINT sent, or Ctrl-C typed at the terminal
// in line mode; with standard input a pipe or the terminal itself.
struct BreakWay {
  const char* name;
  Terminal terminal;
  bool typed;
};
const BreakWay kWays[] = {
    {"SentInputPipe", Terminal::kKeyboard, false},
    {"TypedInputPipe", Terminal::kKeyboard, true},
    {"SentInputTerminal", Terminal::kStandardInput, false},
    {"TypedInputTerminal", Terminal::kStandardInput, true},
};

void PrintTo(const BreakWay& way, std::ostream* os) { *os << way.name; }

void Break(ProgramRun& run, const BreakWay& way) {
  if (way.typed) {
    run.SendKeys(kCtrlC);
  } else {
    run.Signal(SIGINT);
  }
}

// Breaks at the waiting prompt and waits for the question's key read.
void BreakAndAsk(ProgramRun& run, const BreakWay& way) {
  Break(run, way);
  ASSERT_TRUE(run.WaitForOutput(kQuestion));
  ASSERT_TRUE(run.WaitForKeyRead());
}

class BreakAtPromptTest : public ::testing::TestWithParam<BreakWay> {};

TEST_P(BreakAtPromptTest, EscEndsTheRunWithTheReportsWrittenBefore) {
  const TwoTests expected = TwoTestRun();
  ProgramRun run(GetParam().terminal);
  ASSERT_NO_FATAL_FAILURE(RunToSecondTest(run));
  ASSERT_NO_FATAL_FAILURE(BreakAndAsk(run, GetParam()));
  run.SendKeys(kEsc);  // alone: Esc is told from an escape sequence by the silence after it
  EXPECT_EQ(ExitStatus::Exited(1), run.Finish());
  EXPECT_EQ(expected.consoleBefore + kQuestion, run.Output());
  EXPECT_EQ(std::string::npos, run.Output().find(kExiting));
  const std::string file = run.ReadFile("biaschk.out");
  EXPECT_EQ(expected.fileBefore, file);
  EXPECT_EQ(std::string::npos, file.find(kExiting));
  EXPECT_EQ("", run.Errors());
  EXPECT_TRUE(SettingsKept(run));
}

// Each break asks again, and each key other than Esc goes back to the same
// waiting prompt.
TEST_P(BreakAtPromptTest, TwoBreaksAskTwice) {
  const TwoTests expected = TwoTestRun();
  ProgramRun run(GetParam().terminal);
  ASSERT_NO_FATAL_FAILURE(RunToSecondTest(run));
  for (const char* key : {"x", "\r"}) {
    ASSERT_NO_FATAL_FAILURE(BreakAndAsk(run, GetParam()));
    run.SendKeys(key);
    ASSERT_TRUE(WaitForLineMode(run));
  }
  run.SendInput(kSecondAnswers);
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ(expected.consoleBefore + kQuestion + kQuestion + expected.consoleAfter, run.Output());
  EXPECT_EQ(expected.file, run.ReadFile("biaschk.out"));
  EXPECT_TRUE(SettingsKept(run));
}

std::string WayName(const ::testing::TestParamInfo<BreakWay>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Ways, BreakAtPromptTest, ::testing::ValuesIn(kWays), WayName);

// Keys that are not Esc, several of them beginning with the escape byte;
// null stands for another SIGINT sent while the question waits.
// A key whose first byte is taken alone: the rest comes a few milliseconds
// after the program has read it, as from a slow link (ssh, a serial line),
// and still belongs to the same key.
struct OtherKey {
  const char* name;
  const char* bytes;
  const char* rest = nullptr;
};
const OtherKey kOtherKeys[] = {
    {"Letter", "x"},  {"Enter", "\r"},   {"CtrlC", kCtrlC},      {"UpArrow", "\x1b[A"},
    {"F1", "\x1bOP"}, {"AltX", "\x1bx"}, {"SentBreak", nullptr}, {"UpArrowSlowLink", "\x1b", "[A"},
};
// Well within the wait that tells a lone Esc from the start of a sequence.
const int kSlowLinkGapMs = 5;

void PrintTo(const OtherKey& key, std::ostream* os) { *os << key.name; }

class BreakOtherKeyTest : public ::testing::TestWithParam<std::tuple<BreakWay, OtherKey>> {};

// The prompt goes on waiting: nothing is printed again, the key is no part
// of the answer, and the answer typed afterwards is the one taken.
TEST_P(BreakOtherKeyTest, PromptGoesOnWaiting) {
  const BreakWay& way = std::get<0>(GetParam());
  const OtherKey& key = std::get<1>(GetParam());
  const TwoTests expected = TwoTestRun();
  ProgramRun run(way.terminal);
  ASSERT_NO_FATAL_FAILURE(RunToSecondTest(run));
  ASSERT_NO_FATAL_FAILURE(BreakAndAsk(run, way));
  if (key.rest != nullptr) {
    run.SendKeys(key.bytes);
    ASSERT_TRUE(run.WaitForKeysTaken());
    std::this_thread::sleep_for(std::chrono::milliseconds(kSlowLinkGapMs));
    run.SendKeys(key.rest);
  } else if (key.bytes != nullptr) {
    run.SendKeys(key.bytes);
  } else {
    run.Signal(SIGINT);
  }
  ASSERT_TRUE(WaitForLineMode(run));
  run.SendInput(kSecondAnswers);
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_NE(std::string::npos, run.Output().find(kWaitingPrompt + kQuestion + kSecondEcho));
  EXPECT_EQ(expected.consoleBefore + kQuestion + expected.consoleAfter, run.Output());
  EXPECT_EQ(expected.file, run.ReadFile("biaschk.out"));
  EXPECT_EQ("", run.Errors());
  EXPECT_TRUE(SettingsKept(run));
}

std::string WayAndKeyName(const ::testing::TestParamInfo<std::tuple<BreakWay, OtherKey>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}
INSTANTIATE_TEST_SUITE_P(Keys, BreakOtherKeyTest,
                         ::testing::Combine(::testing::ValuesIn(kWays),
                                            ::testing::ValuesIn(kOtherKeys)),
                         WayAndKeyName);

// ---- The mode question ----------------------------------------------------------

// While the mode question's key read waits, Ctrl-C is a key like any other
// that is neither K nor B: the retry text, no break question, no echo.
TEST(BreakTest, CtrlCAtTheModeQuestionIsAKey) {
  const Reference ref = RunThrough("k", "");
  for (Terminal terminal : {Terminal::kKeyboard, Terminal::kStandardInput}) {
    SCOPED_TRACE(terminal == Terminal::kKeyboard ? "stdin a pipe" : "stdin the terminal");
    ProgramRun run(terminal);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(kCtrlC);
    ASSERT_TRUE(run.WaitForOutput(kRetry));
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys("k");
    ASSERT_TRUE(run.WaitForOutput(kOutputPrompt));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(kBanner + kRetry + ref.console.substr(kBanner.size()), run.Output());
    EXPECT_EQ(std::string::npos, run.TerminalOutput().find("^C"));
    EXPECT_TRUE(SettingsKept(run));
  }
}

// A SIGINT sent while the mode question waits is a break all the same: Esc
// ends the run before any file is made, another key goes back to the mode
// question without the retry text, and the mode key comes next.
TEST(BreakTest, BreakAtTheModeQuestion) {
  const Reference ref = RunThrough("k", "");
  struct Case {
    const char* label;
    const char* answer;
    ExitStatus status;
    std::string console;
    bool outfile;
    std::string errors;
  };
  // Standard input is empty: the run that goes on ends at its first prompt
  // with no test, and says so on standard error.
  const Case kCases[] = {
      {"Esc", kEsc, ExitStatus::Exited(1), kBanner + kQuestion, false, ""},
      {"another key", "x", ExitStatus::Exited(0),
       kBanner + kQuestion + ref.console.substr(kBanner.size()), true,
       "biaschk: the input ended before the first test: no test was run\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    run.CloseInput();
    ASSERT_TRUE(run.WaitForKeyRead());
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitForOutput(kQuestion));
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(c.answer);
    if (c.outfile) run.SendKeys("k");
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ(c.console, run.Output());
    EXPECT_EQ(c.outfile, run.FileExists("biaschk.out"));
    if (c.outfile) {
      EXPECT_EQ(ref.file, run.ReadFile("biaschk.out"));
    }
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_TRUE(SettingsKept(run));
  }
}

// ---- A break in the middle of a batch run ----------------------------------------

// An output file that is a named pipe, read by a thread of the test once
// Start is called. Until then the program cannot run ahead of the test: when
// the pipe is full its writes wait. (Its console cannot hold it back: the
// harness reads standard output for as long as there is any, so on a busy
// machine one wait may take in a whole run.) Declare it before the
// ProgramRun: the run ends first (a program still running is killed, which
// ends the pipe), then the thread is joined.
class OutfilePipe {
 public:
  ~OutfilePipe() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  // Makes the pipe and opens its reading end, so that the program's open for
  // writing does not wait for a reader.
  ::testing::AssertionResult Make(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) != 0 ||
        (fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      return ::testing::AssertionFailure() << "cannot make the pipe " << path;
    }
    return ::testing::AssertionSuccess();
  }
  void Start() {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    thread_ = std::thread([this] {
      char bytes[4096];
      for (;;) {
        ssize_t n = read(fd_, bytes, sizeof bytes);
        if (n > 0) {
          text_.append(bytes, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          return;  // the program has closed the file
        }
      }
    });
  }
  // Everything the program wrote; call once the program has ended.
  std::string Text() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  int fd_ = -1;
  std::thread thread_;
  std::string text_;
};

// The break is taken between two texts: the console shows the question
// where a report text was about to start, and the output file holds every
// report item the console showed before it.
TEST(BreakTest, BreakDuringABatchRun) {
  const std::string content = ManyTests("many", 1000);
  const Reference ref = RunThrough("b", "many\n", "many.out", "many.inp", content);
  struct Case {
    const char* label;
    const char* key;
    ExitStatus status;
  };
  const Case kCases[] = {
      {"another key: the run goes on to its end", "x", ExitStatus::Exited(0)},
      {"Esc: the run ends at once", kEsc, ExitStatus::Exited(1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    OutfilePipe outfile;
    ProgramRun run;
    run.WriteFile("many.inp", content);
    ASSERT_TRUE(outfile.Make(run.Folder() + "/many.out"));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys("b");
    run.SendInput("many\n");
    ASSERT_TRUE(run.WaitForOutput("BiasChk results for"));
    run.Signal(SIGINT);
    outfile.Start();
    ASSERT_TRUE(run.WaitForOutput(kQuestion));
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(c.key);
    EXPECT_EQ(c.status, run.Finish(4 * kWaitMs));

    const std::string& console = run.Output();
    const std::string file = outfile.Text();
    const std::size_t at = console.find(kQuestion);
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, console.find(kQuestion, at + 1));
    ASSERT_LT(at, ref.console.size());
    EXPECT_GT(at, ref.console.find("BiasChk results for"));
    EXPECT_EQ('\n', ref.console[at]);  // every text of the tests begins with a line end
    const std::string before = console.substr(0, at);
    if (c.status == ExitStatus::Exited(0)) {
      EXPECT_TRUE(SameText(ref.console, before + console.substr(at + kQuestion.size())));
      EXPECT_TRUE(SameText(ref.file, file));
    } else {
      EXPECT_TRUE(SameText(ref.console.substr(0, at) + kQuestion, console));
      EXPECT_TRUE(SameText(ref.file.substr(0, file.size()), file));
      EXPECT_LT(file.size(), ref.file.size());
      for (const char* item : {"BiasChk results for", "observed significance level", "range",
                               "Thresholds", "H109 :"}) {
        EXPECT_EQ(Count(before, item), Count(file, item)) << item;
      }
      EXPECT_EQ(std::string::npos, file.find(kExiting));
    }
    EXPECT_TRUE(SettingsKept(run));
  }
}

// ---- Signals that end the program while a key read holds the terminal -------

struct FatalSignal {
  const char* name;
  int sig;
};
const FatalSignal kFatalSignals[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},   {"SIGQUIT", SIGQUIT},
    {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM},
};

struct KeyRead {
  const char* name;
  bool breakQuestion;  // else the mode question
};
const KeyRead kKeyReads[] = {{"ModeQuestion", false}, {"BreakQuestion", true}};

void PrintTo(const FatalSignal& fatal, std::ostream* os) { *os << fatal.name; }
void PrintTo(const KeyRead& read, std::ostream* os) { *os << read.name; }

class BreakFatalSignalTest : public ::testing::TestWithParam<std::tuple<FatalSignal, KeyRead>> {};

// The terminal is put back, what was written is in the output file, and the
// program ends by the signal itself, as the shell must see it.
TEST_P(BreakFatalSignalTest, TerminalRestoredAndEndedBySignal) {
  const int sig = std::get<0>(GetParam()).sig;
  const bool atBreak = std::get<1>(GetParam()).breakQuestion;
  const TwoTests expected = atBreak ? TwoTestRun() : TwoTests{};
  ProgramRun run;
  if (atBreak) {
    ASSERT_NO_FATAL_FAILURE(RunToSecondTest(run));
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitForOutput(kQuestion));
  } else {
    ASSERT_TRUE(run.Start());
    run.CloseInput();
  }
  ASSERT_TRUE(run.WaitForKeyRead());
  run.Signal(sig);
  EXPECT_EQ(ExitStatus::Signalled(sig), run.Finish());
  EXPECT_TRUE(SettingsKept(run));
  if (atBreak) {
    EXPECT_EQ(expected.consoleBefore + kQuestion, run.Output());
    EXPECT_EQ(expected.fileBefore, run.ReadFile("biaschk.out"));
  } else {
    EXPECT_EQ(kBanner, run.Output());
    EXPECT_FALSE(run.FileExists("biaschk.out"));
  }
}

std::string SignalAndReadName(
    const ::testing::TestParamInfo<std::tuple<FatalSignal, KeyRead>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}
INSTANTIATE_TEST_SUITE_P(Signals, BreakFatalSignalTest,
                         ::testing::Combine(::testing::ValuesIn(kFatalSignals),
                                            ::testing::ValuesIn(kKeyReads)),
                         SignalAndReadName);

// ---- No terminal at all -----------------------------------------------------------

// Nobody can answer the question: the break ends the run at once, as Esc
// would, without the question, the output file written out first. A console
// that nobody reads (a full pipe) holds up neither.
TEST(BreakTest, WithoutATerminalABreakEndsTheRun) {
  const TwoTests expected = TwoTestRun();
  struct Case {
    const char* label;
    std::string input;
    std::string waitFor;
    std::string console;
    bool outfile;
  };
  const Case kCases[] = {
      {"at the mode question", "", kBanner, kBanner, false},
      {"at a prompt after one test", "k\n" + kFirstAnswers, kWaitingPrompt, expected.consoleBefore,
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    ASSERT_TRUE(run.Start());
    run.SendInput(c.input);
    ASSERT_TRUE(run.WaitForOutput(c.waitFor));
    run.Signal(SIGINT);
    EXPECT_EQ(ExitStatus::Exited(1), run.Finish());
    EXPECT_EQ(c.console, run.Output());
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ(c.outfile, run.FileExists("biaschk.out"));
    if (c.outfile) {
      EXPECT_EQ(expected.fileBefore, run.ReadFile("biaschk.out"));
    }
  }
}

TEST(BreakTest, WithoutATerminalABreakEndsARunBlockedOnItsConsole) {
  const std::string content = ManyTests("many", 20000);
  ProgramRun whole(Terminal::kNone);
  whole.WriteFile("many.inp", content);
  ASSERT_TRUE(whole.Start({"-b", "many.inp", "-q"}));
  ASSERT_EQ(ExitStatus::Exited(0), whole.Finish(8 * kWaitMs));
  const std::string wholeFile = whole.ReadFile("many.out");

  ProgramRun run(Terminal::kNone);
  run.WriteFile("many.inp", content);
  run.HoldOutput();
  ASSERT_TRUE(run.Start({"-b", "many.inp"}));
  // The console's pipe fills long before the run ends, and the program then
  // waits in its write.
  const std::string wchan = "/proc/" + std::to_string(run.Pid()) + "/wchan";
  // (pipe_write, or anon_pipe_write on newer kernels)
  std::string waitsIn;
  const auto writing = [&waitsIn] { return waitsIn.find("pipe_write") != std::string::npos; };
  for (int i = 0; i < 500 && !writing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(wchan);
    std::getline(in, waitsIn);
  }
  ASSERT_TRUE(writing()) << waitsIn;
  run.Signal(SIGINT);
  EXPECT_EQ(ExitStatus::Exited(1), run.Finish());
  const std::string file = run.ReadFile("many.out");
  EXPECT_LT(file.size(), wholeFile.size());
  EXPECT_EQ(wholeFile.substr(0, file.size()), file);
  EXPECT_EQ(std::string::npos, run.Output().find(kQuestion));
}

}  // namespace
