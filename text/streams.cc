// The run's written streams and the one writer every text goes through:
// the buffers, their writing out, the line-end rule and what a failed write
// leaves. What the rooms share of them is in textio_parts.h.
#include <cstring>

#include "platform/bytes.h"
#include "platform/platform.h"
#include "text/line_ends.h"
#include "text/textio.h"
#include "text/textio_parts.h"

namespace {

// The console, the output file and standard error end their lines as the
// platform's text files do. CSV records are written as they are, each ended
// by RecordLine.
const bool kPlatformCrLf = LineEndsInCrLf();

}  // namespace

OutFile gConsole = {
    kStandardOutputStream, false, kPlatformCrLf, "standard output", false, false, 0, {}, {}, 0, 0};
OutFile gOutfile = {-1, false, kPlatformCrLf, nullptr, false, false, 0, {}, {}, 0, 0};
OutFile gRecords = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
OutFile gSideRecords = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
OutFile gPage = {-1, false, false, nullptr, false, false, 0, {}, {}, 0, 0};
OutFile* gBorrowed = nullptr;
bool gBorrowedOnTerminal = false;
bool gQuiet = false;
BreakTaker gBreakTaker = nullptr;
bool gIncomplete = false;
bool gEnding = false;

void TakeUpInterruption() {
  if (gEnding || (PendingEndSignal() == 0 && !BreakPending())) return;
  if (gBreakTaker != nullptr) {
    gBreakTaker();
  } else {
    ClearBreak();
  }
}

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

void AppendBytes(OutFile& out, const char* text, std::size_t len) {
  if (!MakeRoom(out, len)) return;
  if (len > sizeof out.buf) {
    WriteThrough(out, text, len);
  } else {
    std::memcpy(out.buf + out.len, text, len);
    out.len += len;
  }
}

void Reserve(OutFile& out, std::size_t len) {
  const std::size_t need = out.crLf ? 2 * len : len;
  if (out.len + need > sizeof out.buf) Flush(out);
}

void EndItem(OutFile& out) {
  if (out.immediate) Flush(out);
}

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

OutFile ImmediateStream(int stream) {
  OutFile out = {stream, true, kPlatformCrLf, nullptr, false, false, 0, {}, {}, 0, 0};
  return out;
}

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
