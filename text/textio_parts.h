// What the rooms of the text layer's streams share: the written stream, the
// run's streams and their state, the one writer every text goes through, and
// what the claims of files hand on. Internal to text/; textio.h is the
// streams' face to the rest of the program.
//
// Fixed buffers only: nothing is allocated, however long a run goes on, but
// for the list of the run's inputs, which is as long as they are many.
#ifndef BIASCHK_TEXT_TEXTIO_PARTS_H_
#define BIASCHK_TEXT_TEXTIO_PARTS_H_

#include <cstddef>
#include <vector>

#include "platform/platform.h"
#include "text/textio.h"

// ---- The written streams and the one writer (streams.cc).

// A written stream and what it holds that is not yet written out.
struct OutFile {
  int fd;
  bool immediate;  // written out after every text
  bool crLf;  // each "\n" is written as CR LF
  const char* name;  // as a failed write is told; null: not told (stderr)
  // A write or close has failed, or the reader has gone: nothing more is
  // written, so that what the stream got is a prefix of what the run meant
  // to write, never text with a hole.
  bool broken;
  // Made by this run and not yet written: removed again if the run cannot
  // go on with it.
  bool created;
  std::size_t len;
  char buf[8192];
  // Records only: where each whole record in buf ends, and how much of the
  // file holds whole records, for cutting a failed file back to them.
  std::size_t recordEnds[64];
  std::size_t records;
  unsigned long long committed;
};

// The console, the output file, the records, the side records and the HTML
// page.
extern OutFile gConsole;
extern OutFile gOutfile;
extern OutFile gRecords;
// A second records file, for a run that writes two.
extern OutFile gSideRecords;
// The HTML page: its bytes as they are, the same on every platform.
extern OutFile gPage;
// The stream that writes on standard output in place of a file of its own
// (a name "-", or the records of OpenStandardOutputRecords): never closed
// here, and at most one at a time. Null: none.
extern OutFile* gBorrowed;
extern bool gBorrowedOnTerminal;  // standard output, so borrowed, is a terminal
extern bool gQuiet;
// What takes up a break or an end signal in this run (StartConsole).
extern BreakTaker gBreakTaker;
// Whether the run's records are not all it was asked for (a failed write, a
// fallback, input that ended within a test).
extern bool gIncomplete;
// The outputs are being written out for the end: a break or end signal that
// comes now no longer asks or ends anything.
extern bool gEnding;

// A break or an end signal that the platform has recorded, handed to the
// taker at a place where it may be taken up; none while the outputs are
// written out for the end, nor when nothing is pending.
void TakeUpInterruption();

// Writes out what out holds. A failed write breaks the stream, told once;
// the records are cut back to their last whole record.
void Flush(OutFile& out);

// Appends bytes as they are, writing the buffer out when it has too little
// room; a text longer than any buffer is written straight through.
void AppendBytes(OutFile& out, const char* text, std::size_t len);

// Makes room for a text of len bytes (its line ends already in their written
// form at most doubling it) before any of it is appended. An item is so
// appended to the console and the output file whole before a write can wait:
// a break question or an end that comes while a write waits then finds both
// streams between the same two items, as the question must.
void Reserve(OutFile& out, std::size_t len);

// Writes out a stream that shows every text at once.
void EndItem(OutFile& out);

// Appends a text, its line ends in the stream's form. This is the one place
// where a line end takes its written form.
void Append(OutFile& out, const char* text, std::size_t len);

// A stream written at once and not kept: standard error (failures there
// cannot be told anywhere), the usage and the help.
OutFile ImmediateStream(int stream);

// Lets a stream that writes on standard output go of it, as it stands;
// false when out is no such stream.
bool DropStandardOutput(OutFile& out);

// Writes out and closes a stream (one on standard output is let go of, left
// open); a failed close is told as a failed write.
void CloseFileStream(OutFile& out);

// ---- The claims of files to be written (file_claims.cc).

// The files the run reads from, as the output rule is told (OutputFacts).
extern std::vector<FileIdentity> gInputs;

// Notes fd as one of the run's inputs.
void NoteInput(int fd);

// Has out by name, under rule, and empties it; false, with the rule's
// refusal in *why when it refused the file, when it cannot be had.
bool OpenFileStream(OutFile& out, const char* name, OutputRule rule, const char** why);

#endif  // BIASCHK_TEXT_TEXTIO_PARTS_H_
