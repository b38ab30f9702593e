// Parameter entry and the one read rule behind every answer.
#ifndef BIASCHK_DIALOGUE_PARAMETER_ENTRY_H_
#define BIASCHK_DIALOGUE_PARAMETER_ENTRY_H_

#include "biastest/report.h"
#include "biastest/sample_size.h"

struct InFile;

// Every answer is read into this one buffer. A read that finds the end of the
// input stores nothing and leaves the old text in place.
constexpr int kLineBufferSize = 256;
extern char LineBuffer[kLineBufferSize];

// Read sizes: a read takes at most size - 1 characters.
constexpr int kOutputNameReadSize = 13;
constexpr int kCountReadSize = 8;
constexpr int kContinuationReadSize = 2;

// The clamps of the counts: a sample size below 1 becomes 1, above the
// maximum the maximum; nonconformances above the sample size of the same
// test become that size, then below 0 become 0.
long ClampSampleSize(long value);
long ClampNonconformances(long value, long sampleSize);

// White space as answers know it: blank, tab, LF, CR, VT, FF.
bool IsWhiteSpace(char c);

// Empties the LineBuffer, as at the start of a run.
void ClearLineBuffer();

// Whether the LineBuffer holds an answer: its first character is not NUL, CR
// or LF. HoldsAnswerText: the same test of a text read by the same rule.
bool HoldsAnswer();
bool HoldsAnswerText(const char* text);

// One read of at most size - 1 characters, ending after a newline (which is
// kept); the rest of a longer line stays for the next read. True when the
// LineBuffer then holds an answer.
bool ReadPrompt(InFile& infile, int size);

// Whether the last ReadPrompt met the end of the input before storing any
// character.
bool LastReadFoundEnd();

// Reads one whole line into the LineBuffer without its line end, at most 255
// characters kept and the rest of the line dropped.
void ReadWholeLine(InFile& infile);

// Parses a count from the start of text: white space, an optional sign,
// decimal digits. False, and value untouched, when no digit comes.
bool ParseCount(const char* text, long* value);

// The four count prompts of one test, each with its clamps and echo line.
// Returns how many counts were answered, in the order ns, nc, ds, dc: all
// kCountsOfATest, or fewer when the input ended first (the prompts stop at
// the one whose read met the end, without its echo line). A count without
// an answer keeps its value.
constexpr int kCountsOfATest = 4;
int EnterParameters(InFile& infile, ParameterSettings& settings);

// The tests that the input in memory shows to follow a test of counts
// current, up to most of them, into coming: as many as follow in the plain
// form, each an empty continuation answer and then its four count lines,
// every one empty (the count kept) or up to six digits, each taken with the
// clamps of its prompt. What parameter entry will read is what decides; this
// is a look ahead for the thresholds' searches, no more.
int ComingTests(const InFile& infile, const ParameterSettings& current, ParameterSettings* coming,
                int most);

#endif  // BIASCHK_DIALOGUE_PARAMETER_ENTRY_H_
