// Text streams of the program: the input it reads answers from, the console
// and the output file it writes to, over the platform's streams.
//
// Every console text goes through ConsoleText and every read that can wait
// goes through an InFile refill, so those two places are where pending output
// is flushed, where a break is taken up and where an end signal ends the run.
// Where the platform's text files end their lines in CR LF, every "\n"
// written becomes CR LF.
#ifndef BIASCHK_PLATFORM_TEXTIO_H_
#define BIASCHK_PLATFORM_TEXTIO_H_

#include <cstddef>

// An input text stream read a character at a time, as a text file: CR LF
// reads as LF, and Ctrl-Z ends the input as the physical end does. Once ended
// it stays ended.
struct InFile {
  int fd;
  bool waits;  // reads can wait (standard input, a pipe): flush before them
  bool ended;
  std::size_t pos;
  std::size_t len;
  char buf[4096];
};

constexpr int kEndOfInput = -1;

// Makes in a fresh stream over fd.
void AttachInFile(InFile& in, int fd);

// The next character (0 to 255), or kEndOfInput.
int GetChar(InFile& in);

// The console's standard input, shared by every reader of it.
extern InFile StandardInput;

// The primary output file; none when absent.
struct OutFile;

// Console output. A terminal gets every text at once; any other standard
// output is buffered and flushed before every wait and at the end.
void ConsoleText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Output-file text; skipped when outfile is null.
void OutfileText(OutFile* outfile, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Creates or empties the named file for the report; null when it cannot.
// One output file at a time.
OutFile* OpenOutfile(const char* name);
void CloseOutfile();

// Writes out what the console and the output file hold.
void FlushOutputs();


// Settles how the console is written (at once when it is a terminal); called
// at the start of a run.
void StartConsole();

// What takes up a break once it is recorded: the dialogue's break question.
// Called by ConsoleText when a break is pending and by every wait for input
// that a break interrupts. Without one, a break is cleared and ignored.
using BreakTaker = void (*)();
void SetBreakTaker(BreakTaker taker);

// When an end signal has arrived: writes out and closes the output file,
// writes out the console, puts the terminal back and ends the process by that
// signal. Returns when none has.
void EndIfSignalled();

#endif  // BIASCHK_PLATFORM_TEXTIO_H_
