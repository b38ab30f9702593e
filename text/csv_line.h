// A CSV line (RFC 4180) built field by field, and the CSV file it goes to:
// the one writer of every CSV the program writes (a run's tests, a table's
// plans and a plan's curve).
//
// A line is built in fixed room, each field written with the comma after it
// and the line written without the last one, in one record of the text
// layer's records file: a row is in the file whole or not at all (a failed
// write cuts the file back to its last whole row), and it ends in CR LF on
// every platform. A field is a name or a word as it is, a number (a real
// number in the shortest text that reads back to the same double, a count
// as an integer), nothing, or a text given with the data (a label), quoted
// when it holds a comma, a quote or a line end, its quotes doubled.
#ifndef BIASCHK_TEXT_CSV_LINE_H_
#define BIASCHK_TEXT_CSV_LINE_H_

#include <cstddef>
#include <cstdint>

#include "text/shortest_digits.h"

// The longest text field (a label): what is beyond is not written.
constexpr std::size_t kMaxCsvLabel = 1024;

// The room of a field but the label: a name, a word or a number in shortest
// form, which takes kShortestTextMax (24) characters and kShortestTextRoom
// (32) of room to be written in, and its comma. A line holds at most
// kCsvFieldsRoom / kCsvFieldRoom such fields and one label, quoted with
// every character a quote (2 kMaxCsvLabel + 2); a writer of a line checks
// its count of columns against it.
constexpr std::size_t kCsvFieldRoom = kShortestTextRoom + 1;
constexpr std::size_t kCsvFieldsRoom = 2048;
constexpr std::size_t kCsvMostFields = kCsvFieldsRoom / kCsvFieldRoom;

// Only the length starts set: the text is written before it is read, and
// clearing its 4 KB would cost some hundreds of instructions a row.
struct CsvLine {
  char text[kCsvFieldsRoom + 2 * kMaxCsvLabel + 2];
  std::size_t len = 0;
};

// A name or a word, as it is: less than kCsvFieldRoom characters, none of
// them a comma, a quote or a line end.
void AddCsvText(CsvLine& line, const char* text);

// The comma after a field written in place at line.text + line.len, its
// length added to line.len.
inline void EndCsvField(CsvLine& line) { line.text[line.len++] = ','; }

// A field left empty.
inline void AddCsvEmpty(CsvLine& line) { EndCsvField(line); }

// A text given with the data, at most kMaxCsvLabel characters of it: as it
// is, or quoted when it holds a comma, a quote or a line end; empty when it
// is "".
void AddCsvQuoted(CsvLine& line, const char* text);

// A real number in the shortest text that reads back to the same double
// (std::to_chars's), and a count as an integer. Inline, as the tests' CSV
// writes some thirty of them a row.
inline void AddCsvNumber(CsvLine& line, double value) {
  line.len += ShortestText(line.text + line.len, value);
  EndCsvField(line);
}

inline void AddCsvCount(CsvLine& line, std::int64_t value) {
  line.len += IntegerText(line.text + line.len, value);
  EndCsvField(line);
}

// The CSV file: the text layer's records file, named (created or emptied,
// as OpenRecords has it) or standard output for a null name, with header
// as its first line; false when the file cannot be had, *why then telling
// what stands in the way. One CSV file at a time. No output rule is asked:
// a run opens its CSV with its other files (OpenNamedOutputs), under its rule,
// and begins it with BeginCsvFile; this open is for a CSV on its own.
bool OpenCsvFile(const char* name, const CsvLine& header, const char** why = nullptr);

// The header line of the CSV file in the records the text layer has open
// already (had with the run's other files, or standard output).
void BeginCsvFile(const CsvLine& header);

// Whether the CSV file is open (a line written now goes to it).
bool CsvFileOpen();

// A line of the CSV file; nothing when none is open.
void WriteCsvLine(const CsvLine& line);

void CloseCsvFile();

// A line of the side CSV file beside the first (a plan's curve), the text
// layer's side records, had with the run's other files.
void WriteSideCsvLine(const CsvLine& line);

#endif  // BIASCHK_TEXT_CSV_LINE_H_
