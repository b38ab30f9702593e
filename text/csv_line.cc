// The CSV lines, each handed whole to the text layer's records.
#include "text/csv_line.h"

#include <cstring>

#include "text/textio.h"

namespace {

// Whether the CSV file is open: rows go to it only then.
bool gCsvOpen = false;

// The line without the comma after its last field.
std::size_t LineLength(const CsvLine& line) { return line.len > 0 ? line.len - 1 : 0; }

}  // namespace

void AddCsvText(CsvLine& line, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(line.text + line.len, text, n);
  line.len += n;
  EndCsvField(line);
}

void AddCsvQuoted(CsvLine& line, const char* text) {
  if (text[0] == '\0') {
    AddCsvEmpty(line);
    return;
  }
  std::size_t n = std::strlen(text);
  if (n > kMaxCsvLabel) n = kMaxCsvLabel;
  if (std::strpbrk(text, ",\"\r\n") == nullptr) {
    std::memcpy(line.text + line.len, text, n);
    line.len += n;
    EndCsvField(line);
    return;
  }
  line.text[line.len++] = '"';
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '"') line.text[line.len++] = '"';
    line.text[line.len++] = text[i];
  }
  line.text[line.len++] = '"';
  EndCsvField(line);
}

bool OpenCsvFile(const char* name, const CsvLine& header, const char** why) {
  CloseCsvFile();
  if (name == nullptr) {
    OpenStandardOutputRecords();
  } else if (!OpenRecords(name, nullptr, why)) {
    return false;
  }
  BeginCsvFile(header);
  return true;
}

void BeginCsvFile(const CsvLine& header) {
  gCsvOpen = true;
  WriteCsvLine(header);
}

bool CsvFileOpen() { return gCsvOpen; }

void WriteCsvLine(const CsvLine& line) {
  if (gCsvOpen) RecordLine(line.text, LineLength(line));
}

void CloseCsvFile() {
  if (!gCsvOpen) return;
  CloseRecords();
  gCsvOpen = false;
}

void WriteSideCsvLine(const CsvLine& line) { SideRecordLine(line.text, LineLength(line)); }
