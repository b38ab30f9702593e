// Whole-program tests of the command line: the options against their exit
// statuses, standard-error lines and files; -b and -k runs against the runs
// of the same answers chosen with the key; the fallback lines on standard
// error; and the CSV file read back and held against the report.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string& kUsage = kUsageText;

std::string FirstLine(const std::string& text) {
  std::string::size_type end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// Removes the first occurrence of part from text; a test failure when it is
// not there.
std::string Without(std::string text, const std::string& part) {
  std::string::size_type at = text.find(part);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the console lacks the text to remove";
    return text;
  }
  return text.erase(at, part.size());
}

// ---- The option lines ----------------------------------------------------------

// Every run has a terminal and is sent no key: a run that ends has needed
// none.
TEST(OptionsTest, OptionLines) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;  // standard input
    int status;
    std::string errorLine;  // standard error's first line; "" for none
    std::string console;  // what standard output begins with
    bool wholeConsole;  // ... or all that it holds
    std::set<std::string> made;  // files made beside the fixtures
  };
  const std::string banner = kBannerLines;
  // clang-format off
  const std::vector<Case> kCases = {
      {{"--version"}, "", 0, "", "biaschk 9101\n", true, {}},
      {{"-h"}, "", 0, "", kUsage, false, {}},
      {{"--help"}, "", 0, "", kUsage, false, {}},
      {{"-k", "--help"}, "", 0, "", kUsage, false, {}},
      {{"-x"}, "", 2, "biaschk: unknown option: -x", "", true, {}},
      {{"-kx"}, "", 2, "biaschk: unknown option: -x", "", true, {}},
      {{"--bogus"}, "", 2, "biaschk: unknown option: --bogus", "", true, {}},
      {{"--keyboard=yes"}, "", 2, "biaschk: this option takes no value: --keyboard=yes", "",
       true, {}},
      {{"--converged=1"}, "", 2, "biaschk: this option takes no value: --converged=1", "",
       true, {}},
      {{"--bounds=yes"}, "", 2, "biaschk: this option takes no value: --bounds=yes", "",
       true, {}},
      {{"-b"}, "", 2, "biaschk: option -b (--batch) needs a file name", "", true, {}},
      {{"--batch"}, "", 2, "biaschk: option -b (--batch) needs a file name", "", true, {}},
      {{"-k", "--csv"}, "", 2, "biaschk: option --csv needs a file name", "", true, {}},
      {{"worked.inp"}, "", 2, "biaschk: unexpected argument: worked.inp", "", true, {}},
      {{"-b", "worked.inp", "-k"}, "", 2, "biaschk: give only one of -b and -k, once", "", true,
       {}},
      {{"-k", "-k"}, "", 2, "biaschk: give only one of -b and -k, once", "", true, {}},
      {{"-k", "--csv", "a.csv", "--csv", "b.csv"}, "", 2, "biaschk: give --csv only once", "",
       true, {}},
      {{"-b", "missing.inp"}, "", 2, "biaschk: cannot read batch input file missing.inp: no such file or folder", "",
       true, {}},
      {{"-b", "dir.inp"}, "", 2, "biaschk: cannot read batch input file dir.inp: a folder", "", true, {}},
      {{"--csv", "r.csv", "-b", "missing.inp"}, "", 2,
       "biaschk: cannot read batch input file missing.inp: no such file or folder", "", true, {}},
      {{"-b", "worked.inp", "--csv", "nodir/r.csv"}, "", 2,
       "biaschk: cannot write CSV file nodir/r.csv: no such file or folder", "", true, {}},
      {{"-k", "--csv", "dir.inp"}, "", 2, "biaschk: cannot write CSV file dir.inp: a folder", "", true,
       {}},
      {{"-t"}, "", 2, "biaschk: option -t (--tests) needs a file name", "", true, {}},
      {{"-k", "-o"}, "", 2, "biaschk: option -o (--output) needs a file name", "", true, {}},
      {{"-t", "a.csv", "-b", "worked.inp"}, "", 2, "biaschk: give only one of -b, -k and -t, once",
       "", true, {}},
      {{"-t", "a.csv", "-t", "b.csv"}, "", 2, "biaschk: give only one of -b, -k and -t, once", "",
       true, {}},
      {{"-o", "x.out"}, "", 2, "biaschk: give -o (--output) with -b, -k, -t or --plan", "", true,
       {}},
      {{"-k", "-o", "x.out", "-o", "y.out"}, "", 2, "biaschk: give -o (--output) only once", "",
       true, {}},
      {{"--strict"}, "", 2, "biaschk: give --strict with -b or -k", "", true, {}},
      {{"-t", "a.csv", "--strict"}, "", 2, "biaschk: give --strict with -b or -k", "", true, {}},
      {{"-k", "--strict=yes"}, "", 2, "biaschk: this option takes no value: --strict=yes", "",
       true, {}},
      {{"-q"}, "", 2, "biaschk: give -q (--quiet) only with -b, -t or --plan", "", true, {}},
      {{"-k", "--quiet"}, "", 2, "biaschk: give -q (--quiet) only with -b, -t or --plan", "", true,
       {}},
      {{"-k", "--csv", "-"}, "", 2,
       "biaschk: give --csv - (which implies --quiet) only with -b, -t or --plan", "", true, {}},
      // A named output given twice, even a second time as it was (or as a
      // file that was there): nothing is made or touched.
      {{"-b", "worked.inp", "--html", "a.html", "--html", "worked.inp"}, "", 2,
       "biaschk: give --html only once", "", true, {}},
      {{"--plan", "ns=1000,ds=2,ratio=3", "--curve", "a.csv", "--curve", "a.csv"}, "", 2,
       "biaschk: give --curve only once", "", true, {}},
      {{"-b", "worked.inp", "--csv", "-", "--csv", "worked.inp"}, "", 2,
       "biaschk: give --csv only once", "", true, {}},
      {{"-t", "worked.inp", "-o", "-", "--output=worked.inp"}, "", 2,
       "biaschk: give -o (--output) only once", "", true, {}},
      // "-" is standard output for one file, in a run that can be quiet.
      {{"-b", "worked.inp", "-o", "-", "--html", "-"}, "", 2,
       "biaschk: give - (standard output) to one file only", "", true, {}},
      {{"--plan", "ns=1000,ds=2,ratio=3", "--curve", "-", "--csv", "-"}, "", 2,
       "biaschk: give - (standard output) to one file only", "", true, {}},
      {{"-k", "-o", "-"}, kWorkedFile, 2,
       "biaschk: give -o - (which implies --quiet) only with -b, -t or --plan", "", true, {}},
      {{"-k", "--html", "-"}, kWorkedFile, 2,
       "biaschk: give --html - (which implies --quiet) only with -b, -t or --plan", "", true, {}},
      {{"-b", "worked.inp", "-o", "-"}, "", 0,
       "biaschk: worked.inp:1: warning: with -o the first line is still the name line, and its "
       "answer is set aside (results)",
       kFileStart + "\n\n*****", false, {}},
      {{"-b", "worked.inp", "--html", "-"}, "", 0, "", "<!DOCTYPE html>\n", false,
       {"results.out"}},
      {{"--plan", "ns=1000,ds=2,ratio=3", "--curve", "-"}, "", 0, "",
       "nc,action_dc,action_power,", false, {}},
      {{"-b", "worked.inp", "-q"}, "", 0, "", "", true, {"results.out"}},
      {{"-b", "worked.inp"}, "", 0, "", banner, false, {"results.out"}},
      {{"--batch=worked.inp"}, "", 0, "", banner, false, {"results.out"}},
      {{"-bworked.inp"}, "", 0, "", banner, false, {"results.out"}},
      {{"--batch", "sub/worked.inp"}, "", 0, "", banner, false, {"results.out"}},
      {{"-b", "worked.inp", "--csv", "r.csv"}, "", 0, "", banner, false,
       {"results.out", "r.csv"}},
      {{"-k"}, kWorkedFile, 0, "", banner, false, {"results.out"}},
      {{"-b", "worked.inp", "--converged"}, "", 0, "", banner, false, {"results.out"}},
      {{"-b", "worked.inp", "--bounds"}, "", 0, "", banner, false, {"results.out"}},
      {{"--keyboard", "--csv=r.csv"}, kWorkedFile, 0, "", banner, false,
       {"results.out", "r.csv"}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += " " + argument;
    SCOPED_TRACE("biaschk" + line);
    ProgramRun run;
    run.WriteFile("worked.inp", kWorkedFile);
    run.MakeFolder("dir.inp");
    run.MakeFolder("sub");
    run.WriteFile("sub/worked.inp", kWorkedFile);
    ASSERT_TRUE(run.Start(c.arguments));
    run.SendInput(c.input);
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish());
    EXPECT_EQ(c.errorLine, FirstLine(run.Errors()));
    if (c.status == 2 && !c.errorLine.empty() && c.errorLine.find("cannot") == std::string::npos) {
      EXPECT_EQ(c.errorLine + "\n" + kUsage, run.Errors());  // the usage line follows
    }
    if (c.wholeConsole) {
      EXPECT_EQ(c.console, run.Output());
    } else {
      EXPECT_EQ(c.console, run.Output().substr(0, c.console.size()));
    }
    std::set<std::string> entries = {"worked.inp", "dir.inp", "sub"};
    entries.insert(c.made.begin(), c.made.end());
    EXPECT_EQ(entries, FolderEntries(run.Folder()));
    EXPECT_EQ(kWorkedFile, run.ReadFile("worked.inp"));
    EXPECT_EQ("", run.TerminalOutput());  // nothing was asked at the terminal
  }
}

// ---- -b and -k against the key -------------------------------------------------

struct Result {
  ExitStatus status;
  std::string console, errors, file;
};

// The worked file run by the B key and its name typed at the prompt.
Result InteractiveBatchRun() {
  ProgramRun run;
  run.WriteFile("worked.inp", kWorkedFile);
  if (!run.Start()) return {};
  run.SendKeys("b");
  run.SendInput("worked\n");
  ExitStatus status = run.Finish();
  return {status, run.Output(), run.Errors(), run.ReadFile("results.out")};
}

// -b from a session with a terminal: no key is sent and standard input is
// left open, so a run that waited for either would time out. Everything the
// console shows is the interactive run's but for the question and the
// prompt that -b takes the place of; the output file is the same to the
// byte.
TEST(OptionsTest, BatchOptionRunsWithoutKeyOrPrompt) {
  const Result keyed = InteractiveBatchRun();
  ASSERT_EQ(ExitStatus::Exited(0), keyed.status);
  const std::string expected = Without(Without(keyed.console, kModeQuestion), kBatchPrompt);

  // The file also by a long path through folders of long names.
  std::string deep;
  for (char name = 'a'; name < 'h'; ++name) deep += std::string(200, name) + "/";  // 1407 bytes
  struct Case {
    const char* label;
    std::string path;
  };
  const Case kCases[] = {{"beside", "worked.inp"}, {"deep in folders", deep + "worked.inp"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    for (std::size_t at = 0; (at = c.path.find('/', at)) != std::string::npos; ++at) {
      run.MakeFolder(c.path.substr(0, at));
    }
    run.WriteFile(c.path, kWorkedFile);
    ASSERT_TRUE(run.Start({"-b", c.path}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    const std::string shown = "\n\tThe Batch Input file is to be: ";
    EXPECT_EQ(Without(expected, shown + "worked.inp\n"),
              Without(run.Output(), shown + c.path + "\n"));
    EXPECT_EQ(keyed.file, run.ReadFile("results.out"));
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ("", run.TerminalOutput());
    EXPECT_TRUE(SameTerminalSettings(run.SettingsBeforeStart(), run.CurrentSettings()));
  }
}

// The output prompt's default comes from the batch file's own name: its
// folder dropped, then the base-name rule (cut at the first dot or blank, 8
// characters, biaschk when nothing is left or when it is biaschk).
TEST(OptionsTest, BatchFileNameGivesTheOutputDefault) {
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case kCases[] = {
      {"tests.inp", "tests"}, {"sub/Data.v2.txt", "Data"}, {"averylongname.inp", "averylon"},
      {".hidden", "biaschk"}, {"sub/.x", "biaschk"},       {"BIASCHK.INP", "biaschk"},
      {"my tests.inp", "my"}, {"noext", "noext"},          {"sub/dot.d/Lot7", "Lot7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ProgramRun run;
    run.MakeFolder("sub");
    run.MakeFolder("sub/dot.d");
    run.WriteFile(c.path, "\n" + kOneTestKept);  // Enter at the output prompt
    ASSERT_TRUE(run.Start({"-b", c.path}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    const std::string output = std::string(c.shown) + ".out";
    EXPECT_NE(std::string::npos, run.Output().find(OutputPrompt(c.shown) + OutputIs(output)))
        << run.Output();
    EXPECT_TRUE(run.FileExists(output));
  }
}

// -k takes every answer from standard input, the first line the output
// name, with or without a terminal: the console is the K key's run without
// the question, and the output file the same to the byte.
TEST(OptionsTest, KeyboardOptionTakesAnswersFromAPipe) {
  ProgramRun keyed;
  ASSERT_TRUE(keyed.Start());
  keyed.SendKeys("k");
  keyed.SendInput(kWorkedFile);
  keyed.CloseInput();
  ASSERT_EQ(ExitStatus::Exited(0), keyed.Finish());
  const std::string expected = Without(keyed.Output(), kModeQuestion);

  for (Terminal terminal : {Terminal::kKeyboard, Terminal::kNone}) {
    SCOPED_TRACE(terminal == Terminal::kKeyboard ? "with a terminal" : "without one");
    ProgramRun run(terminal);
    ASSERT_TRUE(run.Start({"-k"}));
    run.SendInput(kWorkedFile);
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(expected, run.Output());
    EXPECT_EQ(keyed.ReadFile("results.out"), run.ReadFile("results.out"));
    EXPECT_EQ("", run.Errors());
  }
}

// With -o the output file prompt still takes its line, and a line there
// that is not empty is told by a warning: it may be a count written where
// -o took the name's place. A name typed at the prompt is an answer the
// user gave, and is not told; a batch file's first line is, whoever sits at
// the terminal.
TEST(OptionsTest, TheOutputOptionWarnsOfALineReadNotTyped) {
  struct Case {
    const char* label;
    Terminal terminal;
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string setAside =
      ":1: warning: with -o the first line is still the name line, and its answer is set aside "
      "(typed)\n";
  const Case kCases[] = {
      {"-k, the name typed at the terminal", Terminal::kStandardInput, {"-k"}, ""},
      {"-k, the name piped", Terminal::kKeyboard, {"-k"}, "biaschk: standard input" + setAside},
      {"-k, without a terminal", Terminal::kNone, {"-k"}, "biaschk: standard input" + setAside},
      {"-b, the user at the terminal",
       Terminal::kStandardInput,
       {"-b", "t.inp"},
       "biaschk: t.inp" + setAside},
  };
  const std::string answers = "typed\n120\n10\n0\n2\nn\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(c.terminal);
    run.WriteFile("t.inp", answers);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", "r.out"});
    ASSERT_TRUE(run.Start(arguments));
    if (c.arguments[0] == "-k") {
      ASSERT_TRUE(run.WaitForOutput(OutputPrompt("biaschk")));
      run.SendInput(answers);
    }
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ(1u, Count(run.ReadFile("r.out"), "BiasChk results for 120=ns"));
    EXPECT_EQ((std::set<std::string>{"t.inp", "r.out"}), FolderEntries(run.Folder()));
  }
}

// ---- Fallbacks told on standard error ---------------------------------------

// Each fallback that the console reports in the dialogue's words is one
// line on standard error when standard output is a pipe, and nothing when
// it is the terminal; the output file is the same either way.
TEST(OptionsTest, FallbacksAreToldOnStandardErrorWhenTheConsoleIsNotATerminal) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    const char* key;  // "" for none
    std::string input;
    std::vector<std::string> folders;
    std::string batchFile;  // short.inp's content, "" for none
    std::string errors;
    const char* outfile;  // "" for none
    int status = 0;
    bool toldAtATerminal = false;  // errors shown with the console a terminal too
  };
  // clang-format off
  const std::vector<Case> kCases = {
      {"an unbroken run", {"-k"}, "", kWorkedFile, {}, "", "", "results.out"},
      {"batch file missing at the prompt", {}, "b", "missing\n\n" + kOneTestKept, {}, "",
       "biaschk: cannot read batch input file missing.inp: the answers come from standard "
       "input\n",
       "missing.out"},
      {"output file cannot be made", {"-k"}, "", "report\n" + kOneTestKept, {"report.out"}, "",
       "biaschk: cannot write output file report.out: writing biaschk.out instead\n",
       "biaschk.out", 3},
      {"neither output file can be made", {"-k"}, "", "report\n" + kOneTestKept,
       {"report.out", "biaschk.out"}, "",
       "biaschk: cannot write output file report.out nor biaschk.out: there is no output file, "
       "the results go to the console only\n",
       "", 3},
      {"biaschk.out itself cannot be made", {"-k"}, "", "\n" + kOneTestKept, {"biaschk.out"}, "",
       "biaschk: cannot write output file biaschk.out: there is no output file, the results go "
       "to the console only\n",
       "", 3},
      {"two fallbacks in one run", {}, "b", "missing\nreport\n" + kOneTestKept, {"report.out"},
       "",
       "biaschk: cannot read batch input file missing.inp: the answers come from standard "
       "input\n"
       "biaschk: cannot write output file report.out: writing biaschk.out instead\n",
       "biaschk.out", 3},
      {"input ends within a test", {"-b", "short.inp"}, "", "", {}, "results\n100\n20\n2\n",
       "biaschk: the input ended within test 1, at its dc answer: the test is not reported\n",
       "results.out", 3, true},
      {"input ends within the second test", {"-b", "short.inp"}, "", "", {},
       "results\n120\n10\n0\n2\ny240\n",
       "biaschk: the input ended within test 2, at its nc answer: the test is not reported\n",
       "results.out", 3, true},
      {"input ends after y", {"-b", "short.inp"}, "", "", {}, "results\n120\n10\n0\n2\ny", "",
       "results.out"},
      {"input ends before the first test", {"-b", "short.inp"}, "", "", {}, "results\n",
       "biaschk: the input ended before the first test: no test was run\n", "results.out", 0,
       true},
      {"input ends at the continuation question", {"-b", "short.inp"}, "", "", {},
       "results\n120\n10\n0\n2\n", "", "results.out"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::string file;
    for (Terminal terminal : {Terminal::kKeyboard, Terminal::kConsole}) {
      const bool pipe = terminal == Terminal::kKeyboard;
      SCOPED_TRACE(pipe ? "standard output a pipe" : "standard output the terminal");
      ProgramRun run(terminal);
      for (const std::string& folder : c.folders) run.MakeFolder(folder);
      if (!c.batchFile.empty()) run.WriteFile("short.inp", c.batchFile);
      ASSERT_TRUE(run.Start(c.arguments));
      if (*c.key != '\0') {
        ASSERT_TRUE(run.WaitForKeyRead());
        run.SendKeys(c.key);
      }
      run.SendInput(c.input);
      run.CloseInput();
      EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish());
      EXPECT_EQ(pipe || c.toldAtATerminal ? c.errors : "", run.Errors());
      if (*c.outfile != '\0') {
        if (pipe) {
          file = run.ReadFile(c.outfile);
          EXPECT_NE("", file);
        } else {
          EXPECT_EQ(file, run.ReadFile(c.outfile));
        }
      }
    }
  }
}

// ---- The CSV file ----------------------------------------------------------------

// The threshold columns' names end in their levels' percentages.
const char* const kPercents[] = {"1", "5", "10", "25", "50"};

// clang-format off
const std::vector<std::string> kHeader = {
    "ns",      "nc",      "ds",       "dc",       "ratio",    "p",      "exact_level",
    "h109_level", "range", "exact_1", "exact_5",  "exact_10", "exact_25", "exact_50",
    "h109_1",  "h109_5",  "h109_10",  "h109_25",  "h109_50",
    "converged_exact_1", "converged_exact_5", "converged_exact_10", "converged_exact_25",
    "converged_exact_50", "converged_h109_1", "converged_h109_5", "converged_h109_10",
    "converged_h109_25", "converged_h109_50", "label",
    "rate_ratio", "exact_bound_90", "exact_bound_95", "exact_bound_99",
    "h109_bound_90", "h109_bound_95", "h109_bound_99",
};
// clang-format on

// One report block of the output file, by its printed texts.
struct PrintedReport {
  long ns = 0, nc = 0, ds = 0, dc = 0;
  std::string ratio, exact, h109, range;
  std::vector<std::string> exactRow, h109Row;
};

std::string AfterMark(const std::string& block, const std::string& mark) {
  std::string::size_type at = block.find(mark);
  if (at == std::string::npos) return "";
  at += mark.size();
  std::string figure = block.substr(at, block.find('\n', at) - at);
  figure.erase(0, figure.find_first_not_of(' '));
  return figure;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<PrintedReport> ReportsOf(const std::string& file) {
  std::vector<PrintedReport> reports;
  const std::string separator = "\n\n*****************\n";
  for (std::string::size_type at = file.find(separator); at != std::string::npos;) {
    std::string::size_type next = file.find(separator, at + 1);
    const std::string block = file.substr(at, next == std::string::npos ? next : next - at);
    at = next;
    if (block.find("BiasChk results for") == std::string::npos) continue;
    PrintedReport r;
    std::sscanf(AfterMark(block, "\nBiasChk results for ").c_str(),
                "%ld=ns, %ld=nc, %ld=ds, and %ld=dc.", &r.ns, &r.nc, &r.ds, &r.dc);
    r.ratio = AfterMark(block, "ns/nc = ");
    r.exact = AfterMark(block, "EXACT observed significance level = ");
    r.h109 = AfterMark(block, "H109  observed significance level = ");
    r.range = Words(AfterMark(block, "This result is in the ")).at(0);
    r.exactRow = Words(AfterMark(block, "\nEXACT: "));
    r.h109Row = Words(AfterMark(block, "\nH109 : "));
    reports.push_back(r);
  }
  return reports;
}

// The number of significant digits of a number's text: its digits without
// the leading and trailing zeros of its mantissa.
int SignificantDigits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  return static_cast<int>(digits.size());
}

// The fewest significant digits that read back to value.
int FewestDigits(double value) {
  for (int digits = 1; digits < 17; ++digits) {
    if (std::strtod(Format("%.*g", digits, value).c_str(), nullptr) == value) return digits;
  }
  return 17;
}

// A real figure of the CSV file: a number with no digit more than its double
// takes to read back, which rounds to the figure the report printed. Its
// value, read back, is returned.
double CheckedFigure(const std::string& field, const std::string& printed) {
  SCOPED_TRACE("field " + field);
  char* end = nullptr;
  const double value = std::strtod(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0');
  EXPECT_EQ(FewestDigits(value), SignificantDigits(field));
  EXPECT_EQ(printed, Format("%.3f", value));
  return value;
}

// A figure that is plain arithmetic on the counts (the ratio, p): the very
// double.
void ExpectFigure(const std::string& field, double expected, const std::string& printed) {
  EXPECT_EQ(expected, CheckedFigure(field, printed)) << "field " << field;
}

// A figure against its reference, within a relative tolerance.
void ExpectFigureNear(const std::string& field, double reference, double tolerance,
                      const std::string& printed) {
  const double value = CheckedFigure(field, printed);
  EXPECT_LE(std::fabs(value - reference), tolerance * std::fabs(reference))
      << "field " << field << ": " << value << " against " << reference;
}

// The figures of each test, worked out at high precision by
// tools/make-search-table: the levels, the search's rows, the converged rows.
struct Figures {
  long ns, nc, ds, dc;
  double exactLevel, h109Level;
  double exact[5], h109[5];
  double convergedExact[5], convergedH109[5];
};

const Figures kFigures[] = {
#include "figures_reference.inc"
};

// The program's incomplete beta stops its fraction at a relative 3e-7: the
// levels are within 1e-6 of the exact ones, the converged thresholds within
// the 1e-6 their search promises. The fixed-budget search's thresholds,
// run on values that far off, move by up to about 1e-6 (the generator
// checks it); 2e-6 is allowed.
const double kLevelTolerance = 1e-6;
const double kConvergedTolerance = 1e-6;
const double kSearchTolerance = 2e-6;

// The references cover every range, dc = 0, a threshold wider than its
// field, the largest and a very small ratio, counts for which the continued
// fraction does not converge in its 100 steps, and dc = 0 with many ds, where
// the converged quantile takes more than one step from the search's answer.
TEST(OptionsTest, CsvRowsHoldThePrintedFigures) {
  std::string content = "lots\n";
  for (const Figures& t : kFigures) {
    content += Format("%ld\n%ld\n%ld\n%ld\n\n", t.ns, t.nc, t.ds, t.dc);
  }
  content.back() = 'n';
  content += "\n";

  ProgramRun run;
  run.WriteFile("lots.inp", content);
  ASSERT_TRUE(run.Start({"--csv", "lots.csv", "-b", "lots.inp"}));
  ASSERT_EQ(ExitStatus::Exited(0), run.Finish());

  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("lots.csv"), &csv));
  const std::vector<PrintedReport> reports = ReportsOf(run.ReadFile("lots.out"));
  const std::size_t tests = sizeof kFigures / sizeof kFigures[0];
  ASSERT_EQ(tests, reports.size());
  ASSERT_EQ(tests, csv.rows.size());
  EXPECT_EQ(kHeader, csv.header);

  for (std::size_t i = 0; i < tests; ++i) {
    auto field = [&](const std::string& column) { return csv.Field(i, column); };
    const PrintedReport& r = reports[i];
    const Figures& ref = kFigures[i];
    SCOPED_TRACE(Format("test %ld/%ld/%ld/%ld", ref.ns, ref.nc, ref.ds, ref.dc));
    ASSERT_EQ(kHeader.size(), csv.rows[i].size());
    EXPECT_EQ(ref.ns, r.ns);
    EXPECT_EQ(ref.nc, r.nc);
    EXPECT_EQ(ref.ds, r.ds);
    EXPECT_EQ(ref.dc, r.dc);
    EXPECT_EQ(Format("%ld", ref.ns), field("ns"));
    EXPECT_EQ(Format("%ld", ref.nc), field("nc"));
    EXPECT_EQ(Format("%ld", ref.ds), field("ds"));
    EXPECT_EQ(Format("%ld", ref.dc), field("dc"));

    const double ratio = static_cast<double>(ref.ns) / static_cast<double>(ref.nc);
    const double p = 1 / (ratio + 1);
    ExpectFigure(field("ratio"), ratio, r.ratio);
    ExpectFigure(field("p"), p, Format("%.3f", p));
    if (ref.dc > 0) {
      ExpectFigureNear(field("exact_level"), ref.exactLevel, kLevelTolerance, r.exact);
    } else {
      EXPECT_EQ("", r.exact);
      EXPECT_EQ("", field("exact_level"));
    }
    ExpectFigureNear(field("h109_level"), ref.h109Level, kLevelTolerance, r.h109);
    EXPECT_EQ(r.range, field("range"));
    ASSERT_EQ(5u, r.exactRow.size());
    ASSERT_EQ(5u, r.h109Row.size());
    for (int column = 0; column < 5; ++column) {
      const std::string percent = kPercents[column];
      if (ref.dc > 0) {
        ExpectFigureNear(field("exact_" + percent), ref.exact[column], kSearchTolerance,
                         r.exactRow[column]);
        const std::string converged = field("converged_exact_" + percent);
        ExpectFigureNear(converged, ref.convergedExact[column], kConvergedTolerance,
                         Format("%.3f", std::strtod(converged.c_str(), nullptr)));
      } else {
        ExpectFigure(field("exact_" + percent), 9999.999, r.exactRow[column]);
        EXPECT_EQ("", field("converged_exact_" + percent));
      }
      ExpectFigureNear(field("h109_" + percent), ref.h109[column], kSearchTolerance,
                       r.h109Row[column]);
      const std::string converged = field("converged_h109_" + percent);
      ExpectFigureNear(converged, ref.convergedH109[column], kConvergedTolerance,
                       Format("%.3f", std::strtod(converged.c_str(), nullptr)));
    }
  }
}

// --converged changes the threshold table and nothing else: the output file
// differs from the plain run's only in the tables' heading and rows, which
// hold the converged thresholds, and the CSV file keeps its columns.
TEST(OptionsTest, ConvergedTableInPlaceOfTheFixedBudgetOne) {
  const std::string content = "gap\n20000\n4\n5000\n4\n\n50\n5\n0\n0\n\n1\n1\n0\n1\nn\n";
  std::string files[2], csv[2];
  for (int converged = 0; converged < 2; ++converged) {
    ProgramRun run;
    run.WriteFile("gap.inp", content);
    std::vector<std::string> args = {"-b", "gap.inp", "--csv", "gap.csv"};
    if (converged) args.push_back("--converged");
    ASSERT_TRUE(run.Start(args));
    ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
    files[converged] = run.ReadFile("gap.out");
    csv[converged] = run.ReadFile("gap.csv");
  }
  EXPECT_EQ(csv[0], csv[1]);

  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(csv[0], &table));
  ASSERT_EQ(3u, table.rows.size());
  std::string expected = files[0];
  for (std::size_t test = 0; test < table.rows.size(); ++test) {
    auto field = [&](const std::string& column) { return table.Field(test, column); };
    ASSERT_EQ(kHeader.size(), table.rows[test].size());
    std::string exactRow = "EXACT:", h109Row = "H109 :";
    for (int column = 0; column < 5; ++column) {
      const std::string percent = kPercents[column];
      const std::string exact = field("converged_exact_" + percent);
      exactRow += Format(" %8.3lf", exact.empty() ? 9999.999 : std::strtod(exact.c_str(), nullptr));
      h109Row +=
          Format(" %8.3lf", std::strtod(field("converged_h109_" + percent).c_str(), nullptr));
    }
    // The plain table of this test, by its two rows' texts in the CSV's
    // fixed-budget columns, is replaced by the converged one.
    std::string plainExact = "EXACT:", plainH109 = "H109 :";
    for (int column = 0; column < 5; ++column) {
      const std::string percent = kPercents[column];
      plainExact += Format(" %8.3lf", std::strtod(field("exact_" + percent).c_str(), nullptr));
      plainH109 += Format(" %8.3lf", std::strtod(field("h109_" + percent).c_str(), nullptr));
    }
    const std::string plain =
        "\n\nThresholds\nfor ns/nc:   1%       5%      10%      25%      50%\n" + plainExact +
        "\n" + plainH109;
    const std::string converged =
        "\n\nThresholds, converged\nfor ns/nc:   1%       5%      10%      25%      50%\n" +
        exactRow + "\n" + h109Row;
    const std::string::size_type at = expected.find(plain);
    ASSERT_NE(std::string::npos, at) << "test " << test;
    expected.replace(at, plain.size(), converged);
  }
  EXPECT_EQ(expected, files[1]);
  // The first test is where the two tables are furthest apart.
  EXPECT_NE(std::string::npos, files[0].find("EXACT: 12387.265"));
  EXPECT_NE(std::string::npos, files[1].find("EXACT: 6076.035"));
}

// --bounds adds the rate ratio and its bounds after each threshold table and
// changes nothing else: the console and the output file are the plain run's
// with those lines put in, their figures the CSV file's rounded to three
// decimals, and the CSV file is the same with or without the option. The
// tests take in an infinite ratio (ds = 0 < dc), an undefined one
// (ds = dc = 0), a dc = 0 test with its EXACT bounds of 0, and counts for
// which the continued fraction does not converge in its 100 steps.
TEST(OptionsTest, BoundsLinesCarryTheCsvFigures) {
  const std::string content =
      "rate\n1000\n100\n2\n3\n\n50\n5\n0\n1\n\n50\n5\n0\n0\n\n100\n20\n2\n0\n\n"
      "999999\n1\n1\n1\n\n100000\n100000\n50000\n50000\nn\n";
  std::string consoles[2], files[2], csv[2];
  for (int bounds = 0; bounds < 2; ++bounds) {
    ProgramRun run;
    run.WriteFile("rate.inp", content);
    std::vector<std::string> args = {"-b", "rate.inp", "--csv", "rate.csv"};
    if (bounds) args.push_back("--bounds");
    ASSERT_TRUE(run.Start(args));
    ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
    consoles[bounds] = run.Output();
    files[bounds] = run.ReadFile("rate.out");
    csv[bounds] = run.ReadFile("rate.csv");
  }
  EXPECT_EQ(csv[0], csv[1]);

  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(csv[0], &table));
  ASSERT_EQ(6u, table.rows.size());
  EXPECT_EQ("15", table.Field(0, "rate_ratio"));
  EXPECT_EQ("inf", table.Field(1, "rate_ratio"));
  EXPECT_EQ("", table.Field(2, "rate_ratio"));
  EXPECT_EQ("0", table.Field(3, "rate_ratio"));
  // The figure R's poisson.test gives for the first test.
  EXPECT_EQ("2.33434",
            Format("%.5f", std::strtod(table.Field(0, "exact_bound_95").c_str(), nullptr)));

  // The lines of each test from its CSV row, in the output file's form.
  std::vector<std::string> lines;
  for (std::size_t test = 0; test < table.rows.size(); ++test) {
    auto field = [&](const std::string& column) { return table.Field(test, column); };
    ASSERT_EQ(kHeader.size(), table.rows[test].size());
    const std::string ratio = field("rate_ratio");
    std::string text = "\n\nRate ratio (dc/nc)/(ds/ns) = " +
                       (ratio.empty()    ? std::string("undefined")
                        : ratio == "inf" ? std::string("infinite")
                                         : Format("%7.3lf", std::strtod(ratio.c_str(), nullptr)));
    text += "\nLower bound 90%      95%      99%";
    for (const char* test : {"exact", "h109"}) {
      text += std::string("\n") + (test[0] == 'e' ? "EXACT:" : "H109 :");
      for (const char* percent : {"90", "95", "99"}) {
        const std::string figure = field(std::string(test) + "_bound_" + percent);
        ASSERT_FALSE(figure.empty());
        text += Format(" %8.3lf", std::strtod(figure.c_str(), nullptr));
      }
    }
    lines.push_back(text);
  }

  // Each test's lines go in after its threshold table's H109 row, the last
  // line of its report; on the console each line begins with a tab.
  for (int console = 0; console < 2; ++console) {
    SCOPED_TRACE(console ? "console" : "output file");
    const std::string rowMark = console ? "\n\tH109 : " : "\nH109 : ";
    std::string expected = console ? consoles[0] : files[0];
    std::string::size_type at = 0;
    for (std::string text : lines) {
      if (console) {
        for (std::string::size_type i = text.size(); i-- > 0;) {
          if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] != '\n') {
            text.insert(i + 1, "\t");
          }
        }
      }
      at = expected.find(rowMark, at);
      ASSERT_NE(std::string::npos, at);
      at = expected.find('\n', at + 1);
      ASSERT_NE(std::string::npos, at);
      expected.insert(at, text);
      at += text.size();
    }
    EXPECT_EQ(std::string::npos, expected.find(rowMark, at));
    EXPECT_EQ(expected, console ? consoles[1] : files[1]);
  }
}

// A row is in the file when its test ends, before the continuation
// question waits: a script that follows the file sees each test at once.
TEST(OptionsTest, CsvRowIsWrittenWhenItsTestEnds) {
  ProgramRun run;
  ASSERT_TRUE(run.Start({"-k", "--csv", "r.csv"}));
  run.SendInput("\n120\n10\n0\n2\n");
  ASSERT_TRUE(run.WaitForOutput(kContinue));
  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &table));
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ("120", table.Field(0, "ns"));

  run.SendInput("\n240\n20\n1\n3\n");
  ASSERT_TRUE(run.WaitForOutput(kContinue));
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &table));
  ASSERT_EQ(2u, table.rows.size());
  EXPECT_EQ("240", table.Field(1, "ns"));

  run.SendInput("n\n");
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &table));
  EXPECT_EQ(2u, table.rows.size());
}

}  // namespace
