// Text input and output of the program, over the platform's streams.
// Fixed buffers only: nothing is allocated, however long a run goes on, but
// for the list of the run's inputs, which is as long as they are many.
#include "text/textio.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "text/line_ends.h"
#include "text/printf_forms.h"
#include "text/shown.h"

namespace {

// Room for the longest text formatted in one go: five "%8.3lf" fields of the
// largest finite double take a little over 1600 characters.
const std::size_t kMaxText = 4096;

}  // namespace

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

InFile StandardInput = {kStandardInputStream, true, false, 0, 0, {}, nullptr, nullptr, 1, false};

namespace {

// The console, the output file and standard error end their lines as the
// platform's text files do. CSV records are written as they are, each ended
// by RecordLine.
const bool kPlatformCrLf = LineEndsInCrLf();

OutFile gConsole = {
    kStandardOutputStream, false, kPlatformCrLf, "standard output", false, false, 0, {}, {}, 0, 0};
OutFile gOutfile = {-1, false, kPlatformCrLf, nullptr, false, false, 0, {}, {}, 0, 0};
OutFile gRecords = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
// A second records file, for a run that writes two.
OutFile gSideRecords = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
// The HTML page: its bytes as they are, the same on every platform.
OutFile gPage = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
// The stream that writes on standard output in place of a file of its own
// (a name "-", or the records of OpenStandardOutputRecords): never closed
// here, and at most one at a time. Null: none.
OutFile* gBorrowed = nullptr;
bool gBorrowedOnTerminal = false;  // standard output, so borrowed, is a terminal
bool gQuiet = false;
// What takes up a break or an end signal in this run (StartConsole).
BreakTaker gBreakTaker = nullptr;

// Whether the run's records are not all it was asked for (a failed write, a
// fallback, input that ended within a test).
bool gIncomplete = false;
// The outputs are being written out for the end: a break or end signal that
// comes now no longer asks or ends anything.
bool gEnding = false;

// The files the run reads from, as the output rule is told (OutputFacts).
std::vector<FileIdentity> gInputs;

// A break or an end signal that the platform has recorded, handed to the
// taker at a place where it may be taken up; none while the outputs are
// written out for the end, nor when nothing is pending.
void TakeUpInterruption() {
  if (gEnding || (PendingEndSignal() == 0 && !BreakPending())) return;
  if (gBreakTaker != nullptr) {
    gBreakTaker();
  } else {
    ClearBreak();
  }
}

void WriteFailed(OutFile& out, IoResult result, int error) {
  if (out.broken) return;
  out.broken = true;
  out.len = 0;
  out.records = 0;
  // A console whose reader has gone (a pipe into head) is no failure: the
  // reader left on purpose, and the files are the record.
  if (result == IoResult::kGone && &out == &gConsole) return;
  if (out.name == nullptr) return;
  gIncomplete = true;
  // A pipe cut short at the end, with no error of its own to tell.
  ErrorMessage({"cannot write ", out.name, ": ",
                error != 0 ? ErrorText(error) : "the run ended before its reader took it"});
}

// Cuts the records file, whose write failed after written bytes of its
// buffer, back to the last whole record it holds.
void KeepWholeRecords(OutFile& out, std::size_t written) {
  unsigned long long whole = out.committed;
  for (std::size_t i = 0; i < out.records && out.recordEnds[i] <= written; ++i) {
    whole = out.committed + out.recordEnds[i];
  }
  int error = 0;
  if (!TruncateFile(out.fd, whole, &error) && out.name != nullptr) {
    gIncomplete = true;
    ErrorMessage({"cannot cut ", out.name, " back to its last whole row: ", ErrorText(error)});
  }
}

// Takes what a write got out off the front of the buffer.
void Consume(OutFile& out, std::size_t written) {
  std::memmove(out.buf, out.buf + written, out.len - written);
  out.len -= written;
  out.committed += written;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.records; ++i) {
    if (out.recordEnds[i] > written) out.recordEnds[kept++] = out.recordEnds[i] - written;
  }
  out.records = kept;
}

void Flush(OutFile& out) {
  if (&out == &gConsole && gQuiet) out.len = 0;  // a quiet console writes none
  // What is written is taken off the front of the buffer at once, so that a
  // break question or an end that comes in the middle (and writes out the
  // same stream) finds the buffer as it really stands.
  while (out.len > 0 && !out.broken) {
    std::size_t written = 0;
    int error = 0;
    const IoResult result = WriteBytes(out.fd, out.buf, out.len, &written, &error);
    if (result != IoResult::kDone && result != IoResult::kInterrupted) {
      if (&out == &gRecords || &out == &gSideRecords) KeepWholeRecords(out, written);
      WriteFailed(out, result, error);
      return;
    }
    Consume(out, written);
    if (result == IoResult::kInterrupted) TakeUpInterruption();
  }
}

// A text longer than any buffer, written straight through.
void WriteThrough(OutFile& out, const char* text, std::size_t len) {
  while (len > 0 && !out.broken) {
    std::size_t written = 0;
    int error = 0;
    const IoResult result = WriteBytes(out.fd, text, len, &written, &error);
    if (result != IoResult::kDone && result != IoResult::kInterrupted) {
      WriteFailed(out, result, error);
      return;
    }
    text += written;
    len -= written;
    out.committed += written;
    if (result == IoResult::kInterrupted) TakeUpInterruption();
  }
}

// Makes room for need bytes, writing the buffer out when it has too little;
// false when nothing is to be appended (the stream has failed, or it is a
// quiet console).
bool MakeRoom(OutFile& out, std::size_t need) {
  if (out.broken) return false;
  if (out.len + need > sizeof out.buf) Flush(out);
  return !out.broken && !(&out == &gConsole && gQuiet);
}

void AppendBytes(OutFile& out, const char* text, std::size_t len) {
  if (!MakeRoom(out, len)) return;
  if (len > sizeof out.buf) {
    WriteThrough(out, text, len);
  } else {
    std::memcpy(out.buf + out.len, text, len);
    out.len += len;
  }
}

// Makes room for a text of len bytes (its line ends already in their written
// form at most doubling it) before any of it is appended. An item is so
// appended to the console and the output file whole before a write can wait:
// a break question or an end that comes while a write waits then finds both
// streams between the same two items, as the question must.
void Reserve(OutFile& out, std::size_t len) {
  const std::size_t need = out.crLf ? 2 * len : len;
  if (out.len + need > sizeof out.buf) Flush(out);
}

// Writes out a stream that shows every text at once.
void EndItem(OutFile& out) {
  if (out.immediate) Flush(out);
}

// Appends a text, its line ends in the stream's form. This is the one place
// where a line end takes its written form.
void Append(OutFile& out, const char* text, std::size_t len) {
  if (out.crLf) {
    if (!MakeRoom(out, 2 * len)) return;
    if (out.len + 2 * len <= sizeof out.buf) {
      out.len += CopyWithCrLf(out.buf + out.len, text, len);
      return;
    }
    // A text longer than the buffer, a line at a time.
    for (const char* end = text + len; text != end;) {
      const char* lf = FindByte(text, static_cast<std::size_t>(end - text), '\n');
      if (lf == nullptr) {
        AppendBytes(out, text, static_cast<std::size_t>(end - text));
        break;
      }
      AppendBytes(out, text, static_cast<std::size_t>(lf - text));
      AppendBytes(out, "\r\n", 2);
      text = lf + 1;
    }
  } else {
    AppendBytes(out, text, len);
  }
}

// Formats into text (kMaxText characters of room, cut short as vsnprintf
// would) by the one formatter of printf forms; returns the length.
std::size_t FormatText(char* text, const char* format, va_list args) {
  return FormatInRoom(text, kMaxText, format, args);
}

void FormatInto(OutFile& out, const char* format, va_list args) {
  char text[kMaxText];
  const std::size_t len = FormatText(text, format, args);
  Reserve(out, len);
  Append(out, text, len);
  EndItem(out);
}

// The console form of a report text: tabs tabs after every run of line ends
// that more text follows. Returns its length in indented. Copied a line at a
// time: a report carries some 1,500 characters a test.
std::size_t Indent(char* indented, const char* text, std::size_t len, int tabs) {
  const std::size_t tabCount = tabs < 0 ? 0 : tabs > 4 ? 4 : static_cast<std::size_t>(tabs);
  const std::size_t room = 2 * kMaxText;
  std::size_t n = 0;
  for (std::size_t at = 0; at < len && n < room;) {
    const char* lf = FindByte(text + at, len - at, '\n');
    const std::size_t through = lf != nullptr ? static_cast<std::size_t>(lf - text) + 1 : len;
    std::size_t count = through - at;
    if (count > room - n) count = room - n;
    std::memcpy(indented + n, text + at, count);
    n += count;
    at = through;
    if (lf == nullptr || at == len || text[at] == '\n' || n + tabCount > room) continue;
    for (std::size_t t = 0; t < tabCount; ++t) indented[n++] = '\t';
  }
  return n;
}

// A stream written at once and not kept: standard error (failures there
// cannot be told anywhere), the usage and the help.
OutFile ImmediateStream(int stream) {
  OutFile out = {stream, true, kPlatformCrLf, nullptr, false, false, 0, {}, {}, 0, 0};
  return out;
}

// Appends a piece of a standard-error line.
void AppendErrorPiece(OutFile& err, const char* text, std::size_t len) {
  Reserve(err, len);
  Append(err, text, len);
}

// Lets a stream that writes on standard output go of it, as it stands;
// false when out is no such stream.
bool DropStandardOutput(OutFile& out) {
  if (&out != gBorrowed) return false;
  out.fd = -1;
  gBorrowed = nullptr;
  return true;
}

void CloseFileStream(OutFile& out) {
  if (out.fd < 0) return;
  Flush(out);
  if (DropStandardOutput(out)) return;  // it stays open for the console's end
  int error = 0;
  if (!CloseFile(out.fd, &error) && !out.broken) WriteFailed(out, IoResult::kFailed, error);
  out.fd = -1;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file == b.file;
}

// What rule says of facts about a file to be written; null when it may be.
const char* RuleOn(OutputRule rule, const OutputFacts& facts) {
  return rule != nullptr ? rule(facts) : nullptr;
}

// What rule says of the file known by identity, to be written as out.
const char* RuleOnFile(OutputRule rule, const FileIdentity& identity, const OutFile& out,
                       bool device) {
  OutputFacts facts = {};
  facts.device = device;
  for (const FileIdentity& input : gInputs) {
    if (SameFile(input, identity)) facts.input = true;
  }
  for (const OutFile* other : {&gOutfile, &gRecords, &gSideRecords, &gPage}) {
    FileIdentity otherIdentity;
    if (other != &out && other->fd >= 0 && IdentityOf(other->fd, &otherIdentity) &&
        SameFile(otherIdentity, identity)) {
      facts.otherOutput = true;
    }
  }
  // A quiet console writes nothing there: standard output is then free for
  // the report or the records.
  FileIdentity console;
  facts.consoleOutput = !gQuiet && !IsDevice(kStandardOutputStream) &&
                        IdentityOf(kStandardOutputStream, &console) && SameFile(console, identity);
  // Standard error is never quiet: a failed write or a warning may be told
  // there at any moment of any run.
  FileIdentity errors;
  facts.errorOutput = !IsDevice(kStandardErrorStream) &&
                      IdentityOf(kStandardErrorStream, &errors) && SameFile(errors, identity);
  facts.ownFile = IsOwnFile(identity);
  return RuleOn(rule, facts);
}

// Lets go of a stream that was had but not yet written: closed, and removed
// again when the run made it.
void ReleaseFileStream(OutFile& out) {
  if (out.fd < 0 || DropStandardOutput(out)) return;
  int error = 0;
  CloseFile(out.fd, &error);
  if (out.created) RemoveFile(out.name);
  out.fd = -1;
}

// A file stream by name, had for writing but not emptied: opened (made when
// missing), allowed by rule as a name and as the file opened, and held
// against other runs. False, with the rule's refusal in *why, when it cannot
// be had; nothing is then left made.
// The system's error when it refused the last file a claim opened.
int gOpenError = 0;

bool ClaimFileStream(OutFile& out, const char* name, OutputRule rule, const char** why) {
  CloseFileStream(out);
  gOpenError = 0;
  OutputFacts facts = {};
  facts.deviceName = IsDeviceName(name);
  if (facts.deviceName && (*why = RuleOn(rule, facts)) != nullptr) return false;
  // Told by name first, before the open's hold could refuse the file for
  // being another output, then by the open file, which is what is
  // written in the end.
  FileIdentity identity;
  if (IdentityOfName(name, &identity) &&
      (*why = RuleOnFile(rule, identity, out, false)) != nullptr) {
    return false;
  }
  int fd = -1;
  int error = 0;
  bool created = false;
  IoResult result;
  while ((result = OpenForWriting(name, &fd, &error, &created)) == IoResult::kInterrupted) {
    TakeUpInterruption();
  }
  if (result == IoResult::kHeld) {
    facts = {};
    facts.heldElsewhere = true;
    *why = RuleOn(rule, facts);
    return false;
  }
  if (result != IoResult::kDone) {
    gOpenError = error;
    return false;
  }
  out.fd = fd;
  out.name = name;
  out.created = created;
  if (IdentityOf(fd, &identity) &&
      (*why = RuleOnFile(rule, identity, out, IsDevice(fd))) != nullptr) {
    ReleaseFileStream(out);
    return false;
  }
  out.broken = false;
  out.len = 0;
  out.records = 0;
  out.committed = 0;
  return true;
}

// Empties a stream just had, which the run now writes; false, the stream let
// go, when it cannot be emptied.
bool EmptyFileStream(OutFile& out) {
  int error = 0;
  if (EmptyFile(out.fd, &error)) {
    out.created = false;  // the run's file from now on, kept at every end
    return true;
  }
  ReleaseFileStream(out);
  return false;
}

bool OpenFileStream(OutFile& out, const char* name, OutputRule rule, const char** why) {
  return ClaimFileStream(out, name, rule, why) && EmptyFileStream(out);
}

void NoteInput(int fd) {
  FileIdentity identity;
  if (IdentityOf(fd, &identity)) gInputs.push_back(identity);
}

// The next byte of the stream, refilling it (and waiting, when it can) as
// needed.
int NextByte(InFile& in) {
  if (in.pos == in.len) {
    if (in.ended) return kEndOfInput;
    if (in.text != nullptr) {  // all of it was there from the start
      in.ended = true;
      return kEndOfInput;
    }
    if (in.waits) {
      FlushOutputs();
      while (!WaitForInput(in.fd)) TakeUpInterruption();
    }
    std::size_t n = ReadBytes(in.fd, in.buf, sizeof in.buf);
    if (n == 0) {
      in.ended = true;
      return kEndOfInput;
    }
    in.pos = 0;
    in.len = n;
  }
  const char* bytes = in.text != nullptr ? in.text : in.buf;
  if (in.markToSkip) {
    in.markToSkip = false;
    if (in.len - in.pos >= 3 && std::memcmp(bytes + in.pos, "\xEF\xBB\xBF", 3) == 0) {
      in.pos += 3;
      return NextByte(in);
    }
  }
  return static_cast<unsigned char>(bytes[in.pos++]);
}

}  // namespace

std::size_t BufferedInput(const InFile& in, const char** bytes) {
  *bytes = (in.text != nullptr ? in.text : in.buf) + in.pos;
  return in.markToSkip ? 0 : in.len - in.pos;
}

void AttachInFile(InFile& in, int fd, const char* name) {
  in.fd = fd;
  in.waits = !IsRegularFile(fd);
  in.ended = false;
  in.pos = 0;
  in.len = 0;
  in.text = nullptr;
  in.name = name;
  in.line = 1;
  in.markToSkip = false;
  NoteInput(fd);
}

int OpenInputFile(const char* name, const char** why) {
  int fd = -1;
  int error = 0;
  IoResult result;
  while ((result = OpenForReading(name, &fd, &error)) == IoResult::kInterrupted) {
    TakeUpInterruption();
  }
  if (result != IoResult::kDone) {
    if (why != nullptr) *why = ErrorText(error);
    return -1;
  }
  NoteInput(fd);
  return fd;
}

void CloseInputFile(int fd) {
  int error = 0;
  CloseFile(fd, &error);
}

void AttachInText(InFile& in, const char* text, std::size_t len, const char* name) {
  in.fd = -1;
  in.waits = false;
  in.ended = false;
  in.pos = 0;
  in.len = len;
  in.text = text;
  in.name = name;
  in.line = 1;
  in.markToSkip = false;
}

void SkipByteOrderMark(InFile& in) { in.markToSkip = true; }

bool ReadWholeText(InFile& in, std::string* text, std::size_t limit) {
  text->clear();
  for (int c; (c = GetByte(in)) != kEndOfInput;) {
    if (text->size() == limit) return false;
    *text += static_cast<char>(c);
    if (c == '\0') break;
  }
  return true;
}

int GetByte(InFile& in) { return NextByte(in); }

int GetChar(InFile& in) {
  int c = NextByte(in);
  if (c == '\0' && in.name != nullptr) {
    const std::string line = std::to_string(in.line);
    ErrorMessage({in.name, ":", line.c_str(),
                  ": a NUL byte, which no text holds: the input "
                  "ends there"});
  }
  if (c == kCharCtrlZ || c == '\0') {
    in.ended = true;
    in.pos = in.len;
    return kEndOfInput;
  }
  if (c == '\n') ++in.line;
  if (c == '\r') {
    int next = NextByte(in);
    if (next == '\n') {
      ++in.line;
      return '\n';
    }
    if (next != kEndOfInput) --in.pos;  // not part of a line end: keep it
  }
  return c;
}

void ConsoleText(const char* format, ...) {
  TakeUpInterruption();
  va_list args;
  va_start(args, format);
  FormatInto(gConsole, format, args);
  va_end(args);
}

void OutfileText(OutFile* outfile, const char* format, ...) {
  if (outfile == nullptr) return;
  va_list args;
  va_start(args, format);
  FormatInto(*outfile, format, args);
  va_end(args);
}

namespace {

// Writes one report item in its two forms. Both are appended before a write
// can wait, and a break or an end signal is taken up before either: the
// question or the end then finds the console and the file between the same
// two items.
void WriteItem(OutFile* outfile, const char* console, std::size_t consoleLen, const char* file,
               std::size_t fileLen) {
  Reserve(gConsole, consoleLen);
  if (outfile != nullptr) Reserve(*outfile, fileLen);
  Append(gConsole, console, consoleLen);
  if (outfile != nullptr) Append(*outfile, file, fileLen);
  EndItem(gConsole);
}

}  // namespace

void ReportText(OutFile* outfile, int consoleTabs, const char* format, ...) {
  TakeUpInterruption();
  char text[kMaxText];
  va_list args;
  va_start(args, format);
  const std::size_t len = FormatText(text, format, args);
  va_end(args);
  char indented[2 * kMaxText];
  const std::size_t consoleLen = Indent(indented, text, len, consoleTabs);
  WriteItem(outfile, indented, consoleLen, text, len);
}

void ReportForms(OutFile* outfile, const char* fileFormat, const char* consoleFormat, ...) {
  TakeUpInterruption();
  char console[kMaxText];
  char file[kMaxText];
  va_list args;
  va_start(args, consoleFormat);
  va_list again;
  va_copy(again, args);
  const std::size_t consoleLen = FormatText(console, consoleFormat, args);
  const std::size_t fileLen = outfile != nullptr ? FormatText(file, fileFormat, again) : 0;
  va_end(again);
  va_end(args);
  WriteItem(outfile, console, consoleLen, file, fileLen);
}

OutFile* OpenOutfile(const char* name, OutputRule rule, const char** why) {
  const char* reason = nullptr;
  if (OpenFileStream(gOutfile, name, rule, &reason)) return &gOutfile;
  if (why != nullptr) *why = reason;
  return nullptr;
}

void CloseOutfile() { CloseFileStream(gOutfile); }

namespace {

// Has out write on standard output in place of a file of its own: nothing
// is opened, emptied or closed. Not while the console writes there, nor
// beside another stream that does; *why then holds rule's refusal.
bool BorrowStandardOutput(OutFile& out, OutputRule rule, const char** why) {
  OutputFacts facts = {};
  facts.otherOutput = gBorrowed != nullptr && gBorrowed != &out;
  facts.consoleOutput = !gQuiet;
  if (facts.otherOutput || facts.consoleOutput) {
    *why = RuleOn(rule, facts);
    if (*why != nullptr || facts.otherOutput) return false;
  }
  DropStandardOutput(out);
  CloseFileStream(out);
  out.fd = kStandardOutputStream;
  out.name = "standard output";
  out.created = false;
  out.broken = false;
  out.len = 0;
  out.records = 0;
  out.committed = 0;
  gBorrowed = &out;
  gBorrowedOnTerminal = IsConsole(kStandardOutputStream);
  return true;
}

}  // namespace

bool OpenNamedOutputs(OutputRule rule, const char* outfileName, OutFile** outfile,
                      const char* recordsName, const char** failed, const char** why,
                      const char* sideRecordsName, const char* pageName) {
  *why = nullptr;
  *failed = nullptr;
  struct Named {
    OutFile* out;
    const char* name;
  };
  const Named named[] = {{&gOutfile, outfileName},
                         {&gRecords, recordsName},
                         {&gSideRecords, sideRecordsName},
                         {&gPage, pageName}};
  const std::size_t count = sizeof named / sizeof named[0];
  auto onStandardOutput = [&](std::size_t i) {
    return named[i].name != nullptr && std::strcmp(named[i].name, kStandardOutputName) == 0;
  };
  // A stream named anew lets go of standard output, which it may have held.
  for (const Named& n : named) {
    if (n.name != nullptr) DropStandardOutput(*n.out);
  }
  // Every one is had before any is emptied; one that cannot be lets go of
  // those had before it. Standard output is had first, so that a file
  // named that is standard output's is told apart from it.
  std::size_t order[count];
  std::size_t had = 0;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < count; ++i) {
      if (named[i].name == nullptr || onStandardOutput(i) != (pass == 0)) continue;
      const bool ok = pass == 0 ? BorrowStandardOutput(*named[i].out, rule, why)
                                : ClaimFileStream(*named[i].out, named[i].name, rule, why);
      if (!ok) {
        for (std::size_t j = 0; j < had; ++j) ReleaseFileStream(*named[order[j]].out);
        *failed = named[i].name;
        if (*why == nullptr && pass == 1 && gOpenError != 0) *why = ErrorText(gOpenError);
        return false;
      }
      order[had++] = i;
    }
  }
  // One that cannot be emptied lets go of them all, and those the run made
  // are removed again: they count as the run's only once every one is
  // emptied. (One there before and emptied already cannot be given its
  // bytes back.)
  for (std::size_t i = 0; i < count; ++i) {
    if (named[i].name == nullptr || onStandardOutput(i)) continue;
    int error = 0;
    if (EmptyFile(named[i].out->fd, &error)) continue;
    for (const Named& n : named) {
      if (n.name != nullptr) ReleaseFileStream(*n.out);
    }
    *failed = named[i].name;
    *why = ErrorText(error);
    return false;
  }
  for (const Named& n : named) {
    if (n.name != nullptr) n.out->created = false;
  }
  if (outfileName != nullptr) *outfile = &gOutfile;
  return true;
}

bool OpenRecords(const char* name, OutputRule rule, const char** why) {
  DropStandardOutput(gRecords);
  const char* reason = nullptr;
  if (OpenFileStream(gRecords, name, rule, &reason)) return true;
  if (why != nullptr) *why = reason;
  return false;
}

void OpenStandardOutputRecords() {
  CloseRecords();
  gRecords.fd = kStandardOutputStream;
  gRecords.name = "standard output";
  gRecords.broken = false;
  gRecords.len = 0;
  gRecords.records = 0;
  gRecords.committed = 0;
  gBorrowed = &gRecords;
  gBorrowedOnTerminal = IsConsole(kStandardOutputStream);
}

namespace {

void AddRecord(OutFile& records, const char* text, std::size_t len) {
  if (records.fd < 0 || records.broken) return;
  // Records on standard output that is a terminal are shown, not kept: a
  // label's controls are written out there as on the console.
  std::string shown;
  if (&records == gBorrowed && gBorrowedOnTerminal) {
    shown = ShownText(text, len);
    text = shown.data();
    len = shown.size();
  }
  // Records gather in the buffer and go out in whole records: before the
  // program waits for input, when the buffer is full and at every end.
  if (records.len + len + 2 > sizeof records.buf ||
      records.records == sizeof records.recordEnds / sizeof records.recordEnds[0]) {
    Flush(records);
  }
  AppendBytes(records, text, len);
  AppendBytes(records, "\r\n", 2);
  if (records.len > 0) records.recordEnds[records.records++] = records.len;
}

}  // namespace

// A record is added whole before a break or an end signal is taken up, so
// that an end there still finds it in the file.
void RecordLine(const char* text, std::size_t len) {
  AddRecord(gRecords, text, len);
  TakeUpInterruption();
}

void SideRecordLine(const char* text, std::size_t len) {
  AddRecord(gSideRecords, text, len);
  TakeUpInterruption();
}

void CloseSideRecords() { CloseFileStream(gSideRecords); }

void CloseRecords() { CloseFileStream(gRecords); }

bool PageOpen() { return gPage.fd >= 0; }

void PageBytes(const char* text, std::size_t len) {
  if (gPage.fd < 0) return;
  TakeUpInterruption();
  AppendBytes(gPage, text, len);
}

void ClosePage() { CloseFileStream(gPage); }

void DropPage() {
  if (gPage.fd < 0) return;
  // Part of the end: what comes now asks or ends nothing more.
  const bool ending = gEnding;
  gEnding = true;
  gPage.len = 0;
  gPage.broken = true;  // nothing more is written to it
  // Back to where the page began: nothing, in the file the run emptied for
  // it; what was there before, in a file it was added to.
  int error = 0;
  unsigned long long size = 0;
  if (SizeOfFile(gPage.fd, &size) &&
      !TruncateFile(gPage.fd, size > gPage.committed ? size - gPage.committed : 0, &error) &&
      gPage.name != nullptr) {
    gIncomplete = true;
    ErrorMessage({"cannot empty ", gPage.name, ": ", ErrorText(error)});
  }
  CloseFile(gPage.fd, &error);
  gPage.fd = -1;
  gEnding = ending;
}

void ErrorMessage(std::initializer_list<const char*> pieces) {
  // The console first, so that with both streams in one log the line stands
  // after the text it belongs to.
  FlushOutputs();
  OutFile err = ImmediateStream(kStandardErrorStream);
  err.immediate = false;  // one line, one write
  const char prefix[] = "biaschk: ";
  AppendErrorPiece(err, prefix, sizeof prefix - 1);
  // The pieces hold names and texts from outside: shown, they cannot drive
  // the terminal (the program's own words hold no control to write out).
  for (const char* piece : pieces) {
    const std::string shown = ShownText(piece, std::strlen(piece));
    AppendErrorPiece(err, shown.data(), shown.size());
  }
  AppendErrorPiece(err, "\n", 1);
  Flush(err);
}

void FallbackWarning(std::initializer_list<const char*> pieces) {
  if (IsConsole(kStandardOutputStream) && !gQuiet) return;
  ErrorMessage(pieces);
}

void StreamText(int stream, const char* text) {
  OutFile out = ImmediateStream(stream);
  Append(out, text, std::strlen(text));
  Flush(out);
}

void MarkRecordsIncomplete() { gIncomplete = true; }

bool RecordsIncomplete() { return gIncomplete; }

void FlushOutputs() {
  // The files before the console: whoever watches the console for a
  // question finds the files holding everything before it.
  if (gRecords.fd >= 0) Flush(gRecords);
  if (gSideRecords.fd >= 0) Flush(gSideRecords);
  if (gOutfile.fd >= 0) Flush(gOutfile);
  Flush(gConsole);
}

void FlushOutputsForKey() {
  Flush(gConsole);
  // A pipe or FIFO keeps what it holds until the run writes on: its reader
  // may lag, and the key must be read all the same.
  for (OutFile* out : {&gRecords, &gSideRecords, &gOutfile}) {
    if (out->fd >= 0 && (IsRegularFile(out->fd) || IsDevice(out->fd))) Flush(*out);
  }
  Flush(gConsole);
}

void FinishOutputs() {
  gEnding = true;
  CloseRecords();
  CloseSideRecords();
  CloseOutfile();
  ClosePage();
  Flush(gConsole);
  gEnding = false;
}

void StartConsole(bool quiet, BreakTaker taker) {
  gQuiet = quiet;
  gBreakTaker = taker;
  gConsole.len = 0;
  gConsole.broken = false;
  gConsole.immediate = IsConsole(gConsole.fd);
  gIncomplete = false;
  gInputs.clear();
}

void PollInterruption() { TakeUpInterruption(); }
