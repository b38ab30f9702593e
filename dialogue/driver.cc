// The dialogue driver: the run order of the whole program.
#include "dialogue/driver.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "biastest/bounds.h"
#include "biastest/csv.h"
#include "biastest/report.h"
#include "dialogue/breakkey.h"
#include "dialogue/files.h"
#include "dialogue/history_run.h"
#include "dialogue/keyboard.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/strict.h"
#include "dialogue/table.h"
#include "dialogue/whole_input_check.h"
#include "html/page.h"
#include "html/run_date.h"
#include "history/report.h"
#include "numeric/numeric.h"
#include "planning/output.h"
#include "planning/plan.h"
#include "platform/platform.h"
#include "summary/summary.h"
#include "text/textio.h"

namespace {

long gTestLimit = 0;

// The answers read whole before the run (a --strict run's, and a batch
// file's looked through for warnings), checked, then read from here.
std::string gAnswers;

void NumericToConsole(const char* text) { ConsoleText("%s", text); }

// The end text, in its file and console forms as one item: the console
// never shows it while the file lacks it, nor the other way round.
void WriteEndText(OutFile* outfile) {
  ReportForms(outfile, "\n\n*****************\n\nExiting BiasChk...", "\n\nExiting BiasChk...\n\n");
}

void ShowBanner() {
  ConsoleText("\n\n     ***  BiasChk ...using H109 & Exact  ***");
  ConsoleText("\n         Tests for Downward Bias in Reported Defect Rates");
  ConsoleText("\n\n                   BIASCHK.EXE....Version " BIASCHK_VERSION);
  ConsoleText("\n\n                A Quality Assurance Training Tool:");
  ConsoleText(
      "\n         Supplier and customer inspections of one product, "
      "compared");
  ConsoleText("\n\n            for a reported defect rate that is too low.\n\n");
}

// The mode question; returns the chosen mode, or false when no key can be
// had at all.
bool AskInputMode(InputMode* mode) {
  ConsoleText("\tWill Parameter Settings be Input via K = Keyboard ? ...or");
  ConsoleText("\n\t                                     B = Batch File ?");
  ConsoleText("\n\n\tPress the   K   or   B   key now --> ");
  for (;;) {
    int key = ReadKey();
    if (key == kBreakArrived) {
      TakeBreak();
      continue;  // then wait on for the key that was asked for
    }
    // Without a terminal, a mode key can still come from standard input.
    if (key == kNoKeyboard) key = KeyFromStandardInput();
    if (key == kNoKey) return false;
    if (ScanCode(key) == kScanK) {
      *mode = InputMode::kKeyboard;
      return true;
    }
    if (ScanCode(key) == kScanB) {
      *mode = InputMode::kBatch;
      return true;
    }
    ConsoleText("\r\tPress either K  or  B  ...Try Again --> ");
  }
}

// "--csv -": the CSV on standard output, and nothing else there.
bool CsvToStandardOutput(const RunOptions& options) {
  return options.csvFile != nullptr && std::strcmp(options.csvFile, "-") == 0;
}

// The names of the counts, in the order they are asked for.
const char* const kCountNames[kCountsOfATest] = {"ns", "nc", "ds", "dc"};

// Every byte of the input, as it stands, up to a NUL byte (where the input
// ends): false, with its error line, when it is more than a whole-input
// check takes.
bool ReadWhole(InFile& in, const char* name, std::string* text) {
  if (ReadWholeText(in, text, kMaxWholeInput)) return true;
  text->clear();
  ErrorMessage({name, ": more than 64 MiB, too much to check whole"});
  return false;
}

// Whether a batch file is to be looked through for the answers that --strict
// would refuse, before a run without it: a file on disk of a size to be
// read whole (its bytes then in gAnswers). A pipe or a device is read as
// the run goes, as it may be endless or still being written.
bool WarnOfAnswers(int stream) {
  unsigned long long size = 0;
  if (!SizeOfFile(stream, &size) || size > kMaxWholeInput) return false;
  static InFile whole;
  AttachInFile(whole, stream);
  return ReadWholeText(whole, &gAnswers, kMaxWholeInput);
}

// The files the run writes that are settled before anything shows: the
// output file when outputName is given, the CSV file, a plan's curve and the
// HTML page, had as one. False, with its error line, when one cannot be:
// then no file is made and none that was there is touched. A CSV file
// begins with the header of the run's kind (tests or plans).
bool OpenWrittenFiles(const RunOptions& options, const char* outputName, OutFile** outfile) {
  const bool csvToStandardOutput = CsvToStandardOutput(options);
  // Standard output first, so that an output file that is standard output
  // is told apart from it.
  if (csvToStandardOutput) OpenStandardOutputRecords();
  const char* csvName =
      options.csvFile != nullptr && !csvToStandardOutput ? options.csvFile : nullptr;
  const char* failed = nullptr;
  const char* why = nullptr;
  // The side records are a plan's curve or the summary's rows, never both.
  const char* sideName = options.curveFile != nullptr ? options.curveFile : options.summaryFile;
  if (!OpenNamedOutputFiles(outputName, outfile, csvName, &failed, &why, sideName,
                            options.htmlFile)) {
    ErrorMessage({failed == csvName               ? "cannot write CSV file "
                  : failed == options.curveFile   ? "cannot write curve file "
                  : failed == options.summaryFile ? "cannot write summary file "
                  : failed == options.htmlFile    ? "cannot write HTML file "
                                                  : "cannot write output file ",
                  failed, Reason(why)});
    return false;
  }
  StartSummary(options.summaryFile != nullptr);
  if (options.csvFile != nullptr) {
    if (options.plan) {
      BeginPlanCsv();
    } else if (options.history) {
      BeginHistoryCsv();
    } else {
      BeginCsv();
    }
  }
  return true;
}

// The table file named with -t, opened; -1, with its error line, when it
// cannot be read.
int OpenTableFile(const char* name) {
  const char* why = nullptr;
  const int stream = OpenInputFile(name, &why);
  if (stream < 0) ErrorMessage({"cannot read table file ", name, Reason(why)});
  return stream;
}

// Which figures beyond the printed ones each test computes: the converged
// rows for --converged, the CSV, the bounds and the page; the bounds (which
// take their quantiles from the converged rows) for the CSV and the page.
void SetComputedFigures(const RunOptions& options) {
  const bool page = options.htmlFile != nullptr;
  SetConvergedThresholds(options.csvFile != nullptr || options.bounds || page, options.converged);
  SetRateBounds(options.csvFile != nullptr || page, options.bounds);
}

// The output file's first line and the console's account of the tests,
// written once the files are settled, before the first test.
void StartTests(OutFile* outfile) {
  OutfileText(outfile, "Output file for BiasChk...");
  ConsoleText("\n\n\tThis software performs both Exact and H109 type tests");
  ConsoleText("\n\tfor Downward Bias in supplier provided defect rates.");
}

// One test, reported on every stream the run writes; label is its CSV and
// page label ("" for none), coming where the tests after it are seen.
void ReportTest(const ParameterSettings& settings, TestResult& result, OutFile* outfile,
                const char* label, const ComingTestsSource& coming) {
  ReportLevels(settings, result, outfile);
  ReportThresholds(settings, result, outfile, &coming);
  ReportRateBounds(settings, result, outfile);
  WriteCsvRow(settings, result, label);
  AddPageTest(settings, result, label);
  AddSummaryTest(settings, result, label);
}

// The end of every run, once the page (which needs every result) is
// written: every file written out and closed here, so that a failure to do
// so still tells in the status.
int CloseRun() {
  PollInterruption();  // one that came since the last text still counts
  FinishOutputs();
  return RecordsIncomplete() ? kStatusIncomplete : kStatusNormal;
}

// The rows of a table run after the one being reported, where the tests to
// come are seen.
struct ComingRows {
  TableTests::Iterator next;
  TableTests::Iterator end;
};

int SeeComingRows(void* context, const ParameterSettings&, ParameterSettings* coming, int most) {
  const ComingRows& rows = *static_cast<const ComingRows*>(context);
  int count = 0;
  for (TableTests::Iterator row = rows.next; row != rows.end && count < most; ++row) {
    coming[count++] = (*row).settings;
  }
  return count;
}

// A run of the tests of a table: the whole table read and checked first,
// then each test reported as a batch run reports it, without the prompts
// and their echo lines, and the file-setup lines replaced by the table's
// and the output file's names.
int RunTable(const RunOptions& options) {
  const char* name = options.tableFile;
  const int stream = OpenTableFile(name);
  if (stream < 0) return kStatusUsage;
  static TestTable table;
  const char* byColumn = !options.history              ? nullptr
                         : options.byColumn != nullptr ? options.byColumn
                                                       : kDefaultSupplierColumn;
  const bool ok = ReadTestTable(name, stream, &table, options.labelColumn, byColumn);
  CloseInputFile(stream);
  if (!ok) return kStatusUsage;
  if (options.history) {
    // A history's report goes to the output file -o names, and to none else.
    OutFile* outfile = nullptr;
    if (!OpenWrittenFiles(options, options.outputFile, &outfile)) return kStatusUsage;
    ShowBanner();
    RunHistories(name, table.tests, outfile);
    return CloseRun();
  }

  const std::string outputName =
      options.outputFile != nullptr ? std::string(options.outputFile) : TableOutputName(name);
  OutFile* outfile = nullptr;
  if (!OpenWrittenFiles(options, outputName.c_str(), &outfile)) {
    return kStatusUsage;
  }
  StartPage(name);

  SetComputedFigures(options);
  ShowBanner();
  ConsoleText("\n\n\tTable Input of Parameter Settings Selected...");
  ConsoleText("\n\n\tThe Table of Tests is: ");
  ConsoleLongText(name);
  ConsoleText(" (%ld %s)\n", static_cast<long>(table.tests.size()),
              table.tests.size() == 1 ? "test" : "tests");
  ConsoleText("\n\tThe BiasChk primary Output file is to be: ");
  ConsoleLongText(outputName.c_str());
  ConsoleText("\n");
  StartTests(outfile);

  TestResult result = {};
  ComingRows rows = {table.tests.begin(), table.tests.end()};
  const ComingTestsSource coming = {SeeComingRows, &rows};
  long tests = 0;
  for (TableTests::Iterator row = table.tests.begin(); row != rows.end; ++row) {
    const TableTest test = *row;
    rows.next = row;
    ++rows.next;
    ReportTest(test.settings, result, outfile, test.label, coming);
    if (gTestLimit > 0 && ++tests >= gTestLimit) break;
  }

  WriteEndText(outfile);
  WriteSummary(outfile);
  WritePage();
  return CloseRun();
}

// How far the plans have come, on standard error when that is a terminal:
// from about a second into the run on, one line rewritten in place (\r) a
// few times a second, cleared before anything else is written. Nothing
// when standard error is not a terminal, so that no log gets it.
struct PlanProgress {
  bool terminal;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point shownAt;
  std::size_t shownWidth;  // of the line standing, 0 for none
  std::size_t plan;  // from 1
  std::size_t plans;
};

const std::chrono::milliseconds kProgressAfter(1000);
const std::chrono::milliseconds kProgressEvery(200);

void ClearProgress(PlanProgress& progress) {
  if (progress.shownWidth == 0) return;
  StreamText(kStandardErrorStream, ("\r" + std::string(progress.shownWidth, ' ') + "\r").c_str());
  progress.shownWidth = 0;
}

// What a plan search tells at every segment of a saw it walks: a break or
// an end signal is taken up there as in any run (the progress line cleared
// first, so that the question stands alone), and the progress line shown.
void LookAtPlan(void* context, int stage, std::int64_t nc, std::int64_t end) {
  PlanProgress& progress = *static_cast<PlanProgress*>(context);
  if (BreakPending() || PendingEndSignal() != 0) {
    ClearProgress(progress);
    TakeUpBreak();
  }
  if (!progress.terminal) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - progress.start < kProgressAfter) return;
  if (progress.shownWidth > 0 && now - progress.shownAt < kProgressEvery) return;
  std::string line = "biaschk: plan " + std::to_string(progress.plan) + " of " +
                     std::to_string(progress.plans) + ", " +
                     (stage == kPlanCurveStage ? "curve" : PlanCriterionNames[stage]) + ": nc " +
                     std::to_string(nc) + " of " + std::to_string(end);
  const std::size_t width = line.size();
  if (width < progress.shownWidth) line += std::string(progress.shownWidth - width, ' ');
  StreamText(kStandardErrorStream, ("\r" + line).c_str());
  progress.shownWidth = line.size();
  progress.shownAt = now;
}

// Sample-size plans, the one of the command line or a table's, read and
// checked whole first: their files settled first (the report's copy, the
// CSV, the curve), then each plan's report and CSV row, and the curve.
int RunPlan(const RunOptions& options) {
  static PlanTable table;
  table.plans.clear();
  if (options.tableFile != nullptr) {
    const char* name = options.tableFile;
    const int stream = OpenTableFile(name);
    if (stream < 0) return kStatusUsage;
    const bool ok = ReadPlanTable(name, stream, &table, options.labelColumn);
    CloseInputFile(stream);
    if (!ok) return kStatusUsage;
  } else {
    table.plans.Add(options.planSettings, "", 0);
  }
  // The files had as one: when one cannot be, none is touched.
  OutFile* outfile = nullptr;
  if (!OpenWrittenFiles(options, options.outputFile, &outfile)) return kStatusUsage;
  StartPage(options.tableFile != nullptr ? options.tableFile : "the command line");
  PlanProgress progress = {IsConsole(kStandardErrorStream),
                           std::chrono::steady_clock::now(),
                           {},
                           0,
                           0,
                           table.plans.size()};
  const PlanWatch watch = {LookAtPlan, &progress};
  bool first = true;
  for (const TablePlan& plan : table.plans) {
    ++progress.plan;
    PlanResult result;
    ComputePlan(plan.settings, &result, &watch);
    ClearProgress(progress);
    if (!first) ReportText(outfile, 0, "\n");
    first = false;
    ReportPlan(plan.settings, result, outfile);
    ReportText(outfile, 0, "\n");
    WritePlanCsvRow(plan.settings, result, plan.label);
    if (options.curveFile != nullptr) {
      WritePlanCurve(plan.settings, result, &watch);
      ClearProgress(progress);
    }
    AddPagePlan(plan.settings, result, plan.label);
  }
  WritePage();
  ClosePlanCsv();
  return CloseRun();
}

// The input of a run of tests settled before anything shows: the batch
// file named on the command line opened, and with --strict the answers read
// whole and checked (a named batch file's answers looked through for
// warnings without it). False, with its error line, when the run cannot go
// on; a file opened for it is then closed again.
bool SettleInput(const RunOptions& options, NamedBatchFile* named) {
  if (options.batchFile != nullptr) {
    const char* why = nullptr;
    named->stream = OpenInputFile(options.batchFile, &why);
    if (named->stream < 0) {
      ErrorMessage({"cannot read batch input file ", options.batchFile, Reason(why)});
      return false;
    }
  }
  if (options.strict) {
    const char* name = options.batchFile;
    if (name != nullptr) {
      static InFile whole;
      AttachInFile(whole, named->stream);
      if (!ReadWhole(whole, name, &gAnswers)) {
        CloseInputFile(named->stream);
        return false;
      }
      named->text = gAnswers.data();
      named->textLength = gAnswers.size();
    } else if (IsConsole(kStandardInputStream)) {
      // Typed answers cannot be checked before they are typed.
      ErrorMessage(
          {"--strict with -k takes the answers piped, and standard "
           "input is a terminal"});
      return false;
    } else {
      name = "standard input";
      if (!ReadWhole(StandardInput, name, &gAnswers)) return false;
      AttachInText(StandardInput, gAnswers.data(), gAnswers.size());
    }
    if (!CheckAnswers(name, gAnswers.data(), gAnswers.size(), options.outputFile != nullptr)) {
      CloseInputFile(named->stream);
      return false;
    }
  } else if (options.batchFile != nullptr && WarnOfAnswers(named->stream)) {
    // What --strict would refuse is told as warnings, and the run goes on
    // as it would without them, from the bytes read for them.
    CheckAnswers(options.batchFile, gAnswers.data(), gAnswers.size(), options.outputFile != nullptr,
                 true);
    named->text = gAnswers.data();
    named->textLength = gAnswers.size();
  }
  return true;
}

// The tests to come as the dialogue's input (context) shows them.
int SeeComingAnswers(void* context, const ParameterSettings& current, ParameterSettings* coming,
                     int most) {
  return ComingTests(*static_cast<const InFile*>(context), current, coming, most);
}

// The tests of the dialogue, each asked for and reported in turn, until the
// user says no more or the input ends.
void AnswerTests(InFile& infile, OutFile* outfile) {
  const ComingTestsSource coming = {SeeComingAnswers, &infile};
  ParameterSettings settings = {50, 5, 0, 1};
  TestResult result = {};
  bool endedBeforeATest = false;
  for (long tests = 1;; ++tests) {
    // Input that ends before a test's first answer ends the run there; input
    // that ends within a test leaves it unreported: its counts would be
    // answers nobody gave.
    const int answered = EnterParameters(infile, settings);
    if (answered == 0) {
      endedBeforeATest = tests == 1;
      break;
    }
    if (answered < kCountsOfATest) {
      char number[24];
      std::snprintf(number, sizeof number, "%ld", tests);
      ErrorMessage({"the input ended within test ", number, ", at its ", kCountNames[answered],
                    " answer: the test is not reported"});
      MarkRecordsIncomplete();
      break;
    }
    ReportTest(settings, result, outfile, "", coming);

    char answer = 'y';
    ConsoleText("\n\n\tDo you want to specify additional tests [Y|n] ? ");
    if (ReadPrompt(infile, kContinuationReadSize)) answer = LineBuffer[0];
    // The input has ended before an n: nothing more can come, so the run
    // ends as after n.
    if (LastReadFoundEnd()) break;
    if (answer == 'n' || answer == 'N') break;
    if (gTestLimit > 0 && tests >= gTestLimit) break;
  }

  if (endedBeforeATest) {
    ErrorMessage({"the input ended before the first test: no test was run"});
  }
}

}  // namespace

void SetTestLimit(long tests) { gTestLimit = tests; }

int RunBiasChk(const RunOptions& options) {
  // Before anything opens a descriptor of its own (the break handling's
  // wake-up pipe among them).
  OpenMissingStandardStreams();
  // The page's date is the run's start, or the one asked for; one that
  // cannot be read refuses the run before anything is done.
  if (options.htmlFile != nullptr) {
    PageHeading heading;
    if (!RunDateText(&heading.date)) {
      ErrorMessage(
          {"SOURCE_DATE_EPOCH is not a whole number of seconds since "
           "1970-01-01T00:00:00Z (digits only, up to the year 9999)"});
      return kStatusUsage;
    }
    if (options.htmlTitle != nullptr) heading.title = options.htmlTitle;
    SetPageHeading(heading);
  }
  if (!InstallBreakKey()) {
    ConsoleText("\n\n\tBIASCHK: Couldn't set SIGINT...Abort!\n\n");
    FlushOutputs();
    return kStatusBreak;
  }
  StartConsole(options.quiet || CsvToStandardOutput(options), TakeUpBreak);
  SetNumericMessageSink(NumericToConsole);
  AttachInFile(StandardInput, kStandardInputStream, "standard input");
  ClearLineBuffer();

  if (options.plan) return RunPlan(options);
  if (options.tableFile != nullptr) return RunTable(options);

  // Files named on the command line are settled before anything shows: one
  // that cannot be used ends the run at once, with no file made. Falling
  // back, as the dialogue does for names typed at it, would have a script
  // take a run on the wrong input for a success.
  NamedBatchFile named = {options.batchFile, -1, nullptr, 0};
  if (!SettleInput(options, &named)) return kStatusUsage;
  NamedOutputFile namedOutput = {options.outputFile, nullptr};
  if (!OpenWrittenFiles(options, options.outputFile, &namedOutput.outfile)) {
    CloseInputFile(named.stream);
    return kStatusUsage;
  }
  StartPage(options.batchFile != nullptr ? options.batchFile : "standard input");

  SetComputedFigures(options);
  ShowBanner();
  InputMode mode = InputMode::kKeyboard;
  if (options.batchFile != nullptr) {
    mode = InputMode::kBatch;
  } else if (!options.keyboard && !AskInputMode(&mode)) {
    ErrorMessage(
        {"no key to read: there is no terminal and standard input "
         "has ended"});
    return kStatusBreak;
  }

  char batchFileName[kFileNameSize];
  char outputFileName[kFileNameSize];
  std::strcpy(batchFileName, kDefaultBase);
  std::strcpy(outputFileName, kDefaultBase);

  if (mode == InputMode::kBatch) {
    ConsoleText("\n\n\tBatch Input of Parameter Settings Selected...");
  } else {
    ConsoleText("\n\n\tKeyboard Input of Parameter Settings Selected...");
  }
  ConsoleText("\n\n\tAt colon Prompts : ...simply press ENTER to get the [default].");

  FileSetup files = SetUpFiles(mode, batchFileName, outputFileName,
                               options.batchFile != nullptr ? &named : nullptr,
                               options.outputFile != nullptr ? &namedOutput : nullptr);
  InFile& infile = *files.infile;
  OutFile* outfile = files.outfile;
  StartTests(outfile);
  AnswerTests(infile, outfile);
  WriteEndText(outfile);
  WriteSummary(outfile);
  WritePage();
  return CloseRun();
}

void FinishRun() {
  CloseCsv();
  FinishOutputs();
  CloseBatchFile();
}
