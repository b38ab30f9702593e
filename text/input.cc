// The input streams: a file, a pipe or bytes in memory read a character at a
// time as a text file, or a byte at a time as they stand, and the files the
// run opens to read.
#include <cstring>
#include <string>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "text/textio.h"
#include "text/textio_parts.h"

InFile StandardInput = {kStandardInputStream, true, false, 0, 0, {}, nullptr, nullptr, 1, false};

namespace {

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
    } else {
      // A file on disk never waits, but one read whole (a table of 64 MiB)
      // takes long: a break or an end signal is taken up as it goes.
      TakeUpInterruption();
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
