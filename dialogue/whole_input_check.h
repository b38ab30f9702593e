// The error lines of the checks that read a whole input before a run (a
// table of tests, a batch file under --strict): one line each on standard
// error, "FILE:LINE: what is wrong (the text found)", the first kShownErrors
// of them, then one line with the count of the rest.
#ifndef BIASCHK_DIALOGUE_WHOLE_INPUT_CHECK_H_
#define BIASCHK_DIALOGUE_WHOLE_INPUT_CHECK_H_

#include <cstddef>
#include <string>

constexpr long kShownErrors = 50;

// The characters of a found text that an error line shows: enough to tell
// it, however long the field was.
constexpr std::size_t kShownText = 40;

// The most an input read whole before its run may hold (a table of tests, a
// batch file under --strict): a larger one is refused, not taken into memory.
constexpr std::size_t kMaxWholeInput = 64u << 20;

// A check of the named input begins; no error so far. A check that only
// warns tells each line as "FILE:LINE: warning: ...", and its count of the
// rest as warnings.
void StartCheck(const char* file, bool warnings = false);

// Whether the check under way only warns.
bool CheckWarnsOnly();

// One error at line. found, len bytes, is the text as it stands in the
// input: shown in parentheses, its control characters written as \r, \n,
// \t or \xHH, and cut short after a few dozen characters.
void CheckError(long line, const std::string& what, const char* found, std::size_t len);
void CheckError(long line, const std::string& what, const std::string& found);

// An error where the input has no text to show (a field that is missing,
// the end of the input).
void CheckErrorWithoutText(long line, const std::string& what);

// The blanks (space, tab) around the field text[*start .. *end): *start
// moved past those before it, *end back before those after it.
void TrimBlanks(const char* text, std::size_t* start, std::size_t* end);

// A count as the checks take it: blanks (space, tab) around it allowed, then
// decimal digits only, no sign. "" when it is one, with its value in *value
// (held at one past 2000000000 when it is larger); else what is wrong.
std::string WholeCountFault(const char* text, std::size_t len, long long* value);

// What is wrong with a count's value, "" when nothing: a sample size
// (sampleName null) lies from 1 to 2000000000, nonconformances from 0 to
// the sample size of the same test (sampleName = sample).
std::string CountBoundFault(long long value, const char* sampleName, long long sample);

// Ends the check with the line for the errors not shown; returns how many
// errors there were in all.
long EndCheck();

#endif  // BIASCHK_DIALOGUE_WHOLE_INPUT_CHECK_H_
