// Parameter entry: the count prompts, their clamps and echo lines, and the
// read rule that every answer of the run goes through.
#include "dialogue/entry.h"

#include "dialogue/textio.h"

char LineBuffer[kLineBufferSize];

namespace {

const long kMaxSampleSize = 2000000000;
bool gLastReadFoundEnd = false;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// Prints a count prompt with the current value and takes its answer; the
// value stays when the answer holds no number.
long AskCount(InFile& infile, const char* prompt, long value) {
  ConsoleText(prompt, value);
  if (ReadPrompt(infile, kCountReadSize)) ParseCount(LineBuffer, &value);
  return value;
}

long AtLeast(long value, long bound) { return value < bound ? bound : value; }
long AtMost(long value, long bound) { return value > bound ? bound : value; }

// Prints a count's echo line; the count, within its bounds, fits 32 bits.
std::int32_t Echo(const char* echo, long value) {
  ConsoleText(echo, value);
  return static_cast<std::int32_t>(value);
}

}  // namespace

void ClearLineBuffer() { LineBuffer[0] = '\0'; }

bool HoldsAnswer() {
  return LineBuffer[0] != '\0' && LineBuffer[0] != '\r' &&
         LineBuffer[0] != '\n';
}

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
  long number = 0;
  // Answers reach here with at most 7 characters, but the parse stays safe
  // for any text: it stops growing once past every bound a count can have.
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (number <= kMaxSampleSize) number = number * 10 + (*text - '0');
  }
  *value = negative ? -number : number;
  return true;
}

void EnterParameters(InFile& infile, ParameterSettings& settings) {
  // Each count: its prompt and answer, its clamps in their order, its echo.
  // ds and dc are clamped against the ns and nc just entered.
  long ns = AtMost(
      AtLeast(AskCount(infile,
                       "\n\n\tWhat is the Supplier Sample Size ? [ns=%ld] : ",
                       settings.ns),
              1),
      kMaxSampleSize);
  settings.ns = Echo("\n\tSupplier Sample Size: ns =%ld", ns);

  long nc = AtMost(
      AtLeast(AskCount(infile,
                       "\n\n\tWhat is the Customer Sample Size ? [nc=%ld] : ",
                       settings.nc),
              1),
      kMaxSampleSize);
  settings.nc = Echo("\n\tCustomer Sample Size: nc =%ld", nc);

  long ds = AtLeast(
      AtMost(AskCount(infile,
                      "\n\n\tHow many Nonconformances in Supplier Sample? "
                      "[ds=%ld] : ",
                      settings.ds),
             ns),
      0);
  settings.ds = Echo("\n\tSupplier Reported Nonconformances: ds =%ld", ds);

  long dc = AtLeast(
      AtMost(AskCount(infile,
                      "\n\n\tHow many Nonconformances in Customer Sample? "
                      "[dc=%ld] : ",
                      settings.dc),
             nc),
      0);
  settings.dc = Echo("\n\tCustomer Observed Nonconformances: dc =%ld", dc);
}
