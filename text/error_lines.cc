// The lines of standard error, each with the one "biaschk: " prefix, and the
// texts written at once to standard output or standard error (the usage, the
// help, the version).
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "text/shown.h"
#include "text/textio.h"
#include "text/textio_parts.h"

namespace {

// Appends a piece of a standard-error line.
void AppendErrorPiece(OutFile& err, const char* text, std::size_t len) {
  Reserve(err, len);
  Append(err, text, len);
}

}  // namespace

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
