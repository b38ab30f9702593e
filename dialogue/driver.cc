// The dialogue driver: the run order of the whole program.
#include "dialogue/driver.h"

#include <cstdio>
#include <cstring>

#include "biastest/bounds.h"
#include "biastest/csv.h"
#include "biastest/report.h"
#include "dialogue/breakkey.h"
#include "dialogue/entry.h"
#include "dialogue/files.h"
#include "dialogue/keyboard.h"
#include "numeric/numeric.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace {

long gTestLimit = 0;

void NumericToConsole(const char* text) { ConsoleText("%s", text); }

void ShowBanner() {
  ConsoleText("\n\n     ***  BiasChk ...using H109 & Exact  ***");
  ConsoleText("\n         Tests for Downward Bias in Reported Defect Rates");
  ConsoleText("\n\n                   BIASCHK.EXE....Version " BIASCHK_VERSION);
  ConsoleText("\n\n                A Quality Assurance Training Tool:");
  ConsoleText("\n         Supplier and customer inspections of one product, "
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

}  // namespace

void SetTestLimit(long tests) { gTestLimit = tests; }

// The names of the counts, in the order they are asked for.
const char* const kCountNames[kCountsOfATest] = {"ns", "nc", "ds", "dc"};

int RunBiasChk(const RunOptions& options) {
  // Before anything opens a descriptor of its own (the break handling's
  // wake-up pipe among them).
  OpenMissingStandardStreams();
  if (!InstallBreakKey()) {
    ConsoleText("\n\n\tBIASCHK: Couldn't set SIGINT...Abort!\n\n");
    FlushOutputs();
    return kStatusBreak;
  }
  StartConsole();
  SetNumericMessageSink(NumericToConsole);
  AttachInFile(StandardInput, kStandardInputStream);
  ClearLineBuffer();

  // Files named on the command line are settled before anything shows: one
  // that cannot be used ends the run at once, with no file made. Falling
  // back, as the dialogue does for names typed at it, would have a script
  // take a run on the wrong input for a success.
  NamedBatchFile named = {options.batchFile, -1};
  if (options.batchFile != nullptr) {
    named.stream = OpenInputFile(options.batchFile);
    if (named.stream < 0) {
      ErrorMessage({"cannot read batch input file ", options.batchFile});
      return kStatusUsage;
    }
  }
  const char* why = nullptr;
  if (options.csvFile != nullptr && !OpenCsv(options.csvFile, &why)) {
    CloseInputFile(named.stream);
    ErrorMessage({"cannot write CSV file ", options.csvFile, why != nullptr ? ": " : "",
                  why != nullptr ? why : ""});
    return kStatusUsage;
  }

  SetConvergedThresholds(options.csvFile != nullptr, options.converged);
  SetRateBounds(options.csvFile != nullptr, options.bounds);
  ShowBanner();
  InputMode mode = InputMode::kKeyboard;
  if (options.batchFile != nullptr) {
    mode = InputMode::kBatch;
  } else if (!options.keyboard && !AskInputMode(&mode)) {
    ErrorMessage({"no key to read: there is no terminal and standard input "
                  "has ended"});
    return kStatusBreak;
  }

  char batchFileName[kFileNameSize];
  char outputFileName[kFileNameSize];
  std::strcpy(batchFileName, "biaschk");
  std::strcpy(outputFileName, "biaschk");

  if (mode == InputMode::kBatch) {
    ConsoleText("\n\n\tBatch Input of Parameter Settings Selected...");
  } else {
    ConsoleText("\n\n\tKeyboard Input of Parameter Settings Selected...");
  }
  ConsoleText("\n\n\tAt colon Prompts : ...simply press ENTER to get the [default].");

  FileSetup files = SetUpFiles(mode, batchFileName, outputFileName,
                               options.batchFile != nullptr ? &named : nullptr);
  InFile& infile = *files.infile;
  OutFile* outfile = files.outfile;
  OutfileText(outfile, "Output file for BiasChk...");

  ConsoleText("\n\n\tThis software performs both Exact and H109 type tests");
  ConsoleText("\n\tfor Downward Bias in supplier provided defect rates.");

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
      ErrorMessage({"the input ended within test ", number, ", at its ",
                    kCountNames[answered], " answer: the test is not reported"});
      MarkRecordsIncomplete();
      break;
    }
    ReportLevels(settings, result, outfile);
    ReportThresholds(settings, result, outfile);
    ReportRateBounds(settings, result, outfile);
    WriteCsvRow(settings, result);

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

  ConsoleText("\n\nExiting BiasChk...\n\n");
  OutfileText(outfile, "\n\n*****************\n\nExiting BiasChk...");
  // The files are written out and closed here, so that a failure to do so
  // still tells in the status.
  FinishOutputs();
  return RecordsIncomplete() ? kStatusIncomplete : kStatusNormal;
}

void FinishRun() {
  CloseCsv();
  FinishOutputs();
  CloseBatchFile();
}
