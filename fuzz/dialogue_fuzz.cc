// libFuzzer target: the whole dialogue, in-process, over arbitrary bytes.
//
// The first byte sets up the run, a bit for each choice:
//   0x01  set: keyboard mode, the rest of the input is standard input, mode
//         key included, so the key loop, the batch file name line and every
//         prompt are all fuzzed. Clear: batch mode, the rest is the content of
//         the batch input file, and standard input answers "b" and its name.
//   0x10  set: standard input is a pipe, so reads wait on it as they do on a
//         keyboard or a pipeline; clear: a regular file, read straight on.
//   0x20  set: a directory stands where "biaschk.out" would go, so the
//         fallback output file fails too and the run has no output file.
//   0x04  set: the mode comes from the command line, as -k or -b fuzz.inp:
//         no mode key, and in batch mode no batch file prompt either.
//   0x80  set: --csv fuzz.csv as well, checked row by row after the run.
// With 0x40 clear (every letter has it set, so the letter seeds keep their
// meaning), two more:
//   0x02  set: a table run, -t fuzz.csv, the rest of the input the table;
//         the other bits but 0x80 then count for nothing.
//   0x08  set, with 0x04: --strict, the answers checked before the run.
// With 0x40 clear and both 0x02 and 0x01 set, a run of the options added
// since (plans, pages, named outputs), read from the command line as the
// program reads it (ParseOptions, so that a combination it refuses is
// status 2 and nothing more). A second byte says which, a bit each:
//   0x01  set: plans. With 0x02 the fields --plan=FIELDS, FIELDS the first
//         line of the rest (cut at a NUL and at kMostFieldsLength
//         characters); clear: -t fuzz.csv --plan, the rest a plan table.
//   0x04  --html fuzz.html.
//   0x08  --curve fuzz-curve.csv (plans from fields).
//   0x10  "-" for the first of the page, the curve, the CSV and the output
//         file that the run has (standard output is then a file of the
//         harness's, checked as that file would be).
//   0x20  -o fuzz-named.out (with plans: the report's copy).
// and without plans, the run's input:
//   0x40  -b fuzz.inp, the rest the batch file; else
//   0x80  -k, the rest standard input; else -t fuzz.csv, the rest the
//         table.
// The first byte's 0x80 (--csv), 0x10 (standard input piped) and 0x20 (the
// fallback blocked) keep their meaning there.
// The seeds use letters: 'K' 0x4b and 'B' 0x42 plain, 'k' and 'b' with the
// fallback blocked, '[' 0x5b and 'R' 0x52 with a piped standard input;
// 0xcf and 0xc6 are 'K' and 'B' with the mode option and the CSV file.
//
// Staying inside the scratch directory. The program opens the names its input
// gives: the output name always, the batch name too in keyboard mode (a B key
// and then a name). A base name keeps up to 8 characters and stops at the
// first '.', so a name can never hold "." or "..", but it can hold '/'
// ("/tmp/abc", "a/b") and then reach any directory. The harness therefore
// turns every '/' of the input into '_' before the program sees it: without a
// '/' every name the program can build is one entry of the current directory,
// which during a run is the harness's own mkdtemp directory. This leaves the
// program untouched (no seam in the platform layer) and costs nothing worth
// having: '/' is an ordinary non-digit, non-blank character everywhere else in
// the dialogue, the same as '_'. The fixed batch name and the fallback
// "biaschk.out" hold no '/' either.
//
// The current directory is the scratch directory only while the program runs
// and is put back after, so that libFuzzer's relative paths (corpus
// directories, crash artifacts written between runs) keep their meaning. A
// crash inside a run writes its artifact with the scratch directory as current
// directory, so pass an absolute -artifact_prefix (fuzz/run-smoke does).
//
// Bounds. Each run stops after kTestLimit tests as after an n answer, so no
// input runs long however many tests it asks for. A count answer holds at most
// 7 characters, so no count exceeds 9999999, and for every count up to that
// the continued fraction converges long before its 100000-step limit: over a
// grid of extreme counts the slowest test (both levels and both threshold
// rows, about 320 evaluations) took 0.2 ms under ASan. Six tests thus cost a
// few milliseconds at most, and a run is dominated by its file operations.
// fuzz/run-smoke's -timeout=5 turns anything slower into a failure, and
// -max_len=1024 still leaves room for lines past the 255-character limit.
// A plan's search runs up to its max_nc, which a plan may set to 2e9: a
// plan from fields has its max_nc cut to kMostFuzzNc after the parse, and
// a plan table that asks for more, or holds more than kMostFuzzPlans plans, is
// read first by the program's own reader and written anew with its first
// plans, their max_nc so cut (the reader has then met the table's own
// bytes; the run meets the same plans in a plain table). A plan up to
// kMostFuzzNc, its curve and its chart take at most about 0.3 s under ASan
// (every nc a jump: ns=2000000000,ds=1000000000,ratio=1.0000001), and a
// curve that long (every row written up to kCurveEveryRow) a megabyte.
//
// The program's standard-error lines ("no key to read", when standard
// input ends before K or B, and the fallback lines) are written for many
// inputs; run with
// -close_fd_mask=2 to silence it (libFuzzer keeps its own and the sanitizers'
// reports on a copy of standard error).
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialogue/driver.h"
#include "dialogue/options.h"
#include "dialogue/table.h"
#include "platform/platform.h"

namespace {

const long kTestLimit = 6;
const char kBatchName[] = "fuzz";
const char kBatchFile[] = "fuzz.inp";

const unsigned kKeyboardBit = 0x01;
const unsigned kPipeBit = 0x10;
const unsigned kBlockFallbackBit = 0x20;
const unsigned kModeOptionBit = 0x04;
const unsigned kCsvBit = 0x80;
const unsigned kLetterBit = 0x40;
const unsigned kTableBit = 0x02;
const unsigned kStrictBit = 0x08;
const char kCsvFile[] = "fuzz-results.csv";
const char kTableFile[] = "fuzz.csv";

// The runs of the options added since: the second byte's bits.
const unsigned kPlanBit = 0x01;
const unsigned kFieldsBit = 0x02;
const unsigned kHtmlBit = 0x04;
const unsigned kCurveBit = 0x08;
const unsigned kDashBit = 0x10;
const unsigned kNamedOutputBit = 0x20;
const unsigned kBatchRunBit = 0x40;
const unsigned kKeyboardRunBit = 0x80;
const char kHtmlFile[] = "fuzz.html";
const char kCurveFile[] = "fuzz-curve.csv";
const char kNamedOutput[] = "fuzz-named.out";
const std::int64_t kMostFuzzNc = 10000;
const std::size_t kMostFuzzPlans = 4;
const std::size_t kMostFieldsLength = 300;

// Directories that stand where an answer may name a file, so that the
// failure paths of file setup are reachable: the output name "locked" and the
// batch name "locked" cannot be opened. The third stands only in runs that
// ask for it (kBlockFallbackBit).
const char* const kFixtures[] = {"locked.out", "locked.inp", "biaschk.out"};
const char kFallbackOutput[] = "biaschk.out";

// Every pipe holds at least one page without a reader; longer input (past
// -max_len, as when a file is run by hand) goes through a regular file.
const std::size_t kPipeRoom = 4096;

char gScratch[] = "/tmp/biaschk-fuzz-XXXXXX";
int gScratchFd = -1;
int gHomeFd = -1;
int gStdinFile = -1;
int gStdoutFile = -1;  // standard output of a run that writes a file there
int gDevNull = -1;

void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// Removes every file a run left in the scratch directory, so that each input
// starts from the same directory and names from the input do not pile up.
// The fixture directories stay: unlink does not remove a directory.
void ClearScratch() {
  DIR* dir = fdopendir(dup(gScratchFd));
  if (dir == nullptr) Die("fdopendir");
  rewinddir(dir);
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    unlinkat(gScratchFd, name, 0);
  }
  closedir(dir);
}

void RemoveScratch() {
  if (gScratchFd < 0) return;
  ClearScratch();
  for (const char* fixture : kFixtures) unlinkat(gScratchFd, fixture, AT_REMOVEDIR);
  close(gScratchFd);
  gScratchFd = -1;
  rmdir(gScratch);
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Die("write");
    done += static_cast<std::size_t>(n);
  }
}

// Standard input for one run: a regular in-memory file read from its start,
// or a pipe that holds all of the bytes and then ends.
void SetStandardInput(const std::string& bytes, bool piped) {
  if (piped && bytes.size() <= kPipeRoom) {
    int fds[2];
    if (::pipe(fds) != 0) Die("pipe");
    WriteAll(fds[1], bytes);
    close(fds[1]);
    if (dup2(fds[0], 0) != 0) Die("dup2 stdin");
    close(fds[0]);
    return;
  }
  if (ftruncate(gStdinFile, 0) != 0) Die("ftruncate");
  if (lseek(gStdinFile, 0, SEEK_SET) != 0) Die("lseek");
  WriteAll(gStdinFile, bytes);
  if (lseek(gStdinFile, 0, SEEK_SET) != 0) Die("lseek");
  if (dup2(gStdinFile, 0) != 0) Die("dup2 stdin");
}

void SetUp() {
  // Keys come from standard input even when the fuzzer runs at a terminal.
  UseNoTerminal();
  if (mkdtemp(gScratch) == nullptr) Die("mkdtemp");
  gScratchFd = open(gScratch, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  gHomeFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (gScratchFd < 0 || gHomeFd < 0) Die("open directory");
  for (const char* fixture : kFixtures) {
    if (std::strcmp(fixture, kFallbackOutput) == 0) continue;
    if (mkdirat(gScratchFd, fixture, 0700) != 0) Die("mkdir fixture");
  }
  std::atexit(RemoveScratch);

  gStdinFile = memfd_create("biaschk-stdin", MFD_CLOEXEC);
  if (gStdinFile < 0) Die("memfd_create");

  gStdoutFile = memfd_create("biaschk-stdout", MFD_CLOEXEC);
  if (gStdoutFile < 0) Die("memfd_create");

  // The console: the program's report texts go nowhere.
  gDevNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (gDevNull < 0 || dup2(gDevNull, 1) != 1) Die("/dev/null");
}

// A fault the sanitizers cannot see: say what it is and stop as a crash, so
// that libFuzzer keeps the input. The line goes where the sanitizers'
// reports go (standard error, or libFuzzer's copy of it under
// -close_fd_mask=2).
[[noreturn]] void Broken(const char* what) {
  std::string summary = std::string("SUMMARY: dialogue_fuzz: ") + what;
  __sanitizer_report_error_summary(summary.c_str());
  std::abort();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ReadFile(const char* name) {
  std::string text;
  int fd = openat(gScratchFd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Broken("an output file cannot be read back");
  char bytes[4096];
  for (ssize_t n; (n = read(fd, bytes, sizeof bytes)) > 0;) text.append(bytes, n);
  close(fd);
  return text;
}

// What every run must leave, whatever its input: at most one output file,
// none when the run ended for want of a mode key; one that opens and closes
// with the fixed texts after a normal end, and holds between 1 and
// kTestLimit reports whose counts lie within their bounds.
// With standardOutput, the run's output file went there ("-o -"): no file
// of its own may be made.
void CheckOutputFile(int status, bool fallbackBlocked, std::string* outputFile, bool* haveOutput,
                     const std::string* standardOutput = nullptr) {
  std::string& text = *outputFile;
  int outFiles = 0;
  DIR* dir = fdopendir(dup(gScratchFd));
  if (dir == nullptr) Die("fdopendir");
  rewinddir(dir);
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    if (!EndsWith(entry->d_name, ".out")) continue;
    if (fstatat(gScratchFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    ++outFiles;
    text = ReadFile(entry->d_name);
  }
  closedir(dir);
  if (standardOutput != nullptr) {
    if (outFiles != 0) Broken("a run with its output file on standard output made one");
    if (!standardOutput->empty()) {
      text = *standardOutput;
      outFiles = 1;
    }
  }
  *haveOutput = outFiles == 1;

  // Status 3 (the output file fell back, or the input ended within a test)
  // still leaves a whole output file; any other status none.
  if (status != 0 && status != 3) {
    if (outFiles != 0) Broken("a run without a mode key made an output file");
    return;
  }
  if (outFiles > 1) Broken("a run made more than one output file");
  if (outFiles == 0) {
    if (!fallbackBlocked) Broken("a run without an output file, though biaschk.out could be made");
    return;
  }
  if (text.compare(0, 26, "Output file for BiasChk...") != 0) {
    Broken("the output file does not open with its first text");
  }
  if (!EndsWith(text, "\n\n*****************\n\nExiting BiasChk...")) {
    Broken("the output file does not end with the end texts");
  }
  long reports = 0;
  const char kResults[] = "\nBiasChk results for ";
  for (std::size_t at = text.find(kResults); at != std::string::npos;
       at = text.find(kResults, at + 1)) {
    ++reports;
    long ns, nc, ds, dc;
    if (std::sscanf(text.c_str() + at + 1,
                    "BiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc.", &ns, &nc, &ds,
                    &dc) != 4) {
      Broken("a results line does not read back");
    }
    if (ns < 1 || ns > 2000000000 || nc < 1 || nc > 2000000000 || ds < 0 || ds > ns || dc < 0 ||
        dc > nc) {
      Broken("a test ran with counts outside their bounds");
    }
  }
  // No report at all when the input ended before the first test.
  if (reports > kTestLimit) Broken("the output file holds a wrong number of reports");
}

// How many records a CSV text holds: its CR LF ends outside quotes.
long CsvRecords(const std::string& text) {
  long records = 0;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (!quoted && text.compare(at, 2, "\r\n") == 0) ++records;
  }
  if (quoted) Broken("a CSV file ends inside quotes");
  return records;
}

bool FileExists(const char* name) {
  struct stat st;
  return fstatat(gScratchFd, name, &st, 0) == 0;
}

// The CSV file of a run that asked for one: a header and then one row per
// report of the output file (when there is one; else between 1 and
// kTestLimit), every line ending in CR LF with the header's 37 fields, none
// of them empty but the EXACT level and the converged EXACT row of a dc = 0
// test, the rate ratio of a ds = dc = 0 test, and the label, which a
// dialogue test does not have; the bounds at least 0, the EXACT ones 0 when
// dc = 0.
// With standardOutput, the CSV went there ("--csv -").
void CheckCsvFile(int status, const std::string& outputFile, bool haveOutput, bool table,
                  const std::string* standardOutput = nullptr) {
  if (status == 2) {
    if (FileExists(kCsvFile)) Broken("a run that failed its checks made a CSV file");
    return;
  }
  const std::string text = standardOutput != nullptr ? *standardOutput : ReadFile(kCsvFile);
  const std::string header =
      "ns,nc,ds,dc,ratio,p,exact_level,h109_level,range,exact_1,exact_5,exact_10,"
      "exact_25,exact_50,h109_1,h109_5,h109_10,h109_25,h109_50,"
      "converged_exact_1,converged_exact_5,converged_exact_10,converged_exact_25,"
      "converged_exact_50,converged_h109_1,converged_h109_5,converged_h109_10,"
      "converged_h109_25,converged_h109_50,label,rate_ratio,exact_bound_90,"
      "exact_bound_95,exact_bound_99,h109_bound_90,h109_bound_95,h109_bound_99\r\n";
  if (text.compare(0, header.size(), header) != 0) Broken("the CSV file lacks its header");
  // A run that ended with its records incomplete (status 3) still holds
  // whole rows, one for each report.
  if (status != 0 && status != 3) return;
  if (table) {
    // Labels may hold commas, quotes and line ends: rows are counted only.
    long reports = 0;
    for (std::size_t at = outputFile.find("\nBiasChk results for "); at != std::string::npos;
         at = outputFile.find("\nBiasChk results for ", at + 1)) {
      ++reports;
    }
    if (CsvRecords(text) != reports + 1) Broken("the CSV file holds a wrong number of rows");
    return;
  }
  long rows = 0;
  for (std::size_t at = header.size(); at < text.size(); ++rows) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) Broken("a CSV row does not end in CR LF");
    std::vector<std::string> fields(1);
    for (char c : text.substr(at, end - at)) {
      if (c == '\r' || c == '\n' || c == '"') Broken("a CSV row holds CR, LF or a quote");
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    if (fields.size() != 37) Broken("a CSV row has a wrong number of fields");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const bool exactField = i == 6 || (i >= 19 && i < 24);
      const bool labelField = i == 29;
      const bool ratioField = i == 30;
      const bool noneFound = fields[2] == "0" && fields[3] == "0";
      if (fields[i].empty() !=
          (labelField || (exactField && fields[3] == "0") || (ratioField && noneFound))) {
        Broken(
            "a CSV field is empty, or an EXACT level stands for dc = 0, or a rate "
            "ratio for ds = dc = 0");
      }
    }
    // A lower bound is never below 0, and the EXACT one is 0 when dc = 0.
    for (std::size_t i = 31; i < 37; ++i) {
      if (!(std::strtod(fields[i].c_str(), nullptr) >= 0)) Broken("a CSV bound is negative");
      if (i < 34 && fields[3] == "0" && fields[i] != "0") {
        Broken("an EXACT bound other than 0 stands for dc = 0");
      }
    }
    at = end + 2;
  }
  long reports = 0;
  for (std::size_t at = outputFile.find("\nBiasChk results for "); at != std::string::npos;
       at = outputFile.find("\nBiasChk results for ", at + 1)) {
    ++reports;
  }
  if (haveOutput ? rows != reports : rows > kTestLimit) {
    Broken("the CSV file holds a wrong number of rows");
  }
}

// Standard output for one run: the harness's file, emptied (when the run
// writes one of its files there), or the null device.
void SetStandardOutput(bool toFile) {
  if (!toFile) {
    if (dup2(gDevNull, 1) != 1) Die("dup2 stdout");
    return;
  }
  if (ftruncate(gStdoutFile, 0) != 0) Die("ftruncate");
  if (lseek(gStdoutFile, 0, SEEK_SET) != 0) Die("lseek");
  if (dup2(gStdoutFile, 1) != 1) Die("dup2 stdout");
}

std::string StandardOutputText() {
  std::string text;
  char bytes[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(gStdoutFile, bytes, sizeof bytes, at)) > 0; at += n) {
    text.append(bytes, static_cast<std::size_t>(n));
  }
  return text;
}

// A page: one HTML document, whole.
void CheckPage(const std::string& page) {
  if (page.compare(0, 15, "<!DOCTYPE html>") != 0) Broken("the page does not begin as HTML");
  if (!EndsWith(page, "</html>\n")) Broken("the page does not end whole");
}

// The CSV fields of one record without quotes (the curve has none).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A plan's curve: its header, then rows of a growing nc up to the plan's
// max_nc, each d* a count up to nc (or none) and each power a chance.
void CheckCurve(const std::string& text, std::int64_t maxNc) {
  const std::string header =
      "nc,action_dc,action_power,warning_dc,warning_power,exact_dc,exact_power\r\n";
  if (text.compare(0, header.size(), header) != 0) Broken("the curve lacks its header");
  long long last = 0;
  for (std::size_t at = header.size(); at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) Broken("a curve row does not end in CR LF");
    const std::vector<std::string> fields = Fields(text.substr(at, end - at));
    if (fields.size() != 7) Broken("a curve row has a wrong number of fields");
    const long long nc = std::strtoll(fields[0].c_str(), nullptr, 10);
    if (nc <= last || nc > maxNc) Broken("a curve's nc does not grow within max_nc");
    last = nc;
    for (int c = 0; c < 3; ++c) {
      const std::string& d = fields[1 + 2 * c];
      if (!d.empty() && !(std::strtoll(d.c_str(), nullptr, 10) >= 1 &&
                          std::strtoll(d.c_str(), nullptr, 10) <= nc)) {
        Broken("a curve's d* is no count up to nc");
      }
      const double power = std::strtod(fields[2 + 2 * c].c_str(), nullptr);
      if (!(power >= 0 && power <= 1)) Broken("a curve's power is no chance");
    }
    at = end + 2;
  }
}

// A plan table that the run may take as it is: no more than kMostFuzzPlans
// plans, none searching beyond kMostFuzzNc. Else it is written anew, the
// first plans with their max_nc cut, as a plain table. Returns the number
// of plans the run is to report (0: the table is refused by its reader).
std::size_t BoundPlanTable() {
  const int fd = open(kTableFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("open plan table");
  static PlanTable table;
  const bool ok = ReadPlanTable(kTableFile, fd, &table);
  close(fd);
  if (!ok) return 0;
  bool bounded = table.plans.size() <= kMostFuzzPlans;
  for (const TablePlan plan : table.plans) bounded = bounded && plan.settings.maxNc <= kMostFuzzNc;
  if (bounded) return table.plans.size();
  std::string text;
  std::size_t plans = 0;
  for (const TablePlan plan : table.plans) {
    if (plans == kMostFuzzPlans) break;
    const PlanSettings& p = plan.settings;
    if (plans++ == 0) {
      text = p.byRatio ? "ns,ds,ratio,power,max_nc,label\n" : "ns,ds,rate,power,max_nc,label\n";
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, "%ld,%ld,%.17g,%.17g,%lld,", static_cast<long>(p.ns),
                  static_cast<long>(p.ds), p.byRatio ? p.ratio : p.rate, p.power,
                  static_cast<long long>(p.maxNc < kMostFuzzNc ? p.maxNc : kMostFuzzNc));
    text += figures;
    text += '"';
    for (const char* c = plan.label; *c != '\0'; ++c) {
      if (*c == '"') text += '"';
      text += *c;
    }
    text += "\"\n";
  }
  const int out = open(kTableFile, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) Die("open plan table");
  WriteAll(out, text);
  close(out);
  return plans;
}

// Whether the scratch directory holds a file by a name the run may make.
bool MadeAny(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (FileExists(name)) return true;
  }
  return false;
}

// A run of the options added since (plans, pages, named outputs, "-"),
// from its command line as the program reads it.
void RunExtended(unsigned setup, unsigned ext, const std::string& rest) {
  const bool plan = (ext & kPlanBit) != 0;
  const bool fields = plan && (ext & kFieldsBit) != 0;
  std::vector<std::string> args = {"biaschk"};
  std::size_t plans = 1;
  bool table = false;
  bool keyboard = false;
  if (fields) {
    std::string line = rest.substr(0, rest.find_first_of(std::string("\n\0", 2)));
    if (line.size() > kMostFieldsLength) line.resize(kMostFieldsLength);
    args.push_back("--plan=" + line);
  } else if (plan || (ext & (kBatchRunBit | kKeyboardRunBit)) == 0) {
    int fd = open(kTableFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Die("open table file");
    WriteAll(fd, rest);
    close(fd);
    table = true;
    args.insert(args.end(), {"-t", kTableFile});
    if (plan) {
      args.push_back("--plan");
      plans = BoundPlanTable();
    }
  } else if ((ext & kBatchRunBit) != 0) {
    int fd = open(kBatchFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Die("open batch file");
    WriteAll(fd, rest);
    close(fd);
    args.insert(args.end(), {"-b", kBatchFile});
  } else {
    keyboard = true;
    args.push_back("-k");
  }
  SetStandardInput(keyboard ? rest : std::string(), (setup & kPipeBit) != 0);

  // The files asked for, the first of them (in the order below) as "-".
  const bool dash = (ext & kDashBit) != 0;
  const char* onStandardOutput = nullptr;
  auto named = [&](const char* option, const char* name) {
    if (dash && onStandardOutput == nullptr) {
      onStandardOutput = name;
      args.insert(args.end(), {option, "-"});
    } else {
      args.insert(args.end(), {option, name});
    }
  };
  if ((ext & kHtmlBit) != 0) named("--html", kHtmlFile);
  if ((ext & kCurveBit) != 0) named("--curve", kCurveFile);
  if ((setup & kCsvBit) != 0) named("--csv", kCsvFile);
  if ((ext & kNamedOutputBit) != 0) named("-o", kNamedOutput);

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  RunOptions options;
  int status = ParseOptions(static_cast<int>(args.size()), argv.data(), &options);
  if (status < 0 && plan && plans == 0) status = 2;  // the table refused: not run again
  if (status < 0) {
    if (options.planFields && options.planSettings.maxNc > kMostFuzzNc) {
      options.planSettings.maxNc = kMostFuzzNc;
    }
    SetStandardOutput(onStandardOutput != nullptr);
    SetTestLimit(kTestLimit);
    status = RunBiasChk(options);
    FinishRun();
    SetStandardOutput(false);
  }
  const std::string standardOutput = onStandardOutput != nullptr ? StandardOutputText() : "";
  auto text = [&](const char* name) {
    return onStandardOutput == name ? standardOutput : ReadFile(name);
  };

  if (status == 2) {
    if (MadeAny({kHtmlFile, kCurveFile, kCsvFile, kNamedOutput, "fuzz.out"})) {
      Broken("a run refused before it began made a file");
    }
    return;
  }
  if (status != 0 && status != 3) Broken("a run of named files ended with a status of its own");
  if (options.htmlFile != nullptr) CheckPage(text(kHtmlFile));
  if (plan) {
    if (status != 0) Broken("a plan run ended with its records incomplete");
    if (options.curveFile != nullptr) CheckCurve(text(kCurveFile), options.planSettings.maxNc);
    if (options.csvFile != nullptr) {
      const std::string csv = text(kCsvFile);
      const std::string header = "ns,ds,supplier_rate,ratio,rate,power,max_nc,";
      if (csv.compare(0, header.size(), header) != 0) {
        Broken("the plans' CSV lacks its header");
      }
      if (CsvRecords(csv) != static_cast<long>(plans) + 1) {
        Broken("the plans' CSV holds a wrong number of rows");
      }
    }
    if (options.outputFile != nullptr && text(kNamedOutput).empty()) {
      Broken("a plan's report copy is empty");
    }
    return;
  }
  std::string outputFile;
  bool haveOutput = false;
  const std::string* outputOnStandardOutput =
      onStandardOutput == kNamedOutput ? &standardOutput : nullptr;
  CheckOutputFile(status, (setup & kBlockFallbackBit) != 0 && options.outputFile == nullptr,
                  &outputFile, &haveOutput, outputOnStandardOutput);
  if (table && status != 0) Broken("a table run ended with a status of its own");
  if (options.csvFile != nullptr) {
    CheckCsvFile(status, outputFile, haveOutput, table,
                 onStandardOutput == kCsvFile ? &standardOutput : nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    SetUp();
    ready = true;
  }

  unsigned setup = size > 0 ? data[0] : kKeyboardBit;
  bool keyboard = (setup & kKeyboardBit) != 0;
  bool piped = (setup & kPipeBit) != 0;
  std::string rest;
  if (size > 0) rest.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (char& c : rest) {
    if (c == '/') c = '_';  // keeps every name in the scratch directory
  }

  if (fchdir(gScratchFd) != 0) Die("fchdir scratch");
  ClearScratch();
  if ((setup & kBlockFallbackBit) != 0) {
    mkdirat(gScratchFd, kFallbackOutput, 0700);
  } else {
    unlinkat(gScratchFd, kFallbackOutput, AT_REMOVEDIR);
  }
  const bool modeOption = (setup & kModeOptionBit) != 0;
  const bool more = (setup & kLetterBit) == 0;
  const bool table = more && (setup & kTableBit) != 0;
  if (table && keyboard) {
    // The second byte as it came, before the '/' rule above.
    RunExtended(setup, size > 1 ? data[1] : 0, rest.empty() ? rest : rest.substr(1));
    if (fchdir(gHomeFd) != 0) Die("fchdir home");
    return 0;
  }
  RunOptions options;
  if (!table && modeOption && keyboard) options.keyboard = true;
  if (!table && modeOption && !keyboard) options.batchFile = kBatchFile;
  if (more && !table && modeOption && (setup & kStrictBit) != 0) options.strict = true;
  if ((setup & kCsvBit) != 0) options.csvFile = kCsvFile;
  if (table) {
    int fd = open(kTableFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Die("open table file");
    WriteAll(fd, rest);
    close(fd);
    options.tableFile = kTableFile;
    SetStandardInput(std::string(), piped);
  } else if (keyboard) {
    SetStandardInput(rest, piped);
  } else {
    int fd = open(kBatchFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Die("open batch file");
    WriteAll(fd, rest);
    close(fd);
    SetStandardInput(modeOption ? std::string() : std::string("b\n") + kBatchName + "\n", piped);
  }

  SetTestLimit(kTestLimit);
  int status = RunBiasChk(options);
  FinishRun();
  std::string outputFile;
  bool haveOutput = false;
  CheckOutputFile(status, (setup & kBlockFallbackBit) != 0, &outputFile, &haveOutput);
  if (table && status != 0 && status != 2) Broken("a table run ended with a status of its own");
  if (options.csvFile != nullptr) CheckCsvFile(status, outputFile, haveOutput, table);

  if (fchdir(gHomeFd) != 0) Die("fchdir home");
  return 0;
}
