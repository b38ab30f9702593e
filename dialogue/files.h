// File setup: where the answers come from and where the report goes.
#ifndef BIASCHK_DIALOGUE_FILES_H_
#define BIASCHK_DIALOGUE_FILES_H_

#include <cstddef>

struct InFile;
struct OutFile;

enum class InputMode { kKeyboard, kBatch };

// The base name of the files when none is given, and the output file when
// the one named cannot be written.
constexpr char kDefaultBase[] = "biaschk";
constexpr char kDefaultOutput[] = "biaschk.out";

// File names hold at most 12 characters: a base name of at most 8, a dot and
// a three-letter extension.
constexpr int kFileNameSize = 13;

// Turns candidate into a base name: cut at the first '.' or blank, keep at
// most 8 characters, "biaschk" when nothing remains. base has kFileNameSize
// characters of room.
void BaseName(const char* candidate, char* base);

// The candidate of an answer: the first word of the LineBuffer when it holds
// an answer, else the name as it stands. Then the base-name rule.
void NameFromAnswer(char* name);

struct FileSetup {
  InputMode mode;
  InFile* infile;
  OutFile* outfile;
};

// A batch input file named on the command line, opened before the run.
struct NamedBatchFile {
  const char* name;  // as given: any path, any length
  int stream;
  // The file's bytes when they were read whole beforehand (to be checked);
  // the answers are then read from these. Null: read from stream.
  const char* text;
  std::size_t textLength;
};

// An output file named on the command line, opened before the run: it takes
// the place of the one the output file prompt's answer would name.
struct NamedOutputFile {
  const char* name;  // as given: any path, any length
  OutFile* outfile;
};

// The files named on the command line, had as one (OpenNamedOutputs), under
// the rule of which files may be the run's outputs; *why then words the
// rule's refusal.
bool OpenNamedOutputFiles(const char* outfileName, OutFile** outfile, const char* recordsName,
                          const char** failed, const char** why,
                          const char* sideRecordsName = nullptr, const char* pageName = nullptr);

// What stands in the way of a file, as it ends a line that tells it:
// ": " and why, or nothing when why is null (the line then ends as it
// stands). The text lasts until the call after next, so that two may stand
// in one line.
const char* Reason(const char* why);

// A text of any length on the console (a path given on the command line).
void ConsoleLongText(const char* text);

// Asks for the batch input file (Batch mode) and the output file, opens them
// and falls back as needed; never ends the run. batchFileName and
// outputFileName hold "biaschk" on entry. With a named batch file (Batch
// mode only) there is no batch file prompt: the named file is the input, and
// its own name gives the output file's default.
// With a named output file, the output file prompt is asked and answered
// all the same (the answers keep their places) and its answer set aside.
FileSetup SetUpFiles(InputMode mode, char* batchFileName, char* outputFileName,
                     const NamedBatchFile* named = nullptr,
                     const NamedOutputFile* namedOutput = nullptr);

// Closes the batch input file, if one is open.
void CloseBatchFile();

#endif  // BIASCHK_DIALOGUE_FILES_H_
