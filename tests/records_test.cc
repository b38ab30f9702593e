// Records a user can trust, with the faults made real: a full device, a
// file-size limit, a reader that goes away, a console that cannot take its
// text at once, closed standard streams, an input file that is also named as
// an output, two runs on one file, an open that blocks. Every case looks at
// the exit status, the standard-error lines, what the files hold (a prefix,
// whole CSV rows) and that the input is left as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// What a run left: its status, console, standard error and files.
struct Outcome {
  ExitStatus status = ExitStatus::Exited(-1);
  std::string console, errors, outfile, csv, batch;
};

// A batch run of t.inp (100 tests) with t.csv, as the setup makes it.
const std::string kBatch = ManyTests("t", 100);

// A file the run left, "" when it is no regular file (a link to a device).
std::string ReadRegular(const ProgramRun& run, const std::string& name) {
  struct stat st;
  if (lstat((run.Folder() + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return run.ReadFile(name);
}

Outcome RunBatch(void (*setup)(ProgramRun&), const std::vector<std::string>& args) {
  ProgramRun run;
  run.WriteFile("t.inp", kBatch);
  if (setup != nullptr) setup(run);
  Outcome outcome;
  if (!run.Start(args)) return outcome;
  outcome.status = run.Finish(4 * kWaitMs);
  outcome.console = run.Output();
  outcome.errors = run.Errors();
  outcome.outfile = ReadRegular(run, "t.out");
  outcome.csv = ReadRegular(run, "t.csv");
  outcome.batch = run.ReadFile("t.inp");
  return outcome;
}

// The CSV holds whole rows only: it reads as RFC 4180 and is a prefix of
// the whole run's file.
void ExpectWholeRows(const std::string& csv, const std::string& whole) {
  EXPECT_TRUE(IsPrefix(csv, whole));
  if (csv.empty()) return;
  CsvTable table;
  EXPECT_TRUE(ReadCsvTable(csv, &table)) << "a torn row";
}

// A failed write is told once, the file keeps a prefix of what it was to
// hold (the CSV whole rows), the rest of the run goes on, and the status
// says the records are not what was asked.
TEST(RecordsTest, FailedWritesAreToldAndLeavePrefixes) {
  const std::vector<std::string> kArgs = {"-b", "t.inp", "--csv", "t.csv"};
  const Outcome whole = RunBatch(nullptr, kArgs);
  ASSERT_EQ(ExitStatus::Exited(0), whole.status);
  ASSERT_EQ("", whole.errors);

  struct Case {
    const char* label;
    void (*setup)(ProgramRun&);
    std::set<std::string> errors;
  };
  const Case kCases[] = {
      {"output file on a full device",
       [](ProgramRun& run) { symlink("/dev/full", (run.Folder() + "/t.out").c_str()); },
       {"biaschk: cannot write t.out: no space left on the device"}},
      {"CSV on a full device",
       [](ProgramRun& run) { symlink("/dev/full", (run.Folder() + "/t.csv").c_str()); },
       {"biaschk: cannot write t.csv: no space left on the device"}},
      {"file-size limit, SIGXFSZ at its default",
       [](ProgramRun& run) { run.Child().fileSizeLimit = 20000; },
       {"biaschk: cannot write t.out: file too large",
        "biaschk: cannot write t.csv: file too large"}},
      {"file-size limit, SIGXFSZ ignored",
       [](ProgramRun& run) {
         run.Child().fileSizeLimit = 20000;
         run.Child().ignoreFileSizeSignal = true;
       },
       {"biaschk: cannot write t.out: file too large",
        "biaschk: cannot write t.csv: file too large"}},
      {"console on a full device",
       [](ProgramRun& run) { run.Child().standardOutputFile = "/dev/full"; },
       {"biaschk: cannot write standard output: no space left on the device"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const Outcome got = RunBatch(c.setup, kArgs);
    EXPECT_EQ(ExitStatus::Exited(3), got.status);
    EXPECT_EQ(c.errors, Lines(got.errors));
    EXPECT_EQ(c.errors.size(), Lines(got.errors).size());
    EXPECT_EQ(kBatch, got.batch);
    EXPECT_TRUE(IsPrefix(got.outfile, whole.outfile));
    ExpectWholeRows(got.csv, whole.csv);
    // The run went on for what did not fail.
    if (c.errors.count("biaschk: cannot write standard output: no space left on the device") == 0) {
      EXPECT_EQ(whole.console, got.console);
    }
    if (Lines(got.errors).count("biaschk: cannot write t.out: no space left on the device") == 0) {
      EXPECT_FALSE(got.outfile.empty());
    }
  }
}

// An output file that is a FIFO whose reader leaves after a few bytes.
TEST(RecordsTest, OutputFileWhoseReaderLeaves) {
  ProgramRun run;
  run.WriteFile("t.inp", ManyTests("t", 300));
  ASSERT_EQ(0, mkfifo((run.Folder() + "/t.out").c_str(), 0600));
  std::string got;
  std::thread reader([&] {
    int fd = open((run.Folder() + "/t.out").c_str(), O_RDONLY);
    if (fd < 0) return;
    char bytes[100];
    ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) got.assign(bytes, static_cast<std::size_t>(n));
    close(fd);
  });
  ASSERT_TRUE(run.Start({"-b", "t.inp"}));
  const ExitStatus status = run.Finish(4 * kWaitMs);
  reader.join();
  EXPECT_EQ(ExitStatus::Exited(3), status);
  EXPECT_EQ("biaschk: cannot write t.out: nobody reads it any more\n", run.Errors());
  EXPECT_TRUE(IsPrefix(kFileStart + "\n\n*****************\n\nBiasChk results", got)) << got;
  // The console has every test all the same.
  EXPECT_EQ(300u, Count(run.Output(), "BiasChk results for"));
}

// A console that takes its text only bit by bit (standard output set
// non-blocking, a pipe read as the harness gets to it) loses nothing.
TEST(RecordsTest, NonBlockingConsoleLosesNothing) {
  const std::vector<std::string> kArgs = {"-b", "t.inp"};
  const Outcome whole = RunBatch(nullptr, kArgs);
  const Outcome got =
      RunBatch([](ProgramRun& run) { run.Child().nonBlockingOutput = true; }, kArgs);
  EXPECT_EQ(ExitStatus::Exited(0), got.status);
  EXPECT_EQ("", got.errors);
  EXPECT_EQ(whole.console, got.console);
  EXPECT_EQ(whole.outfile, got.outfile);
}

// Standard streams closed at start are the null device: nothing the program
// opens takes their place, and nothing waits for ever.
TEST(RecordsTest, ClosedStandardStreams) {
  struct Case {
    const char* label;
    std::vector<int> closed;
    std::vector<std::string> args;
    ExitStatus status;
    std::string errors;
    std::string outfile;  // "" when none is made
  };
  const Case kCases[] = {
      {"standard input, -k",
       {0},
       {"-k"},
       ExitStatus::Exited(0),
       "biaschk: the input ended before the first test: no test was run\n",
       "biaschk.out"},
      {"standard input, no options",
       {0},
       {},
       ExitStatus::Exited(1),
       "biaschk: no key to read: there is no terminal and standard input has ended\n",
       ""},
      {"all three, -b", {0, 1, 2}, {"-b", "worked.inp"}, ExitStatus::Exited(0), "", "results.out"},
      {"standard output, -b", {1}, {"-b", "worked.inp"}, ExitStatus::Exited(0), "", "results.out"},
  };
  ProgramRun reference;
  reference.WriteFile("worked.inp", kWorkedFile);
  ASSERT_TRUE(reference.Start({"-b", "worked.inp"}));
  ASSERT_EQ(ExitStatus::Exited(0), reference.Finish());
  const std::string results = reference.ReadFile("results.out");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("worked.inp", kWorkedFile);
    run.Child().closed = c.closed;
    ASSERT_TRUE(run.Start(c.args));
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    if (c.outfile == "results.out") {
      EXPECT_EQ(results, run.ReadFile(c.outfile));
    }
    if (c.outfile.empty()) {
      EXPECT_EQ((std::set<std::string>{"worked.inp"}), FolderEntries(run.Folder()));
    }
    EXPECT_EQ(kWorkedFile, run.ReadFile("worked.inp"));
  }
}

// A file-size limit that falls exactly at the end of a row keeps that row:
// the CSV holds every row up to the limit, not one fewer.
TEST(RecordsTest, ALimitAtARowsEndKeepsTheRow) {
  const std::vector<std::string> kArgs = {"-b", "t.inp", "--csv", "t.csv"};
  const Outcome whole = RunBatch(nullptr, kArgs);
  ASSERT_EQ(ExitStatus::Exited(0), whole.status);
  for (int rows : {1, 7, 60}) {
    SCOPED_TRACE(std::to_string(rows) + " rows within the limit");
    std::size_t end = 0;
    for (int i = 0; i <= rows; ++i) end = whole.csv.find("\r\n", end) + 2;  // the header too
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.Child().fileSizeLimit = static_cast<long long>(end);
    run.Child().ignoreFileSizeSignal = true;
    ASSERT_TRUE(run.Start(kArgs));
    EXPECT_EQ(ExitStatus::Exited(3), run.Finish(4 * kWaitMs));
    EXPECT_EQ(1u, Lines(run.Errors()).count("biaschk: cannot write t.csv: file too large"));
    EXPECT_TRUE(run.ReadFile("t.csv") == whole.csv.substr(0, end))
        << run.ReadFile("t.csv").size() << " bytes, not " << end;
  }
}

// A file named twice is one file: the CSV or the output file that is the
// batch input or each other is refused before anything is emptied.
TEST(RecordsTest, AFileIsNeverTwoFiles) {
  struct Case {
    const char* label;
    std::string batchName, batchContent;
    std::vector<std::string> args;
    const char* link;  // a second name of the batch file, "" for none
    ExitStatus status;
    std::string errors;
    std::set<std::string> entries;
  };
  const std::string worked = kWorkedFile;
  const std::string xFile = "x\n" + kWorkedFile.substr(8);  // first line names x.out
  const Case kCases[] = {
      {"--csv names the batch file",
       "results.inp",
       worked,
       {"-b", "results.inp", "--csv", "results.inp"},
       "",
       ExitStatus::Exited(2),
       "biaschk: cannot write CSV file results.inp: it is the file the answers come from\n",
       {"results.inp"}},
      {"--csv names the batch file by another name",
       "results.inp",
       worked,
       {"-b", "results.inp", "--csv", "other.csv"},
       "other.csv",
       ExitStatus::Exited(2),
       "biaschk: cannot write CSV file other.csv: it is the file the answers come from\n",
       {"results.inp", "other.csv"}},
      {"the output file is the batch file",
       "x.out",
       xFile,
       {"-b", "x.out"},
       "",
       ExitStatus::Exited(3),
       "biaschk: cannot write output file x.out: it is the file the answers come from: "
       "writing biaschk.out instead\n",
       {"x.out", "biaschk.out"}},
      {"the output file is the CSV",
       "results.inp",
       worked,
       {"-b", "results.inp", "--csv", "results.out"},
       "",
       ExitStatus::Exited(3),
       "biaschk: cannot write output file results.out: the run writes it already: writing "
       "biaschk.out instead\n",
       {"results.inp", "results.out", "biaschk.out"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile(c.batchName, c.batchContent);
    if (*c.link != '\0') {
      ASSERT_EQ(0, link((run.Folder() + "/" + c.batchName).c_str(),
                        (run.Folder() + "/" + c.link).c_str()));
    }
    ASSERT_TRUE(run.Start(c.args));
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ(c.batchContent, run.ReadFile(c.batchName));
    EXPECT_EQ(c.entries, FolderEntries(run.Folder()));
  }
}

// A run refused for one of its named files touches none of them: a file
// that was there keeps every byte (through a link too), none is made, and
// the console's own file, the program's own descriptors and the answers'
// file are files it may not write.
TEST(RecordsTest, ARefusalTouchesNothing) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* standardOutput;  // standard output on this file, "" for a pipe
    const char* standardInput;  // standard input from this file, "" for a pipe
    std::string errors;
  };
  const Case kCases[] = {
      {"the CSV's folder is missing",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "nodir/x.csv"},
       "",
       "",
       "biaschk: cannot write CSV file nodir/x.csv: no such file or folder\n"},
      {"the output file through a link",
       {"-b", "t.inp", "-o", "link.out", "--csv", "nodir/x.csv"},
       "",
       "",
       "biaschk: cannot write CSV file nodir/x.csv: no such file or folder\n"},
      {"a new output file",
       {"-b", "t.inp", "-o", "new.out", "--csv", "nodir/x.csv"},
       "",
       "",
       "biaschk: cannot write CSV file nodir/x.csv: no such file or folder\n"},
      {"the CSV is the batch file",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "t.inp"},
       "",
       "",
       "biaschk: cannot write CSV file t.inp: it is the file the answers come from\n"},
      {"the CSV is the table",
       {"-t", "lots.csv", "-o", "keep.out", "--csv", "lots.csv"},
       "",
       "",
       "biaschk: cannot write CSV file lots.csv: it is the file the answers come from\n"},
      {"the CSV is held by another run",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "held.csv"},
       "",
       "",
       "biaschk: cannot write CSV file held.csv: another run is writing it\n"},
      {"the CSV is standard input",
       {"-k", "-o", "keep.out", "--csv", "t.inp"},
       "",
       "t.inp",
       "biaschk: cannot write CSV file t.inp: it is the file the answers come from\n"},
      {"the CSV is standard output's file",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "so.txt"},
       "so.txt",
       "",
       "biaschk: cannot write CSV file so.txt: it is standard output, where the console goes\n"},
      {"the CSV is /dev/stdout",
       {"-b", "t.inp", "--csv", "/dev/stdout"},
       "so.txt",
       "",
       "biaschk: cannot write CSV file /dev/stdout: it is standard output, where the console "
       "goes\n"},
      {"the output file is /dev/stdout",
       {"-b", "t.inp", "-o", "/dev/stdout"},
       "so.txt",
       "",
       "biaschk: cannot write output file /dev/stdout: it is standard output, where the "
       "console goes\n"},
      {"the CSV is /dev/stdout, where -o - writes",
       {"-b", "t.inp", "-o", "-", "--csv", "/dev/stdout"},
       "so.txt",
       "",
       "biaschk: cannot write CSV file /dev/stdout: the run writes it already\n"},
      {"the output file is /dev/stdout, where --html - writes",
       {"-t", "lots.csv", "--html", "-", "-o", "/dev/stdout"},
       "",
       "",
       "biaschk: cannot write output file /dev/stdout: the run writes it already\n"},
      {"the output file is a console pipe",
       {"-b", "t.inp", "-o", "/dev/stdout"},
       "",
       "",
       "biaschk: cannot write output file /dev/stdout: it is standard output, where the "
       "console goes\n"},
      // The break handling's wake-up pipe takes descriptors 3 and 4 before
      // the batch file, 5, is opened.
      {"the CSV is the program's wake-up pipe",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "/proc/self/fd/4"},
       "",
       "",
       "biaschk: cannot write CSV file /proc/self/fd/4: the program holds it open for "
       "itself\n"},
      {"the CSV is the open batch file",
       {"-b", "t.inp", "-o", "keep.out", "--csv", "/proc/self/fd/5"},
       "",
       "",
       "biaschk: cannot write CSV file /proc/self/fd/5: it is the file the answers come "
       "from\n"},
  };
  const std::string kKept = "precious\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.WriteFile("keep.out", kKept);
    run.WriteFile("lots.csv", "ns,nc,ds,dc\n120,10,0,2\n");
    run.WriteFile("held.csv", kKept);
    ASSERT_EQ(0, symlink("keep.out", (run.Folder() + "/link.out").c_str()));
    std::set<std::string> entries = {"t.inp", "keep.out", "lots.csv", "held.csv", "link.out"};
    // Another run's hold, as every run takes it.
    const int held = open((run.Folder() + "/held.csv").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB));
    if (*c.standardOutput != '\0') {
      run.Child().standardOutputFile = c.standardOutput;
      entries.insert(c.standardOutput);
    }
    run.Child().standardInputFile = c.standardInput;
    ASSERT_TRUE(run.Start(c.args));
    run.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    close(held);
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(kKept, run.ReadFile("keep.out"));
    EXPECT_EQ(kKept, run.ReadFile("held.csv"));
    EXPECT_EQ(kBatch, run.ReadFile("t.inp"));
    if (*c.standardOutput != '\0') {
      EXPECT_EQ("", run.ReadFile(c.standardOutput));
    }
    EXPECT_EQ(entries, FolderEntries(run.Folder()));
  }
}

// Standard output that is a file or a pipe and not the console, with the
// console quiet, may take the report or the records.
TEST(RecordsTest, AQuietConsoleLeavesStandardOutputFree) {
  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.inp", kBatch);
  ASSERT_TRUE(run.Start({"-b", "t.inp", "-q", "--csv", "/dev/stdout"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish(4 * kWaitMs));
  EXPECT_EQ("", run.Errors());
  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(run.Output(), &table));
  EXPECT_EQ(100u, table.rows.size());
}

// Standard error is a file too, and never quiet: an output named by a name
// that is standard error's file (/dev/stderr, or the log itself by name
// while standard error is appended to it) would be emptied under the lines
// that the run tells there. It is refused as standard output's is, status
// 2, the log and every other file as they were; -q does not free it.
TEST(RecordsTest, StandardErrorIsNoOutput) {
  const std::string kPlan = "ns=1000,ds=2,ratio=3,max_nc=5000";
  const std::string kEarlier = "biaschk: an earlier run's line\n";
  const std::string kWhy = ": it is standard error, where the program's messages go\n";
  struct Case {
    std::vector<std::string> args;
    const char* standardError;  // standard error appended to this file; "" for a pipe
    bool withOutput;  // standard output on the same file, as 2>&1
    std::string errors;  // what standard error gets
  };
  const Case kCases[] = {
      {{"-b", "t.inp", "-o", "/dev/stderr"},
       "log.txt",
       false,
       "biaschk: cannot write output file /dev/stderr" + kWhy},
      {{"-b", "t.inp", "-o", "log.txt"},
       "log.txt",
       false,
       "biaschk: cannot write output file log.txt" + kWhy},
      {{"-b", "t.inp", "--csv", "/dev/stderr"},
       "log.txt",
       false,
       "biaschk: cannot write CSV file /dev/stderr" + kWhy},
      {{"-b", "t.inp", "-q", "--csv", "log.txt"},
       "log.txt",
       false,
       "biaschk: cannot write CSV file log.txt" + kWhy},
      {{"-t", "lots.csv", "--html", "/dev/stderr"},
       "log.txt",
       false,
       "biaschk: cannot write HTML file /dev/stderr" + kWhy},
      {{"-b", "t.inp", "-q", "--html", "log.txt"},
       "log.txt",
       false,
       "biaschk: cannot write HTML file log.txt" + kWhy},
      {{"--plan", kPlan, "--curve", "/dev/stderr"},
       "log.txt",
       false,
       "biaschk: cannot write curve file /dev/stderr" + kWhy},
      {{"--plan", kPlan, "--curve", "log.txt"},
       "log.txt",
       false,
       "biaschk: cannot write curve file log.txt" + kWhy},
      {{"--plan", kPlan, "-q", "-o", "log.txt"},
       "log.txt",
       false,
       "biaschk: cannot write output file log.txt" + kWhy},
      // A pipe, as 2>&1 | tee would make it.
      {{"-b", "t.inp", "--html", "/dev/stderr"},
       "",
       false,
       "biaschk: cannot write HTML file /dev/stderr" + kWhy},
      // Standard output and standard error one file: quiet, standard output
      // is free of the console, but not of the program's messages.
      {{"-b", "t.inp", "-q", "--csv", "/dev/stdout"},
       "so.txt",
       true,
       "biaschk: cannot write CSV file /dev/stdout" + kWhy},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("biaschk" + line);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.WriteFile("lots.csv", "ns,nc,ds,dc\n120,10,0,2\n");
    run.WriteFile("log.txt", kEarlier);
    std::set<std::string> entries = {"t.inp", "lots.csv", "log.txt"};
    run.Child().standardErrorFile = c.standardError;
    if (c.withOutput) {
      run.Child().standardOutputFile = c.standardError;
      entries.insert(c.standardError);
    }
    ASSERT_TRUE(run.Start(c.args));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    if (*c.standardError == '\0') {
      EXPECT_EQ(c.errors, run.Errors());
    } else {
      EXPECT_EQ((c.withOutput ? "" : kEarlier) + c.errors, run.ReadFile(c.standardError));
      EXPECT_EQ("", run.Errors());
    }
    if (!c.withOutput) {
      EXPECT_EQ("", run.Output());
    }
    if (std::string(c.standardError) != "log.txt") {
      EXPECT_EQ(kEarlier, run.ReadFile("log.txt"));
    }
    EXPECT_EQ(kBatch, run.ReadFile("t.inp"));
    EXPECT_EQ(entries, FolderEntries(run.Folder()));
  }
}

// A device stays shareable: standard error on the null device may be named
// as any output, and the name of the dialogue's output file that is
// standard error's file falls back as any name that cannot be written.
TEST(RecordsTest, StandardErrorOnADeviceIsShared) {
  for (const char* option : {"-o", "--csv", "--html"}) {
    SCOPED_TRACE(option);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("t.inp", kBatch);
    run.Child().standardErrorFile = "/dev/null";
    ASSERT_TRUE(run.Start({"-b", "t.inp", option, "/dev/stderr"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish(4 * kWaitMs));
    EXPECT_EQ(100u, Count(run.Output(), "BiasChk results for"));
  }

  ProgramRun run(Terminal::kNone);
  run.Child().standardErrorFile = "log.out";
  ASSERT_TRUE(run.Start({"-k"}));
  run.SendInput("log\n" + kOneTestKept);
  run.CloseInput();
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish());
  EXPECT_EQ(
      "biaschk: cannot write output file log.out: it is standard error, where the program's "
      "messages go: writing biaschk.out instead\n",
      run.ReadFile("log.out"));
  EXPECT_EQ(1u, Count(run.ReadFile("biaschk.out"), "BiasChk results for"));
}

// "-" names standard output for every named output alike: standard output
// then holds that file's bytes, exactly as the file named would, and
// nothing else (the console is quiet); every other file and standard error
// are as with the name.
TEST(RecordsTest, DashIsStandardOutputForEveryNamedOutput) {
  // The page's date, where it shows one, the same in both runs.
  setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
  const std::string kPlan = "ns=1000,ds=2,ratio=3,max_nc=5000";
  struct Case {
    std::vector<std::string> args;  // "X" stands for the name or for "-"
  };
  const Case kCases[] = {
      {{"-b", "t.inp", "-o", "X"}},
      {{"-t", "lots.csv", "--output", "X", "--csv", "r.csv"}},
      {{"-b", "t.inp", "--csv", "X"}},
      {{"-b", "t.inp", "--html", "X", "--csv", "r.csv"}},
      {{"-t", "lots.csv", "--html=X"}},
      {{"--plan", kPlan, "-o", "X", "--html", "p.html"}},
      {{"--plan", kPlan, "--curve", "X", "--csv", "r.csv"}},
      {{"--plan", kPlan, "--html", "X"}},
      {{"-t", "plans.csv", "--plan", "-o", "X"}},
      {{"-t", "plans.csv", "--plan", "--csv", "X"}},
      {{"-t", "plans.csv", "--plan", "--html", "X", "-q"}},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("biaschk" + line);
    Outcome got[2];
    std::string file;
    std::set<std::string> entries[2];
    for (int dash = 0; dash < 2; ++dash) {
      ProgramRun run(Terminal::kNone);
      run.WriteFile("t.inp", kBatch);
      run.WriteFile("lots.csv", "ns,nc,ds,dc,label\n120,10,0,2,Lot 1\n240,20,1,3,Lot 2\n");
      run.WriteFile("plans.csv",
                    "ns,ds,ratio,max_nc,label\n1000,2,3,5000,Lot 1\n500,1,2,3000,Lot 2\n");
      std::vector<std::string> args = c.args;
      for (std::string& a : args) {
        const std::size_t at = a.find('X');
        if (at != std::string::npos) a.replace(at, 1, dash ? "-" : "named.txt");
      }
      ASSERT_TRUE(run.Start(args));
      got[dash].status = run.Finish(4 * kWaitMs);
      got[dash].console = run.Output();
      got[dash].errors = run.Errors();
      if (!dash) file = run.ReadFile("named.txt");
      entries[dash] = FolderEntries(run.Folder());
      for (const std::string& name : entries[dash]) {
        if (name != "named.txt") got[dash].outfile += name + ": " + run.ReadFile(name) + "\n";
      }
    }
    EXPECT_EQ(ExitStatus::Exited(0), got[0].status);
    EXPECT_EQ(got[0].status, got[1].status);
    EXPECT_NE("", file);
    EXPECT_TRUE(file == got[1].console) << got[1].console.substr(0, 200);
    EXPECT_EQ(got[0].errors, got[1].errors);
    entries[0].erase("named.txt");
    EXPECT_EQ(entries[0], entries[1]);
    EXPECT_TRUE(got[0].outfile == got[1].outfile);  // the other files, to the byte
  }
  unsetenv("SOURCE_DATE_EPOCH");

  // Standard output is then a record: a reader that leaves is a failed
  // write, status 3, as for the CSV there. The report is longer than a pipe
  // holds (64 KiB) and the 100 bytes read: some of it is written after the
  // reader has gone, however fast the program writes it (100 tests, some
  // 50 kB, could all be in the pipe before the reader leaves).
  ProgramRun run(Terminal::kNone);
  run.WriteFile("t.inp", ManyTests("t", 300));
  run.CloseOutputAfter(100);
  ASSERT_TRUE(run.Start({"-b", "t.inp", "-o", "-"}));
  EXPECT_EQ(ExitStatus::Exited(3), run.Finish(4 * kWaitMs));
  EXPECT_EQ(
      "biaschk: t.inp:1: warning: with -o the first line is still the name line, and its answer "
      "is set aside (t)\nbiaschk: cannot write standard output: nobody reads it any more\n",
      run.Errors());
}

// Records on standard output that is a terminal are shown there, not kept:
// a label's controls are written out as the console writes them, so that
// nothing from a table drives the terminal. The same records through a pipe
// keep their bytes.
TEST(RecordsTest, RecordsOnATerminalAreShown) {
  // ESC and U+009B, both controls at a terminal.
  const std::string kLabel = "Lot \x1b[2J\xc2\x9b" + std::string("1");
  struct Case {
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {{"-t", "lots.csv", "--csv", "-"}},
      {{"-t", "plans.csv", "--plan", "--csv", "-"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[1]);
    for (Terminal terminal : {Terminal::kConsole, Terminal::kNone}) {
      ProgramRun run(terminal);
      run.WriteFile("lots.csv", "ns,nc,ds,dc,label\n120,10,0,2," + kLabel + "\n");
      run.WriteFile("plans.csv", "ns,ds,ratio,max_nc,label\n1000,2,3,5000," + kLabel + "\n");
      ASSERT_TRUE(run.Start(c.args));
      EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
      EXPECT_EQ("", run.Errors());
      if (terminal == Terminal::kConsole) {
        EXPECT_EQ(std::string::npos, run.TerminalOutput().find_first_of("\x1b\x9b"));
        EXPECT_NE(std::string::npos, run.TerminalOutput().find(",Lot \\x1B[2J\\xC2\\x9B1"))
            << run.TerminalOutput();
      } else {
        EXPECT_NE(std::string::npos, run.Output().find("," + kLabel));
      }
    }
  }
}

// Two runs at once on one output file and one CSV: the second is told, and
// the first one's files are its own.
TEST(RecordsTest, TwoRunsOneFile) {
  ProgramRun first;
  ASSERT_TRUE(first.Start({"-k", "--csv", "r.csv"}));
  first.SendInput("rep\n120\n10\n0\n2\n");
  ASSERT_TRUE(first.WaitForOutput(kContinue));  // both files open and held

  struct Case {
    const char* label;
    std::vector<std::string> args;
    ExitStatus status;
    std::string errors;
  };
  const Case kCases[] = {
      {"the same CSV",
       {"-k", "--csv", "r.csv"},
       ExitStatus::Exited(2),
       "biaschk: cannot write CSV file r.csv: another run is writing it\n"},
      {"the same output file",
       {"-k"},
       ExitStatus::Exited(3),
       "biaschk: cannot write output file rep.out: another run is writing it: writing "
       "biaschk.out instead\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun second;
    second.Child().workingFolder = first.Folder();
    ASSERT_TRUE(second.Start(c.args));
    second.SendInput("rep\n240\n20\n1\n3\nn\n");
    second.CloseInput();
    EXPECT_EQ(c.status, second.Finish());
    EXPECT_EQ(c.errors, second.Errors());
  }
  first.SendInput("n\n");
  EXPECT_EQ(ExitStatus::Exited(0), first.Finish());
  CsvTable table;
  ASSERT_TRUE(ReadCsvTable(first.ReadFile("r.csv"), &table));
  ASSERT_EQ(1u, table.rows.size());
  EXPECT_EQ("120", table.Field(0, "ns"));
  EXPECT_EQ(1u, Count(first.ReadFile("rep.out"), "BiasChk results for"));
  EXPECT_NE(std::string::npos, first.ReadFile("rep.out").find("120=ns"));
}

// Waits until the child sleeps in the open of a FIFO that has no writer.
::testing::AssertionResult WaitInFifoOpen(const ProgramRun& run) {
  const std::string wchan = "/proc/" + std::to_string(run.Pid()) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(wchan);
    std::string where;
    std::getline(in, where);
    if (where == "wait_for_partner") return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionFailure() << "the program did not wait in the FIFO's open";
}

// A batch file that is a FIFO nobody writes: the open waits, and a signal
// still ends the run as it would anywhere else.
TEST(RecordsTest, SignalsWhileAnOpenWaits) {
  struct Case {
    const char* label;
    int sig;
    ExitStatus status;
  };
  const Case kCases[] = {
      {"SIGTERM ends the run by it", SIGTERM, ExitStatus::Signalled(SIGTERM)},
      {"SIGINT without a terminal: nobody to answer", SIGINT, ExitStatus::Exited(1)},
  };
  const std::string kQuestion =
      "\n\n...Hit the ESCape Key to Quit, any other key to Continue...\n\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    ASSERT_EQ(0, mkfifo((run.Folder() + "/f.inp").c_str(), 0600));
    ASSERT_TRUE(run.Start({"-b", "f.inp"}));
    ASSERT_TRUE(WaitInFifoOpen(run));
    run.Signal(c.sig);
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ("", run.Errors());
  }

  // At a terminal the break asks its question: another key goes back to
  // the open, which still waits; Esc then ends the run.
  ProgramRun run;
  ASSERT_EQ(0, mkfifo((run.Folder() + "/f.inp").c_str(), 0600));
  ASSERT_TRUE(run.Start({"-b", "f.inp"}));
  for (const char* key : {"x", "\x1b"}) {
    ASSERT_TRUE(WaitInFifoOpen(run));
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitForOutput(kQuestion));
    ASSERT_TRUE(run.WaitForKeyRead());
    run.SendKeys(key);
  }
  EXPECT_EQ(ExitStatus::Exited(1), run.Finish());
  EXPECT_EQ(kQuestion + kQuestion, run.Output());
}

}  // namespace
