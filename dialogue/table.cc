// The table of tests: an RFC 4180 reader over the file's bytes, and the
// checks of the header and of every row.
//
// Read byte by byte as the file stands: no text-file reading of CR LF or
// Ctrl-Z, since a quoted label keeps its line ends as given and a Ctrl-Z
// is a character like any other. A record ends at LF or CR LF outside
// quotes; a CR on its own is an ordinary character.
#include "dialogue/table.h"

#include "biastest/csv.h"
#include "dialogue/check.h"
#include "dialogue/files.h"
#include "text/textio.h"

namespace {

// What a column of the table is for.
enum Role { kNs, kNc, kDs, kDc, kLabel, kOther };
const char* const kRoleNames[] = {"ns", "nc", "ds", "dc", "label"};
const int kCounts = 4;

// A field is kept up to one character past the longest label, which is
// enough to tell every fault of a count or a label; its length counts on.
const std::size_t kFieldRoom = kMaxCsvLabel + 1;

struct Field {
  std::string text;     // at most kFieldRoom characters of it
  std::size_t length;   // the whole field's length
  long line;            // where it begins
  bool hasNul;
  bool quoteFault;      // told already: its text is not checked further
};

// The file's bytes, with up to three read ahead and put back.
struct Reader {
  InFile in;
  int ahead[3];
  int aheadCount;
  long line;      // of the next byte
  bool unclosed;  // a quoted field ran to the end of the file
};

// A record's end outside quotes: LF or CR LF.
const int kRecordEnd = kEndOfInput - 1;

int Next(Reader& r) {
  if (r.aheadCount > 0) return r.ahead[--r.aheadCount];
  return GetByte(r.in);
}

// The end of the input stays the end, so it is never put back.
void PutBack(Reader& r, int c) {
  if (c != kEndOfInput) r.ahead[r.aheadCount++] = c;
}

// The next byte outside quotes, a line end as kRecordEnd.
int NextOutside(Reader& r) {
  int c = Next(r);
  if (c == '\r') {
    int next = Next(r);
    if (next != '\n') {
      PutBack(r, next);
      return c;
    }
    c = next;
  }
  if (c != '\n') return c;
  ++r.line;
  return kRecordEnd;
}

void AddByte(Field& field, int c) {
  if (field.text.size() < kFieldRoom) field.text += static_cast<char>(c);
  if (c == '\0') field.hasNul = true;
  ++field.length;
}

// The name a column goes by in an error line: its role's name, or its
// place in the row (from 1).
std::string ColumnName(const std::vector<Role>& roles, std::size_t index) {
  if (index < roles.size() && roles[index] != kOther) {
    return kRoleNames[roles[index]];
  }
  return std::to_string(index + 1);
}

// Reads one record into fields (emptied first); false at the end of the
// file with no record left. An empty line is a record of no field at all.
// Quoting faults are told as they are met; the field then runs on to the
// next comma or line end, as if unquoted.
bool ReadRecord(Reader& r, const std::vector<Role>& roles,
                std::vector<Field>& fields, long* recordLine) {
  fields.clear();
  *recordLine = r.line;
  int c = NextOutside(r);
  if (c == kEndOfInput) return false;
  if (c == kRecordEnd) return true;
  for (;;) {  // a field a round; c is its first byte, or what ends it
    fields.push_back(Field{std::string(), 0, r.line, false, false});
    Field& field = fields.back();
    const std::string column = "column " + ColumnName(roles, fields.size() - 1);
    bool fault = false;
    if (c == '"') {
      const long opened = r.line;
      for (;;) {
        c = Next(r);
        if (c == kEndOfInput) {
          CheckErrorWithoutText(
              opened, column + ": a quoted field not closed by the end of the file");
          r.unclosed = true;
          fields.clear();  // the row is not checked further
          return true;
        }
        if (c == '"') {
          c = Next(r);
          if (c != '"') {  // the closing quote
            PutBack(r, c);
            break;
          }
        }
        if (c == '\n') ++r.line;
        AddByte(field, c);
      }
      c = NextOutside(r);
      if (c != ',' && c != kRecordEnd && c != kEndOfInput) {
        fault = true;
        field.quoteFault = true;
        std::string found = "\"" + field.text.substr(0, 40) + "\"";
        found += static_cast<char>(c);
        CheckError(field.line, column + ": text after the closing quote", found);
      }
    }
    while (c != ',' && c != kRecordEnd && c != kEndOfInput) {
      if (c == '"' && !fault) {
        fault = true;
        field.quoteFault = true;
        CheckError(field.line,
                   column + ": a quote inside a field that does not begin with one",
                   field.text + "\"");
      }
      AddByte(field, c);
      c = NextOutside(r);
    }
    if (c != ',') return true;
    c = NextOutside(r);
  }
}

// A header name in the letter case and blanks that the checks compare by.
std::string Folded(const std::string& name) {
  std::size_t start = 0, end = name.size();
  while (start < end && (name[start] == ' ' || name[start] == '\t')) ++start;
  while (end > start && (name[end - 1] == ' ' || name[end - 1] == '\t')) --end;
  std::string folded = name.substr(start, end - start);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The header: each column's role, and an error for each role named twice
// or a required one missing. False when the rows cannot be read by it.
bool ReadHeader(const std::vector<Field>& fields, long line,
                std::vector<Role>* roles) {
  roles->assign(fields.size(), kOther);
  int found[kOther] = {};
  bool ok = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = Folded(fields[i].text);
    for (int role = 0; role < kOther; ++role) {
      if (name != kRoleNames[role]) continue;
      if (found[role]++ > 0) {
        CheckError(line, std::string("column ") + kRoleNames[role] +
                             ": named twice in the header",
                   fields[i].text);
        ok = false;
      }
      (*roles)[i] = static_cast<Role>(role);
    }
  }
  std::string header;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) header += ',';
    header += fields[i].text;
  }
  for (int role = 0; role < kCounts; ++role) {
    if (found[role] == 0) {
      CheckError(line, std::string("column ") + kRoleNames[role] +
                           ": missing from the header",
                 header);
      ok = false;
    }
  }
  return ok;
}

// The checks of one data row; adds its test to the table when it passes.
void CheckRow(const std::vector<Field>& fields, const std::vector<Role>& roles,
              long line, TestTable* table) {
  if (fields.size() < roles.size()) {
    CheckErrorWithoutText(
        line, "column " + ColumnName(roles, fields.size()) +
                  ": missing: the row has " + std::to_string(fields.size()) +
                  (fields.size() == 1 ? " field" : " fields") +
                  ", the header " + std::to_string(roles.size()));
    return;
  }
  if (fields.size() > roles.size()) {
    const Field& extra = fields[roles.size()];
    CheckError(extra.line,
               "column " + std::to_string(roles.size() + 1) +
                   ": a field beyond the header's " +
                   std::to_string(roles.size()) + " columns",
               extra.text.data(), extra.text.size());
    return;
  }
  long long counts[kCounts] = {};
  bool valid[kCounts] = {};
  const Field* byRole[kOther] = {};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (roles[i] != kOther) byRole[roles[i]] = &fields[i];
  }
  bool ok = true;
  for (int role = 0; role < kCounts; ++role) {
    const Field& field = *byRole[role];
    if (field.quoteFault) {
      ok = false;
      continue;
    }
    const std::string column = std::string("column ") + kRoleNames[role] + ": ";
    std::string fault =
        field.hasNul ? "not a whole number"
                     : WholeCountFault(field.text.data(), field.text.size(),
                                       &counts[role]);
    if (fault.empty()) {
      // ds within the ns of its row, dc within its nc: told only when that
      // sample size is itself a count.
      const int sample = role == kDs ? kNs : role == kDc ? kNc : -1;
      if (sample < 0) {
        fault = CountBoundFault(counts[role], nullptr, 0);
      } else if (valid[sample]) {
        fault = CountBoundFault(counts[role], kRoleNames[sample], counts[sample]);
      }
    }
    if (!fault.empty()) {
      CheckError(field.line, column + fault, field.text.data(),
                 field.length < field.text.size() ? field.length
                                                  : field.text.size());
      ok = false;
      continue;
    }
    valid[role] = true;
  }
  const Field* label = byRole[kLabel];
  if (label != nullptr && label->quoteFault) {
    ok = false;
  } else if (label != nullptr && label->length > kMaxCsvLabel) {
    CheckError(label->line,
               "column label: longer than " + std::to_string(kMaxCsvLabel) +
                   " characters",
               label->text);
    ok = false;
  } else if (label != nullptr && label->hasNul) {
    CheckError(label->line, "column label: holds a NUL character", label->text);
    ok = false;
  }
  if (!ok) return;
  TableTest test;
  test.settings.ns = static_cast<std::int32_t>(counts[kNs]);
  test.settings.nc = static_cast<std::int32_t>(counts[kNc]);
  test.settings.ds = static_cast<std::int32_t>(counts[kDs]);
  test.settings.dc = static_cast<std::int32_t>(counts[kDc]);
  test.label = table->labels.size();
  if (label != nullptr) table->labels += label->text;
  table->labels += '\0';
  table->tests.push_back(test);
}

}  // namespace

bool ReadTestTable(const char* name, int stream, TestTable* table) {
  table->tests.clear();
  table->labels.clear();
  StartCheck(name);
  static Reader reader;
  Reader& r = reader;
  AttachInFile(r.in, stream);
  r.aheadCount = 0;
  r.line = 1;
  r.unclosed = false;
  // A UTF-8 byte-order mark at the start is no part of the first field.
  const int b0 = Next(r);
  const int b1 = b0 == 0xEF ? Next(r) : kEndOfInput;
  const int b2 = b1 == 0xBB ? Next(r) : kEndOfInput;
  if (b2 != 0xBF) {
    PutBack(r, b2);
    PutBack(r, b1);
    PutBack(r, b0);
  }

  std::vector<Role> roles;
  std::vector<Field> fields;
  long line = 0;
  bool haveHeader = false;
  long headerLine = 1;
  bool headerOk = false;
  long rows = 0;
  while (ReadRecord(r, haveHeader ? roles : std::vector<Role>(), fields,
                    &line)) {
    if (fields.empty()) continue;  // an empty row
    if (!haveHeader) {
      haveHeader = true;
      headerLine = line;
      headerOk = ReadHeader(fields, line, &roles);
      if (!headerOk) break;  // rows cannot be read without their columns
      continue;
    }
    ++rows;
    CheckRow(fields, roles, line, table);
  }
  if (!haveHeader && !r.unclosed) {
    CheckErrorWithoutText(1, "no header row: the file holds no row at all");
  } else if (headerOk && rows == 0 && !r.unclosed) {
    CheckErrorWithoutText(headerLine,
                          "no test: the header is followed by no data row");
  }
  return EndCheck() == 0;
}

std::string TableOutputName(const char* path) {
  std::string name = WithoutFolder(path);
  // The last extension: from the last dot that is not the name's first
  // character (a name like ".lots" has none).
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".out";
}
