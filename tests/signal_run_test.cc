// Whole-program tests of an end signal or a break that comes while a page,
// a curve or a CSV file is written: the run ends at once with the status the
// signal gives, and every file holds what the README says. The moment is
// decided by a FIFO that the harness reads only so far: the program is then
// held in its write of that file, however fast it runs, until the signal
// comes.
#include <signal.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kQuestion = "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
const char kEsc[] = "\x1b";
const char kCtrlC[] = "\x03";

// What the harness takes of the FIFO before the signal: the program has then
// begun the file, and the FIFO's 64 KiB and the program's own buffer cannot
// hold the rest.
const std::size_t kFirstBytes = 4096;

// The longest a run may take to end once the signal is sent. The program
// ends within a few milliseconds; the bound leaves room for a machine with
// every core busy and a sanitizer build, and is still far below the seconds
// the rest of a page would take to go through a FIFO nobody reads.
const auto kEndBound = std::chrono::milliseconds(1000);

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

std::string PlanTable() {
  std::string table = "ns,ds,ratio\n";
  for (int i = 0; i < 30; ++i) {
    table += std::to_string(1000 + 10 * i) + "," + std::to_string(5 + i % 4) + ",3\n";
  }
  return table;
}

// One file being written when the signal comes, through a FIFO, and the
// run's other files, regular ones.
struct Writing {
  const char* name;
  std::vector<std::string> arguments;
  const char* inputName;
  std::string input;
  const char* fifo;
  std::vector<std::string> files;
  // Whether the other files are whole by the time the FIFO is written
  // (else the run is held in its middle, and they are prefixes).
  bool othersWhole;
};

const Writing kWritings[] = {
    {"TestPage",
     {"-b", "t.inp", "--csv", "t.csv", "--html", "page.html"},
     "t.inp",
     ManyTests("t", 300),
     "page.html",
     {"t.out", "t.csv"},
     true},
    {"PlanPage",
     {"-t", "plans.csv", "--plan", "--csv", "p.csv", "-o", "p.out", "--html", "page.html"},
     "plans.csv",
     PlanTable(),
     "page.html",
     {"p.out", "p.csv"},
     true},
    {"Curve",
     {"--plan", "ns=1000,ds=5,ratio=3", "--csv", "p.csv", "-o", "p.out", "--curve", "curve.csv"},
     nullptr,
     "",
     "curve.csv",
     {"p.out", "p.csv"},
     true},
    {"TestCsv",
     {"-b", "t.inp", "--csv", "t.csv"},
     "t.inp",
     ManyTests("t", 3000),
     "t.csv",
     {"t.out"},
     false},
};

struct Files {
  std::string console, fifo;
  std::map<std::string, std::string> files;
};

// Starts a run of writing with its console quiet or not; the FIFO is taken
// up to limit bytes while it runs.
bool StartWriting(ProgramRun& run, const Writing& writing, bool quiet, std::size_t limit) {
  if (writing.inputName != nullptr) run.WriteFile(writing.inputName, writing.input);
  run.ReadFifo(writing.fifo, limit);
  std::vector<std::string> arguments = writing.arguments;
  if (quiet) arguments.push_back("-q");
  return run.Start(arguments);
}

Files Collect(const ProgramRun& run, const Writing& writing) {
  Files files;
  files.console = run.Output();
  files.fifo = run.FifoOutput();
  for (const std::string& name : writing.files) files.files[name] = run.ReadFile(name);
  return files;
}

// The run read through, once for each writing and console.
const Files& Unbroken(const Writing& writing, bool quiet) {
  static std::map<std::string, Files> done;
  const std::string key = std::string(writing.name) + (quiet ? " -q" : "");
  auto found = done.find(key);
  if (found != done.end()) return found->second;
  ProgramRun run(Terminal::kNone);
  Files files;
  if (StartWriting(run, writing, quiet, std::string::npos)) {
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish(30000)) << writing.name;
    files = Collect(run, writing);
  }
  EXPECT_GT(files.fifo.size(), 2 * 65536u) << writing.name << ": too short to hold the run up";
  return done[key] = files;
}

// The files of a run that a signal or a break ended while the FIFO was
// written: the FIFO holds a prefix of its whole text (what it took; a FIFO
// cannot be cut back), and the other files all that was written before, as
// the run without the signal has them.
void ExpectCutShort(const Writing& writing, const Files& whole, const Files& cut) {
  EXPECT_TRUE(IsPrefix(cut.fifo, whole.fifo)) << "the FIFO is not the unbroken run's";
  EXPECT_LT(cut.fifo.size(), whole.fifo.size()) << "the FIFO got all of it";
  EXPECT_GE(cut.fifo.size(), kFirstBytes);
  for (const std::string& name : writing.files) {
    SCOPED_TRACE(name);
    const std::string& file = cut.files.at(name);
    const std::string& wholeFile = whole.files.at(name);
    if (writing.othersWhole) {
      EXPECT_TRUE(file == wholeFile) << file.size() << " bytes of " << wholeFile.size();
    } else {
      EXPECT_TRUE(IsPrefix(file, wholeFile)) << "not the unbroken run's";
      EXPECT_LT(file.size(), wholeFile.size());
      EXPECT_GT(file.size(), 0u);
      // A CSV file holds whole rows only.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
        EXPECT_EQ(file.rfind("\r\n") + 2, file.size()) << "it ends in a partial row";
      }
    }
  }
}

struct EndSignal {
  const char* name;
  int sig;
  ExitStatus status;
};

// Without a terminal a break ends the run at once, with status 1.
const EndSignal kEndSignals[] = {
    {"SIGTERM", SIGTERM, ExitStatus::Signalled(SIGTERM)},
    {"SIGHUP", SIGHUP, ExitStatus::Signalled(SIGHUP)},
    {"SIGQUIT", SIGQUIT, ExitStatus::Signalled(SIGQUIT)},
    {"SIGUSR1", SIGUSR1, ExitStatus::Signalled(SIGUSR1)},
    {"SIGUSR2", SIGUSR2, ExitStatus::Signalled(SIGUSR2)},
    {"SIGALRM", SIGALRM, ExitStatus::Signalled(SIGALRM)},
    {"SIGINT", SIGINT, ExitStatus::Exited(1)},
};

class SignalWhileWritingTest : public ::testing::TestWithParam<std::tuple<Writing, EndSignal>> {};

TEST_P(SignalWhileWritingTest, EndsAtOnceWithTheFilesAsTheyStood) {
  const Writing& writing = std::get<0>(GetParam());
  const EndSignal& signal = std::get<1>(GetParam());
  const Files& whole = Unbroken(writing, true);
  ProgramRun run(Terminal::kNone);
  ASSERT_TRUE(StartWriting(run, writing, true, kFirstBytes));
  ASSERT_TRUE(run.WaitForFifo(kFirstBytes, 30000));
  const auto sent = std::chrono::steady_clock::now();
  run.Signal(signal.sig);
  EXPECT_EQ(signal.status, run.Finish(30000));
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms";
  ExpectCutShort(writing, whole, Collect(run, writing));
  EXPECT_EQ("", run.Output());
}

std::string WritingAndSignalName(
    const ::testing::TestParamInfo<std::tuple<Writing, EndSignal>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

void PrintTo(const Writing& writing, std::ostream* os) { *os << writing.name; }
void PrintTo(const EndSignal& signal, std::ostream* os) { *os << signal.name; }

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWritingTest,
                         ::testing::Combine(::testing::ValuesIn(kWritings),
                                            ::testing::ValuesIn(kEndSignals)),
                         WritingAndSignalName);

// At a terminal, Ctrl-C while the file is written asks the break question:
// Esc ends the run with status 1, the file as it stood; any other key lets
// the writing go on to the end of the run, every byte as without the break.
class BreakWhileWritingTest : public ::testing::TestWithParam<Writing> {};

TEST_P(BreakWhileWritingTest, EscEndsAnyOtherKeyGoesOn) {
  const Writing& writing = GetParam();
  const Files& whole = Unbroken(writing, false);
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "another key");
    ProgramRun run(Terminal::kKeyboard);
    ASSERT_TRUE(StartWriting(run, writing, false, kFirstBytes));
    ASSERT_TRUE(run.WaitForFifo(kFirstBytes, 30000));
    run.SendKeys(kCtrlC);
    ASSERT_TRUE(run.WaitForOutput(kQuestion));
    ASSERT_TRUE(run.WaitForKeyRead());
    const auto sent = std::chrono::steady_clock::now();
    run.SendKeys(esc ? kEsc : "x");
    if (esc) {
      EXPECT_EQ(ExitStatus::Exited(1), run.Finish(30000));
      const auto took = std::chrono::steady_clock::now() - sent;
      EXPECT_LT(took,
                kEndBound + std::chrono::milliseconds(50))  // Esc is told by the wait after it
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
      const Files cut = Collect(run, writing);
      ExpectCutShort(writing, whole, cut);
      const std::size_t at = cut.console.find(kQuestion);
      ASSERT_NE(std::string::npos, at);
      EXPECT_EQ(at + kQuestion.size(), cut.console.size()) << "the console went on after Esc";
      EXPECT_TRUE(IsPrefix(cut.console.substr(0, at), whole.console));
    } else {
      run.SetFifoLimit(std::string::npos);
      EXPECT_EQ(ExitStatus::Exited(0), run.Finish(30000));
      const Files goneOn = Collect(run, writing);
      EXPECT_TRUE(goneOn.fifo == whole.fifo)
          << goneOn.fifo.size() << " bytes of " << whole.fifo.size();
      for (const std::string& name : writing.files) {
        EXPECT_TRUE(goneOn.files.at(name) == whole.files.at(name)) << name;
      }
      const std::size_t at = goneOn.console.find(kQuestion);
      ASSERT_NE(std::string::npos, at);
      EXPECT_EQ(whole.console,
                goneOn.console.substr(0, at) + goneOn.console.substr(at + kQuestion.size()));
    }
    EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
  }
}

INSTANTIATE_TEST_SUITE_P(Writings, BreakWhileWritingTest, ::testing::ValuesIn(kWritings),
                         [](const ::testing::TestParamInfo<Writing>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
