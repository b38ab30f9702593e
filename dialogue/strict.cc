// The strict check of the answers: the read rule played through the whole
// input before the run, over the same text reading (CR LF, Ctrl-Z) and with
// the same read sizes, defaults and clamps as the run itself, so that every
// later answer is checked where the run will really take it.
#include "dialogue/strict.h"

#include <string>

#include "dialogue/files.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/whole_input_check.h"
#include "text/textio.h"

namespace {

// The input, read a character at a time as the run reads it, with one
// character looked at ahead.
struct Answers {
  InFile in;
  int ahead;  // kEndOfInput - 1 when none
  long line;  // of the next character
};

const int kNothingAhead = kEndOfInput - 1;

int Peek(Answers& a) {
  if (a.ahead == kNothingAhead) a.ahead = GetChar(a.in);
  return a.ahead;
}

int Take(Answers& a) {
  int c = Peek(a);
  a.ahead = kNothingAhead;
  if (c == '\n') ++a.line;
  return c;
}

// One read of the read rule: at most size - 1 characters, ending after a
// newline. ended: the input ended before any character.
struct Read {
  std::string text;
  long line;
  bool ended;
  bool cut;  // the line goes on past what the read took
};

Read ReadAnswer(Answers& a, int size) {
  Read read = {std::string(), a.line, false, false};
  while (static_cast<int>(read.text.size()) < size - 1) {
    int c = Take(a);
    if (c == kEndOfInput) break;
    read.text += static_cast<char>(c);
    if (c == '\n') break;
  }
  read.ended = read.text.empty();
  read.cut = !read.ended && read.text.back() != '\n' && Peek(a) != kEndOfInput;
  return read;
}

// The answer as its line says it: the read without its newline.
std::string LineText(const Read& read) {
  std::string text = read.text;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A lone y seen and not yet told: told with the first error after it, which
// its left-over line end most likely caused.
long gLoneY = 0;
char gLoneYText[2] = "y";

void Error(long line, const std::string& what, const std::string& found) {
  if (gLoneY > 0) {
    const long loneY = gLoneY;
    gLoneY = 0;
    CheckError(loneY,
               "continuation answer: alone on its line, so its line end "
               "answers the next ns prompt and every later line the prompt "
               "after its own: write an empty line, or y followed at once by "
               "the next ns",
               gLoneYText);
  }
  CheckError(line, what, found);
}

// Whether a line is a whole number and nothing else (blanks around it
// allowed): a count, most likely, written where the name line stands.
bool IsWholeNumber(const std::string& text) {
  long long value = 0;
  return WholeCountFault(text.data(), text.size(), &value).empty();
}

void CheckOutputName(const Read& read, bool outputNamed, bool warnings) {
  const std::string text = LineText(read);
  if (read.cut) {
    Error(read.line,
          "output file name: longer than 11 characters: the rest of the line "
          "answers the first ns prompt",
          text);
    return;
  }
  // With -o the name is set aside, but the line is still read as the name
  // line: a first count written there is lost, and every later line answers
  // the prompt after its own. (A run that goes on tells it itself.)
  if (outputNamed && !warnings && IsWholeNumber(text)) {
    Error(read.line,
          "output file name: with -o the first line is still the name line: leave it empty", text);
    return;
  }
  // An answer that begins with a CR is no answer: the default stands.
  if (outputNamed || text.empty() || text[0] == '\r') return;
  // The words of the answer: the base-name rule takes the first one.
  std::string word;
  std::size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  while (at < text.size() && !IsWhiteSpace(text[at])) word += text[at++];
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  if (word.empty()) {
    Error(read.line,
          std::string("output file name: blanks only: the output file would be ") + kDefaultOutput +
              ", not the default",
          text);
    return;
  }
  char base[kFileNameSize];
  BaseName(word.c_str(), base);
  if (at < text.size()) {
    Error(read.line,
          std::string("output file name: a blank inside: the output file "
                      "would be ") +
              base + ".out",
          text);
  } else if (word != base) {
    Error(read.line,
          std::string("output file name: more than 8 characters or a dot: "
                      "the output file would be ") +
              base + ".out",
          text);
  }
}

// One count, as the run takes it: the answer parsed and clamped, the value
// kept when there is none. Errors for an answer that is not a whole number
// within bounds, or longer than its read, and for a value kept that the
// clamps change.
long CheckCount(Answers& a, const char* name, long value, const char* sampleName, long sample,
                const std::string& context, bool* ended) {
  const Read read = ReadAnswer(a, kCountReadSize);
  if (read.ended) {
    *ended = true;
    // Only warnings, before a run that goes on: the run tells this itself.
    if (CheckWarnsOnly()) return value;
    Error(read.line,
          std::string(name) +
              ": the input ends within a test, whose "
              "remaining counts would repeat the last answer",
          "end of input");
    return value;
  }
  const std::string text = LineText(read);
  // The start of an error line, made only for an error: the check runs
  // before every batch run, and nearly every answer is sound.
  const auto what = [&] { return std::string(name) + context + ": "; };
  // What the run takes: ReadPrompt's test of an answer, the parse, the
  // clamps, each the run's own.
  long taken = value;
  if (HoldsAnswerText(read.text.c_str())) ParseCount(read.text.c_str(), &taken);
  const long clamped =
      sampleName == nullptr ? ClampSampleSize(taken) : ClampNonconformances(taken, sample);

  if (read.cut) {
    Error(read.line,
          what() +
              "longer than 6 characters: the read takes 7 and the rest of "
              "the line answers the next prompt",
          text);
  } else if (text.empty()) {
    const std::string fault = CountBoundFault(value, sampleName, sample);
    if (!fault.empty()) {
      Error(read.line,
            what() + "empty, so it keeps " + name + " = " + std::to_string(value) + ", " + fault,
            text);
    }
  } else {
    long long number = 0;
    std::string fault = WholeCountFault(text.data(), text.size(), &number);
    if (fault.empty()) fault = CountBoundFault(number, sampleName, sample);
    if (!fault.empty()) Error(read.line, what() + fault, text);
  }
  return clamped;
}

}  // namespace

bool CheckAnswers(const char* name, const char* text, std::size_t len, bool outputNamed,
                  bool warnings) {
  StartCheck(name, warnings);
  gLoneY = 0;
  static Answers answers;
  Answers& a = answers;
  // A NUL byte is told here, where the check meets it, and not again by the
  // run.
  AttachInText(a.in, text, len, name);
  SkipByteOrderMark(a.in);
  a.ahead = kNothingAhead;
  a.line = 1;

  const Read output = ReadAnswer(a, kOutputNameReadSize);
  if (!output.ended) CheckOutputName(output, outputNamed, warnings);

  ParameterSettings s = {50, 5, 0, 1};
  std::string nsContext;
  for (bool ended = false; !ended;) {
    s.ns = static_cast<std::int32_t>(CheckCount(a, "ns", s.ns, nullptr, 0, nsContext, &ended));
    if (ended) break;
    s.nc = static_cast<std::int32_t>(CheckCount(a, "nc", s.nc, nullptr, 0, "", &ended));
    if (ended) break;
    s.ds = static_cast<std::int32_t>(CheckCount(a, "ds", s.ds, "ns", s.ns, "", &ended));
    if (ended) break;
    s.dc = static_cast<std::int32_t>(CheckCount(a, "dc", s.dc, "nc", s.nc, "", &ended));
    if (ended) break;

    nsContext.clear();
    const Read more = ReadAnswer(a, kContinuationReadSize);
    if (more.ended) break;  // the run ends here as after n
    const char answer = more.text[0];
    if (answer == '\n') continue;
    if (answer == 'n' || answer == 'N') {
      // The run ends and reads no more; the rest of this line must be empty.
      std::string rest;
      for (int c; (c = Take(a)) != kEndOfInput && c != '\n';) {
        rest += static_cast<char>(c);
      }
      if (!rest.empty()) {
        Error(more.line, "continuation answer: not empty, y, Y, n or N alone",
              std::string(1, answer) + rest);
      }
      break;
    }
    if (answer == 'y' || answer == 'Y') {
      if (Peek(a) == '\n') {
        gLoneY = more.line;
        gLoneYText[0] = answer;
      } else {
        nsContext = std::string(", the rest of the line after ") + answer;
      }
      continue;
    }
    Error(more.line,
          "continuation answer: not empty, y, Y, n or N alone: another test "
          "follows and the rest of the line answers its ns",
          std::string(1, answer));
    nsContext = ", the rest of the continuation line";
  }
  return EndCheck() == 0;
}
