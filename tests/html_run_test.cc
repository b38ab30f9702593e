// The HTML page as one of the run's files: claimed with the output file and
// the CSV before any is emptied, told apart from every other file, written
// with checked writes at the end of the run, and changing nothing else the
// run writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kBatch = ManyTests("t", 100);

const std::string& kUsageLines = kUsageText;

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// A file the run left, "" when it is no regular file (a link to a device,
// which reads on for ever).
std::string ReadRegular(const ProgramRun& run, const std::string& name) {
  struct stat st;
  if (lstat((run.Folder() + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return run.ReadFile(name);
}

struct Outcome {
  ExitStatus status = ExitStatus::Exited(-1);
  std::string console, errors, outfile, csv, page;
};

// The date every page of these runs gives, so that two runs give the same
// bytes: 2027-01-05T01:02:03Z.
const char kFixedDate[] = "SOURCE_DATE_EPOCH=1799110923";

Outcome RunWith(const std::vector<std::string>& args, void (*setup)(ProgramRun&) = nullptr) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.inp", kBatch);
  run.Child().environment = {kFixedDate};
  if (setup != nullptr) setup(run);
  Outcome outcome;
  if (!run.Start(args)) return outcome;
  run.CloseInput();
  outcome.status = run.Finish(6 * kWaitMs);
  outcome.console = run.Output();
  outcome.errors = run.Errors();
  outcome.outfile = run.ReadFile("t.out");
  outcome.csv = run.ReadFile("t.csv");
  outcome.page = ReadRegular(run, "p.html");
  return outcome;
}

// The console, the output file and the CSV are those of the run without the
// page, and the page is the same bytes each time.
TEST(HtmlRunTest, ThePageChangesNothingElse) {
  const Outcome without = RunWith({"-b", "t.inp", "--csv", "t.csv"});
  ASSERT_EQ(ExitStatus::Exited(0), without.status);
  const Outcome with = RunWith({"-b", "t.inp", "--csv", "t.csv", "--html", "p.html"});
  EXPECT_EQ(ExitStatus::Exited(0), with.status);
  EXPECT_EQ("", with.errors);
  EXPECT_EQ(without.console, with.console);
  EXPECT_EQ(without.outfile, with.outfile);
  EXPECT_EQ(without.csv, with.csv);
  EXPECT_EQ(0u, with.page.find("<!DOCTYPE html>\n"));
  EXPECT_EQ(100u, Count(with.page, "<tr id=\"row-"));
  EXPECT_NE(std::string::npos, with.page.find("from <b>t.inp</b>"));
  EXPECT_EQ(with.page, RunWith({"-b", "t.inp", "--html", "p.html", "-q"}).page);
  // The page has the converged rows and the bounds computed, which a run
  // without --csv does not otherwise: its console and output file stay the
  // same, and so do those of --converged and --bounds.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--converged"}, {"--bounds"}}) {
    std::vector<std::string> args = {"-b", "t.inp"};
    args.insert(args.end(), options.begin(), options.end());
    const Outcome plain = RunWith(args);
    args.insert(args.end(), {"--html", "p.html"});
    const Outcome paged = RunWith(args);
    EXPECT_EQ(ExitStatus::Exited(0), paged.status);
    EXPECT_EQ(plain.console, paged.console);
    EXPECT_EQ(plain.outfile, paged.outfile);
    EXPECT_EQ(with.page, paged.page);
  }
}

// The heading's date: SOURCE_DATE_EPOCH's in UTC, and without it (or with
// it empty) the run's local time with its offset, which the time zone
// sets; the title as given, escaped. A SOURCE_DATE_EPOCH that is not a
// count of seconds refuses a run with a page, touching nothing; a run
// without one does not read it, and stays the same to the byte.
TEST(HtmlRunTest, TheHeadingHasTheTitleAndTheRunsDate) {
  const std::string kTitle = "Lot <7731> & \"M\xC3\xBCller\" 'A'";
  const std::string kTitleShown = "Lot &lt;7731&gt; &amp; &quot;M\xC3\xBCller&quot; 'A'";
  const struct {
    const char* label;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    const char* date;  // "" for the local time, checked around the run
    const char* offset;
  } kCases[] = {
      {"fixed", {kFixedDate}, {"-b", "t.inp", "--html", "p.html"}, "2027-01-05T01:02:03+00:00", ""},
      {"fixed, the first second",
       {"SOURCE_DATE_EPOCH=0", "TZ=XYZ-5:30"},
       {"-b", "t.inp", "--html", "p.html"},
       "1970-01-01T00:00:00+00:00",
       ""},
      {"fixed, the last second",
       {"SOURCE_DATE_EPOCH=253402300799"},
       {"-b", "t.inp", "--html", "p.html"},
       "9999-12-31T23:59:59+00:00",
       ""},
      {"titled",
       {kFixedDate},
       {"-b", "t.inp", "--html", "p.html", "--title", kTitle},
       "2027-01-05T01:02:03+00:00",
       ""},
      {"local, east",
       {"SOURCE_DATE_EPOCH", "TZ=XYZ-5:30"},
       {"-b", "t.inp", "--html", "p.html"},
       "",
       "+05:30"},
      {"local, west, the variable empty",
       {"SOURCE_DATE_EPOCH=", "TZ=ABC+3"},
       {"-b", "t.inp", "--html", "p.html"},
       "",
       "-03:00"},
      {"local, UTC",
       {"SOURCE_DATE_EPOCH", "TZ=UTC0"},
       {"-b", "t.inp", "--html", "p.html"},
       "",
       "+00:00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.Child().environment = c.environment;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(run.Start(c.args));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish(6 * kWaitMs));
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ("", run.Errors());
    const std::string page = run.ReadFile("p.html");
    const std::string key = "Date of the run: <time datetime=\"";
    const std::size_t at = page.find(key);
    ASSERT_NE(std::string::npos, at);
    const std::string date = page.substr(at + key.size(), 25);
    EXPECT_NE(std::string::npos, page.find(date + "\">" + date + "</time></p>\n"));
    if (*c.date != '\0') {
      EXPECT_EQ(c.date, date);
    } else {
      // The moment the date names, back in UTC, is the run's.
      int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
      char sign;
      ASSERT_EQ(9, std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &year, &month,
                               &day, &hour, &minute, &second, &sign, &offsetHours, &offsetMinutes));
      EXPECT_EQ(c.offset, date.substr(19));
      std::tm shown = {};
      shown.tm_year = year - 1900;
      shown.tm_mon = month - 1;
      shown.tm_mday = day;
      shown.tm_hour = hour;
      shown.tm_min = minute;
      shown.tm_sec = second;
      const long offset = (sign == '-' ? -1 : 1) * (offsetHours * 3600L + offsetMinutes * 60L);
      const std::time_t moment = timegm(&shown) - offset;
      EXPECT_LE(before, moment);
      EXPECT_GE(after, moment);
    }
    const bool titled = c.args.size() > 4;
    EXPECT_EQ(titled,
              page.find("<title>" + kTitleShown +
                        " - BiasChk " BIASCHK_VERSION ": t.inp</title>") != std::string::npos);
    EXPECT_EQ(titled, page.find("<h1>" + kTitleShown + "</h1>\n<p class=\"run\">BiasChk " +
                                BIASCHK_VERSION ". Date") != std::string::npos);
    EXPECT_EQ(std::string::npos, page.find(kTitle));
  }

  // Refused: nothing written, no file made.
  for (const char* epoch : {"SOURCE_DATE_EPOCH=1.5", "SOURCE_DATE_EPOCH=-1", "SOURCE_DATE_EPOCH= 5",
                            "SOURCE_DATE_EPOCH=1799110923x", "SOURCE_DATE_EPOCH=253402300800",
                            "SOURCE_DATE_EPOCH=99999999999999999999999"}) {
    SCOPED_TRACE(epoch);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.Child().environment = {epoch};
    ASSERT_TRUE(run.Start({"-b", "t.inp", "-o", "t.out", "--html", "p.html"}));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(
        "biaschk: SOURCE_DATE_EPOCH is not a whole number of seconds since "
        "1970-01-01T00:00:00Z (digits only, up to the year 9999)\n",
        run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.inp"}, FolderEntries(run.Folder()));
  }

  // Without a page, the variable is not looked at.
  const Outcome plain = RunWith({"-b", "t.inp", "--csv", "t.csv"});
  const Outcome odd = RunWith({"-b", "t.inp", "--csv", "t.csv"}, [](ProgramRun& run) {
    run.Child().environment = {"SOURCE_DATE_EPOCH=odd"};
  });
  EXPECT_EQ(ExitStatus::Exited(0), odd.status);
  EXPECT_EQ(plain.console, odd.console);
  EXPECT_EQ(plain.outfile, odd.outfile);
  EXPECT_EQ(plain.csv, odd.csv);
  EXPECT_EQ("", odd.errors);

  // A plan's page has the same heading.
  ProgramRun plan(Terminal::kNone);
  plan.Child().environment = {kFixedDate};
  ASSERT_TRUE(
      plan.Start({"--plan", "ns=5000,ds=10,ratio=3", "--html", "p.html", "--title", kTitle}));
  EXPECT_EQ(ExitStatus::Exited(0), plan.Finish());
  const std::string planPage = plan.ReadFile("p.html");
  EXPECT_NE(std::string::npos, planPage.find("<h1>" + kTitleShown + "</h1>"));
  EXPECT_NE(std::string::npos, planPage.find("<time datetime=\"2027-01-05T01:02:03+00:00\">"));
}

// -k and -t: the page names where the tests came from.
TEST(HtmlRunTest, KeyboardAndTableRuns) {
  ProgramRun keyboard(Terminal::kNone);
  ASSERT_TRUE(keyboard.Start({"-k", "--html", "p.html"}));
  keyboard.SendInput(kWorkedFile);
  keyboard.CloseInput();
  EXPECT_EQ(ExitStatus::Exited(0), keyboard.Finish());
  const std::string page = keyboard.ReadFile("p.html");
  EXPECT_NE(std::string::npos, page.find("from <b>standard input</b>"));
  EXPECT_NE(std::string::npos, page.find("2 tests: "));

  ProgramRun table(Terminal::kNone);
  table.WriteFile("lots.csv", "ns,nc,ds,dc,label\n120,10,0,2,Lot <7731>\n");
  ASSERT_TRUE(table.Start({"-t", "lots.csv", "--html", "p.html", "-q"}));
  EXPECT_EQ(ExitStatus::Exited(0), table.Finish());
  const std::string tablePage = table.ReadFile("p.html");
  EXPECT_NE(std::string::npos, tablePage.find("from <b>lots.csv</b>"));
  EXPECT_NE(std::string::npos, tablePage.find("Lot &lt;7731&gt;"));
}

// A plan's page, from the command line and from a table of plans; a page
// refused beside a plan's other files touches none of them.
TEST(HtmlRunTest, PlanRuns) {
  ProgramRun one(Terminal::kNone);
  ASSERT_TRUE(one.Start({"--plan", "ns=5000,ds=10,ratio=3", "--html", "p.html"}));
  EXPECT_EQ(ExitStatus::Exited(0), one.Finish());
  const std::string page = one.ReadFile("p.html");
  EXPECT_NE(std::string::npos, page.find("from <b>the command line</b>"));
  EXPECT_NE(std::string::npos, page.find("action: power 0.8005 first at nc = 1512"));

  ProgramRun table(Terminal::kNone);
  table.WriteFile("plans.csv", "label,ns,ds,ratio\nLot 1,5000,10,3\nLot 2,1000,2,3\n");
  ASSERT_TRUE(table.Start({"-t", "plans.csv", "--plan", "--html", "p.html", "-q"}));
  EXPECT_EQ(ExitStatus::Exited(0), table.Finish());
  const std::string tablePage = table.ReadFile("p.html");
  EXPECT_NE(std::string::npos, tablePage.find("<p class=\"counts\">2 plans.</p>"));
  EXPECT_NE(std::string::npos, tablePage.find("id=\"plan-2\""));

  ProgramRun refused(Terminal::kNone);
  refused.WriteFile("keep.csv", "precious\n");
  ASSERT_TRUE(refused.Start(
      {"--plan", "ns=5000,ds=10,ratio=3", "--csv", "keep.csv", "--html", "nodir/p.html"}));
  EXPECT_EQ(ExitStatus::Exited(2), refused.Finish());
  EXPECT_EQ("biaschk: cannot write HTML file nodir/p.html: no such file or folder\n",
            refused.Errors());
  EXPECT_EQ("precious\n", refused.ReadFile("keep.csv"));
  EXPECT_EQ(std::set<std::string>{"keep.csv"}, FolderEntries(refused.Folder()));
}

TEST(HtmlRunTest, CommandLines) {
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } kCases[] = {
      {{"--html", "p.html"},
       "biaschk: give --html with -b, -k, -t or --plan\n" + std::string(kUsageLines)},
      {{"-b", "t.inp", "--html", "a.html", "--html", "b.html"},
       "biaschk: give --html only once\n" + std::string(kUsageLines)},
      {{"-b", "t.inp", "--html"},
       "biaschk: option --html needs a file name\n" + std::string(kUsageLines)},
      {{"-b", "t.inp", "--title", "Lot 1"},
       "biaschk: give --title with --html\n" + std::string(kUsageLines)},
      {{"--plan", "ns=5000,ds=10,ratio=3", "--title", "Lot 1"},
       "biaschk: give --title with --html\n" + std::string(kUsageLines)},
      {{"-b", "t.inp", "--html", "p.html", "--title", "a", "--title", "b"},
       "biaschk: give --title only once\n" + std::string(kUsageLines)},
      {{"-b", "t.inp", "--html", "p.html", "--title"},
       "biaschk: option --title needs its text\n" + std::string(kUsageLines)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    ASSERT_TRUE(run.Start(c.args));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ(std::set<std::string>{"t.inp"}, FolderEntries(run.Folder()));
  }
}

// A page that cannot be had refuses the run before any file is emptied, and
// a file refused beside it leaves the page unmade.
TEST(HtmlRunTest, ARefusalTouchesNothing) {
  const struct {
    const char* label;
    std::vector<std::string> args;
    const char* standardOutput;
    std::string errors;
  } kCases[] = {
      {"the page's folder is missing",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "keep.csv", "--html", "nodir/p.html"},
       "",
       "biaschk: cannot write HTML file nodir/p.html: no such file or folder\n"},
      {"the page is the batch file",
       {"-b", "t.inp", "-o", "keep.out", "--html", "t.inp"},
       "",
       "biaschk: cannot write HTML file t.inp: it is the file the answers come from\n"},
      {"the page is the table",
       {"-t", "lots.csv", "-o", "keep.out", "--html", "lots.csv"},
       "",
       "biaschk: cannot write HTML file lots.csv: it is the file the answers come from\n"},
      {"the page is the output file",
       {"-b", "t.inp", "-o", "keep.out", "--html", "keep.out"},
       "",
       "biaschk: cannot write HTML file keep.out: the run writes it already\n"},
      {"the page is the output file by a link",
       {"-b", "t.inp", "-o", "keep.out", "--html", "link.out"},
       "",
       "biaschk: cannot write HTML file link.out: the run writes it already\n"},
      {"the page is the CSV",
       {"-b", "t.inp", "--csv", "keep.csv", "--html", "keep.csv"},
       "",
       "biaschk: cannot write HTML file keep.csv: the run writes it already\n"},
      {"the page is held by another run",
       {"-b", "t.inp", "-o", "keep.out", "--html", "held.html"},
       "",
       "biaschk: cannot write HTML file held.html: another run is writing it\n"},
      {"the page is standard output's file",
       {"-b", "t.inp", "--html", "so.txt"},
       "so.txt",
       "biaschk: cannot write HTML file so.txt: it is standard output, where the console goes\n"},
      {"the CSV is refused, the page new",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "nodir/x.csv", "--html", "new.html"},
       "",
       "biaschk: cannot write CSV file nodir/x.csv: no such file or folder\n"},
      {"the output file is refused, the page there",
       {"-b", "t.inp", "-o", "nodir/x.out", "--html", "held.html"},
       "",
       "biaschk: cannot write output file nodir/x.out: no such file or folder\n"},
  };
  const std::string kKept = "precious\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.WriteFile("keep.out", kKept);
    run.WriteFile("keep.csv", kKept);
    run.WriteFile("held.html", kKept);
    run.WriteFile("lots.csv", "ns,nc,ds,dc\n120,10,0,2\n");
    ASSERT_EQ(0, symlink("keep.out", (run.Folder() + "/link.out").c_str()));
    std::set<std::string> entries = {"t.inp",     "keep.out", "keep.csv",
                                     "held.html", "lots.csv", "link.out"};
    // Another run's hold, as every run takes it.
    const bool holds = std::string(c.label) == "the page is held by another run";
    const int held = open((run.Folder() + "/held.html").c_str(), O_WRONLY | O_CLOEXEC);
    if (holds) {
      ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB));
    }
    if (*c.standardOutput != '\0') {
      run.Child().standardOutputFile = c.standardOutput;
      entries.insert(c.standardOutput);
    }
    ASSERT_TRUE(run.Start(c.args));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    close(held);
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    for (const char* kept : {"keep.out", "keep.csv", "held.html"}) {
      EXPECT_EQ(kKept, run.ReadFile(kept)) << kept;
    }
    EXPECT_EQ(kBatch, run.ReadFile("t.inp"));
    EXPECT_EQ(entries, FolderEntries(run.Folder()));
  }
}

// The output file that the batch file's first line names is the page: the
// dialogue's fallback, as for any file the run writes already.
TEST(HtmlRunTest, TheOutputFileNamedInTheBatchFileIsThePage) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.inp", kBatch);
  ASSERT_TRUE(run.Start({"-b", "t.inp", "--html", "t.out"}));
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish(6 * kWaitMs));
  EXPECT_EQ(
      "biaschk: cannot write output file t.out: the run writes it already: writing "
      "biaschk.out instead\n",
      run.Errors());
  EXPECT_EQ(0u, run.ReadFile("t.out").find("<!DOCTYPE html>"));
  EXPECT_EQ(0u, run.ReadFile("biaschk.out").find("Output file for BiasChk..."));
}

// A failed write of the page is told once and the status says so; the page
// holds a prefix of the whole one, and the other files are whole.
TEST(HtmlRunTest, AFailedWriteIsToldAndLeavesAPrefix) {
  const Outcome whole = RunWith({"-b", "t.inp", "--csv", "t.csv", "--html", "p.html"});
  ASSERT_EQ(ExitStatus::Exited(0), whole.status);
  // The output file and the CSV are well under the limit, the page over it.
  ASSERT_LT(whole.outfile.size(), 100000u);
  ASSERT_LT(whole.csv.size(), 100000u);
  ASSERT_GT(whole.page.size(), 200000u);
  const struct {
    const char* label;
    void (*setup)(ProgramRun&);
    std::string errors;
  } kCases[] = {
      {"the page on a full device",
       [](ProgramRun& run) { symlink("/dev/full", (run.Folder() + "/p.html").c_str()); },
       "biaschk: cannot write p.html: no space left on the device\n"},
      {"a file-size limit",
       [](ProgramRun& run) {
         run.Child().fileSizeLimit = 150000;
         run.Child().ignoreFileSizeSignal = true;
       },
       "biaschk: cannot write p.html: file too large\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const Outcome got = RunWith({"-b", "t.inp", "--csv", "t.csv", "--html", "p.html"}, c.setup);
    EXPECT_EQ(ExitStatus::Exited(3), got.status);
    EXPECT_EQ(c.errors, got.errors);
    EXPECT_EQ(whole.outfile, got.outfile);
    EXPECT_EQ(whole.csv, got.csv);
    EXPECT_EQ(whole.console, got.console);
    EXPECT_TRUE(IsPrefix(got.page, whole.page));
    EXPECT_LT(got.page.size(), whole.page.size());
    if (c.setup != kCases[0].setup) {
      EXPECT_FALSE(got.page.empty());
    }
  }
}

// A run ended by a signal writes no page: the file stays as it was emptied.
// The batch file is a FIFO that the test holds open after its first 400
// tests, so that the run is still there when the signal comes.
TEST(HtmlRunTest, ARunEndedByASignalLeavesThePageEmpty) {
  ProgramRun run;
  const std::string content = ManyTests("t", 2000);
  std::size_t fed = 0;
  for (int line = 0; line < 1 + 5 * 400; ++line) fed = content.find('\n', fed) + 1;
  run.FeedFifo("t.inp", content.substr(0, fed));
  ASSERT_TRUE(run.Start({"-b", "t.inp", "--html", "p.html"}));
  ASSERT_TRUE(run.WaitForOutput("BiasChk results for 1300=ns", 30000));
  run.Signal(SIGTERM);
  EXPECT_EQ(ExitStatus::Signalled(SIGTERM), run.Finish(10000));
  EXPECT_TRUE(run.FileExists("p.html"));
  EXPECT_EQ("", run.ReadFile("p.html"));
  EXPECT_NE(std::string::npos, run.ReadFile("t.out").find("BiasChk results for 1300=ns"));
}

}  // namespace
