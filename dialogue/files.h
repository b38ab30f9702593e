// File setup: where the answers come from and where the report goes.
#ifndef BIASCHK_DIALOGUE_FILES_H_
#define BIASCHK_DIALOGUE_FILES_H_

struct InFile;
struct OutFile;

enum class InputMode { kKeyboard, kBatch };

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
};

// Asks for the batch input file (Batch mode) and the output file, opens them
// and falls back as needed; never ends the run. batchFileName and
// outputFileName hold "biaschk" on entry. With a named batch file (Batch
// mode only) there is no batch file prompt: the named file is the input, and
// its own name gives the output file's default.
FileSetup SetUpFiles(InputMode mode, char* batchFileName, char* outputFileName,
                     const NamedBatchFile* named = nullptr);

// Closes the batch input file, if one is open.
void CloseBatchFile();

#endif  // BIASCHK_DIALOGUE_FILES_H_
