// Whole-program tests of the ways a run can lose its console or be ended
// from outside: the reader of standard output going away after a few bytes,
// and SIGTERM or SIGHUP in the middle of a long batch run, with the console
// read or with nobody reading it. Whatever happens to the console, the
// output file (and the CSV file) must hold everything reported.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kSeparator = "\n\n*****************\n";

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// Where the report of the given number (from 1) ends in a whole output
// file: at the separator of the next report or of the end texts.
std::size_t ReportEnd(const std::string& file, std::size_t report) {
  std::size_t at = 0;
  for (std::size_t i = 0; i <= report; ++i) {
    at = file.find(kSeparator, at + 1);
    if (at == std::string::npos) return file.size();
  }
  return at;
}

// ---- The console goes away -------------------------------------------------------

enum class Start { kKeyLine, kBatchOption, kKeyboardOption };

struct Outcome {
  ExitStatus status = {ExitStatus::kTimedOut, 0};
  std::string console, errors, file, csv;
};

// One run of the batch file of tests: chosen by the line "b" and its name
// on standard input without a terminal (as a script in a pipeline runs it),
// by -b at a terminal (with --csv), or typed with -k at a terminal, the
// answers sent only once the console has gone. closeAfter: the bytes the
// console's reader takes before it goes, 0 for a reader that stays.
Outcome RunTests(Start start, int tests, std::size_t closeAfter) {
  ProgramRun run(start == Start::kKeyLine ? Terminal::kNone : Terminal::kKeyboard);
  const std::string content = ManyTests("t", tests);
  run.WriteFile("t.inp", content);
  std::vector<std::string> arguments;
  if (start == Start::kBatchOption) arguments = {"-b", "t.inp", "--csv", "t.csv"};
  if (start == Start::kKeyboardOption) arguments = {"-k"};
  Outcome outcome;
  if (!run.Start(arguments)) return outcome;
  if (closeAfter > 0) run.CloseOutputAfter(closeAfter);
  if (start == Start::kKeyLine) run.SendInput("b\nt\n");
  if (start == Start::kKeyboardOption) {
    // The banner's first bytes are there before the first answer is read.
    if (closeAfter > 0) {
      EXPECT_TRUE(run.WaitForOutput(std::string("\n\n     ***").substr(0, closeAfter)));
    }
    run.SendInput(content);
  }
  run.CloseInput();
  outcome.status = run.Finish(30000);
  outcome.console = run.Output();
  outcome.errors = run.Errors();
  outcome.file = run.ReadFile("t.out");
  outcome.csv = run.ReadFile("t.csv");
  return outcome;
}

TEST(EndingTest, ConsoleClosedAfterTenBytesLosesNothingElse) {
  struct Kind {
    const char* label;
    Start start;
  };
  const Kind kKinds[] = {
      {"b and the name on standard input, no terminal", Start::kKeyLine},
      {"-b at a terminal", Start::kBatchOption},
      {"-k at a terminal", Start::kKeyboardOption},
  };
  for (const Kind& kind : kKinds) {
    for (int tests : {1, 40, 300}) {
      SCOPED_TRACE(std::string(kind.label) + ", " + std::to_string(tests) + " tests");
      const Outcome whole = RunTests(kind.start, tests, 0);
      ASSERT_EQ(ExitStatus::Exited(0), whole.status);
      ASSERT_EQ(static_cast<std::size_t>(tests), Count(whole.file, "\nBiasChk results for "));

      const Outcome cut = RunTests(kind.start, tests, 10);
      EXPECT_EQ(ExitStatus::Exited(0), cut.status);
      EXPECT_EQ(whole.console.substr(0, 10), cut.console);
      EXPECT_TRUE(whole.file == cut.file)
          << "the output file differs from the unpiped run's: " << cut.file.size() << " bytes of "
          << whole.file.size();
      EXPECT_EQ(whole.csv, cut.csv);
      EXPECT_EQ(whole.errors, cut.errors);
    }
  }
}

// ---- End signals in the middle of a run ----------------------------------------------

// Long enough that a signal sent once a few hundred reports have shown finds
// the run in its middle, also in a sanitizer build.
const int kLongRun = 20000;

struct LongRun {
  std::string console, file, csv;
};

const LongRun& UnbrokenLongRun() {
  static const LongRun* run = [] {
    ProgramRun program;
    program.WriteFile("t.inp", ManyTests("t", kLongRun));
    auto* result = new LongRun;
    if (program.Start({"-b", "t.inp", "--csv", "t.csv"})) {
      EXPECT_EQ(ExitStatus::Exited(0), program.Finish(120000));
    }
    result->console = program.Output();
    result->file = program.ReadFile("t.out");
    result->csv = program.ReadFile("t.csv");
    return result;
  }();
  return *run;
}

std::size_t FileSize(const ProgramRun& run, const std::string& name) {
  struct stat st;
  return stat((run.Folder() + "/" + name).c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size)
                                                             : 0;
}

// The tests read through the FIFO before the signal while the console is
// read: the run then waits for the rest, however fast it went.
const int kFedTests = 1300;

// The signal comes while the console is read (after the first 1300 tests of
// the batch file, given through a FIFO that the test holds open, have shown:
// the run cannot end before it), or while nobody reads the console and the
// program is held up writing to it. Either way the run ends by that signal,
// its output file and its CSV file are prefixes of the unbroken run's, and
// they hold every report whose continuation question the console got (rows
// are written before it).
TEST(EndingTest, EndSignalInALongBatchRunKeepsEveryReport) {
  const LongRun& whole = UnbrokenLongRun();
  ASSERT_EQ(static_cast<std::size_t>(kLongRun), Count(whole.file, "\nBiasChk results for "));
  for (int sig : {SIGTERM, SIGHUP}) {
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(sig)) +
                   (held ? ", nobody reading the console" : ", the console read"));
      ProgramRun run;
      const std::string content = ManyTests("t", kLongRun);
      if (held) {
        run.WriteFile("t.inp", content);
        run.HoldOutput();
      } else {
        // The first kFedTests tests, each with its continuation answer.
        std::size_t fed = 0;
        for (int line = 0; line < 1 + 5 * kFedTests; ++line) fed = content.find('\n', fed) + 1;
        run.FeedFifo("t.inp", content.substr(0, fed));
      }
      ASSERT_TRUE(run.Start({"-b", "t.inp", "--csv", "t.csv"}));
      if (held) {
        // The console's pipe holds 64 KiB, about 58 reports: by the third
        // 8 KiB block of the output file (about 51 reports) the program is
        // about to be held up. The file's size changes without an event to
        // wait for, so it is looked at every millisecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FileSize(run, "t.out") < 3 * 8192 && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(FileSize(run, "t.out"), 3u * 8192) << "the run did not get going";
      } else {
        ASSERT_TRUE(
            run.WaitForOutput("BiasChk results for " + std::to_string(1000 + kFedTests - 1) + "=ns",
                              30000));
      }
      run.Signal(sig);
      EXPECT_EQ(ExitStatus::Signalled(sig), run.Finish(10000));

      const std::string file = run.ReadFile("t.out");
      const std::string csv = run.ReadFile("t.csv");
      const std::size_t reports = Count(run.Output(), kContinue);
      EXPECT_TRUE(IsPrefix(run.Output(), whole.console)) << "the console is not the unbroken run's";
      EXPECT_TRUE(IsPrefix(file, whole.file)) << "the output file is not the unbroken run's";
      EXPECT_LT(file.size(), whole.file.size()) << "the signal came after the run had ended";
      EXPECT_GE(file.size(), ReportEnd(whole.file, reports))
          << "the console got " << reports << " whole reports, the output file fewer";
      EXPECT_TRUE(IsPrefix(csv, whole.csv)) << "the CSV file is not the unbroken run's";
      EXPECT_GE(Count(csv, "\r\n"), reports + 1) << "a CSV row is missing";
      EXPECT_EQ(std::string::npos == csv.rfind("\r\n") ? 0 : csv.rfind("\r\n") + 2, csv.size())
          << "the CSV file ends in a partial row";
      EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
    }
  }
}

}  // namespace
