// The console and the report items: console text, output-file text and the
// report's items in their two forms, formatted by the one formatter of
// printf forms; the writing out of every stream before a wait, a key or the
// end, and the run's start.
#include <cstdarg>
#include <cstring>

#include "platform/bytes.h"
#include "platform/platform.h"
#include "text/printf_forms.h"
#include "text/textio.h"
#include "text/textio_parts.h"

namespace {

// Room for the longest text formatted in one go: five "%8.3lf" fields of the
// largest finite double take a little over 1600 characters.
const std::size_t kMaxText = 4096;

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
