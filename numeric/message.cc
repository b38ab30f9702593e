// The one way out of the numerical routines: their console messages.
#include <cstdio>

#include "numeric/numeric.h"

namespace {

void WriteToStdout(const char* text) { std::fputs(text, stdout); }

NumericMessageSink gSink = WriteToStdout;
unsigned long gMessageCount = 0;

}  // namespace

void SetNumericMessageSink(NumericMessageSink sink) {
  gSink = sink != nullptr ? sink : WriteToStdout;
}

void NumericMessage(const char* text) {
  ++gMessageCount;
  gSink(text);
}

unsigned long NumericMessageCount() { return gMessageCount; }
