// Texts of the program that the whole-program tests expect, shared by them.
#ifndef BIASCHK_TESTS_PROGRAM_TEXTS_H_
#define BIASCHK_TESTS_PROGRAM_TEXTS_H_

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

// The banner, and the mode question up to where the key is awaited. A run
// whose mode comes from the command line shows the banner alone.
inline const std::string kBannerLines =
    "\n\n     ***  BiasChk ...using H109 & Exact  ***"
    "\n         Tests for Downward Bias in Reported Defect Rates"
    "\n\n                   BIASCHK.EXE....Version 9101"
    "\n\n                A Quality Assurance Training Tool:"
    "\n         Supplier and customer inspections of one product, compared"
    "\n\n            for a reported defect rate that is too low.\n\n";
inline const std::string kModeQuestion =
    "\tWill Parameter Settings be Input via K = Keyboard ? ...or"
    "\n\t                                     B = Batch File ?"
    "\n\n\tPress the   K   or   B   key now --> ";
inline const std::string kBanner = kBannerLines + kModeQuestion;
inline const std::string kRetry = "\r\tPress either K  or  B  ...Try Again --> ";
inline const std::string kFileStart = "Output file for BiasChk...";

inline std::string OutputPrompt(const std::string& shown) {
  return "\n\n\tSpecify filename to save primary BiasChk Output [" + shown + "] : ";
}
inline std::string OutputIs(const std::string& name) {
  return "\n\tThe BiasChk primary Output file is to be: " + name + "\n";
}

// printf into a string, for the texts the tests build (up to 511 characters).
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// How many times marker stands in text, without overlaps.
inline std::size_t Count(const std::string& text, const std::string& marker) {
  std::size_t n = 0;
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + marker.size())) {
    ++n;
  }
  return n;
}

#endif  // BIASCHK_TESTS_PROGRAM_TEXTS_H_
