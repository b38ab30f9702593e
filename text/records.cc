// The CSV records, in a file or on standard output, and the side records
// beside them: written out in whole records, cut back to the last whole
// record when a write fails; and whether the run's records are what it was
// asked for.
#include <string>

#include "platform/platform.h"
#include "text/shown.h"
#include "text/textio.h"
#include "text/textio_parts.h"

bool OpenRecords(const char* name, OutputRule rule, const char** why) {
  DropStandardOutput(gRecords);
  const char* reason = nullptr;
  if (OpenFileStream(gRecords, name, rule, &reason)) return true;
  if (why != nullptr) *why = reason;
  return false;
}

void OpenStandardOutputRecords() {
  CloseRecords();
  gRecords.fd = kStandardOutputStream;
  gRecords.name = "standard output";
  gRecords.broken = false;
  gRecords.len = 0;
  gRecords.records = 0;
  gRecords.committed = 0;
  gBorrowed = &gRecords;
  gBorrowedOnTerminal = IsConsole(kStandardOutputStream);
}

namespace {

void AddRecord(OutFile& records, const char* text, std::size_t len) {
  if (records.fd < 0 || records.broken) return;
  // Records on standard output that is a terminal are shown, not kept: a
  // label's controls are written out there as on the console.
  std::string shown;
  if (&records == gBorrowed && gBorrowedOnTerminal) {
    shown = ShownText(text, len);
    text = shown.data();
    len = shown.size();
  }
  // Records gather in the buffer and go out in whole records: before the
  // program waits for input, when the buffer is full and at every end.
  if (records.len + len + 2 > sizeof records.buf ||
      records.records == sizeof records.recordEnds / sizeof records.recordEnds[0]) {
    Flush(records);
  }
  AppendBytes(records, text, len);
  AppendBytes(records, "\r\n", 2);
  if (records.len > 0) records.recordEnds[records.records++] = records.len;
}

}  // namespace

// A record is added whole before a break or an end signal is taken up, so
// that an end there still finds it in the file.
void RecordLine(const char* text, std::size_t len) {
  AddRecord(gRecords, text, len);
  TakeUpInterruption();
}

void SideRecordLine(const char* text, std::size_t len) {
  AddRecord(gSideRecords, text, len);
  TakeUpInterruption();
}

void CloseSideRecords() { CloseFileStream(gSideRecords); }

void CloseRecords() { CloseFileStream(gRecords); }

void MarkRecordsIncomplete() { gIncomplete = true; }

bool RecordsIncomplete() { return gIncomplete; }
