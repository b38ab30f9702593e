// Finding a byte in the text the program writes, for the text layer's
// busiest loops (a test's report is some 2,000 characters), and the
// word-at-a-time tests that the text layer's line-end copy shares.
//
// On POSIX FindByte is the C library's memchr. On Windows it is our own,
// eight bytes at a time: the msvcrt.dll that programs get under Wine looks at
// one byte at a time, and its memchr and small copies were a third of a batch
// run's time there.
#ifndef BIASCHK_PLATFORM_BYTES_H_
#define BIASCHK_PLATFORM_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes of word equal to byte, each marked by its top bit: the
// zero-byte test on word ^ byte. The lowest mark is always a true one (a
// borrow runs only upwards), so that it finds the first such byte; marks
// above it may be false.
inline std::uint64_t ByteMarks(std::uint64_t word, unsigned char byte) {
  const std::uint64_t ones = 0x0101010101010101ull;
  const std::uint64_t x = word ^ (ones * byte);
  return (x - ones) & ~x & (ones << 7);
}

// Eight bytes of text as a word whose lowest byte is the first of them.
inline std::uint64_t LoadWord(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// The place of the first byte that marks show, in a word from LoadWord.
inline std::size_t FirstMarked(std::uint64_t marks) {
  return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
}

// The first of text's len bytes that is byte, or nullptr.
inline const char* FindByte(const char* text, std::size_t len, char byte) {
#if defined(_WIN32)
  const unsigned char wanted = static_cast<unsigned char>(byte);
  std::size_t at = 0;
  for (; at + 8 <= len; at += 8) {
    const std::uint64_t marks = ByteMarks(LoadWord(text + at), wanted);
    if (marks != 0) return text + at + FirstMarked(marks);
  }
  for (; at < len; ++at) {
    if (text[at] == byte) return text + at;
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(text, byte, len));
#endif
}

#endif  // BIASCHK_PLATFORM_BYTES_H_
