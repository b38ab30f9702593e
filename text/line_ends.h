// The written form of the text layer's line ends: each "\n" as CR LF, where
// the platform's text files end their lines so (text/textio.h).
#ifndef BIASCHK_TEXT_LINE_ENDS_H_
#define BIASCHK_TEXT_LINE_ENDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

// Copies text's len bytes to to with each "\n" written as CR LF; returns the
// bytes written, at most 2 len (to has room for them). Eight bytes at a time:
// a word is stored whole, then the part after its first line end is
// overwritten by the next store (within the room: n + 8 <= 2 at + 8 <= 2 len).
inline std::size_t CopyWithCrLf(char* to, const char* text, std::size_t len) {
  std::size_t n = 0;
  std::size_t at = 0;
  while (at + 8 <= len) {
    std::memcpy(to + n, text + at, 8);
    const std::uint64_t marks = ByteMarks(LoadWord(text + at), '\n');
    if (marks == 0) {
      n += 8;
      at += 8;
      continue;
    }
    const std::size_t before = FirstMarked(marks);
    n += before;
    to[n++] = '\r';
    to[n++] = '\n';
    at += before + 1;
  }
  for (; at < len; ++at) {
    if (text[at] == '\n') to[n++] = '\r';
    to[n++] = text[at];
  }
  return n;
}

#endif  // BIASCHK_TEXT_LINE_ENDS_H_
