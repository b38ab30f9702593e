// File setup: the batch input file named at the console, the output file
// named by the first answer, their fallbacks, and the rule of which files
// may be the run's outputs.
#include "dialogue/files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogue/parameter_entry.h"
#include "platform/platform.h"
#include "text/shown.h"
#include "text/textio.h"

namespace {

const int kMaxBase = 8;

InFile gBatchInput;
bool gBatchOpen = false;

// Compares two names without regard to the case of the letters A to Z.
bool SameName(const char* a, const char* b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && lower(*a) == lower(*b); ++a, ++b) {
  }
  return lower(*a) == lower(*b);
}

// Which files may be which: no output may be one of the run's inputs,
// another file the run writes, the console's standard output, standard
// error (never quiet: a failed write or a warning may be told at any
// moment), a file the program holds for itself or one another run is writing, nor a name that
// stands for a device where every folder has one (NUL on Windows), which
// would send the report to the device. A device opened by its own path (the
// null device, a terminal) is no record to lose and may be any of them.
const char* OutputRefusal(const OutputFacts& facts) {
  if (facts.deviceName) return "a device name, not a file";
  if (facts.heldElsewhere) return "another run is writing it";
  if (facts.device) return nullptr;
  if (facts.input) return "it is the file the answers come from";
  if (facts.otherOutput) return "the run writes it already";
  if (facts.consoleOutput) return "it is standard output, where the console goes";
  if (facts.errorOutput) return "it is standard error, where the program's messages go";
  if (facts.ownFile) return "the program holds it open for itself";
  return nullptr;
}

}  // namespace

bool OpenNamedOutputFiles(const char* outfileName, OutFile** outfile, const char* recordsName,
                          const char** failed, const char** why, const char* sideRecordsName,
                          const char* pageName) {
  return OpenNamedOutputs(OutputRefusal, outfileName, outfile, recordsName, failed, why,
                          sideRecordsName, pageName);
}

const char* Reason(const char* why) {
  // Two may stand in one line: each call has a text of its own until the
  // next but one.
  static std::string texts[2];
  static int next = 0;
  std::string& text = texts[next++ % 2];
  text = why != nullptr ? std::string(": ") + why : std::string();
  return text.c_str();
}

// A text of any length on the console, a piece at a time: one console text
// has a bounded length, a path given on the command line has none.
void ConsoleLongText(const char* name) {
  // From outside: shown so that nothing in it can drive the terminal.
  const std::string shown = ShownText(name);
  const char* text = shown.c_str();
  char piece[1024];
  for (std::size_t left = shown.size(); left > 0;) {
    std::size_t n = left < sizeof piece - 1 ? left : sizeof piece - 1;
    std::memcpy(piece, text, n);
    piece[n] = '\0';
    ConsoleText("%s", piece);
    text += n;
    left -= n;
  }
}

void BaseName(const char* candidate, char* base) {
  int len = 0;
  while (candidate[len] != '\0' && candidate[len] != '.' && candidate[len] != ' ' &&
         len < kMaxBase) {
    ++len;
  }
  if (len == 0) {
    std::strcpy(base, kDefaultBase);
    return;
  }
  std::memmove(base, candidate, static_cast<std::size_t>(len));
  base[len] = '\0';
}

void NameFromAnswer(char* name) {
  if (!HoldsAnswer()) {
    BaseName(name, name);
    return;
  }
  const char* word = LineBuffer;
  while (IsWhiteSpace(*word)) ++word;
  char firstWord[kLineBufferSize];
  int len = 0;
  while (word[len] != '\0' && !IsWhiteSpace(word[len])) {
    firstWord[len] = word[len];
    ++len;
  }
  firstWord[len] = '\0';
  BaseName(firstWord, name);
}

namespace {

// A batch base name other than the default's (compared without regard to
// case) is the output file's default too.
void TakeBatchBaseForOutput(const char* batchFileName, char* outputFileName) {
  if (!SameName(batchFileName, kDefaultBase)) {
    std::strcpy(outputFileName, batchFileName);
  }
}

// The batch input file named on the command line, as the input: no prompt,
// its own name giving the output file's default.
void UseNamedBatchFile(const NamedBatchFile& named, char* batchFileName, char* outputFileName) {
  BaseName(WithoutFolder(named.name), batchFileName);
  TakeBatchBaseForOutput(batchFileName, outputFileName);
  ConsoleText("\n\tThe Batch Input file is to be: ");
  ConsoleLongText(named.name);
  ConsoleText("\n");
  if (named.text != nullptr) {
    // Checked whole already, a NUL byte told by the check.
    AttachInText(gBatchInput, named.text, named.textLength);
  } else {
    AttachInFile(gBatchInput, named.stream, named.name);
  }
  SkipByteOrderMark(gBatchInput);
  gBatchInput.fd = named.stream;  // closed at the end either way
  gBatchOpen = true;
}

// The batch input file asked for at the console (its line read from
// standard input) and opened as the input. False, with the fallback's
// lines, when it cannot be read: the answers then come from standard input.
bool AskBatchFile(char* batchFileName, char* outputFileName) {
  ConsoleText("\n\n\tSpecify filename of Batch Input File [%s] : ", batchFileName);
  ReadWholeLine(StandardInput);
  NameFromAnswer(batchFileName);
  TakeBatchBaseForOutput(batchFileName, outputFileName);
  std::strcat(batchFileName, ".inp");
  ConsoleText("\n\tThe Batch Input file is to be: %s\n", ShownText(batchFileName).c_str());
  int fd = OpenInputFile(batchFileName);
  if (fd < 0) {
    ConsoleText("\tCannot read Batch Input file: %s\n", ShownText(batchFileName).c_str());
    ConsoleText("\t...using Keyboard Input from standard Infile, stdin.\n");
    FallbackWarning(
        {"cannot read batch input file ", batchFileName, ": the answers come from standard input"});
    return false;
  }
  AttachInFile(gBatchInput, fd, batchFileName);
  SkipByteOrderMark(gBatchInput);
  gBatchOpen = true;
  return true;
}

// The output file prompt, answered from infile: outputFileName becomes the
// answer's base name, or stays the default shown.
void AskOutputName(InFile& infile, char* outputFileName) {
  ConsoleText("\n\n\tSpecify filename to save primary BiasChk Output [%s] : ",
              ShownText(outputFileName).c_str());
  ReadPrompt(infile, kOutputNameReadSize);
  NameFromAnswer(outputFileName);
}

// The output file named on the command line in place of the prompt's: the
// name line is read all the same, so that a first count written there (as
// if -o took its place) is set aside, and every later line answers the
// prompt after its own. Told unless the user typed it at the prompt.
// inputName: the named batch file's, or null for standard input.
void SetAsideNameLine(const InFile& infile, const char* inputName,
                      const NamedOutputFile& namedOutput) {
  if (HoldsAnswer() && !(&infile == &StandardInput && IsConsole(kStandardInputStream))) {
    std::string line = LineBuffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    ErrorMessage({inputName != nullptr ? inputName : "standard input",
                  ":1: warning: with -o the first line is still the name line, and its "
                  "answer is set aside (",
                  line.c_str(), ")"});
  }
  ConsoleText("\n\tThe BiasChk primary Output file is to be: ");
  ConsoleLongText(namedOutput.name);
  ConsoleText("\n");
}

// The output file of the prompt's base name, under the rule of which files
// may be outputs, falling back to biaschk.out and then to none (the results
// on the console only): the run goes on either way, but after a fallback
// its records are not the ones asked for.
OutFile* OpenAnsweredOutputFile(char* outputFileName) {
  std::strcat(outputFileName, ".out");
  ConsoleText("\n\tThe BiasChk primary Output file is to be: %s\n",
              ShownText(outputFileName).c_str());
  const char* why = nullptr;
  OutFile* outfile = OpenOutfile(outputFileName, OutputRefusal, &why);
  if (outfile != nullptr) return outfile;
  MarkRecordsIncomplete();
  const char* whyFirst = why;
  ConsoleText("\tCannot write to Output filename : %s\n", ShownText(outputFileName).c_str());
  outfile = OpenOutfile(kDefaultOutput, OutputRefusal, &why);
  if (outfile == nullptr) {
    ConsoleText("\tCannot write to Output filename : %s\n", kDefaultOutput);
    if (std::strcmp(outputFileName, kDefaultOutput) == 0) {
      FallbackWarning({"cannot write output file ", outputFileName, Reason(whyFirst),
                       ": there is no output file, the results go to the "
                       "console only"});
    } else {
      FallbackWarning({"cannot write output file ", outputFileName, Reason(whyFirst), " nor ",
                       kDefaultOutput, Reason(why),
                       ": there is no output file, the results go to the "
                       "console only"});
    }
  } else {
    ConsoleText("\t...using default Outfile name : %s\n", kDefaultOutput);
    FallbackWarning({"cannot write output file ", outputFileName, Reason(whyFirst), ": writing ",
                     kDefaultOutput, " instead"});
    std::strcpy(outputFileName, kDefaultOutput);
  }
  return outfile;
}

}  // namespace

FileSetup SetUpFiles(InputMode mode, char* batchFileName, char* outputFileName,
                     const NamedBatchFile* named, const NamedOutputFile* namedOutput) {
  FileSetup setup = {mode, &StandardInput, nullptr};
  if (mode == InputMode::kBatch && named != nullptr) {
    UseNamedBatchFile(*named, batchFileName, outputFileName);
    setup.infile = &gBatchInput;
  } else if (mode == InputMode::kBatch) {
    if (AskBatchFile(batchFileName, outputFileName)) {
      setup.infile = &gBatchInput;
    } else {
      setup.mode = InputMode::kKeyboard;
    }
  }
  AskOutputName(*setup.infile, outputFileName);
  if (namedOutput != nullptr) {
    SetAsideNameLine(*setup.infile, named != nullptr ? named->name : nullptr, *namedOutput);
    setup.outfile = namedOutput->outfile;
  } else {
    setup.outfile = OpenAnsweredOutputFile(outputFileName);
  }
  return setup;
}

void CloseBatchFile() {
  if (!gBatchOpen) return;
  CloseInputFile(gBatchInput.fd);
  gBatchOpen = false;
}
