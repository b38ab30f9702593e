// The table's bytes as UTF-8 text, one byte at a time, to the records.
//
// Read byte by byte as the file stands: no text-file reading of CR LF or
// Ctrl-Z, since a quoted label keeps its line ends as given and a Ctrl-Z
// is a character like any other. A UTF-8 byte-order mark at the start is
// dropped, a UTF-16 file is refused at once, and a NUL byte or more bytes
// than a table may hold end the reading.
//
// Spreadsheets save "CSV" in the code page of the system they run on, which
// in Western Europe and the Americas is Windows-1252: a file that is not
// UTF-8 is such a file far more often than anything else. So the bytes are
// read as UTF-8 until one is not, and from there on as Windows-1252, each
// turned into its UTF-8 character (the five bytes that code page leaves
// undefined into U+FFFD, never into the C1 controls of the same number),
// with one warning line. The rows are checked on the UTF-8 text, so that a
// label's length and the text an error line shows are those of the output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dialogue/table_parts.h"
#include "dialogue/whole_input_check.h"
#include "text/textio.h"

namespace table_parts {
namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 where the code page
// has none (0x81, 0x8D, 0x8F, 0x90, 0x9D). From 0xA0 on each byte is the
// character of its own number.
const std::uint16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
                                        0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D,
                                        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                        0x0153, 0,      0x017E, 0x0178};

// What an undefined byte of the code page stands for: the replacement
// character, shown as it is, which no terminal takes for a control.
const std::uint16_t kReplacement = 0xFFFD;

void Keep(Kept& kept, char c) {
  if (kept.size == kept.room) {
    const std::size_t room = kept.room < 4096 ? 4096 : 2 * kept.room;
    void* bytes = std::realloc(kept.bytes, room);
    if (bytes == nullptr) throw std::bad_alloc();
    kept.bytes = static_cast<char*>(bytes);
    kept.room = room;
  }
  kept.bytes[kept.size++] = c;
}

}  // namespace

void Release(Kept& kept) {
  std::free(kept.bytes);
  kept = Kept{nullptr, 0, 0};
}

namespace {

// The next byte of the file, or kEndOfInput past its end or past the most
// a table may hold.
int FileByte(Reader& r) {
  if (r.stop != kNotStopped) return kEndOfInput;
  const int c = GetByte(r.in);
  if (c == kEndOfInput) return c;
  if (++r.fileBytes > kMaxWholeInput) {
    r.stop = kTooLarge;
    return kEndOfInput;
  }
  return c;
}

// The next byte of the file as it stands, the first bytes read again; the
// file's line counted on.
int RawByte(Reader& r) {
  const int c = r.rawPos < r.rawCount ? r.raw[r.rawPos++] : FileByte(r);
  if (c == '\r' || (c == '\n' && !r.afterCr)) ++r.fileLine;
  r.afterCr = c == '\r';
  return c;
}

void PutDecoded(Reader& r, std::uint32_t c) {
  unsigned char* out = r.decoded + r.decodedCount;
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  r.decodedCount = static_cast<int>(out - r.decoded);
}

// A byte of Windows-1252 as its UTF-8 character.
void PutWindows1252(Reader& r, int c) {
  if (c < 0x80 || c >= 0xA0) {
    PutDecoded(r, static_cast<std::uint32_t>(c));
  } else {
    const std::uint16_t character = kWindows1252[c - 0x80];
    PutDecoded(r, character != 0 ? character : kReplacement);
  }
}

// The one warning of a table that is not UTF-8, at the line of its first
// byte that is not.
void WarnWindows1252(const Reader& r, long line, int c) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string number = std::to_string(line);
  const char shown[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF], '\0'};
  ErrorMessage({r.name, ":", number.c_str(),
                ": warning: not UTF-8: the table is read as Windows-1252 (", shown, ")"});
}

// The next byte of the file's text in UTF-8: a UTF-8 character is taken as
// it stands (well formed: no overlong form, no surrogate, nothing past
// U+10FFFF); at the first byte that does not begin one, or the first that
// ends one too soon, the file is taken for Windows-1252, the bytes looked at
// and all that follow each a character of it.
int TextByte(Reader& r) {
  if (r.decodedPos < r.decodedCount) return r.decoded[r.decodedPos++];
  r.decodedPos = r.decodedCount = 0;
  const int c = RawByte(r);
  if (c == kEndOfInput || c < 0x80) return c;
  if (r.windows1252) {
    PutWindows1252(r, c);
    return r.decoded[r.decodedPos++];
  }
  // The bytes that follow the first, and the range of the second.
  int follow = -1;
  int low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    follow = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    follow = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    follow = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  const long line = r.fileLine;
  unsigned char bytes[4] = {static_cast<unsigned char>(c)};
  int count = 1;
  bool good = follow > 0;
  for (int i = 0; good && i < follow; ++i) {
    const int next = RawByte(r);
    if (next == kEndOfInput) {
      good = false;
      break;
    }
    bytes[count++] = static_cast<unsigned char>(next);
    good = next >= (i == 0 ? low : 0x80) && next <= (i == 0 ? high : 0xBF);
  }
  if (good) {
    std::memcpy(r.decoded, bytes, static_cast<std::size_t>(count));
    r.decodedCount = count;
  } else {
    r.windows1252 = true;
    WarnWindows1252(r, line, c);
    for (int i = 0; i < count; ++i) PutWindows1252(r, bytes[i]);
  }
  return r.decoded[r.decodedPos++];
}

}  // namespace

// A NUL byte ends the reading: the file is no text.
int Next(Reader& r) {
  if (r.aheadCount > 0) return r.ahead[--r.aheadCount];
  if (r.stop != kNotStopped) return kEndOfInput;
  int c;
  if (r.keptPos < r.kept.size) {
    c = static_cast<unsigned char>(r.kept.bytes[r.keptPos++]);
    if (!r.keeping && r.keptPos == r.kept.size) {
      Release(r.kept);
      r.keptPos = 0;
    }
  } else {
    c = TextByte(r);
    if (c == kEndOfInput) return c;
    if (r.keeping) {
      Keep(r.kept, static_cast<char>(c));
      ++r.keptPos;
    }
  }
  if (c == '\0') {
    r.stop = kNulByte;
    return kEndOfInput;
  }
  return c;
}

// The end of the input stays the end, so it is never put back.
void PutBack(Reader& r, int c) {
  if (c != kEndOfInput) r.ahead[r.aheadCount++] = c;
}

// While the bytes are kept, a byte put back is the last one kept.
Place Here(const Reader& r) {
  return Place{r.keptPos - static_cast<std::size_t>(r.aheadCount), r.line};
}

void GoTo(Reader& r, const Place& place) {
  r.keptPos = place.pos;
  r.line = place.line;
  r.aheadCount = 0;
  r.unclosed = false;
}

namespace {

// Whether the first bytes of the file (count of them) are UTF-16: a
// byte-order mark, or characters of one byte with a NUL byte each.
bool IsUtf16(const int* first, int count) {
  if (count >= 2 &&
      ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF))) {
    return true;
  }
  if (count < 4) return false;
  const bool little = first[0] != 0 && first[1] == 0 && first[2] != 0 && first[3] == 0;
  const bool big = first[0] == 0 && first[1] != 0 && first[2] == 0 && first[3] != 0;
  return little || big;
}

}  // namespace

// The reader made fresh over the named file's stream.
void StartReader(Reader& r, int stream, const char* name) {
  AttachInFile(r.in, stream);
  r.fileBytes = 0;
  r.name = name;
  r.rawPos = r.rawCount = 0;
  r.decodedPos = r.decodedCount = 0;
  r.windows1252 = false;
  r.fileLine = 1;
  r.afterCr = false;
  Release(r.kept);
  r.keptPos = 0;
  r.keeping = true;
  r.aheadCount = 0;
  r.line = 1;
  r.unclosed = false;
  r.quiet = false;
  r.stop = kNotStopped;
}

// The file's first bytes: a UTF-8 byte-order mark at the start is no part
// of the first field; a UTF-16 file is told at once (false), not as the NUL
// bytes it holds.
bool ReadFileStart(Reader& r) {
  int first[4];
  int count = 0;
  while (count < 4 && (first[count] = FileByte(r)) != kEndOfInput) ++count;
  const bool mark = count >= 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF;
  if (!mark && IsUtf16(first, count)) {
    CheckErrorWithoutText(1, "UTF-16 text: save the table as UTF-8");
    return false;
  }
  for (int i = mark ? 3 : 0; i < count; ++i) {
    r.raw[r.rawCount++] = static_cast<unsigned char>(first[i]);
  }
  return true;
}

}  // namespace table_parts
