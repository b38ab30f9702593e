// The program's text layer: the input it reads answers from, and every text
// it writes (console, output file, CSV records, standard-error lines, usage
// and help), over the platform's streams.
//
// Everything written goes through one writer here, which holds the one
// line-end rule: where the platform's text files end their lines in CR LF,
// every "\n" of the console, the output file and standard error becomes
// CR LF; a CSV record is written as it is and ends in CR LF on every
// platform (RFC 4180), so a line end inside a quoted field stays as it was
// given. The one "biaschk: " prefix of standard-error lines is here too.
//
// Every console text goes through ConsoleText, ReportText or ReportForms, and
// every read that can wait goes through an InFile refill, so those are the
// places where pending output is flushed and where a break or an end signal
// is handed to the break taker that the run's start gave (StartConsole); so
// are every record, every piece of the page and every write that one cuts
// short, and PollInterruption for work that computes for long between
// writes.
#ifndef BIASCHK_TEXT_TEXTIO_H_
#define BIASCHK_TEXT_TEXTIO_H_

#include <cstddef>
#include <initializer_list>
#include <string>

// An input text stream read a character at a time, as a text file: CR LF
// reads as LF, and Ctrl-Z ends the input as the physical end does. A NUL
// byte, which no text holds, ends it too (so that /dev/zero or a binary file
// cannot run on for ever), told once on standard error with the line it
// stands on when the stream has a name. Once ended it stays ended.
struct InFile {
  int fd;
  bool waits;  // reads can wait (standard input, a pipe): flush before them
  bool ended;
  std::size_t pos;
  std::size_t len;
  char buf[4096];
  // Bytes already in memory, read in place of fd's (AttachInText).
  const char* text;
  // As a NUL byte is told; null: not told (a check that reads ahead).
  const char* name;
  long line;  // of the next character, from 1
  bool markToSkip;  // a UTF-8 byte-order mark at the start is no text
};

constexpr int kEndOfInput = -1;

// Makes in a fresh stream over fd. The file is one of the run's inputs from
// then on (OutputFacts::input).
void AttachInFile(InFile& in, int fd, const char* name = nullptr);

// Opens a file by name for reading, as one of the run's inputs; -1 when it
// cannot be read, with the reason in *why when asked for. A break or an end
// signal while the open waits (a FIFO without a writer) is taken up as
// anywhere else.
int OpenInputFile(const char* name, const char** why = nullptr);
void CloseInputFile(int fd);

// Makes in a fresh stream over len bytes in memory, which must stay in
// place while in is read: input taken whole beforehand, read by the same
// rules as a file.
void AttachInText(InFile& in, const char* text, std::size_t len, const char* name = nullptr);

// A UTF-8 byte-order mark at the very start of in, as an editor may save a
// text file with, is skipped when in is read (found in its first read, so
// that nothing waits before the first prompt).
void SkipByteOrderMark(InFile& in);

// Reads the rest of in, as it stands (GetByte), into text, up to and with
// the first NUL byte (beyond which a text reading never goes). False when
// it holds more than limit bytes: then no more than that is read.
bool ReadWholeText(InFile& in, std::string* text, std::size_t limit);

// The next character (0 to 255), or kEndOfInput.
int GetChar(InFile& in);

// The bytes of in already in memory and not yet taken, as they stand (CR LF
// and all), into *bytes: what can be looked at ahead without reading. None
// before a byte-order mark is settled.
std::size_t BufferedInput(const InFile& in, const char** bytes);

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
void OutfileText(OutFile* outfile, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One report item, formatted once: to the console in its console form, then
// to the output file (when there is one) in its file form. The file form is
// the text as formatted; the console form has consoleTabs tabs after every
// run of line ends that more text follows, since the console indents each
// report line and the file does not.
void ReportText(OutFile* outfile, int consoleTabs, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One report item whose two forms differ by more than their tabs, both
// formatted from the same figures: fileFormat must take them as
// consoleFormat does.
void ReportForms(OutFile* outfile, const char* fileFormat, const char* consoleFormat, ...)
    __attribute__((format(printf, 3, 4)));

// What is known of a file about to be written as one of the run's outputs,
// for the rule of which files may be which: a claim asks the rule first by
// the name (deviceName, then what the file found by that name is), then of
// the file the open held (heldElsewhere when another run holds it), each
// time with those facts alone set.
struct OutputFacts {
  bool deviceName;  // a name that stands for a device (IsDeviceName)
  bool heldElsewhere;  // another run holds it for writing
  bool device;  // the file opened is a character device (IsDevice)
  bool input;  // one of the run's inputs
  bool otherOutput;  // another file the run writes
  bool consoleOutput;  // the console's standard output, which the console writes
  bool errorOutput;  // standard error's file, where the program's lines go
  bool ownFile;  // a file the program holds open for itself (IsOwnFile)
};

// The rule: why such a file may not be written, in the words of a refusal,
// or null when it may. Handed to every open of an output by the caller, which
// knows the rule; null: every file that opens may be written.
using OutputRule = const char* (*)(const OutputFacts& facts);

// Creates or empties the named file for the report, under rule; null when it
// cannot. *why (when given) then holds the rule's refusal when it refused the
// file, else null. Nothing is emptied that is not to be written, and a file
// the open made for nothing is removed again. One output file at a time.
OutFile* OpenOutfile(const char* name, OutputRule rule, const char** why = nullptr);
void CloseOutfile();

// The output file, the records file, the side records file and the HTML
// page named on the command line, had as one, each under rule: each is
// opened, checked and held before any is emptied, so that when one cannot be
// had, none is touched (a file made for it is removed again, a file that was
// there keeps every byte). Any name may be null, for a file not asked for.
// False when one cannot be had, with *failed its name and *why what stands
// in the way: as for OpenOutfile, or else the system's reason. Records on standard
// output are to be opened first, so that the output file is told apart from
// them. A name that is kStandardOutputName has its stream write on standard
// output itself (nothing opened, emptied or closed): only while the console
// is quiet, and only one stream at a time (a name "-" twice, or beside the
// records on standard output, is refused as another output).
constexpr char kStandardOutputName[] = "-";
bool OpenNamedOutputs(OutputRule rule, const char* outfileName, OutFile** outfile,
                      const char* recordsName, const char** failed, const char** why,
                      const char* sideRecordsName = nullptr, const char* pageName = nullptr);

// The HTML page, had with the other named files: its bytes are written as
// they are, with the same checked writes (a failure told once, the status
// then 3). Written out and closed with the others at every end; ClosePage
// closes it before.
bool PageOpen();
void PageBytes(const char* text, std::size_t len);
void ClosePage();

// At an end by a break or an end signal: a page still open (not yet written
// whole and closed) is cut back to where it began (nothing, in the file the
// run emptied for it) and closed, so that a page is whole or empty. A pipe
// or FIFO keeps what it has taken.
void DropPage();

// The CSV records: created or emptied by name (as given), under rule, as
// OpenOutfile does. RecordLine adds one record, as it is, ended in CR LF; records
// gather and are written out in whole records before the program waits for
// input, when the buffer is full and at every end. A failed write cuts the
// file back to its last whole record. Nothing is written while none is
// open. One records file at a time.
bool OpenRecords(const char* name, OutputRule rule, const char** why = nullptr);
// The records on standard output instead; closing them leaves it open.
void OpenStandardOutputRecords();
void RecordLine(const char* text, std::size_t len);
void CloseRecords();

// A second records file beside the first, for a run that writes two (a
// plan's curve beside its CSV): had by OpenNamedOutputs (sideRecordsName),
// written and closed by the same rules as the first.
void SideRecordLine(const char* text, std::size_t len);
void CloseSideRecords();

// Writes out what the records, the output file and the console hold, in
// this order: whoever watches the console for a question finds the files
// holding everything before it.
void FlushOutputs();

// The same, the console first, for a key awaited: the question must show
// even when a file's write has to wait, and a pipe or FIFO (whose reader
// may lag, or never read again) keeps what it holds until the run writes
// on, so that it cannot hold up the key either.
void FlushOutputsForKey();

// At an end of the run: writes out and closes the records and the output
// file, and writes out the console.
void FinishOutputs();

// Whether the run's records are not what it was asked for: a write or close
// failed (each told once on standard error, "biaschk: cannot write FILE:
// reason", after which that file gets nothing more), or the dialogue marked
// them so (a fallback, input that ended within a test).
void MarkRecordsIncomplete();
bool RecordsIncomplete();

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

// What takes up a break or an end signal once the platform has recorded
// one: the dialogue's break handling. Called, when one is pending, by every
// console text and report item, by every wait for input that one
// interrupts and after every write or open that one cuts short; never while
// the outputs are written out for the end (FinishOutputs). Without one, a
// break is cleared and ignored.
using BreakTaker = void (*)();

// Settles how the console is written (at once when it is a terminal) and
// what takes up a break for the run (taker); called at the start of a run.
// A quiet console takes every text and writes none of it,
// so that standard output holds nothing (or the CSV records alone), and the
// fallbacks are then told on standard error even at a terminal.
void StartConsole(bool quiet, BreakTaker taker);

// Hands a pending break or end signal to the taker, as every text does: for
// work that computes for long without writing (a page being built, a plan
// searched). Nothing when none is pending.
void PollInterruption();

#endif  // BIASCHK_TEXT_TEXTIO_H_
