// Text input and output of the program, over the platform's streams.
// Fixed buffers only: nothing is allocated, however long a run goes on.
#include "text/textio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

const int kCtrlZ = 26;

// Room for the longest text formatted in one go: five "%8.3lf" fields of the
// largest finite double take a little over 1600 characters.
const std::size_t kMaxText = 4096;

}  // namespace

// A written stream and what it holds that is not yet written out.
struct OutFile {
  int fd;
  bool immediate;  // written out after every text
  bool crLf;       // each "\n" is written as CR LF
  std::size_t len;
  char buf[8192];
};

InFile StandardInput = {kStandardInputStream, true, false, 0, 0, {}, nullptr};

namespace {

// The console, the output file and standard error end their lines as the
// platform's text files do. CSV records are written as they are, each ended
// by RecordLine.
const bool kPlatformCrLf = LineEndsInCrLf();

OutFile gConsole = {kStandardOutputStream, false, kPlatformCrLf, 0, {}};
OutFile gOutfile = {-1, false, kPlatformCrLf, 0, {}};
OutFile gRecords = {-1, false, false, 0, {}};
bool gRecordsBorrowed = false;  // standard output: never closed here
bool gQuiet = false;
BreakTaker gBreakTaker = nullptr;

void TakeUpBreak() {
  if (gBreakTaker != nullptr) {
    gBreakTaker();
  } else {
    ClearBreak();
  }
}

void Flush(OutFile& out) {
  if (&out == &gConsole && gQuiet) out.len = 0;  // a quiet console writes none
  WriteBytes(out.fd, out.buf, out.len);
  out.len = 0;
}

void AppendBytes(OutFile& out, const char* text, std::size_t len) {
  if (out.len + len > sizeof out.buf) Flush(out);
  if (&out == &gConsole && gQuiet) return;
  if (len > sizeof out.buf) {
    WriteBytes(out.fd, text, len);
  } else {
    std::memcpy(out.buf + out.len, text, len);
    out.len += len;
  }
}

// Appends a text, its line ends in the stream's form. This is the one place
// where a line end takes its written form.
void Append(OutFile& out, const char* text, std::size_t len) {
  if (out.crLf) {
    for (const char* end = text + len; text != end;) {
      const char* lf = static_cast<const char*>(
          std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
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
  if (out.immediate) Flush(out);
}

// Whether every conversion of format is one of %ld, %s and %%: the only ones
// the dialogue's texts use once their figures are converted. Those are done
// here directly; a pass through the C library's formatter costs more than all
// the rest of writing a line.
bool IsPlainFormat(const char* format) {
  for (const char* at = std::strchr(format, '%'); at != nullptr;
       at = std::strchr(at, '%')) {
    if (at[1] == 's' || at[1] == '%') {
      at += 2;
    } else if (at[1] == 'l' && at[2] == 'd') {
      at += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Appends the decimal digits of value, with a minus sign when negative.
std::size_t PutLong(char* text, long value) {
  char digits[24];
  int count = 0;
  unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                      : static_cast<unsigned long>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t len = 0;
  if (value < 0) text[len++] = '-';
  while (count > 0) text[len++] = digits[--count];
  return len;
}

// Copies up to count characters of from into text at len, within the room
// a text has; returns the new length.
std::size_t PutText(char* text, std::size_t len, const char* from,
                    std::size_t count) {
  const std::size_t room = kMaxText - 1 - len;
  if (count > room) count = room;
  std::memcpy(text + len, from, count);
  return len + count;
}

// A text of %ld, %s and %% conversions, formatted into text (kMaxText
// characters of room, cut short as vsnprintf would).
std::size_t FormatPlain(char* text, const char* format, va_list args) {
  std::size_t len = 0;
  for (const char* at = format; *at != '\0';) {
    const char* percent = std::strchr(at, '%');
    if (percent == nullptr) return PutText(text, len, at, std::strlen(at));
    len = PutText(text, len, at, static_cast<std::size_t>(percent - at));
    if (percent[1] == '%') {
      len = PutText(text, len, "%", 1);
      at = percent + 2;
    } else if (percent[1] == 's') {
      const char* word = va_arg(args, const char*);
      len = PutText(text, len, word, std::strlen(word));
      at = percent + 2;
    } else {
      char number[24];
      len = PutText(text, len, number, PutLong(number, va_arg(args, long)));
      at = percent + 3;
    }
  }
  return len;
}

// Formats into text (kMaxText characters of room); returns the length.
std::size_t FormatText(char* text, const char* format, va_list args) {
  if (IsPlainFormat(format)) return FormatPlain(text, format, args);
  int n = std::vsnprintf(text, kMaxText, format, args);
  if (n < 0) return 0;
  return static_cast<std::size_t>(n) < kMaxText ? static_cast<std::size_t>(n)
                                                : kMaxText - 1;
}

void FormatInto(OutFile& out, const char* format, va_list args) {
  char text[kMaxText];
  Append(out, text, FormatText(text, format, args));
}

// The console form of a report text: tabs tabs after every run of line ends
// that more text follows.
void AppendIndented(OutFile& out, const char* text, std::size_t len,
                    int tabs) {
  static const char kTabs[] = "\t\t\t\t";
  const std::size_t tabCount =
      tabs < 0 ? 0 : tabs > 4 ? 4 : static_cast<std::size_t>(tabs);
  std::size_t start = 0;
  for (std::size_t at = 0; at < len; ++at) {
    if (text[at] != '\n' || at + 1 == len || text[at + 1] == '\n') continue;
    Append(out, text + start, at + 1 - start);
    Append(out, kTabs, tabCount);
    start = at + 1;
  }
  Append(out, text + start, len - start);
}

// Standard error: written at once, in the platform's line ends.
void ErrorText(const char* text, std::size_t len) {
  OutFile err = {kStandardErrorStream, true, kPlatformCrLf, 0, {}};
  Append(err, text, len);
}

void CloseFileStream(OutFile& out) {
  if (out.fd < 0) return;
  Flush(out);
  CloseFile(out.fd);
  out.fd = -1;
}

// A file stream, created or emptied by name; a stream whose fd is below 0
// is closed.
bool OpenFileStream(OutFile& out, const char* name) {
  CloseFileStream(out);
  int fd = OpenForWriting(name);
  if (fd < 0) return false;
  out.fd = fd;
  out.len = 0;
  return true;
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
      while (!WaitForInput(in.fd)) {
        EndIfSignalled();
        TakeUpBreak();
      }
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
  return static_cast<unsigned char>(bytes[in.pos++]);
}

}  // namespace

void AttachInFile(InFile& in, int fd) {
  in.fd = fd;
  in.waits = !IsRegularFile(fd);
  in.ended = false;
  in.pos = 0;
  in.len = 0;
  in.text = nullptr;
}

void AttachInText(InFile& in, const char* text, std::size_t len) {
  in.fd = -1;
  in.waits = false;
  in.ended = false;
  in.pos = 0;
  in.len = len;
  in.text = text;
}

int GetByte(InFile& in) { return NextByte(in); }

int GetChar(InFile& in) {
  int c = NextByte(in);
  if (c == kCtrlZ) {
    in.ended = true;
    in.pos = in.len;
    return kEndOfInput;
  }
  if (c == '\r') {
    int next = NextByte(in);
    if (next == '\n') return '\n';
    if (next != kEndOfInput) --in.pos;  // not part of a line end: keep it
  }
  return c;
}

void ConsoleText(const char* format, ...) {
  EndIfSignalled();
  if (BreakPending()) TakeUpBreak();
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

void ReportText(OutFile* outfile, int consoleTabs, const char* format, ...) {
  EndIfSignalled();
  if (BreakPending()) TakeUpBreak();
  char text[kMaxText];
  va_list args;
  va_start(args, format);
  const std::size_t len = FormatText(text, format, args);
  va_end(args);
  AppendIndented(gConsole, text, len, consoleTabs);
  if (outfile != nullptr) Append(*outfile, text, len);
}

OutFile* OpenOutfile(const char* name) {
  return OpenFileStream(gOutfile, name) ? &gOutfile : nullptr;
}

void CloseOutfile() { CloseFileStream(gOutfile); }

bool OpenRecords(const char* name) {
  if (gRecordsBorrowed) {
    gRecords.fd = -1;
    gRecordsBorrowed = false;
  }
  return OpenFileStream(gRecords, name);
}

void OpenStandardOutputRecords() {
  CloseRecords();
  gRecords.fd = kStandardOutputStream;
  gRecords.len = 0;
  gRecordsBorrowed = true;
}

void RecordLine(const char* text, std::size_t len) {
  if (gRecords.fd < 0) return;
  // The record and its end go out in one write: the buffer holds any record
  // the CSV row has, its end included.
  Append(gRecords, text, len);
  Append(gRecords, "\r\n", 2);
  Flush(gRecords);
}

void CloseRecords() {
  if (gRecordsBorrowed) {
    Flush(gRecords);
    gRecords.fd = -1;
    gRecordsBorrowed = false;
    return;
  }
  CloseFileStream(gRecords);
}

void ErrorMessage(std::initializer_list<const char*> pieces) {
  // The console first, so that with both streams in one log the line stands
  // after the text it belongs to.
  FlushOutputs();
  const char prefix[] = "biaschk: ";
  ErrorText(prefix, sizeof prefix - 1);
  for (const char* piece : pieces) ErrorText(piece, std::strlen(piece));
  ErrorText("\n", 1);
}

void FallbackWarning(std::initializer_list<const char*> pieces) {
  if (IsConsole(kStandardOutputStream) && !gQuiet) return;
  ErrorMessage(pieces);
}

void StreamText(int stream, const char* text) {
  OutFile out = {stream, true, kPlatformCrLf, 0, {}};
  Append(out, text, std::strlen(text));
}

void FlushOutputs() {
  Flush(gConsole);
  if (gOutfile.fd >= 0) Flush(gOutfile);
}

void StartConsole(bool quiet) {
  gQuiet = quiet;
  gConsole.len = 0;
  gConsole.immediate = IsConsole(gConsole.fd);
}

void SetBreakTaker(BreakTaker taker) { gBreakTaker = taker; }

void EndIfSignalled() {
  int sig = PendingEndSignal();
  if (sig == 0) return;
  // The output file first: a console that nobody reads may hold up the
  // rest, and the file is the record.
  CloseOutfile();
  RestoreConsole();
  FlushOutputs();
  EndBySignal(sig);
}
