// Whole-program tests of an end signal or a break during a supplier's
// history (-t FILE --history): while the table is still being read, while a
// supplier's pooled test and level are computed, and while the page is
// written. The run ends at once with the status the signal gives, and every
// file holds what the README says: the CSV file (or standard output, with
// --csv -) whole rows, the output file and the console whole blocks, each a
// prefix of the unbroken run's; a page file empty; a FIFO a prefix of what
// it would have got.
//
// The moment is decided by what the test holds, never by the speed of the
// run: a table FIFO fed in part, whose rest never comes; or a FIFO of the
// run's that the harness does not read, which is more than a FIFO and the
// program's buffers take, so that the run cannot end until the signal. The
// console is the pseudo-terminal, where the program writes each block at
// once: the test sees the first supplier's block, and the program is then
// computing the second one's.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kQuestion = "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
const char kEsc[] = "\x1b";

// The longest a run may take to end once the signal is sent: a few
// milliseconds, with room for a machine with every core busy and a
// sanitizer build.
const auto kEndBound = std::chrono::milliseconds(1000);

// What the page FIFO gives before the signal of a run held in the page.
const std::size_t kFirstPageBytes = 4096;

// A FIFO's capacity on Linux: what a FIFO holds must be well beyond it to
// hold a run up.
const std::size_t kFifoCapacity = 65536;

// The limits of every run: the files and the memory the table's run takes,
// many times over.
const long long kFileSizeLimit = 64ll << 20;
const long long kMemoryLimit = 1ll << 30;
const int kRunMs = 60000;

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The text as the terminal shows it: each line end as CR LF.
std::string OnTerminal(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// The table: supplier A, three small lots, done at once; supplier B, 600
// lots of 2000 defects each, of as many sizes, whose pooled law is
// convolved lot by lot over a window of thousands of masses (a second or
// so, looked in on all along: the run is held there far longer than the
// test takes to send its signal); then 1000 suppliers of one lot each,
// whose CSV rows, blocks and page sections are each more than a FIFO and
// the program's buffers hold.
std::string HistoryTable() {
  std::string table = "ns,nc,ds,dc,supplier\n";
  for (int i = 0; i < 3; ++i) table += "100,10,1,1,A\n";
  for (int i = 0; i < 600; ++i) table += std::to_string(100000 + i) + ",10000,1000,1000,B\n";
  for (int i = 0; i < 1000; ++i) {
    table += "100,10," + std::to_string(i % 3) + "," + std::to_string(i % 2) + ",F" +
             std::to_string(i) + "\n";
  }
  return table;
}

// Supplier A's block as the console ends it, the last text before B is
// computed.
const std::string kFirstBlockEnd = OnTerminal("\n\tthe lots agree");

struct EndSignal {
  const char* name;
  int sig;
};

const EndSignal kEndSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

void PrintTo(const EndSignal& signal, std::ostream* os) { *os << signal.name; }

// A run held by one FIFO of its own that the harness reads only so far.
struct Moment {
  const char* name;
  // Beyond "-t lots.csv --history".
  std::vector<std::string> arguments;
  const char* fifo;
  // The regular files the run writes.
  std::vector<std::string> files;
  // Whether the moment is the page begun in the FIFO (the FIFO taken up to
  // kFirstPageBytes), else supplier A's block on the console (the FIFO not
  // taken at all).
  bool inPage;
  // The console on the terminal, or standard output a pipe (the CSV there).
  Terminal terminal;
};

const Moment kMoments[] = {
    {"ComputingPageHeld",
     {"-o", "s.out", "--csv", "s.csv", "--html", "page.fifo"},
     "page.fifo",
     {"s.out", "s.csv"},
     false,
     Terminal::kConsole},
    {"ComputingCsvHeld",
     {"-o", "s.out", "--csv", "s.fifo", "--html", "page.html"},
     "s.fifo",
     {"s.out", "page.html"},
     false,
     Terminal::kConsole},
    {"WritingPage",
     {"-o", "s.out", "--csv", "s.csv", "--html", "page.fifo"},
     "page.fifo",
     {"s.out", "s.csv"},
     true,
     Terminal::kConsole},
    {"WritingPageCsvOnStandardOutput",
     {"-o", "s.out", "--csv", "-", "--html", "page.fifo"},
     "page.fifo",
     {"s.out"},
     true,
     Terminal::kKeyboard},
};

// The moments with a console, where a break asks its question.
const Moment* const kConsoleMomentsEnd = kMoments + 3;

void PrintTo(const Moment& moment, std::ostream* os) { *os << moment.name; }

struct Files {
  std::string console, fifo;
  std::map<std::string, std::string> files;
};

bool StartMoment(ProgramRun& run, const Moment& moment, std::size_t limit) {
  run.WriteFile("lots.csv", HistoryTable());
  run.ReadFifo(moment.fifo, limit);
  run.Child().fileSizeLimit = kFileSizeLimit;
  run.Child().memoryLimit = kMemoryLimit;
  std::vector<std::string> arguments = {"-t", "lots.csv", "--history"};
  arguments.insert(arguments.end(), moment.arguments.begin(), moment.arguments.end());
  return run.Start(arguments);
}

// Waits for the moment of the run: supplier A's block on the console, or
// the page begun in the FIFO.
::testing::AssertionResult WaitForMoment(ProgramRun& run, const Moment& moment) {
  if (moment.inPage) return run.WaitForFifo(kFirstPageBytes, kRunMs);
  return run.WaitForTerminalOutput(kFirstBlockEnd, kRunMs);
}

Files Collect(const ProgramRun& run, const Moment& moment) {
  Files files;
  files.console = moment.terminal == Terminal::kConsole ? run.TerminalOutput() : run.Output();
  files.fifo = run.FifoOutput();
  for (const std::string& name : moment.files) files.files[name] = run.ReadFile(name);
  return files;
}

// The run read through, once for each moment.
const Files& Unbroken(const Moment& moment) {
  static std::map<std::string, Files> done;
  auto found = done.find(moment.name);
  if (found != done.end()) return found->second;
  ProgramRun run(moment.terminal);
  Files files;
  if (StartMoment(run, moment, std::string::npos)) {
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish(kRunMs)) << moment.name;
    EXPECT_EQ("", run.Errors());
    files = Collect(run, moment);
  }
  EXPECT_GT(files.fifo.size(), 2 * kFifoCapacity) << moment.name << ": too short to hold the run";
  return done[moment.name] = files;
}

// Whether text, a prefix of whole, ends where one of its blocks does: the
// rest of whole is the next block (an empty line first) or the last line
// end.
bool EndsInWholeBlock(const std::string& text, const std::string& whole,
                      const std::string& lineEnd) {
  const std::string rest = whole.substr(text.size());
  return rest == lineEnd || rest.compare(0, 2 * lineEnd.size(), lineEnd + lineEnd) == 0;
}

// The files of a run ended while it was held: each a prefix of the
// unbroken run's, the CSV file in whole rows, the output file and the
// console in whole blocks, supplier A's at least; a page file empty. The
// FIFO holds what it took, which is in whole rows too unless the program
// was held in its write by a full FIFO.
void ExpectCutShort(const Moment& moment, const Files& whole, const Files& cut) {
  EXPECT_TRUE(IsPrefix(cut.fifo, whole.fifo)) << "the FIFO is not the unbroken run's";
  EXPECT_LT(cut.fifo.size(), whole.fifo.size()) << "the FIFO got all of it";
  if (moment.inPage) {
    EXPECT_GE(cut.fifo.size(), kFirstPageBytes);
  }
  if (std::string(moment.fifo) == "s.fifo" && cut.fifo.size() < kFifoCapacity) {
    ASSERT_FALSE(cut.fifo.empty());
    EXPECT_EQ(cut.fifo.size(), cut.fifo.rfind("\r\n") + 2) << "it ends in a partial row";
  }
  for (const std::string& name : moment.files) {
    SCOPED_TRACE(name);
    const std::string& file = cut.files.at(name);
    const std::string& wholeFile = whole.files.at(name);
    if (name == "page.html") {
      EXPECT_EQ("", file);
    } else if (moment.inPage) {
      EXPECT_TRUE(file == wholeFile) << file.size() << " bytes of " << wholeFile.size();
    } else if (name == "s.csv") {
      EXPECT_TRUE(IsPrefix(file, wholeFile)) << "not the unbroken run's";
      // The header and supplier A's row at least.
      EXPECT_GE(std::count(file.begin(), file.end(), '\n'), 2) << file;
      EXPECT_EQ(file.size(), file.rfind("\r\n") + 2) << "it ends in a partial row";
    } else {
      EXPECT_TRUE(IsPrefix(file, wholeFile)) << "not the unbroken run's";
      EXPECT_NE(std::string::npos, file.find("\nthe lots agree")) << file;
      EXPECT_TRUE(EndsInWholeBlock(file, wholeFile, "\n")) << file.substr(file.size() - 200);
    }
  }
  EXPECT_TRUE(IsPrefix(cut.console, whole.console)) << "the console is not the unbroken run's";
  EXPECT_NE(std::string::npos, cut.console.find(moment.terminal == Terminal::kConsole
                                                    ? OnTerminal("\n\n\tSupplier A: 3 lots")
                                                    : "\r\nA,3,3,3,"))
      << cut.console.substr(0, 500);
  if (moment.inPage) {
    EXPECT_TRUE(cut.console == whole.console);
  } else {
    EXPECT_TRUE(EndsInWholeBlock(cut.console, whole.console, "\r\n"));
  }
}

class HistorySignalTest : public ::testing::TestWithParam<std::tuple<Moment, EndSignal>> {};

TEST_P(HistorySignalTest, EndsAtOnceWithTheFilesAsTheyStood) {
  const Moment& moment = std::get<0>(GetParam());
  const EndSignal& signal = std::get<1>(GetParam());
  const Files& whole = Unbroken(moment);
  ProgramRun run(moment.terminal);
  ASSERT_TRUE(StartMoment(run, moment, moment.inPage ? kFirstPageBytes : 0));
  ASSERT_TRUE(WaitForMoment(run, moment));
  const auto sent = std::chrono::steady_clock::now();
  run.Signal(signal.sig);
  EXPECT_EQ(ExitStatus::Signalled(signal.sig), run.Finish(kRunMs));
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms";
  EXPECT_EQ("", run.Errors());
  ExpectCutShort(moment, whole, Collect(run, moment));
  EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
}

std::string MomentAndSignalName(
    const ::testing::TestParamInfo<std::tuple<Moment, EndSignal>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Signals, HistorySignalTest,
                         ::testing::Combine(::testing::ValuesIn(kMoments),
                                            ::testing::ValuesIn(kEndSignals)),
                         MomentAndSignalName);

// At the terminal a break at the same moments asks the break question:
// Esc ends the run with status 1, the files as a signal leaves them; any
// other key lets the run go on to its end, every byte as without the break
// but the question on the console.
class HistoryBreakTest : public ::testing::TestWithParam<Moment> {};

TEST_P(HistoryBreakTest, EscEndsAnyOtherKeyGoesOn) {
  const Moment& moment = GetParam();
  const Files& whole = Unbroken(moment);
  const std::string question = OnTerminal(kQuestion);
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "another key");
    ProgramRun run(Terminal::kConsole);
    ASSERT_TRUE(StartMoment(run, moment, moment.inPage ? kFirstPageBytes : 0));
    ASSERT_TRUE(WaitForMoment(run, moment));
    // As Ctrl-C typed would, without the terminal's echo of it.
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitForTerminalOutput(question, kRunMs));
    ASSERT_TRUE(run.WaitForKeyRead(kRunMs));
    run.SendKeys(esc ? kEsc : "x");
    if (esc) {
      EXPECT_EQ(ExitStatus::Exited(1), run.Finish(kRunMs));
      Files cut = Collect(run, moment);
      const std::size_t at = cut.console.find(question);
      ASSERT_NE(std::string::npos, at);
      EXPECT_EQ(at + question.size(), cut.console.size()) << "the console went on after Esc";
      cut.console.erase(at);
      ExpectCutShort(moment, whole, cut);
    } else {
      run.SetFifoLimit(std::string::npos);
      EXPECT_EQ(ExitStatus::Exited(0), run.Finish(kRunMs));
      const Files goneOn = Collect(run, moment);
      EXPECT_TRUE(goneOn.fifo == whole.fifo)
          << goneOn.fifo.size() << " bytes of " << whole.fifo.size();
      for (const std::string& name : moment.files) {
        EXPECT_TRUE(goneOn.files.at(name) == whole.files.at(name)) << name;
      }
      const std::size_t at = goneOn.console.find(question);
      ASSERT_NE(std::string::npos, at);
      EXPECT_TRUE(whole.console ==
                  goneOn.console.substr(0, at) + goneOn.console.substr(at + question.size()));
    }
    EXPECT_EQ("", run.Errors());
    EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, HistoryBreakTest,
                         ::testing::ValuesIn(kMoments, kConsoleMomentsEnd),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                           return std::string(info.param.name);
                         });

// A signal while the table is still being read (a FIFO whose writer has
// sent part of it and holds it open): the run ends with the signal's
// status, or without a terminal a break with status 1, before any file is
// made, and a file of the run that was there keeps its bytes.
struct ReadingEnd {
  const char* name;
  int sig;
  ExitStatus status;
};

const ReadingEnd kReadingEnds[] = {
    {"SIGTERM", SIGTERM, ExitStatus::Signalled(SIGTERM)},
    {"SIGHUP", SIGHUP, ExitStatus::Signalled(SIGHUP)},
    {"SIGINT", SIGINT, ExitStatus::Exited(1)},
};

void PrintTo(const ReadingEnd& end, std::ostream* os) { *os << end.name; }

class HistoryTableReadTest : public ::testing::TestWithParam<ReadingEnd> {};

TEST_P(HistoryTableReadTest, EndsBeforeAnyFileIsMade) {
  const ReadingEnd& end = GetParam();
  // The header and rows of well over a FIFO's worth: the program has read
  // them when the FIFO holds none, and waits for the rest.
  std::string part = "ns,nc,ds,dc,supplier\n";
  while (part.size() < 4 * kFifoCapacity) part += "100,10,1,1,A\n";
  ProgramRun run(Terminal::kNone);
  run.WriteFile("s.out", "kept\n");
  run.FeedFifo("lots.fifo", part);
  run.Child().fileSizeLimit = kFileSizeLimit;
  run.Child().memoryLimit = kMemoryLimit;
  ASSERT_TRUE(run.Start(
      {"-t", "lots.fifo", "--history", "-o", "s.out", "--csv", "s.csv", "--html", "page.html"}));
  ASSERT_TRUE(run.WaitForFifoTaken(kRunMs));
  const auto sent = std::chrono::steady_clock::now();
  run.Signal(end.sig);
  EXPECT_EQ(end.status, run.Finish(kRunMs));
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms";
  EXPECT_EQ("", run.Output());
  EXPECT_EQ("", run.Errors());
  EXPECT_EQ((std::set<std::string>{"lots.fifo", "s.out"}), FolderEntries(run.Folder()));
  EXPECT_EQ("kept\n", run.ReadFile("s.out"));
}

INSTANTIATE_TEST_SUITE_P(Ends, HistoryTableReadTest, ::testing::ValuesIn(kReadingEnds),
                         [](const ::testing::TestParamInfo<ReadingEnd>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
