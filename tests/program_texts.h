// Texts of the program that the whole-program tests expect, shared by them.
#ifndef BIASCHK_TESTS_PROGRAM_TEXTS_H_
#define BIASCHK_TESTS_PROGRAM_TEXTS_H_

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <set>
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
inline const std::string kBatchPrompt = "\n\n\tSpecify filename of Batch Input File [biaschk] : ";
inline const std::string kContinue = "\n\n\tDo you want to specify additional tests [Y|n] ? ";

// The two-test batch file: test 1 is 120/10/0/2, and the continuation line
// y240 both goes on and answers ns of test 2, 240/20/1/3.
inline const std::string kWorkedFile = "results\n120\n10\n0\n2\ny240\n20\n1\n3\nn\n";

// Four empty answers and n: one test on the values in force.
inline const std::string kOneTestKept = "\n\n\n\nn\n";

// The usage lines that end every complaint about a command line, and -h.
inline const std::string kUsageText =
    "usage: biaschk [-k | -b FILE | -t FILE] [-o FILE] [--strict] [-q]\n"
    "               [--csv FILE] [--converged] [--bounds] [-h] [--version]\n"
    "               [--label NAME] [--html FILE [--title TEXT]] [--summary FILE]\n"
    "       biaschk --plan FIELDS [-o FILE] [-q] [--csv FILE] [--curve FILE]\n"
    "               [--html FILE [--title TEXT]]\n"
    "       biaschk -t FILE --plan [--label NAME] [-o FILE] [-q] [--csv FILE]\n"
    "               [--html FILE [--title TEXT]]\n"
    "       biaschk -t FILE --history [--by NAME] [--label NAME] [-o FILE] [-q]\n"
    "               [--csv FILE] [--html FILE [--title TEXT]]\n";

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

// A batch file for outputName.out of this many tests, each with counts of its
// own (ns = 1000 + its number, so each results line can be waited for),
// dc = 0 among them; an empty line between tests and n after the last.
inline std::string ManyTests(const std::string& outputName, int tests) {
  std::string content = outputName + "\n";
  for (int i = 0; i < tests; ++i) {
    char lines[96];
    std::snprintf(lines, sizeof lines, "%d\n%d\n%d\n%d\n%s\n", 1000 + i, 5 + i % 50, i % 7,
                  i % 11 == 0 ? 0 : 1 + i % 5, i + 1 < tests ? "" : "n");
    content += lines;
  }
  return content;
}

// The names in a folder.
inline std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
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
