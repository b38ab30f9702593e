// The program's text layer: the input it reads answers from, and every text
// it writes (console, output file, CSV records, standard-error lines, usage
// and help), over the platform's streams.
//
// Everything written goes through one writer here, which holds the one
// line-end rule: where the platform's text files end their lines in CR LF,
// every "\n" of the console, the output file and standard error becomes
// CR LF; a CSV record is written as it is and ends in CR LF on every
// platform (RFC 4180), so a line end inside a quoted field stays as it was
// given. The one
// "biaschk: " prefix of standard-error lines is here too.
//
// Every console text goes through ConsoleText and every read that can wait
// goes through an InFile refill, so those two places are where pending output
// is flushed, where a break is taken up and where an end signal ends the run.
#ifndef BIASCHK_TEXT_TEXTIO_H_
#define BIASCHK_TEXT_TEXTIO_H_

#include <cstddef>
#include <initializer_list>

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
  // Bytes already in memory, read in place of fd's (AttachInText).
  const char* text;
};

constexpr int kEndOfInput = -1;

// Makes in a fresh stream over fd.
void AttachInFile(InFile& in, int fd);

// Makes in a fresh stream over len bytes in memory, which must stay in
// place while in is read: input taken whole beforehand, read by the same
// rules as a file.
void AttachInText(InFile& in, const char* text, std::size_t len);

// The next character (0 to 255), or kEndOfInput.
int GetChar(InFile& in);

// The next byte as it stands, without the text reading of CR LF and Ctrl-Z
// (0 to 255), or kEndOfInput.
int GetByte(InFile& in);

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

// One report item, formatted once: to the console in its console form, then
// to the output file (when there is one) in its file form. The file form is
// the text as formatted; the console form has consoleTabs tabs after every
// run of line ends that more text follows, since the console indents each
// report line and the file does not.
void ReportText(OutFile* outfile, int consoleTabs, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Creates or empties the named file for the report; null when it cannot.
// One output file at a time.
OutFile* OpenOutfile(const char* name);
void CloseOutfile();

// The CSV records: created or emptied by name (as given); false when the
// file cannot be made. RecordLine writes one whole record at once, as it
// is, and ends it in CR LF, so a file cut short holds whole records only. Nothing is written
// while none is open. One records file at a time.
bool OpenRecords(const char* name);
// The records on standard output instead; closing them leaves it open.
void OpenStandardOutputRecords();
void RecordLine(const char* text, std::size_t len);
void CloseRecords();

// Writes out what the console and the output file hold.
void FlushOutputs();

// "biaschk: " and the pieces as one line on standard error, after what the
// console already holds. The pieces may be of any length (a path given on
// the command line).
void ErrorMessage(std::initializer_list<const char*> pieces);

// The same for a fallback that the console reports in its own words: told
// only when standard output is not a terminal, since at a terminal the user
// reads the console itself.
void FallbackWarning(std::initializer_list<const char*> pieces);

// A text of any length written at once to standard output or standard error
// (kStandardOutputStream, kStandardErrorStream): the usage, the help and the
// version.
void StreamText(int stream, const char* text);

// Settles how the console is written (at once when it is a terminal); called
// at the start of a run. A quiet console takes every text and writes none of
// it, so that standard output holds nothing (or the CSV records alone), and
// the fallbacks are then told on standard error even at a terminal.
void StartConsole(bool quiet = false);

// What takes up a break once it is recorded: the dialogue's break question.
// Called by ConsoleText when a break is pending and by every wait for input
// that a break interrupts. Without one, a break is cleared and ignored.
using BreakTaker = void (*)();
void SetBreakTaker(BreakTaker taker);

// When an end signal has arrived: writes out and closes the output file,
// writes out the console, puts the terminal back and ends the process by that
// signal. Returns when none has.
void EndIfSignalled();

#endif  // BIASCHK_TEXT_TEXTIO_H_
