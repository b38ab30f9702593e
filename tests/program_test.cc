// Whole-program tests: the built biaschk run at a pseudo-terminal, as a user
// runs it, with its console output and its output file compared byte for
// byte against the texts the program must print.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

// ---- The program's texts ----------------------------------------------------

const std::string kAtColon = "\n\n\tAt colon Prompts : ...simply press ENTER to get the [default].";
const std::string kKeyboardChosen =
    "\n\n\tKeyboard Input of Parameter Settings Selected..." + kAtColon;
const std::string kBatchChosen = "\n\n\tBatch Input of Parameter Settings Selected..." + kAtColon;
const std::string kUsingDefaultOutput = "\t...using default Outfile name : biaschk.out\n";
const std::string kIntro =
    "\n\n\tThis software performs both Exact and H109 type tests"
    "\n\tfor Downward Bias in supplier provided defect rates.";
const std::string kConsoleEnd = "\n\nExiting BiasChk...\n\n";
const std::string kFileEnd = "\n\n*****************\n\nExiting BiasChk...";
const std::string kRule = "====================================================";
const std::string kNoKeyError =
    "biaschk: no key to read: there is no terminal and standard input has ended\n";

std::string BatchFileIs(const std::string& name) {
  return "\n\tThe Batch Input file is to be: " + name + "\n";
}
std::string BatchFallback(const std::string& name) {
  return "\tCannot read Batch Input file: " + name + "\n" +
         "\t...using Keyboard Input from standard Infile, stdin.\n";
}
std::string CannotWrite(const std::string& name) {
  return "\tCannot write to Output filename : " + name + "\n";
}

// The console up to the first test: banner, mode, file setup.
std::string KeyboardSetup(const std::string& outputShown, const std::string& output) {
  return kBanner + kKeyboardChosen + OutputPrompt(outputShown) + OutputIs(output);
}
std::string BatchSetup(const std::string& batchFile, const std::string& outputShown,
                       const std::string& output) {
  return kBanner + kBatchChosen + kBatchPrompt + BatchFileIs(batchFile) +
         OutputPrompt(outputShown) + OutputIs(output);
}

struct Counts {
  long ns, nc, ds, dc;
};
bool operator==(const Counts& a, const Counts& b) {
  return a.ns == b.ns && a.nc == b.nc && a.ds == b.ds && a.dc == b.dc;
}
const Counts kStart = {50, 5, 0, 1};

// The four prompts of one test, showing the values of the test before, and
// their echo lines with the values taken.
std::string Entry(const Counts& shown, const Counts& taken) {
  return Format("\n\n\tWhat is the Supplier Sample Size ? [ns=%ld] : ", shown.ns) +
         Format("\n\tSupplier Sample Size: ns =%ld", taken.ns) +
         Format("\n\n\tWhat is the Customer Sample Size ? [nc=%ld] : ", shown.nc) +
         Format("\n\tCustomer Sample Size: nc =%ld", taken.nc) +
         Format("\n\n\tHow many Nonconformances in Supplier Sample? [ds=%ld] : ", shown.ds) +
         Format("\n\tSupplier Reported Nonconformances: ds =%ld", taken.ds) +
         Format("\n\n\tHow many Nonconformances in Customer Sample? [dc=%ld] : ", shown.dc) +
         Format("\n\tCustomer Observed Nonconformances: dc =%ld", taken.dc);
}

// ---- The figures of the tests these runs make ---------------------------------

enum class Range { kNormal, kWarning, kAction };

struct Figures {
  Counts counts;
  const char* ratio;
  const char* exact;  // none when dc = 0
  const char* h109;
  Range range;
  const char* exactRow;  // five entries, as printed
  const char* h109Row;
};

const char kNoExactRow[] = "9999.999 9999.999 9999.999 9999.999 9999.999";

// The worked results of the bias test, and a few more whose levels are
// checked by hand: the EXACT level I_p(1, 2) at p = 1/2 is 3/4, the H109 level
// I_p(1.5, 1.5) at p = 1/2 is 1/2; 120/10/0/2 and 240/20/1/3 (the two-test
// batch file) and the rest checked against an independent incomplete beta.
// clang-format off
const Figures kFigures[] = {
    {{50, 5, 0, 1}, "10.000", "0.091", "0.012", Range::kAction,
     "99.000 19.000 9.000 3.000 1.000", "11.372 3.376 1.846 0.675 0.195"},
    {{50, 5, 0, 0}, "10.000", nullptr, "0.195", Range::kNormal, kNoExactRow,
     "3979.881 161.448 39.863 5.828 1.000"},
    {{40, 1, 0, 0}, "40.000", nullptr, "0.100", Range::kWarning, kNoExactRow,
     "3979.881 161.448 39.863 5.828 1.000"},
    {{100, 20, 2, 2}, "5.000", "0.132", "0.051", Range::kWarning,
     "22.810 9.245 6.015 3.115 1.593", "10.967 5.050 3.453 1.895 1.000"},
    {{100, 50, 3, 3}, "2.000", "0.320", "0.190", Range::kNormal,
     "10.802 5.529 3.977 2.368 1.373", "6.993 3.787 2.785 1.701 1.000"},
    {{200, 20, 5, 3}, "10.000", "0.030", "0.011", Range::kAction,
     "15.437 8.000 5.809 3.534 2.120", "10.274 5.662 4.218 2.651 1.629"},
    {{15, 1, 2, 1}, "15.000", "0.176", "0.050", Range::kWarning,
     "297.998 57.989 27.977 9.936 3.847", "47.062 15.022 8.849 4.016 1.837"},
    {{27, 5, 1, 1}, "5.400", "0.288", "0.100", Range::kWarning,
     "198.499 38.494 18.487 6.464 2.414", "29.457 9.277 5.391 2.356 1.000"},
    {{100, 20, 2, 0}, "5.000", nullptr, "0.637", Range::kNormal, kNoExactRow,
     "27448.841 1150.809 286.200 44.099 9.468"},
    {{50, 10, 5, 5}, "5.000", "0.015", "0.006", Range::kAction,
     "5.647 3.496 2.741 1.852 1.214", "4.462 2.818 2.227 1.518 1.000"},
    {{1, 1, 1, 1}, "1.000", "0.750", "0.500", Range::kNormal,
     "198.499 38.494 18.487 6.464 2.414", "29.457 9.277 5.391 2.356 1.000"},
    {{120, 10, 0, 2}, "12.000", "0.006", "0.001", Range::kAction,
     "9.000 3.472 2.162 1.000 0.414", "3.252 1.322 0.812 0.338 0.106"},
    {{240, 20, 1, 3}, "12.000", "0.002", "0.000", Range::kAction,
     "6.099 3.022 2.121 1.191 0.628", "3.622 1.863 1.317 0.736 0.373"},
    {{1234567, 5, 0, 1}, "246913.400", "0.000", "0.000", Range::kAction,
     "99.000 19.000 9.000 3.000 1.000", "11.372 3.376 1.846 0.675 0.195"},
    {{1234567, 8, 0, 1}, "154320.875", "0.000", "0.000", Range::kAction,
     "99.000 19.000 9.000 3.000 1.000", "11.372 3.376 1.846 0.675 0.195"},
};
// clang-format on

// One threshold row: each entry right-aligned in 8 places after a blank.
std::string Row(const char* entries) {
  std::istringstream in(entries);
  std::string entry, row;
  while (in >> entry) row += Format(" %8s", entry.c_str());
  return row;
}

// The report of one test, as the console shows it or as the output file
// holds it.
std::string Report(const Counts& c, bool console) {
  const Figures* f = nullptr;
  for (const Figures& figures : kFigures) {
    if (figures.counts == c) f = &figures;
  }
  if (f == nullptr) {
    ADD_FAILURE() << "no figures for " << c.ns << "/" << c.nc << "/" << c.ds << "/" << c.dc;
    return "";
  }
  const std::string t = console ? "\t" : "";
  const std::string tt = console ? "\t\t" : "";
  std::string r = console ? "\n\n\n\t" : "\n\n*****************\n\n";
  r += Format("BiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc.", c.ns, c.nc, c.ds, c.dc);
  r += "\n\n" + t + "The observed sample size ratio of ns/nc = " + Format("%7s", f->ratio);
  if (c.dc > 0) {
    r += "\n" + tt + "...has EXACT observed significance level = " + Format("%6s", f->exact);
    r += "\n" + tt + "...and H109  observed significance level = " + Format("%6s", f->h109);
  } else {
    r += "\n" + tt + "H109  observed significance level = " + Format("%6s", f->h109);
    r += "\n" + t + "NOTE: This level is actually useless because dc = 0.";
    r += "\n" + t + kRule;
    r += "\n" + t + "Exact calculations are impossible in this case.";
    r += "\n" + t + kRule;
  }
  switch (f->range) {
    case Range::kNormal:
      r += "\n\n" + t + "This result is in the NORMAL range (No warn/action.)";
      break;
    case Range::kWarning:
      r += "\n\n" + t + "This result is in the WARNING range (no action yet.)";
      break;
    case Range::kAction:
      r += "\n\n" + t + "This result is in the ACTION range...";
      r += "\n" + t + "Supplier data show significant (5% level) downward bias.";
      break;
  }
  r += "\n\n" + t + "Thresholds";
  r += "\n" + t + "for ns/nc:   1%       5%      10%      25%      50%";
  r += "\n" + t + "EXACT:" + Row(f->exactRow);
  r += "\n" + t + "H109 :" + Row(f->h109Row);
  return r;
}

// The console from the first test on: the introduction, every test with
// its prompts (each offering the values of the test before), its report and
// the continuation question, then the end text.
std::string Tests(const std::vector<Counts>& tests) {
  std::string console = kIntro;
  Counts shown = kStart;
  for (const Counts& c : tests) {
    console += Entry(shown, c) + Report(c, true) + kContinue;
    shown = c;
  }
  return console + kConsoleEnd;
}

// The whole output file of a run that made these tests.
std::string OutputFile(const std::vector<Counts>& tests) {
  std::string file = kFileStart;
  for (const Counts& c : tests) file += Report(c, false);
  return file + kFileEnd;
}

// The tests of kWorkedFile.
const std::vector<Counts> kWorkedTests = {{120, 10, 0, 2}, {240, 20, 1, 3}};

// A prompt to wait for and the answer then typed.
struct Step {
  const char* prompt;
  const char* answer;
};

// ---- Keyboard and batch runs ------------------------------------------------

// The two-test file typed at the keyboard, each answer after its prompt
// shows.
void RunWorkedAtKeyboard(ProgramRun& run) {
  // clang-format off
  const Step kSteps[] = {
      {"Output [biaschk] : ", "results\n"}, {"[ns=50] : ", "120\n"},
      {"[nc=5] : ", "10\n"},                {"[ds=0] : ", "0\n"},
      {"[dc=1] : ", "2\n"},                 {"[Y|n] ? ", "y240\n"},
      {"[nc=10] : ", "20\n"},               {"[ds=0] : ", "1\n"},
      {"[dc=2] : ", "3\n"},                 {"[Y|n] ? ", "n\n"},
  };
  // clang-format on
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForKeyRead());
  run.SendKeys("k");
  for (const Step& step : kSteps) {
    ASSERT_TRUE(run.WaitForOutput(step.prompt));
    run.SendInput(step.answer);
  }
}

TEST(ProgramRunTest, KeyboardAndBatchRunsOfTheSameTestsAgree) {
  const std::string afterSetup = Tests(kWorkedTests);
  const std::string file = OutputFile(kWorkedTests);

  for (Terminal terminal : {Terminal::kKeyboard, Terminal::kStandardInput}) {
    SCOPED_TRACE(terminal == Terminal::kKeyboard ? "stdin a pipe" : "stdin the terminal");
    ProgramRun keyboard(terminal);
    ASSERT_NO_FATAL_FAILURE(RunWorkedAtKeyboard(keyboard));
    EXPECT_EQ(ExitStatus::Exited(0), keyboard.Finish());
    EXPECT_EQ(KeyboardSetup("biaschk", "results.out") + afterSetup, keyboard.Output());
    EXPECT_EQ(file, keyboard.ReadFile("results.out"));
    EXPECT_EQ("", keyboard.Errors());
    EXPECT_TRUE(SameTerminalSettings(keyboard.SettingsBeforeStart(), keyboard.CurrentSettings()));
  }

  // The mode key typed ahead, before the question shows.
  ProgramRun batch;
  batch.WriteFile("worked.inp", kWorkedFile);
  ASSERT_TRUE(batch.Start());
  batch.SendKeys("b");
  batch.SendInput("worked\n");
  EXPECT_EQ(ExitStatus::Exited(0), batch.Finish());
  EXPECT_EQ(BatchSetup("worked.inp", "worked", "results.out") + afterSetup, batch.Output());
  EXPECT_EQ(file, batch.ReadFile("results.out"));
  EXPECT_EQ((std::set<std::string>{"worked.inp", "results.out"}), FolderEntries(batch.Folder()));
  EXPECT_TRUE(SameTerminalSettings(batch.SettingsBeforeStart(), batch.CurrentSettings()));
}

TEST(ProgramRunTest, WorkedResultsInOneBatchRun) {
  const std::vector<Counts> tests = {
      {50, 5, 0, 1},   {50, 5, 0, 0}, {40, 1, 0, 0}, {100, 20, 2, 2}, {100, 50, 3, 3},
      {200, 20, 5, 3}, {15, 1, 2, 1}, {27, 5, 1, 1}, {100, 20, 2, 0}, {50, 10, 5, 5},
  };
  // Each test's four counts, then Enter to go on (n after the last).
  std::string content = "examples\n";
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const Counts& c = tests[i];
    content += Format("%ld\n%ld\n%ld\n%ld\n", c.ns, c.nc, c.ds, c.dc);
    content += i + 1 < tests.size() ? "\n" : "n\n";
  }
  ProgramRun run;
  run.WriteFile("tests.inp", content);
  ASSERT_TRUE(run.Start());
  run.SendKeys("B");
  run.SendInput("tests\n");
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ(BatchSetup("tests.inp", "tests", "examples.out") + Tests(tests), run.Output());
  EXPECT_EQ(OutputFile(tests), run.ReadFile("examples.out"));
}

// ---- The mode question --------------------------------------------------------

// The console of a run whose standard input ended at once: the output file
// keeps its default, the first ns prompt meets the end, and the run ends
// there with no test; standard error says so.
std::string BatchFallbackError(const std::string& name) {
  return "biaschk: cannot read batch input file " + name +
         ": the answers come from standard input\n";
}
const std::string kNsPrompt = "\n\n\tWhat is the Supplier Sample Size ? [ns=50] : ";
const std::string kNoTestError =
    "biaschk: the input ended before the first test: no test was run\n";
std::string EndedInputRun(bool batch) {
  std::string setup = batch ? kBatchChosen + kBatchPrompt + BatchFileIs("biaschk.inp") +
                                  BatchFallback("biaschk.inp")
                            : kKeyboardChosen;
  return setup + OutputPrompt("biaschk") + OutputIs("biaschk.out") + kIntro + kNsPrompt +
         kConsoleEnd;
}

TEST(ProgramRunTest, ModeKeysChooseAtTheFirstTry) {
  struct Case {
    const char* label;
    const char* key;
    bool batch;
  };
  const Case kCases[] = {
      {"K", "K", false}, {"k", "k", false}, {"Ctrl-K", "\x0b", false},
      {"B", "B", true},  {"b", "b", true},  {"Ctrl-B", "\x02", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    run.CloseInput();
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(c.key);
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(kBanner + EndedInputRun(c.batch), run.Output());
    EXPECT_EQ(OutputFile({}), run.ReadFile("biaschk.out"));
    EXPECT_EQ((c.batch ? BatchFallbackError("biaschk.inp") : "") + kNoTestError, run.Errors());
    EXPECT_EQ("", run.TerminalOutput());  // no key is echoed
  }
}

TEST(ProgramRunTest, OtherKeysAskAgainOnceEach) {
  struct Case {
    const char* label;
    const char* key;
  };
  const Case kCases[] = {
      {"Enter", "\r"}, {"Esc", "\x1b"},        {"digit", "7"},   {"Ctrl-C", "\x03"},
      {"letter", "x"}, {"Up arrow", "\x1b[A"}, {"F1", "\x1bOP"}, {"blank", " "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    run.CloseInput();
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(c.key);
    // The retry text shows only once the key is complete (after a lone Esc,
    // once the wait for more of its sequence is over).
    ASSERT_TRUE(run.WaitForOutput(kRetry));
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys("k");
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(kBanner + kRetry + EndedInputRun(false), run.Output());
    EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
  }
}

TEST(ProgramRunTest, RetriesHaveNoLimit) {
  ProgramRun run;
  ASSERT_TRUE(run.Start());
  run.CloseInput();
  std::string expected = kBanner;
  for (const char* key : {"1", "\r", "\x03", "q", "\x1b[B"}) {
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(key);
    ASSERT_TRUE(run.WaitForOutput(kRetry));
    expected += kRetry;
  }
  ASSERT_TRUE(run.WaitForKeyRead());
  run.SendKeys("b");
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ(expected + EndedInputRun(true), run.Output());
}

// ---- File setup ---------------------------------------------------------------

TEST(ProgramRunTest, FileSetupNamesAndFallbacks) {
  struct Case {
    const char* label;
    const char* key;
    std::string input;  // standard input
    std::string batchFile, batchContent;
    std::vector<std::string> folders;
    std::string setup;  // the console from the mode message to the first test
    std::string outfile;  // "" when the run has none
    std::vector<Counts> tests;
    int status = 0;  // 3 where the output file fell back
  };
  const std::string A = kOneTestKept;
  const std::vector<Counts> one = {kStart};
  const std::string keyboard = kKeyboardChosen;
  auto batch = [](const std::string& file) {
    return kBatchChosen + kBatchPrompt + BatchFileIs(file);
  };
  // clang-format off
  const std::vector<Case> kCases = {
      {"Enter at the output prompt", "k", "\n" + A, "", "", {},
       keyboard + OutputPrompt("biaschk") + OutputIs("biaschk.out"), "biaschk.out", one},
      {"output name with an extension", "k", "report.txt\n" + A, "", "", {},
       keyboard + OutputPrompt("biaschk") + OutputIs("report.out"), "report.out", one},
      {"output name with nothing before the dot", "k", ".txt\n" + A, "", "", {},
       keyboard + OutputPrompt("biaschk") + OutputIs("biaschk.out"), "biaschk.out", one},
      {"output answer of blanks", "k", "   \n" + A, "", "", {},
       keyboard + OutputPrompt("biaschk") + OutputIs("biaschk.out"), "biaschk.out", one},
      {"missing batch file", "b", "mytests\n\n" + A, "", "", {},
       batch("mytests.inp") + BatchFallback("mytests.inp") + OutputPrompt("mytests") +
           OutputIs("mytests.out"),
       "mytests.out", one},
      {"batch file that is a folder", "b", "dir\n\n" + A, "", "", {"dir.inp"},
       batch("dir.inp") + BatchFallback("dir.inp") + OutputPrompt("dir") + OutputIs("dir.out"),
       "dir.out", one},
      {"batch name is the output default", "b", "Test1\n", "Test1.inp", "\n" + A, {},
       batch("Test1.inp") + OutputPrompt("Test1") + OutputIs("Test1.out"), "Test1.out", one},
      {"batch name with an extension", "b", "data.txt\n", "data.inp", "\n" + A, {},
       batch("data.inp") + OutputPrompt("data") + OutputIs("data.out"), "data.out", one},
      {"long batch name", "b", "averylongname\n", "averylon.inp", "\n" + A, {},
       batch("averylon.inp") + OutputPrompt("averylon") + OutputIs("averylon.out"),
       "averylon.out", one},
      {"batch name with a blank", "b", "a b\n", "a.inp", "\n" + A, {},
       batch("a.inp") + OutputPrompt("a") + OutputIs("a.out"), "a.out", one},
      {"batch name of blanks and words", "b", "  two words\n", "two.inp", "\n" + A, {},
       batch("two.inp") + OutputPrompt("two") + OutputIs("two.out"), "two.out", one},
      {"batch name with nothing before the dot", "b", ".x\n", "biaschk.inp", "\n" + A, {},
       batch("biaschk.inp") + OutputPrompt("biaschk") + OutputIs("biaschk.out"),
       "biaschk.out", one},
      {"batch name BIASCHK", "b", "BIASCHK\n", "BIASCHK.inp", "\n" + A, {},
       batch("BIASCHK.inp") + OutputPrompt("biaschk") + OutputIs("biaschk.out"),
       "biaschk.out", one},
      {"output answer overrides the batch default", "b", "Test1\n", "Test1.inp",
       ".txt\n" + A, {},
       batch("Test1.inp") + OutputPrompt("Test1") + OutputIs("biaschk.out"), "biaschk.out",
       one},
      // Every read meets the end: the output name comes from the batch name
      // still in the line buffer, and the run ends at the first ns prompt
      // without a test.
      {"empty batch file", "b", "data.txt\n", "data.inp", "", {},
       batch("data.inp") + OutputPrompt("data") + OutputIs("data.out"), "data.out", {}},
      {"output file cannot be created", "k", "report\n" + A, "", "", {"report.out"},
       keyboard + OutputPrompt("biaschk") + OutputIs("report.out") +
           CannotWrite("report.out") + kUsingDefaultOutput,
       "biaschk.out", one, 3},
      {"batch run whose output file cannot be created", "b", "res\n", "res.inp",
       "report\n" + A, {"report.out"},
       batch("res.inp") + OutputPrompt("res") + OutputIs("report.out") +
           CannotWrite("report.out") + kUsingDefaultOutput,
       "biaschk.out", one, 3},
      {"neither output file can be created", "k", "report\n" + kWorkedFile.substr(8), "", "",
       {"report.out", "biaschk.out"},
       keyboard + OutputPrompt("biaschk") + OutputIs("report.out") +
           CannotWrite("report.out") + CannotWrite("biaschk.out"),
       "", kWorkedTests, 3},
      {"biaschk.out itself cannot be created", "k", "\n" + A, "", "", {"biaschk.out"},
       keyboard + OutputPrompt("biaschk") + OutputIs("biaschk.out") +
           CannotWrite("biaschk.out") + CannotWrite("biaschk.out"),
       "", one, 3},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    std::set<std::string> entries(c.folders.begin(), c.folders.end());
    if (!c.batchFile.empty()) {
      run.WriteFile(c.batchFile, c.batchContent);
      entries.insert(c.batchFile);
    }
    for (const std::string& folder : c.folders) run.MakeFolder(folder);
    if (!c.outfile.empty()) entries.insert(c.outfile);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(c.key);
    run.SendInput(c.input);
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish());
    if (c.tests.empty()) {
      EXPECT_EQ(kBanner + c.setup + kIntro + kNsPrompt + kConsoleEnd, run.Output());
    } else {
      EXPECT_EQ(kBanner + c.setup + Tests(c.tests), run.Output());
    }
    if (!c.outfile.empty()) {
      EXPECT_EQ(OutputFile(c.tests), run.ReadFile(c.outfile));
    }
    EXPECT_EQ(entries, FolderEntries(run.Folder()));
  }
}

// ---- Count answers and the continuation question -----------------------------

TEST(ProgramRunTest, CountAnswersAreParsedAndClamped) {
  struct Case {
    const char* label;
    const char* input;  // everything typed after the mode key
    const char* outfile;
    std::vector<Counts> tests;
  };
  const Case kCases[] = {
      {"empty answers keep the start values", "\n\n\n\n\nn\n", "biaschk.out", {kStart}},
      {"zero and negative sizes give 1, numbers of defects above the sizes give the sizes",
       "\n0\n-3\n999\n7\nn\n",
       "biaschk.out",
       {{1, 1, 1, 1}}},
      {"zero nc, negative ds and dc", "\n40\n0\n-3\n-1\nn\n", "biaschk.out", {{40, 1, 0, 0}}},
      {"negative nc, dc above nc", "\n15\n-5\n2\n9\nn\n", "biaschk.out", {{15, 1, 2, 1}}},
      {"defaults are brought within new bounds",
       "\n100\n50\n3\n3\n\n1\n1\n\n\nn\n",
       "biaschk.out",
       {{100, 50, 3, 3}, {1, 1, 1, 1}}},
      {"blanks, signs and trailing text",
       "\n  100\n+20\n2abc\n2\n\nabc\n-\n   \n2 6\nn\n",
       "biaschk.out",
       {{100, 20, 2, 2}, {100, 20, 2, 2}}},
      {"eight digits: seven taken, the eighth answers nc",
       "\n12345678\n0\n1\nn\n",
       "biaschk.out",
       {{1234567, 8, 0, 1}}},
      {"seven digits: the newline left answers nc",
       "\n1234567\n0\n1\nn\n",
       "biaschk.out",
       {{1234567, 5, 0, 1}}},
      {"a 12-character output answer leaves the rest for ns",
       "output.txt  120\n10\n0\n2\nn\n",
       "output.out",
       {{120, 10, 0, 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    run.SendKeys("k");
    run.SendInput(c.input);
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(KeyboardSetup("biaschk", c.outfile) + Tests(c.tests), run.Output());
    EXPECT_EQ(OutputFile(c.tests), run.ReadFile(c.outfile));
  }
}

TEST(ProgramRunTest, ContinuationAnswers) {
  struct Case {
    const char* answer;
    bool goesOn;
    const char* nextTest;  // the answers of the second test
  };
  // One character is taken; what follows it on the line (at least its
  // newline) answers ns of the next test.
  const Case kCases[] = {
      {"\n", true, "\n\n\n\nn\n"},  {"y\n", true, "\n\n\nn\n"}, {"Y\n", true, "\n\n\nn\n"},
      {"yes\n", true, "\n\n\nn\n"}, {"x\n", true, "\n\n\nn\n"}, {" n\n", true, "\n\n\nn\n"},
      {"n\n", false, ""},           {"N\n", false, ""},         {"no\n", false, ""},
      {"No\n", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("answer ") + c.answer);
    ProgramRun run;
    ASSERT_TRUE(run.Start());
    run.SendKeys("k");
    run.SendInput(std::string("\n\n\n\n\n") + c.answer + c.nextTest);
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    std::vector<Counts> tests = {kStart};
    if (c.goesOn) tests.push_back(kStart);
    EXPECT_EQ(KeyboardSetup("biaschk", "biaschk.out") + Tests(tests), run.Output());
    EXPECT_EQ(OutputFile(tests), run.ReadFile("biaschk.out"));
  }
}

// y and Enter leave the newline, which answers the next ns prompt at once:
// the nc prompt is the first to wait. After Enter alone the ns prompt waits
// and takes the next line typed.
TEST(ProgramRunTest, YesLeavesItsNewlineForTheNextSupplierPrompt) {
  ProgramRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForKeyRead());
  run.SendKeys("k");
  const Step kFirst[] = {
      {"Output [biaschk] : ", "\n"}, {"[ns=50] : ", "120\n"}, {"[nc=5] : ", "10\n"},
      {"[ds=0] : ", "0\n"},          {"[dc=1] : ", "2\n"},    {"[Y|n] ? ", "y\n"},
  };
  for (const Step& step : kFirst) {
    ASSERT_TRUE(run.WaitForOutput(step.prompt));
    run.SendInput(step.answer);
  }
  ASSERT_TRUE(
      run.WaitForOutput("[ns=120] : \n\tSupplier Sample Size: ns =120"
                        "\n\n\tWhat is the Customer Sample Size ? [nc=10] : "));
  const Step kRest[] = {
      {"", "\n\n\n"},       {"[Y|n] ? ", "\n"},   {"[ns=120] : ", "240\n"}, {"[nc=10] : ", "20\n"},
      {"[ds=0] : ", "1\n"}, {"[dc=2] : ", "3\n"}, {"[Y|n] ? ", "n\n"},
  };
  for (const Step& step : kRest) {
    ASSERT_TRUE(run.WaitForOutput(step.prompt));
    run.SendInput(step.answer);
  }
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  const std::vector<Counts> tests = {{120, 10, 0, 2}, {120, 10, 0, 2}, {240, 20, 1, 3}};
  EXPECT_EQ(KeyboardSetup("biaschk", "biaschk.out") + Tests(tests), run.Output());
  EXPECT_EQ(OutputFile(tests), run.ReadFile("biaschk.out"));
}

// ---- Batch file forms and the end of input ----------------------------------

// The console of a run whose last test met the end of its input within its
// answers: the tests before it, then that test's prompts and echo lines up to
// the prompt that met the end, then the end texts.
std::string TestsThenUnfinished(const std::vector<Counts>& tests, const std::string& unfinished) {
  const std::string whole = Tests(tests);
  return whole.substr(0, whole.size() - kConsoleEnd.size()) + unfinished + kConsoleEnd;
}

// The prompts and echo lines of a test whose input ended at its dc prompt.
std::string EndedAtDc(long ns, long nc, long ds) {
  return Format(
      "\n\n\tWhat is the Supplier Sample Size ? [ns=50] : \n\tSupplier Sample Size: ns =%ld"
      "\n\n\tWhat is the Customer Sample Size ? [nc=5] : \n\tCustomer Sample Size: nc =%ld"
      "\n\n\tHow many Nonconformances in Supplier Sample? [ds=0] : "
      "\n\tSupplier Reported Nonconformances: ds =%ld"
      "\n\n\tHow many Nonconformances in Customer Sample? [dc=1] : ",
      ns, nc, ds);
}
const std::string kEndedAtDcError =
    "biaschk: the input ended within test 1, at its dc answer: the test is not reported\n";

TEST(ProgramRunTest, BatchFileForms) {
  struct Case {
    const char* label;
    std::string content;
    std::vector<Counts> tests;
    std::string unfinished = {};  // the console of a test whose input ended within it
  };
  const std::vector<Counts> first = {kWorkedTests[0]};
  const std::vector<Case> kCases = {
      {"LF line ends", kWorkedFile, kWorkedTests},
      {"CR LF line ends and six-character counts",
       "results\r\n000120\r\n000010\r\n000000\r\n000002\r\ny240\r\n000020\r\n000001\r\n"
       "000003\r\nn\r\n",
       kWorkedTests},
      {"an empty continuation line", "results\n120\n10\n0\n2\n\n240\n20\n1\n3\nn\n", kWorkedTests},
      {"n without a newline", "results\n120\n10\n0\n2\ny240\n20\n1\n3\nn", kWorkedTests},
      {"last count without a newline", "results\n120\n10\n0\n2\ny240\n20\n1\n3", kWorkedTests},
      {"Ctrl-Z ends the input", "results\n120\n10\n0\n2\n\x1ay240\n20\n1\n3\nn\n", first},
      {"Ctrl-Z in a CR LF file", "results\r\n120\r\n10\r\n0\r\n2\r\n\x1a\r\ny240\r\n", first},
      {"the file ends without n", "results\n120\n10\n0\n2\n", first},
      // The dc prompt meets the end: the test has no dc, and is not run.
      {"the file ends within a test", "results\n100\n20\n2\n", {}, EndedAtDc(100, 20, 2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("worked.inp", c.content);
    ASSERT_TRUE(run.Start());
    run.SendKeys("b");
    run.SendInput("worked\n");
    const bool unfinished = !c.unfinished.empty();
    EXPECT_EQ(ExitStatus::Exited(unfinished ? 3 : 0), run.Finish());
    EXPECT_EQ(BatchSetup("worked.inp", "worked", "results.out") +
                  TestsThenUnfinished(c.tests, c.unfinished),
              run.Output());
    EXPECT_EQ(OutputFile(c.tests), run.ReadFile("results.out"));
    EXPECT_EQ(unfinished ? kEndedAtDcError : "", run.Errors());
  }
}

// The keyboard's input ends while the dc prompt waits: the test under way
// has no dc answer and is not reported; the run ends with status 3 and says
// so on standard error.
TEST(ProgramRunTest, KeyboardInputEndingWithinATest) {
  for (Terminal terminal : {Terminal::kKeyboard, Terminal::kStandardInput}) {
    SCOPED_TRACE(terminal == Terminal::kKeyboard ? "stdin a pipe" : "stdin the terminal");
    ProgramRun run(terminal);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys("k");
    const Step kSteps[] = {
        {"Output [biaschk] : ", "results\n"},
        {"[ns=50] : ", "15\n"},
        {"[nc=5] : ", "1\n"},
        {"[ds=0] : ", "2\n"},
    };
    for (const Step& step : kSteps) {
      ASSERT_TRUE(run.WaitForOutput(step.prompt));
      run.SendInput(step.answer);
    }
    ASSERT_TRUE(run.WaitForOutput("[dc=1] : "));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(3), run.Finish());
    EXPECT_EQ(KeyboardSetup("biaschk", "results.out") +
                  TestsThenUnfinished({}, EndedAtDc(15, 1, 2)),
              run.Output());
    EXPECT_EQ(OutputFile({}), run.ReadFile("results.out"));
    EXPECT_EQ(kEndedAtDcError, run.Errors());
    EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
  }
}

// ---- No terminal at all -------------------------------------------------------

// Without a terminal the mode key is the first character of a line of
// standard input; when the input has ended before a key, the run cannot go
// on.
TEST(ProgramRunTest, WithoutATerminalKeysComeFromStandardInput) {
  struct Case {
    const char* label;
    std::string input;
    std::string console;
    std::string errors;
    int status;
    std::set<std::string> entries;
  };
  const std::string batch = BatchSetup("worked.inp", "worked", "results.out") + Tests(kWorkedTests);
  const std::string keyboard = KeyboardSetup("biaschk", "results.out") + Tests(kWorkedTests);
  // clang-format off
  const std::vector<Case> kCases = {
      {"b and the batch name", "b\nworked\n", batch, "", 0, {"worked.inp", "results.out"}},
      {"a whole line for the key", "Batch please\nworked\n", batch, "", 0,
       {"worked.inp", "results.out"}},
      {"k and the answers", "k\n" + kWorkedFile, keyboard, "", 0, {"worked.inp", "results.out"}},
      {"another key first", "xyz\nK\n" + kWorkedFile,
       kBanner + kRetry + keyboard.substr(kBanner.size()), "", 0, {"worked.inp", "results.out"}},
      {"input ended before a key", "", kBanner, kNoKeyError, 1, {"worked.inp"}},
      {"input ended after a key that chooses nothing", "\n", kBanner + kRetry, kNoKeyError, 1,
       {"worked.inp"}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("worked.inp", kWorkedFile);
    ASSERT_TRUE(run.Start());
    run.SendInput(c.input);
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish());
    EXPECT_EQ(c.console, run.Output());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ(c.entries, FolderEntries(run.Folder()));
  }
}

}  // namespace
