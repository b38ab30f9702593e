// How often a text holds another: the page tests count marks and elements.
#ifndef BIASCHK_TESTS_OCCURRENCES_H_
#define BIASCHK_TESTS_OCCURRENCES_H_

#include <cstddef>
#include <string>

// The places in text where what begins, overlapping ones counted.
inline std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

#endif  // BIASCHK_TESTS_OCCURRENCES_H_
