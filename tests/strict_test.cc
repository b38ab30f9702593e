// Whole-program tests of --strict, -q, --csv - and -o: the strict check of
// the answers against the traps of the read rule, files that pass running
// byte for byte as without the check, runs that show nothing or the CSV
// alone on standard output, and the output file named in full.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

struct Result {
  ExitStatus status = ExitStatus::Exited(-1);
  std::string console, errors;
  std::set<std::string> files;
  std::string outfile;
};

Result RunBatch(const std::string& content, const std::vector<std::string>& more,
                const std::string& outfile = "results.out") {
  ProgramRun run;
  run.WriteFile("t.inp", content);
  std::vector<std::string> arguments = {"-b", "t.inp"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  Result result;
  if (!run.Start(arguments)) return result;
  run.CloseInput();
  result.status = run.Finish();
  result.console = run.Output();
  result.errors = run.Errors();
  result.files = FolderEntries(run.Folder());
  result.outfile = run.ReadFile(outfile);
  return result;
}

// The traps of the read rule, each found by --strict at its line; nothing
// is shown and no file is made.
TEST(StrictTest, TrapsOfTheReadRule) {
  struct Case {
    const char* label;
    std::string file;
    std::string errors;  // each line after "biaschk: t.inp:"
  };
  const std::vector<Case> kCases = {
      {"a 7-digit count: its line end answers the next prompt", "results\n1234567\n10\n0\n2\nn\n",
       "2: ns: longer than 6 characters: the read takes 7 and the rest of the line answers the "
       "next prompt (1234567)\n"
       "5: continuation answer: not empty, y, Y, n or N alone: another test follows and the "
       "rest of the line answers its ns (2)\n"
       "6: nc: not a whole number (n)\n"
       "7: ds: the input ends within a test, whose remaining counts would repeat the last "
       "answer (end of input)\n"},
      {"a 10-digit count: the rest answers the next prompt", "results\n1234567890\n0\n2\nn\n",
       "2: ns: longer than 6 characters: the read takes 7 and the rest of the line answers the "
       "next prompt (1234567)\n"},
      {"a letter after the digits, a sign", "results\n12o\n-10\n+0\n2\nn\n",
       "2: ns: not a whole number (12o)\n"
       "3: nc: a count takes no sign (-10)\n"
       "4: ds: a count takes no sign (+0)\n"
       "5: dc: above nc = 1 (2)\n"},
      {"counts out of bounds", "results\n0\n10\n11\n2\nn\n",
       "2: ns: below 1 (0)\n4: ds: above ns = 1 (11)\n"},
      {"an empty count that keeps a value out of bounds now",
       "results\n100\n10\n80\n2\n\n50\n\n\n\nn\n",
       "9: ds: empty, so it keeps ds = 80, above ns = 50 ()\n"},
      {"a lone y: every later line answers the prompt after its own",
       "results\n120\n10\n0\n2\ny\n240\n20\n1\n3\nn\n",
       "6: continuation answer: alone on its line, so its line end answers the next ns prompt "
       "and every later line the prompt after its own: write an empty line, or y followed at "
       "once by the next ns (y)\n"
       "10: continuation answer: not empty, y, Y, n or N alone: another test follows and the "
       "rest of the line answers its ns (3)\n"
       "11: nc: not a whole number (n)\n"
       "12: ds: the input ends within a test, whose remaining counts would repeat the last "
       "answer (end of input)\n"},
      {"yes, and a continuation answer of another letter",
       "results\n120\n10\n0\n2\nyes\n20\n1\n3\nx\n5\n5\n0\n",
       "6: ns, the rest of the line after y: not a whole number (es)\n"
       "10: continuation answer: not empty, y, Y, n or N alone: another test follows and the "
       "rest of the line answers its ns (x)\n"},
      {"no as the last answer", "results\n120\n10\n0\n2\nno\n",
       "6: continuation answer: not empty, y, Y, n or N alone (no)\n"},
      {"input that ends within a test", "results\n120\n10\n",
       "4: ds: the input ends within a test, whose remaining counts would repeat the last answer "
       "(end of input)\n"},
      {"input that ends after y", "results\n120\n10\n0\n2\ny",
       "6: ns: the input ends within a test, whose remaining counts would repeat the last answer "
       "(end of input)\n"},
      {"an output name of more than 8 characters", "averylongnm\n\n\n\n\nn\n",
       "1: output file name: more than 8 characters or a dot: the output file would be "
       "averylon.out (averylongnm)\n"},
      {"an output name with a dot", "report.txt\n\n\n\n\nn\n",
       "1: output file name: more than 8 characters or a dot: the output file would be "
       "report.out (report.txt)\n"},
      {"an output name with a blank inside", "my tests\n\n\n\n\nn\n",
       "1: output file name: a blank inside: the output file would be my.out (my tests)\n"},
      {"an output name of blanks only", "  \n\n\n\n\nn\n",
       "1: output file name: blanks only: the output file would be biaschk.out, not the "
       "default (  )\n"},
      {"an output name of 12 characters: the rest answers ns", "averylongname\n10\n0\n2\nn\n",
       "1: output file name: longer than 11 characters: the rest of the line answers the first "
       "ns prompt (averylongnam)\n"
       "1: ns: not a whole number (e)\n"},
      {"CR LF line ends are one line end", "results\r\n12o\r\n10\r\n0\r\n2\r\nn\r\n",
       "2: ns: not a whole number (12o)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const Result r = RunBatch(c.file, {"--strict", "--csv", "r.csv"});
    EXPECT_EQ(ExitStatus::Exited(2), r.status);
    std::string expected;
    for (std::size_t at = 0; at < c.errors.size();) {
      const std::size_t end = c.errors.find('\n', at) + 1;
      expected += "biaschk: t.inp:" + c.errors.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(expected, r.errors);
    EXPECT_EQ("", r.console);
    EXPECT_EQ(std::set<std::string>{"t.inp"}, r.files);
  }
}

// With -o the first line's name is set aside: only its length matters,
// since a longer line still leaves its rest to the first ns prompt.
TEST(StrictTest, OutputNameSetAsideWithOutputOption) {
  Result r =
      RunBatch("report.txt\n120\n10\n0\n2\nn\n", {"--strict", "-o", "named.out"}, "named.out");
  EXPECT_EQ(ExitStatus::Exited(0), r.status);
  EXPECT_EQ(
      "biaschk: t.inp:1: warning: with -o the first line is still the name line, and "
      "its answer is set aside (report.txt)\n",
      r.errors);
  EXPECT_NE("", r.outfile);
  r = RunBatch("\n120\n10\n0\n2\nn\n", {"--strict", "-o", "named.out"}, "named.out");
  EXPECT_EQ(ExitStatus::Exited(0), r.status);
  EXPECT_EQ("", r.errors);
  r = RunBatch("averylongname\n10\n0\n2\nn\n", {"--strict", "-o", "named.out"});
  EXPECT_EQ(ExitStatus::Exited(2), r.status);
  EXPECT_EQ(std::set<std::string>{"t.inp"}, r.files);
  // A first count written on the name line, as if -o took its place.
  r = RunBatch("120\n10\n0\n2\nn\n", {"--strict", "-o", "named.out"});
  EXPECT_EQ(ExitStatus::Exited(2), r.status);
  EXPECT_EQ(0u, r.errors.find("biaschk: t.inp:1: output file name: with -o the first line is "
                              "still the name line: leave it empty (120)\n"))
      << r.errors;
  EXPECT_EQ(std::set<std::string>{"t.inp"}, r.files);
}

// Files that pass run exactly as without --strict: console, standard
// error, output file and CSV; the examples among them.
TEST(StrictTest, PassingFilesRunAsWithoutTheCheck) {
  std::vector<std::string> files = {
      kWorkedFile,
      "results\r\n120\r\n10\r\n0\r\n2\r\n\r\n240\r\n20\r\n1\r\n3\r\nN\r\n",
      "\n\n\n\n\nY500\n\n\n\n",  // ends at the continuation question
      "results\n120\n10\n0\n2\nn\nanything after n is never read\n",
      "results\n120\n10\n0\n2\n\x1a"
      "12o\n",  // a Ctrl-Z ends the input
      ManyTests("many", 40),
  };
  for (const char* name : {"results", "spread", "defaults"}) {
    ProgramRun reader;
    std::string path = std::string(__FILE__);
    path = path.substr(0, path.rfind("/tests/")) + "/examples/" + name + ".inp";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f) << path;
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    files.push_back(text);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file.substr(0, 30));
    for (bool keyboard : {false, true}) {
      SCOPED_TRACE(keyboard ? "-k" : "-b");
      Result runs[2];
      for (int strict = 0; strict < 2; ++strict) {
        ProgramRun run(Terminal::kNone);
        run.WriteFile("t.inp", file);
        std::vector<std::string> arguments = {"--csv", "r.csv"};
        if (keyboard) {
          arguments.push_back("-k");
        } else {
          arguments.insert(arguments.end(), {"-b", "t.inp"});
        }
        if (strict) arguments.push_back("--strict");
        ASSERT_TRUE(run.Start(arguments));
        if (keyboard) run.SendInput(file);
        run.CloseInput();
        runs[strict].status = run.Finish();
        runs[strict].console = run.Output();
        runs[strict].errors = run.Errors();
        runs[strict].files = FolderEntries(run.Folder());
        for (const std::string& made : runs[strict].files)
          runs[strict].outfile += run.ReadFile(made);
      }
      EXPECT_EQ(ExitStatus::Exited(0), runs[1].status);
      EXPECT_EQ(runs[0].status, runs[1].status);
      EXPECT_EQ(runs[0].errors, runs[1].errors);
      EXPECT_TRUE(runs[0].console == runs[1].console);
      EXPECT_EQ(runs[0].files, runs[1].files);
      EXPECT_TRUE(runs[0].outfile == runs[1].outfile);
    }
  }
}

// Answers typed at a terminal cannot be checked before they are typed.
TEST(StrictTest, KeyboardAnswersMustBePiped) {
  ProgramRun run(Terminal::kStandardInput);
  ASSERT_TRUE(run.Start({"-k", "--strict"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  EXPECT_EQ(
      "biaschk: --strict with -k takes the answers piped, and standard input is a "
      "terminal\n",
      run.Errors());
  EXPECT_EQ("", run.Output());
}

// ---- -q and --csv - ------------------------------------------------------------

// Quiet runs show nothing, and --csv - shows the CSV alone; the files are
// those of the same run without the options. At a terminal too: a quiet
// run's fallbacks are told on standard error, as the console shows none.
TEST(QuietTest, NothingOrTheCsvAloneOnStandardOutput) {
  const std::string table = "ns,nc,ds,dc,label\n120,10,0,2,\"Lot 7, Acme\"\n240,20,1,3,x\n";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    Terminal terminal;
    bool csvOnConsole;
    std::string errors;
    int status = 0;
  };
  // clang-format off
  const std::vector<Case> kCases = {
      {"-b -q", {"-b", "t.inp", "-q", "--csv", "r.csv"}, Terminal::kKeyboard, false, ""},
      {"-t --quiet", {"-t", "lots.csv", "--quiet", "--csv", "r.csv"}, Terminal::kKeyboard, false,
       ""},
      {"-b --csv -", {"-b", "t.inp", "--csv", "-"}, Terminal::kKeyboard, true, ""},
      {"-t --csv -", {"-t", "lots.csv", "--csv", "-"}, Terminal::kKeyboard, true, ""},
      {"-t --csv - -q at a terminal", {"-t", "lots.csv", "--csv", "-", "-q"}, Terminal::kConsole,
       true, ""},
      {"-b -q at a terminal, the input ending within a test",
       {"-b", "short.inp", "-q", "--csv", "r.csv"}, Terminal::kConsole, false,
       "biaschk: the input ended within test 1, at its ds answer: the test is not reported\n",
       3},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The same run without -q and with the CSV in a file, for its files.
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      if (c.arguments[i] == "-q" || c.arguments[i] == "--quiet") continue;
      plain.push_back(c.arguments[i] == "-" ? "r.csv" : c.arguments[i]);
    }
    std::string files[2], csv[2], console[2];
    for (int quiet = 0; quiet < 2; ++quiet) {
      ProgramRun run(c.terminal);
      run.WriteFile("t.inp", kWorkedFile);
      run.WriteFile("short.inp", "results\n100\n20\n");
      run.WriteFile("lots.csv", table);
      ASSERT_TRUE(run.Start(quiet ? c.arguments : plain));
      run.CloseInput();
      ASSERT_EQ(ExitStatus::Exited(c.status), run.Finish());
      files[quiet] = run.ReadFile(c.arguments[0] == "-t" ? "lots.out" : "results.out");
      csv[quiet] = run.ReadFile("r.csv");
      console[quiet] = c.terminal == Terminal::kConsole ? run.TerminalOutput() : run.Output();
      if (quiet) {
        EXPECT_EQ(c.errors, run.Errors());
      }
    }
    EXPECT_NE("", files[0]);
    EXPECT_TRUE(files[0] == files[1]);
    if (c.csvOnConsole && c.terminal != Terminal::kConsole) {
      EXPECT_EQ(csv[0], console[1]);
    } else if (c.csvOnConsole) {
      // The terminal shows the records with its own line ends: the header,
      // and no report.
      EXPECT_EQ(0u, console[1].find("ns,nc,ds,dc,ratio"));
      EXPECT_EQ(std::string::npos, console[1].find("BiasChk"));
    } else {
      EXPECT_EQ("", console[1]);
      EXPECT_TRUE(csv[0] == csv[1]);
    }
  }
}

// ---- -o ---------------------------------------------------------------------------------

// The output file named in full, any path: the run is the one without -o
// but for the file's name; the batch file's first line and the first line
// of standard input still answer the output file prompt, and are set aside.
TEST(OutputOptionTest, TheOutputFileNamedInFull) {
  const std::string named = "reports/2026/lot-7731.report.txt";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string input;
    std::string defaultName;
  };
  const std::vector<Case> kCases = {
      {"-b", {"-b", "t.inp"}, "", "results.out"},
      {"-k", {"-k"}, kWorkedFile, "results.out"},
      {"-t", {"-t", "sub/lots.v2.csv"}, "", "lots.v2.out"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::string files[2], consoles[2];
    for (int withOption = 0; withOption < 2; ++withOption) {
      ProgramRun run;
      run.MakeFolder("reports");
      run.MakeFolder("reports/2026");
      run.MakeFolder("sub");
      run.WriteFile("t.inp", kWorkedFile);
      run.WriteFile("sub/lots.v2.csv", "ns,nc,ds,dc\n120,10,0,2\n240,20,1,3\n");
      std::vector<std::string> arguments = c.arguments;
      if (withOption) arguments.insert(arguments.end(), {"--output", named});
      ASSERT_TRUE(run.Start(arguments));
      run.SendInput(c.input);
      run.CloseInput();
      ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
      // The first line names results, set aside under -o.
      const std::string setAside =
          std::string(c.label) == "-t" || !withOption
              ? ""
              : std::string("biaschk: ") + (c.input.empty() ? "t.inp" : "standard input") +
                    ":1: warning: with -o the first line is still the name line, and its "
                    "answer is set aside (results)\n";
      EXPECT_EQ(setAside, run.Errors());
      files[withOption] = run.ReadFile(withOption ? named : c.defaultName);
      EXPECT_EQ(withOption == 0, run.FileExists(c.defaultName));
      consoles[withOption] = run.Output();
    }
    EXPECT_NE("", files[0]);
    EXPECT_TRUE(files[0] == files[1]);
    std::string expected = consoles[0];
    const std::size_t at = expected.find(OutputIs(c.defaultName));
    ASSERT_NE(std::string::npos, at);
    expected.replace(at, OutputIs(c.defaultName).size(), OutputIs(named));
    EXPECT_EQ(expected, consoles[1]);
  }
}

// An output file that cannot be made is status 2 before anything shows,
// and so is the CSV file after it: then the output file is not left.
TEST(OutputOptionTest, FilesThatCannotBeMade) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> kCases = {
      {{"-b", "t.inp", "-o", "nodir/x.out"},
       "biaschk: cannot write output file nodir/x.out: no such file or folder\n"},
      {{"-t", "lots.csv", "-o", "nodir/x.out"},
       "biaschk: cannot write output file nodir/x.out: no such file or folder\n"},
      {{"-t", "dir.csv"}, "biaschk: cannot write output file dir.out: a folder\n"},
      {{"-k", "-o", "dir.out"}, "biaschk: cannot write output file dir.out: a folder\n"},
      {{"-b", "t.inp", "-o", "x.out", "--csv", "nodir/r.csv"},
       "biaschk: cannot write CSV file nodir/r.csv: no such file or folder\n"},
      {{"-t", "lots.csv", "--csv", "nodir/r.csv"},
       "biaschk: cannot write CSV file nodir/r.csv: no such file or folder\n"},
      {{"-t", "missing.csv"},
       "biaschk: cannot read table file missing.csv: no such file or folder\n"},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += " " + argument;
    SCOPED_TRACE(line);
    ProgramRun run;
    run.WriteFile("t.inp", kWorkedFile);
    run.WriteFile("lots.csv", "ns,nc,ds,dc\n1,1,0,0\n");
    run.WriteFile("dir.csv", "ns,nc,ds,dc\n1,1,0,0\n");
    run.MakeFolder("dir.out");
    ASSERT_TRUE(run.Start(c.arguments));
    run.SendInput(kWorkedFile);
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.error, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ((std::set<std::string>{"t.inp", "lots.csv", "dir.csv", "dir.out"}),
              FolderEntries(run.Folder()));
  }
}

}  // namespace
