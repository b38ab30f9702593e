// The HTML page's file: its bytes written as they are, and a page cut back
// to nothing when the run ends before it is whole.
#include "platform/platform.h"
#include "text/textio.h"
#include "text/textio_parts.h"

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
