// Parameter entry: the count prompts, their clamps and echo lines, and the
// read rule that every answer of the run goes through.
#include "dialogue/parameter_entry.h"

#include <cstring>

#include "text/textio.h"

char LineBuffer[kLineBufferSize];

namespace {

bool gLastReadFoundEnd = false;

// Prints a count prompt with the current value and takes its answer; the
// value stays when the answer holds no number. False when the input has
// ended before the answer: the count then has none.
bool AskCount(InFile& infile, const char* prompt, long* value) {
  ConsoleText(prompt, *value);
  if (ReadPrompt(infile, kCountReadSize)) ParseCount(LineBuffer, value);
  return !LastReadFoundEnd();
}

// A count's prompt, with its current value for %ld, and its echo line, with
// the value taken.
struct CountPrompt {
  const char* prompt;
  const char* echo;
};

const CountPrompt kSupplierSample = {"\n\n\tWhat is the Supplier Sample Size ? [ns=%ld] : ",
                                     "\n\tSupplier Sample Size: ns =%ld"};
const CountPrompt kCustomerSample = {"\n\n\tWhat is the Customer Sample Size ? [nc=%ld] : ",
                                     "\n\tCustomer Sample Size: nc =%ld"};
const CountPrompt kSupplierFound = {
    "\n\n\tHow many Nonconformances in Supplier Sample? [ds=%ld] : ",
    "\n\tSupplier Reported Nonconformances: ds =%ld"};
const CountPrompt kCustomerFound = {
    "\n\n\tHow many Nonconformances in Customer Sample? [dc=%ld] : ",
    "\n\tCustomer Observed Nonconformances: dc =%ld"};

// A sample size: below 1 becomes 1, then above the maximum the maximum.
bool EnterSampleSize(InFile& infile, const CountPrompt& count, std::int32_t* size) {
  long value = *size;
  if (!AskCount(infile, count.prompt, &value)) return false;
  value = ClampSampleSize(value);
  ConsoleText(count.echo, value);
  *size = static_cast<std::int32_t>(value);
  return true;
}

// Nonconformances: above the sample size of the same test (as just entered)
// become that size, then below 0 becomes 0. A default carried over from the
// test before is brought within the new bounds too.
bool EnterNonconformances(InFile& infile, const CountPrompt& count, std::int32_t* found,
                          long sampleSize) {
  long value = *found;
  if (!AskCount(infile, count.prompt, &value)) return false;
  value = ClampNonconformances(value, sampleSize);
  ConsoleText(count.echo, value);
  *found = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void ClearLineBuffer() { LineBuffer[0] = '\0'; }

long ClampSampleSize(long value) {
  if (value < 1) value = 1;
  if (value > kMaxSampleSize) value = kMaxSampleSize;
  return value;
}

long ClampNonconformances(long value, long sampleSize) {
  if (value > sampleSize) value = sampleSize;
  if (value < 0) value = 0;
  return value;
}

bool HoldsAnswerText(const char* text) {
  return text[0] != '\0' && text[0] != '\r' && text[0] != '\n';
}

bool HoldsAnswer() { return HoldsAnswerText(LineBuffer); }

bool ReadPrompt(InFile& infile, int size) {
  int stored = 0;
  while (stored < size - 1) {
    int c = GetChar(infile);
    if (c == kEndOfInput) break;
    LineBuffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  gLastReadFoundEnd = stored == 0;
  if (stored > 0) LineBuffer[stored] = '\0';
  return HoldsAnswer();
}

bool LastReadFoundEnd() { return gLastReadFoundEnd; }

void ReadWholeLine(InFile& infile) {
  int c = GetChar(infile);
  if (c == kEndOfInput) return;
  int stored = 0;
  for (; c != kEndOfInput && c != '\n'; c = GetChar(infile)) {
    if (stored < kLineBufferSize - 1) LineBuffer[stored++] = static_cast<char>(c);
  }
  LineBuffer[stored] = '\0';
}

bool ParseCount(const char* text, long* value) {
  while (IsWhiteSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return false;
  // Answers reach here with at most 7 characters, but the parse stays safe
  // for any text: it stops growing once past every bound a count can have.
  // 64 bits for the growing number and a value just past the bound kept:
  // long has only 32 bits on Windows.
  long long number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (number <= kMaxSampleSize) number = number * 10 + (*text - '0');
  }
  if (number > kMaxSampleSize) number = kMaxSampleSize + 1;
  *value = static_cast<long>(negative ? -number : number);
  return true;
}

int EnterParameters(InFile& infile, ParameterSettings& settings) {
  if (!EnterSampleSize(infile, kSupplierSample, &settings.ns)) return 0;
  if (!EnterSampleSize(infile, kCustomerSample, &settings.nc)) return 1;
  if (!EnterNonconformances(infile, kSupplierFound, &settings.ds, settings.ns)) return 2;
  if (!EnterNonconformances(infile, kCustomerFound, &settings.dc, settings.nc)) return 3;
  return kCountsOfATest;
}

namespace {

// The next whole line of [*at, end), without its LF or CR LF; false when no
// whole line is left.
bool NextLine(const char** at, const char* end, const char** line, std::size_t* length) {
  const void* lineEnd = std::memchr(*at, '\n', static_cast<std::size_t>(end - *at));
  if (lineEnd == nullptr) return false;
  *line = *at;
  *length = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - *at);
  if (*length > 0 && (*line)[*length - 1] == '\r') --*length;
  *at = static_cast<const char*>(lineEnd) + 1;
  return true;
}

// A count line as one read takes it whole: empty (the count kept), or up to
// six digits, parsed as an answer is (they end at the line's end).
bool PlainCountLine(const char* line, std::size_t length, long* value) {
  if (length > kCountReadSize - 2) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  if (length > 0) ParseCount(line, value);
  return true;
}

}  // namespace

int ComingTests(const InFile& infile, const ParameterSettings& current, ParameterSettings* coming,
                int most) {
  const char* at = nullptr;
  const std::size_t buffered = BufferedInput(infile, &at);
  const char* const end = at + buffered;
  long counts[kCountsOfATest] = {current.ns, current.nc, current.ds, current.dc};
  int count = 0;
  while (count < most) {
    const char* line = nullptr;
    std::size_t length = 0;
    if (!NextLine(&at, end, &line, &length) || length != 0) break;
    for (long& value : counts) {
      if (!NextLine(&at, end, &line, &length) || !PlainCountLine(line, length, &value)) {
        return count;
      }
    }
    counts[0] = ClampSampleSize(counts[0]);
    counts[1] = ClampSampleSize(counts[1]);
    counts[2] = ClampNonconformances(counts[2], counts[0]);
    counts[3] = ClampNonconformances(counts[3], counts[1]);
    coming[count++] = ParameterSettings{static_cast<std::int32_t>(counts[0]),
                                        static_cast<std::int32_t>(counts[1]),
                                        static_cast<std::int32_t>(counts[2]),
                                        static_cast<std::int32_t>(counts[3])};
  }
  return count;
}
