// Standard-error lines: errors that end a run before it starts, and the
// fallbacks a script would otherwise learn of only by reading the console.
#include "dialogue/warnings.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/textio.h"

void ErrorMessage(std::initializer_list<const char*> pieces) {
  // The console first, so that with both streams in one log the line stands
  // after the text it belongs to.
  FlushOutputs();
  const char prefix[] = "biaschk: ";
  WriteBytes(kStandardErrorStream, prefix, sizeof prefix - 1);
  for (const char* piece : pieces) WriteBytes(kStandardErrorStream, piece, std::strlen(piece));
  WriteBytes(kStandardErrorStream, LineEndsInCrLf() ? "\r\n" : "\n",
             LineEndsInCrLf() ? 2 : 1);
}

void FallbackWarning(std::initializer_list<const char*> pieces) {
  if (IsConsole(kStandardOutputStream)) return;
  ErrorMessage(pieces);
}
