// The table's records and their fields, as RFC 4180 has them: fields
// parted by the separator, a field in quotes holding separators, line ends
// and doubled quotes; a record ends at LF, CR LF or a CR on its own outside
// quotes. And Excel's first line "sep=X", which names the separator.
#include <string>

#include "dialogue/table_parts.h"
#include "dialogue/whole_input_check.h"
#include "text/textio.h"

namespace table_parts {
namespace {

// A record's end outside quotes: LF, CR LF or CR.
const int kRecordEnd = kEndOfInput - 1;

// The next byte outside quotes, a line end as kRecordEnd.
int NextOutside(Reader& r) {
  int c = Next(r);
  if (c == '\r') {
    const int next = Next(r);
    if (next != '\n') PutBack(r, next);
    c = '\n';
  }
  if (c != '\n') return c;
  ++r.line;
  return kRecordEnd;
}

void AddByte(Field& field, int c) {
  if (field.text.size() < kFieldRoom) field.text += static_cast<char>(c);
  ++field.length;
}

void Fault(const Reader& r, long line, const std::string& what, const std::string& found) {
  if (!r.quiet) CheckError(line, what, found);
}

// A field begun on line, nothing of it read yet.
void StartField(Field& field, long line) {
  field.text.clear();
  field.length = 0;
  field.line = line;
  field.quoteFault = false;
}

// The quoted part of a field, from after its opening quote to its closing
// one, into field (a quote doubled is one, line ends are counted as lines);
// false when the file ends first: that is told, and the row not checked
// further.
bool ReadQuotedPart(Reader& r, const Header* columns, Record& record, Field& field) {
  const long opened = r.line;
  for (;;) {
    int c = Next(r);
    if (c == kEndOfInput) {
      if (r.stop == kNotStopped && !r.quiet) {
        CheckErrorWithoutText(opened, "column " + ColumnName(columns, record.fields) +
                                          ": a quoted field not closed by the end of the file");
      }
      r.unclosed = true;
      record.fields = 0;  // the row is not checked further
      record.allEmpty = true;
      return false;
    }
    if (c == '"') {
      c = Next(r);
      if (c != '"') {  // the closing quote
        PutBack(r, c);
        return true;
      }
    } else if (c == '\n') {
      ++r.line;
    } else if (c == '\r') {
      const int next = Next(r);
      PutBack(r, next);
      if (next != '\n') ++r.line;
    }
    AddByte(field, c);
  }
}

}  // namespace

// Reads one record, its fields parted by separator; false at the end of
// the file with no record left. An empty line is a record of no field at
// all. With header given, the record is read as the header into it; else as
// a data row of the header columns. Quoting faults are told as they are met;
// the field then runs on to the next separator or line end, as if unquoted.
bool ReadRecord(Reader& r, char separator, const Header* columns, Header* header, Record& record) {
  static Field field;
  record.line = r.line;
  record.fields = 0;
  record.allEmpty = true;
  for (bool& has : record.has) has = false;
  if (header != nullptr) StartHeader(header);
  // The line a field begins on, taken before its first byte is read: an
  // empty field's first byte is the line end that closes it.
  long fieldLine = r.line;
  int c = NextOutside(r);
  if (c == kEndOfInput) return false;
  if (c == kRecordEnd) return true;
  for (;;) {  // a field a round; c is its first byte, or what ends it
    StartField(field, fieldLine);
    if (c == '"') {
      if (!ReadQuotedPart(r, columns, record, field)) return true;
      c = NextOutside(r);
      if (c != separator && c != kRecordEnd && c != kEndOfInput) {
        field.quoteFault = true;
        std::string found = "\"" + field.text.substr(0, 40) + "\"";
        found += static_cast<char>(c);
        Fault(r, field.line,
              "column " + ColumnName(columns, record.fields) + ": text after the closing quote",
              found);
      }
    }
    while (c != separator && c != kRecordEnd && c != kEndOfInput) {
      if (c == '"' && !field.quoteFault) {
        field.quoteFault = true;
        Fault(r, field.line,
              "column " + ColumnName(columns, record.fields) +
                  ": a quote inside a field that does not begin with one",
              field.text + "\"");
      }
      AddByte(field, c);
      c = NextOutside(r);
    }
    if (field.length > 0) record.allEmpty = false;
    if (header != nullptr) {
      TakeHeaderField(field, separator, header);
    } else {
      TakeRowField(field, *columns, record);
    }
    ++record.fields;
    if (c != separator) return true;
    fieldLine = r.line;
    c = NextOutside(r);
  }
}

namespace {

// Whether c may separate the fields, as a "sep=" line gives it: a tab, a
// blank, or an ASCII character that is neither a letter, a digit nor the
// quote.
bool MaySeparate(int c) {
  if (c == '\t' || c == ' ') return true;
  if (c < 0x21 || c > 0x7E || c == '"') return false;
  return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

}  // namespace

// A first line "sep=X" (in any letter case), as Excel writes it: the
// separator in *given and the line read; else nothing read and *given left
// alone. False, with its error line, when the line gives no separator.
bool ReadSeparatorLine(Reader& r, char* given) {
  const Place start = Here(r);
  for (const char* word = "sep="; *word != '\0'; ++word) {
    const int c = Next(r);
    if (c == kEndOfInput || Lower(static_cast<char>(c)) != *word) {
      GoTo(r, start);
      return true;
    }
  }
  const int c = NextOutside(r);
  const int end = c == kRecordEnd || c == kEndOfInput ? c : NextOutside(r);
  if (!MaySeparate(c) || (end != kRecordEnd && end != kEndOfInput)) {
    if (r.stop != kNotStopped) return true;  // told as what stopped the reading
    std::string found = "sep=";
    if (c >= 0) found += static_cast<char>(c);
    if (end >= 0) found += static_cast<char>(end);
    CheckError(1, "sep=: not one character to separate the fields", found);
    return false;
  }
  *given = static_cast<char>(c);
  return true;
}

}  // namespace table_parts
