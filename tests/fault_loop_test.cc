// Fault loops: every write, open, close and truncate of a run made to fail
// in turn. A run of biaschk_faults (the program built with the failing calls
// of platform/faults.h) is made with the Nth call of one kind failing, for
// N = 1, 2, ... up to the number of such calls that the run without faults
// makes, and once more, where nothing may fail; after each, the README's
// promises are checked against the run without faults:
// - no space (ENOSPC) or an I/O error (EIO) on a write or a close of a file
//   the run writes: status 3, told once as "biaschk: cannot write FILE:
//   reason"; that file holds a prefix of its whole run's bytes (the CSV and
//   the curve whole rows), every other one its whole run's bytes;
// - on an open or an emptying before the run: status 2, one line, no file
//   made and every file that was there as it was (the output file named at
//   the batch file's prompt falls back to biaschk.out instead, status 3);
// - an interruption (EINTR) is no failure: a write or an open is tried again
//   (no break or end signal is pending, so nothing else has to be taken up),
//   a close has let its descriptor go (as on Linux) and the file is whole:
//   the run is the run without faults, byte for byte;
// - a write that stops half-way, as on a disk that fills up, and then fails:
//   as a failed write, with the torn row cut away; one that stops half-way
//   and is then interrupted is written on to its end.
#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

const char kLogName[] = "fault.log";
const char kFallbackName[] = "biaschk.out";

// A run of the table: its command line, the files it reads, the files it
// writes (some there before it, with old bytes), and which of those hold
// rows.
struct RunCase {
  const char* label;
  std::vector<std::string> args;
  Files inputs;
  std::vector<std::string> outputs;
  std::vector<std::string> rowFiles;  // CSV and curve: cut back to whole rows
  Files old;  // outputs there before the run
  // The output file named at the batch file's prompt, which falls back to
  // biaschk.out when it cannot be opened; "" for none.
  std::string fallback;
};

const std::string kBatch = "t\n1000\n10\n1\n2\n\n2000\n20\n3\n4\n\n300\n30\n0\n0\nn\n";
const std::string kTable =
    "label,ns,nc,ds,dc\nA,1000,10,1,2\nB,2000,20,3,4\n\"C, \"\"x\"\"\",50,5,0,1\n";
const std::string kPlans = "label,ns,ds,ratio\nP,1000,2,3\nQ,500,1,2\n";
// A plan whose curve takes a few buffers: its rows go out in several writes.
const std::string kPlan = "ns=1000,ds=2,ratio=3,max_nc=200";

const RunCase kRuns[] = {
    {"batch", {"-b", "t.inp"}, {{"t.inp", kBatch}}, {"t.out"}, {}, {}, "t.out"},
    {"batch_csv",
     {"-b", "t.inp", "--csv", "t.csv"},
     {{"t.inp", kBatch}},
     {"t.out", "t.csv"},
     {"t.csv"},
     {},
     "t.out"},
    {"table", {"-t", "tab.csv"}, {{"tab.csv", kTable}}, {"tab.out"}, {}, {}, ""},
    {"table_html",
     {"-t", "tab.csv", "--html", "t.html"},
     {{"tab.csv", kTable}},
     {"tab.out", "t.html"},
     {},
     {},
     ""},
    {"table_all_there_before",
     {"-t", "tab.csv", "-o", "t.out", "--csv", "t.csv", "--html", "t.html"},
     {{"tab.csv", kTable}},
     {"t.out", "t.csv", "t.html"},
     {"t.csv"},
     {{"t.out", "old out\n"}, {"t.csv", "old,csv\r\n"}, {"t.html", "<p>old</p>\n"}},
     ""},
    {"plan_curve_csv",
     {"--plan", kPlan, "--curve", "c.csv", "--csv", "p.csv"},
     {},
     {"c.csv", "p.csv"},
     {"c.csv", "p.csv"},
     {},
     ""},
    {"table_plans_csv_html",
     {"-t", "plans.csv", "--plan", "-o", "p.out", "--csv", "p.csv", "--html", "p.html"},
     {{"plans.csv", kPlans}},
     {"p.out", "p.csv", "p.html"},
     {"p.csv"},
     {{"p.csv", "old,plans\r\n"}, {"p.html", "<p>old</p>\n"}},
     ""},
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.label; }

// What a run left: its status, console, standard error, every file of its
// folder but the fault log, and the fault log.
struct Outcome {
  ExitStatus status = ExitStatus::Exited(-1);
  std::string console, errors;
  std::vector<std::pair<std::string, std::string>> files;
  std::string log;
  std::string File(const std::string& name) const {
    for (const auto& file : files) {
      if (file.first == name) return file.second;
    }
    return "";
  }
  bool Has(const std::string& name) const {
    for (const auto& file : files) {
      if (file.first == name) return true;
    }
    return false;
  }
};

Outcome RunWith(const RunCase& c, const std::string& fault) {
  ProgramRun run(Terminal::kNone);
  for (const auto& file : c.inputs) run.WriteFile(file.first, file.second);
  for (const auto& file : c.old) run.WriteFile(file.first, file.second);
  ChildSetup& child = run.Child();
  child.executable = BIASCHK_FAULTS_EXECUTABLE;
  child.fileSizeLimit = 16 << 20;
  child.memoryLimit = 1LL << 30;
  child.environment.push_back("BIASCHK_FAULT_LOG=" + run.Folder() + "/" + kLogName);
  child.environment.push_back(fault.empty() ? "BIASCHK_FAULT" : "BIASCHK_FAULT=" + fault);
  Outcome outcome;
  if (!run.Start(c.args)) return outcome;
  outcome.status = run.Finish();
  outcome.console = run.Output();
  outcome.errors = run.Errors();
  for (const std::string& name : FolderEntries(run.Folder())) {
    if (name == kLogName) {
      outcome.log = run.ReadFile(name);
    } else {
      outcome.files.emplace_back(name, run.ReadFile(name));
    }
  }
  return outcome;
}

// How many calls of kind the log counts ("write 6").
long CallsOf(const std::string& log, const std::string& kind) {
  const std::size_t at = log.find(kind + " ");
  return at == 0 || (at != std::string::npos && log[at - 1] == '\n')
             ? std::stol(log.substr(at + kind.size() + 1))
             : -1;
}

// The call the seam made fail: "failed KIND N ERROR STREAM FILE".
struct Failed {
  bool any = false;
  int stream = -1;
  std::string file;  // without its folder
};

Failed FailedCall(const std::string& log) {
  Failed failed;
  const std::size_t at = log.find("failed ");
  if (at == std::string::npos) return failed;
  failed.any = true;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  std::size_t field = 0;
  for (int i = 0; i < 4; ++i) field = line.find(' ', field) + 1;
  const std::size_t end = line.find(' ', field);
  failed.stream = std::stoi(line.substr(field, end - field));
  const std::string path = line.substr(end + 1);
  failed.file = path.substr(path.rfind('/') + 1);
  return failed;
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

std::string OldBytes(const RunCase& c, const std::string& name, bool* there) {
  *there = false;
  for (const auto& file : c.old) {
    if (file.first == name) {
      *there = true;
      return file.second;
    }
  }
  return "";
}

void ExpectSameRun(const Outcome& whole, const Outcome& got) {
  EXPECT_EQ(whole.status, got.status);
  EXPECT_EQ(whole.console, got.console);
  EXPECT_EQ(whole.errors, got.errors);
  EXPECT_EQ(whole.files, got.files);
}

// The inputs as they were, and every output untouched: not made, or its
// old bytes. emptiedBefore: outputs there before that may have been emptied
// (see below).
void ExpectUntouched(const RunCase& c, const Outcome& got,
                     const std::vector<std::string>& emptiedBefore = {}) {
  for (const auto& input : c.inputs) EXPECT_EQ(input.second, got.File(input.first)) << input.first;
  for (const std::string& name : c.outputs) {
    bool there = false;
    const std::string old = OldBytes(c, name, &there);
    EXPECT_EQ(there, got.Has(name)) << name << " made";
    if (there && !(Contains(emptiedBefore, name) && got.File(name).empty())) {
      EXPECT_EQ(old, got.File(name)) << name;
    }
  }
  EXPECT_FALSE(got.Has(kFallbackName));
}

// Status 3, one line telling what failed, the failed file a prefix of its
// whole run's bytes (whole rows for a CSV), the rest whole.
void ExpectFailedRecord(const RunCase& c, const Outcome& whole, const Outcome& got,
                        const std::string& told, const std::string& failedFile,
                        const std::string& reason) {
  EXPECT_EQ(ExitStatus::Exited(3), got.status);
  EXPECT_EQ("biaschk: cannot write " + told + ": " + reason + "\n", got.errors);
  if (told == "standard output") {
    EXPECT_TRUE(IsPrefix(got.console, whole.console));
  } else {
    EXPECT_EQ(whole.console, got.console);
  }
  for (const auto& input : c.inputs) EXPECT_EQ(input.second, got.File(input.first));
  for (const std::string& name : c.outputs) {
    const std::string wholeFile = whole.File(name);
    const std::string file = got.File(name);
    EXPECT_TRUE(got.Has(name)) << name;
    if (name != failedFile) {
      EXPECT_EQ(wholeFile, file) << name;
      continue;
    }
    EXPECT_TRUE(IsPrefix(file, wholeFile)) << name << " is no prefix of its whole run";
    if (Contains(c.rowFiles, name) && !file.empty()) {
      EXPECT_EQ("\r\n", file.substr(file.size() - std::min<std::size_t>(2, file.size())))
          << name << " ends in a torn row";
      CsvTable table;
      EXPECT_TRUE(ReadCsvTable(file, &table)) << name;
    }
  }
}

struct Error {
  const char* name;
  const char* reason;  // as the program tells it; null: no failure at all
  bool partial;
};
const Error kErrors[] = {
    {"ENOSPC", "no space left on the device", false},
    {"EIO", "input/output error", false},
    {"EINTR", nullptr, false},
    {"ENOSPC", "no space left on the device", true},
    {"EINTR", nullptr, true},
};

const char* const kKinds[] = {"write", "open", "close", "truncate"};

// What one failed call must leave.
void CheckFault(const RunCase& c, const Outcome& whole, const std::string& kind, const Error& e,
                const Outcome& got) {
  const Failed failed = FailedCall(got.log);
  ASSERT_TRUE(failed.any) << "no call failed: the run's calls are not the run's without faults";
  if (e.reason == nullptr) {
    ExpectSameRun(whole, got);
    return;
  }
  const bool input = failed.stream != 1 && failed.stream != 2 &&
                     std::any_of(c.inputs.begin(), c.inputs.end(),
                                 [&](const auto& file) { return file.first == failed.file; });
  if (kind == "write") {
    ASSERT_TRUE(failed.stream == 1 || Contains(c.outputs, failed.file)) << got.log;
    ExpectFailedRecord(c, whole, got, failed.stream == 1 ? "standard output" : failed.file,
                       failed.file, e.reason);
  } else if (kind == "close") {
    if (input) {
      // What was read is read: the run is whole.
      ExpectSameRun(whole, got);
      return;
    }
    ASSERT_TRUE(Contains(c.outputs, failed.file)) << got.log;
    // Everything was written before the close: the file is whole.
    ExpectFailedRecord(c, whole, got, failed.file, "", e.reason);
  } else if (kind == "open" && failed.file == c.fallback) {
    EXPECT_EQ(ExitStatus::Exited(3), got.status);
    EXPECT_EQ("biaschk: cannot write output file " + c.fallback + ": writing biaschk.out instead\n",
              got.errors);
    EXPECT_FALSE(got.Has(c.fallback));
    EXPECT_EQ(whole.File(c.fallback), got.File(kFallbackName));
    for (const std::string& name : c.outputs) {
      if (name != c.fallback) {
        EXPECT_EQ(whole.File(name), got.File(name)) << name;
      }
    }
  } else if (kind == "open") {
    // Before the run: nothing is done.
    EXPECT_EQ(ExitStatus::Exited(2), got.status);
    const std::string line = "biaschk: cannot " + std::string(input ? "read " : "write ");
    EXPECT_EQ(line, got.errors.substr(0, line.size())) << got.errors;
    const std::string why = " " + failed.file + ": " + e.reason + "\n";
    EXPECT_TRUE(got.errors.size() > why.size() &&
                got.errors.compare(got.errors.size() - why.size(), why.size(), why) == 0)
        << got.errors;
    EXPECT_EQ(1u, Count(got.errors, "\n"));
    ExpectUntouched(c, got);
  } else {
    // An output there before that cannot be emptied: nothing is done, and
    // the files the run made are gone again. One emptied before it cannot
    // be given its bytes back.
    ASSERT_TRUE(Contains(c.outputs, failed.file)) << got.log;
    EXPECT_EQ(ExitStatus::Exited(2), got.status);
    EXPECT_EQ(1u, Count(got.errors, "\n"));
    const std::string why = " " + failed.file + ": " + e.reason + "\n";
    EXPECT_TRUE(got.errors.size() > why.size() &&
                got.errors.compare(got.errors.size() - why.size(), why.size(), why) == 0)
        << got.errors;
    std::vector<std::string> before;
    for (const std::string& name : c.outputs) {
      if (name == failed.file) break;
      before.push_back(name);
    }
    ExpectUntouched(c, got, before);
  }
}

class FaultLoop : public ::testing::TestWithParam<RunCase> {};

TEST_P(FaultLoop, EveryCallFailsInTurn) {
  const RunCase& c = GetParam();
  const Outcome whole = RunWith(c, "");
  ASSERT_EQ(ExitStatus::Exited(0), whole.status) << whole.errors;
  ASSERT_EQ("", whole.errors);
  for (const std::string& name : c.outputs) ASSERT_TRUE(whole.Has(name)) << name;
  for (const char* kind : kKinds) {
    const long calls = CallsOf(whole.log, kind);
    ASSERT_GE(calls, 0) << whole.log;
    for (const Error& e : kErrors) {
      if (e.partial && std::string(kind) != "write") continue;
      for (long n = 1; n <= calls + 1; ++n) {
        const std::string fault = std::string(kind) + ":" + std::to_string(n) + ":" + e.name +
                                  (e.partial ? ":partial" : "");
        SCOPED_TRACE(fault);
        const Outcome got = RunWith(c, fault);
        if (n > calls) {
          // Past the last call: nothing fails, the run is whole.
          EXPECT_EQ(std::string::npos, got.log.find("failed ")) << got.log;
          ExpectSameRun(whole, got);
        } else {
          CheckFault(c, whole, kind, e, got);
        }
      }
    }
  }
}

// The failing calls are the test build's alone: the program itself has no
// trace of them, not even the name of the setting that drives them.
TEST(FaultSeam, OnlyInTheTestBuild) {
  auto holds = [](const char* path, const std::string& text) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << path;
    return bytes.str().find(text) != std::string::npos;
  };
  EXPECT_FALSE(holds(BIASCHK_EXECUTABLE, "BIASCHK_FAULT"));
  EXPECT_TRUE(holds(BIASCHK_FAULTS_EXECUTABLE, "BIASCHK_FAULT"));
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultLoop, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
