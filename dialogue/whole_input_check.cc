// The error lines of the whole-input checks, each through the text layer's
// one standard-error writer.
#include "dialogue/whole_input_check.h"

#include "dialogue/parameter_entry.h"
#include "text/shown.h"
#include "text/textio.h"

namespace {

// The state of the one check under way, shared by the functions below and reset by StartCheck.
// Only the pointer is kept, so the name must outlive the check.
const char* gFile = "";
long gErrors = 0;
bool gWarnings = false;

void Report(long line, const std::string& text) {
  // Errors past the limit are still counted, since EndCheck takes its remainder from the total: 53
  // errors print 50 lines, then a line for 3 more.
  if (++gErrors > kShownErrors) return;
  const std::string number = std::to_string(line);
  ErrorMessage({gFile, ":", number.c_str(), gWarnings ? ": warning: " : ": ", text.c_str()});
}

}  // namespace

bool CheckWarnsOnly() { return gWarnings; }

void StartCheck(const char* file, bool warnings) {
  gFile = file;
  gErrors = 0;
  gWarnings = warnings;
}

void CheckError(long line, const std::string& what, const char* found, std::size_t len) {
  const std::string text = what + " (" + ShownText(found, len, kShownText) + ")";
  Report(line, text);
}

void CheckError(long line, const std::string& what, const std::string& found) {
  CheckError(line, what, found.data(), found.size());
}

void CheckErrorWithoutText(long line, const std::string& what) { Report(line, what); }

void TrimBlanks(const char* text, std::size_t* start, std::size_t* end) {
  while (*start < *end && (text[*start] == ' ' || text[*start] == '\t')) ++*start;
  while (*end > *start && (text[*end - 1] == ' ' || text[*end - 1] == '\t')) --*end;
}

std::string WholeCountFault(const char* text, std::size_t len, long long* value) {
  std::size_t start = 0;
  // From here len is the index where the trimmed field ends, no longer a length.
  TrimBlanks(text, &start, &len);
  // Must come before text[start] is read: an all-blank field leaves no character there.
  if (start == len) return "empty: a count is needed";
  if (text[start] == '+' || text[start] == '-') return "a count takes no sign";
  long long number = 0;
  for (std::size_t i = start; i < len; ++i) {
    if (text[i] < '0' || text[i] > '9') return "not a whole number";
    // Stops growing once past the limit, so a long run of digits cannot overflow, while the loop
    // still finds a later non-digit.
    if (number <= kMaxSampleSize) number = number * 10 + (text[i] - '0');
  }
  *value = number > kMaxSampleSize ? kMaxSampleSize + 1 : number;
  return "";
}

std::string CountBoundFault(long long value, const char* sampleName, long long sample) {
  if (sampleName == nullptr) {
    if (value < 1) return "below 1";
    if (value > kMaxSampleSize) return "above 2000000000";
    return "";
  }
  // No lower bound is tested here: WholeCountFault refuses signs, so its values are never
  // negative. With sampleName "ns", 12 against 10 gives "above ns = 10".
  if (value > sample) {
    return std::string("above ") + sampleName + " = " + std::to_string(sample);
  }
  return "";
}

long EndCheck() {
  if (gErrors > kShownErrors) {
    const std::string rest = std::to_string(gErrors - kShownErrors);
    ErrorMessage({gFile, ": ", rest.c_str(),
                  gWarnings ? " more warnings not shown" : " more errors not shown"});
  }
  return gErrors;
}
