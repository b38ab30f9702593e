// The table of tests: an RFC 4180 reader over the file's bytes, and the
// checks of the header and of every row.
//
// Read byte by byte as the file stands: no text-file reading of CR LF or
// Ctrl-Z, since a quoted label keeps its line ends as given and a Ctrl-Z
// is a character like any other. A record ends at LF, CR LF or a CR on its
// own outside quotes.
//
// The header is read once with each separator, so its bytes are kept until
// the separator is settled. After it nothing is kept of a row but what its
// checks need, the fields of the five roles and the first field past the
// header's columns, so that the memory a table takes is its tests', however
// many fields a row has.
//
// A table of plans is read by the same rules, with the columns of a plan.
//
// Spreadsheets save "CSV" in the code page of the system they run on, which
// in Western Europe and the Americas is Windows-1252: a file that is not
// UTF-8 is such a file far more often than anything else. So the bytes are
// read as UTF-8 until one is not, and from there on as Windows-1252, each
// turned into its UTF-8 character (the five bytes that code page leaves
// undefined into U+FFFD, never into the C1 controls of the same number),
// with one warning line. The rows are checked on the UTF-8 text, so that a
// label's length and the text an error line shows are those of the output.
#include "dialogue/table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "biastest/csv.h"
#include "dialogue/files.h"
#include "dialogue/planfields.h"
#include "dialogue/whole_input_check.h"
#include "platform/platform.h"
#include "text/shortest_digits.h"
#include "text/textio.h"

namespace {

// What a column of the table is for. A table of tests takes ns to label, a
// table of plans ns, ds, label and ratio to max_nc; the other names are no
// column of its own (ignored, as any other column).
enum Role : unsigned char { kNs, kNc, kDs, kDc, kLabel, kRatio, kRate, kPower, kMaxNc, kOther };
const char* const kRoleNames[] = {"ns",    "nc",   "ds",    "dc",    "label",
                                  "ratio", "rate", "power", "max_nc"};
const int kCounts = 4;

// Whether the table being read is one of plans.
bool gPlans = false;

// The name of the label column, blanks around it taken off, as --label
// gives it (the role kLabel).
std::string gLabelColumn = kDefaultLabelColumn;

// A role's name in the header and in error lines.
const char* RoleName(int role) { return role == kLabel ? gLabelColumn.c_str() : kRoleNames[role]; }

bool RoleOfTable(int role) {
  if (gPlans) return role != kNc && role != kDc;
  return role <= kLabel;
}

// The columns a header is read by when its separator is chosen: the four
// counts of a test; ns, ds and the ratio or rate of a plan.
bool RoleToFind(int role) {
  if (gPlans) return role == kNs || role == kDs || role == kRatio || role == kRate;
  return role < kCounts;
}

// A plan row's columns in the order their checks need them, with the field
// each one is.
const Role kPlanRoles[] = {kNs, kDs, kRatio, kRate, kPower, kMaxNc};
const PlanField kPlanRoleFields[] = {kPlanNs,   kPlanDs,    kPlanRatio,
                                     kPlanRate, kPlanPower, kPlanMaxNc};

// A field is kept up to one character past the longest label, which is
// enough to tell every fault of a count or a label; its length counts on.
const std::size_t kFieldRoom = kMaxCsvLabel + 1;

// The header as an error line shows it: its first bytes, more than the
// line's cut takes.
const std::size_t kHeaderRoom = 1024;

// The separators a header is read with, the first preferred.
const char kSeparators[] = {',', ';', '\t'};
const int kSeparatorCount = 3;

// Why the reading stopped before the end of the file.
enum Stop { kNotStopped, kNulByte, kTooLarge };

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 where the code page
// has none (0x81, 0x8D, 0x8F, 0x90, 0x9D). From 0xA0 on each byte is the
// character of its own number.
const std::uint16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
                                        0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D,
                                        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                        0x0153, 0,      0x017E, 0x0178};

// What an undefined byte of the code page stands for: the replacement
// character, shown as it is, which no terminal takes for a control.
const std::uint16_t kReplacement = 0xFFFD;

struct Field {
  std::string text;  // at most kFieldRoom characters of it
  std::size_t length;  // the whole field's length
  long line;  // where it begins
  bool quoteFault;  // told already: its text is not checked further
};

// Bytes read ahead and kept, in memory got by realloc: a large block grows
// where it lies, so that the header's bytes take no more than their own
// room, not a copy of them besides.
struct Kept {
  char* bytes;
  std::size_t size;
  std::size_t room;
};

void Keep(Kept& kept, char c) {
  if (kept.size == kept.room) {
    const std::size_t room = kept.room < 4096 ? 4096 : 2 * kept.room;
    void* bytes = std::realloc(kept.bytes, room);
    if (bytes == nullptr) throw std::bad_alloc();
    kept.bytes = static_cast<char*>(bytes);
    kept.room = room;
  }
  kept.bytes[kept.size++] = c;
}

void Release(Kept& kept) {
  std::free(kept.bytes);
  kept = Kept{nullptr, 0, 0};
}

// The file's bytes. Those of the header are kept while it is read with one
// separator after another; a byte looked at ahead is put back.
struct Reader {
  InFile in;
  std::size_t fileBytes;  // read from the file so far
  const char* name;  // of the file, for the warning line
  // The bytes of the file as UTF-8: the first bytes, looked at for a
  // byte-order mark, to be read again; those turned into UTF-8 and not
  // taken yet; whether the file has been seen not to be UTF-8; and the line
  // of the next byte of the file, counted as the records count lines.
  unsigned char raw[4];
  int rawPos, rawCount;
  unsigned char decoded[16];
  int decodedPos, decodedCount;
  bool windows1252;
  long fileLine;
  bool afterCr;
  Kept kept;  // bytes read from the file to be read (again)
  std::size_t keptPos;  // the next of them
  bool keeping;  // what is read from the file is kept too
  int ahead[1];
  int aheadCount;
  long line;  // of the next byte
  bool unclosed;  // a quoted field ran to the end of the file
  bool quiet;  // faults are not told: a trial reading of the header
  Stop stop;  // the file ends here for the reading
};

// A place in the kept bytes, to read on from there.
struct Place {
  std::size_t pos;
  long line;
};

// A record's end outside quotes: LF, CR LF or CR.
const int kRecordEnd = kEndOfInput - 1;

// The next byte of the file, or kEndOfInput past its end or past the most
// a table may hold.
int FileByte(Reader& r) {
  if (r.stop != kNotStopped) return kEndOfInput;
  const int c = GetByte(r.in);
  if (c == kEndOfInput) return c;
  if (++r.fileBytes > kMaxWholeInput) {
    r.stop = kTooLarge;
    return kEndOfInput;
  }
  return c;
}

// The next byte of the file as it stands, the first bytes read again; the
// file's line counted on.
int RawByte(Reader& r) {
  const int c = r.rawPos < r.rawCount ? r.raw[r.rawPos++] : FileByte(r);
  if (c == '\r' || (c == '\n' && !r.afterCr)) ++r.fileLine;
  r.afterCr = c == '\r';
  return c;
}

void PutDecoded(Reader& r, std::uint32_t c) {
  unsigned char* out = r.decoded + r.decodedCount;
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  r.decodedCount = static_cast<int>(out - r.decoded);
}

// A byte of Windows-1252 as its UTF-8 character.
void PutWindows1252(Reader& r, int c) {
  if (c < 0x80 || c >= 0xA0) {
    PutDecoded(r, static_cast<std::uint32_t>(c));
  } else {
    const std::uint16_t character = kWindows1252[c - 0x80];
    PutDecoded(r, character != 0 ? character : kReplacement);
  }
}

// The one warning of a table that is not UTF-8, at the line of its first
// byte that is not.
void WarnWindows1252(const Reader& r, long line, int c) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string number = std::to_string(line);
  const char shown[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF], '\0'};
  ErrorMessage({r.name, ":", number.c_str(),
                ": warning: not UTF-8: the table is read as Windows-1252 (", shown, ")"});
}

// The next byte of the file's text in UTF-8: a UTF-8 character is taken as
// it stands (well formed: no overlong form, no surrogate, nothing past
// U+10FFFF); at the first byte that does not begin one, or the first that
// ends one too soon, the file is taken for Windows-1252, the bytes looked at
// and all that follow each a character of it.
int TextByte(Reader& r) {
  if (r.decodedPos < r.decodedCount) return r.decoded[r.decodedPos++];
  r.decodedPos = r.decodedCount = 0;
  const int c = RawByte(r);
  if (c == kEndOfInput || c < 0x80) return c;
  if (r.windows1252) {
    PutWindows1252(r, c);
    return r.decoded[r.decodedPos++];
  }
  // The bytes that follow the first, and the range of the second.
  int follow = -1;
  int low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    follow = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    follow = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    follow = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  const long line = r.fileLine;
  unsigned char bytes[4] = {static_cast<unsigned char>(c)};
  int count = 1;
  bool good = follow > 0;
  for (int i = 0; good && i < follow; ++i) {
    const int next = RawByte(r);
    if (next == kEndOfInput) {
      good = false;
      break;
    }
    bytes[count++] = static_cast<unsigned char>(next);
    good = next >= (i == 0 ? low : 0x80) && next <= (i == 0 ? high : 0xBF);
  }
  if (good) {
    std::memcpy(r.decoded, bytes, static_cast<std::size_t>(count));
    r.decodedCount = count;
  } else {
    r.windows1252 = true;
    WarnWindows1252(r, line, c);
    for (int i = 0; i < count; ++i) PutWindows1252(r, bytes[i]);
  }
  return r.decoded[r.decodedPos++];
}

// A NUL byte ends the reading: the file is no text.
int Next(Reader& r) {
  if (r.aheadCount > 0) return r.ahead[--r.aheadCount];
  if (r.stop != kNotStopped) return kEndOfInput;
  int c;
  if (r.keptPos < r.kept.size) {
    c = static_cast<unsigned char>(r.kept.bytes[r.keptPos++]);
    if (!r.keeping && r.keptPos == r.kept.size) {
      Release(r.kept);
      r.keptPos = 0;
    }
  } else {
    c = TextByte(r);
    if (c == kEndOfInput) return c;
    if (r.keeping) {
      Keep(r.kept, static_cast<char>(c));
      ++r.keptPos;
    }
  }
  if (c == '\0') {
    r.stop = kNulByte;
    return kEndOfInput;
  }
  return c;
}

// The end of the input stays the end, so it is never put back.
void PutBack(Reader& r, int c) {
  if (c != kEndOfInput) r.ahead[r.aheadCount++] = c;
}

// While the bytes are kept, a byte put back is the last one kept.
Place Here(const Reader& r) {
  return Place{r.keptPos - static_cast<std::size_t>(r.aheadCount), r.line};
}

void GoTo(Reader& r, const Place& place) {
  r.keptPos = place.pos;
  r.line = place.line;
  r.aheadCount = 0;
  r.unclosed = false;
}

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

// The header as read: its columns, where each role is, and what its error
// lines show. Only the columns of a role are kept, so that a header of many
// columns takes no memory for them.
struct Header {
  std::size_t columns;
  int found[kOther];
  std::size_t at[kOther];  // the column (from 0) of each role found
  std::string shown;  // the names joined by the separator, kHeaderRoom at most
  // The names of a role named before: the first kShownErrors of them (no
  // later one is shown), and how many in all.
  std::vector<std::string> twice;
  std::vector<Role> twiceRoles;
  long twiceCount;
};

// What is kept of a record: for a data row the fields of the header's
// roles, and the first field past its columns.
struct Record {
  long line;
  std::size_t fields;
  bool allEmpty;  // no field holds a character (an empty line too)
  Field byRole[kOther];
  bool has[kOther];
  Field extra;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A header name's role: its name in any letter case (of the letters A to
// Z), blanks around it.
Role RoleOf(const std::string& name) {
  std::size_t start = 0, end = name.size();
  TrimBlanks(name.data(), &start, &end);
  for (int role = 0; role < kOther; ++role) {
    if (!RoleOfTable(role)) continue;
    const char* wanted = RoleName(role);
    std::size_t i = start;
    for (; i < end && *wanted != '\0'; ++i, ++wanted) {
      if (Lower(name[i]) != Lower(*wanted)) break;
    }
    if (i == end && *wanted == '\0') return static_cast<Role>(role);
  }
  return kOther;
}

// The role of a column (from 0); kOther past the header's columns too.
Role RoleAt(const Header& header, std::size_t index) {
  for (int role = 0; role < kOther; ++role) {
    if (header.found[role] > 0 && header.at[role] == index) {
      return static_cast<Role>(role);
    }
  }
  return kOther;
}

// The name a column goes by in an error line: its role's name, or its
// place in the row (from 1). The header's own columns go by their place.
std::string ColumnName(const Header* header, std::size_t index) {
  const Role role = header != nullptr ? RoleAt(*header, index) : kOther;
  if (role != kOther) return RoleName(role);
  return std::to_string(index + 1);
}

void StartHeader(Header* header) {
  header->columns = 0;
  for (int& found : header->found) found = 0;
  header->shown.clear();
  header->twice.clear();
  header->twiceRoles.clear();
  header->twiceCount = 0;
}

void TakeHeaderField(const Field& field, char separator, Header* header) {
  const Role role = RoleOf(field.text);
  if (header->columns > 0 && header->shown.size() < kHeaderRoom) {
    header->shown += separator;
  }
  if (header->shown.size() < kHeaderRoom) {
    header->shown.append(field.text, 0, kHeaderRoom - header->shown.size());
  }
  const std::size_t index = header->columns++;
  if (role == kOther) return;
  header->at[role] = index;
  if (header->found[role]++ == 0) return;
  if (header->twice.size() < static_cast<std::size_t>(kShownErrors)) {
    header->twice.push_back(field.text);
    header->twiceRoles.push_back(role);
  }
  ++header->twiceCount;
}

void TakeRowField(const Field& field, const Header& columns, Record& record) {
  const std::size_t index = record.fields;
  const Role role = RoleAt(columns, index);
  if (role != kOther) {
    record.byRole[role] = field;
    record.has[role] = true;
  } else if (index == columns.columns) {
    record.extra = field;
  }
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

// How many of the columns it needs the header names.
int CountsFound(const Header& header) {
  int found = 0;
  for (int role = 0; role < kOther; ++role) {
    found += RoleToFind(role) && header.found[role] > 0;
  }
  return found;
}

// The header's errors: each role named twice, each count missing. False
// when the rows cannot be read by it.
bool CheckHeader(const Header& header, long line) {
  for (long i = 0; i < header.twiceCount; ++i) {
    const bool shown = i < static_cast<long>(header.twice.size());
    const Role role = shown ? header.twiceRoles[i] : kOther;
    CheckError(line,
               std::string("column ") + (shown ? RoleName(role) : "") +
                   ": named twice in the header",
               shown ? header.twice[i] : std::string());
  }
  bool ok = header.twiceCount == 0;
  if (gPlans) {
    for (int role : {kNs, kDs}) {
      if (header.found[role] == 0) {
        CheckError(line, std::string("column ") + kRoleNames[role] + ": missing from the header",
                   header.shown);
        ok = false;
      }
    }
    if (header.found[kRatio] == 0 && header.found[kRate] == 0) {
      CheckError(line, "column ratio: missing from the header (or rate)", header.shown);
      ok = false;
    } else if (header.found[kRatio] > 0 && header.found[kRate] > 0) {
      CheckError(line, "column rate: give a ratio or a rate column, not both", header.shown);
      ok = false;
    }
    return ok;
  }
  for (int role = 0; role < kCounts; ++role) {
    if (header.found[role] == 0) {
      CheckError(line, std::string("column ") + kRoleNames[role] + ": missing from the header",
                 header.shown);
      ok = false;
    }
  }
  return ok;
}

// Whether a row has the fields it needs (it may lack the columns from
// needed on, which have no role) and none past the header's; told when not.
bool RowHasItsFields(const Record& record, const Header& header, std::size_t needed) {
  if (record.fields < needed) {
    CheckErrorWithoutText(record.line, "column " + ColumnName(&header, record.fields) +
                                           ": missing: the row has " +
                                           std::to_string(record.fields) +
                                           (record.fields == 1 ? " field" : " fields") +
                                           ", the header " + std::to_string(header.columns));
    return false;
  }
  if (record.fields > header.columns) {
    const Field& extra = record.extra;
    CheckError(extra.line,
               "column " + std::to_string(header.columns + 1) + ": a field beyond the header's " +
                   std::to_string(header.columns) + " columns",
               extra.text.data(), extra.text.size());
    return false;
  }
  return true;
}

// A field's fault, as one error line with the text the field holds.
void TellFieldFault(const Field& field, int role, const std::string& fault) {
  CheckError(field.line, std::string("column ") + RoleName(role) + ": " + fault, field.text.data(),
             field.length < field.text.size() ? field.length : field.text.size());
}

// The fault of a count written with a thousands separator, as a spreadsheet
// shows a count formatted so: one to three digits, then groups of three,
// each after the same separator, one of a comma, a point, a blank, an
// apostrophe, and in UTF-8 the no-break space (U+00A0), the narrow no-break
// space (U+202F), the thin space (U+2009) and the right single quote
// (U+2019). It is told apart from the other texts that are no whole number,
// since taking it as one would take the wrong count as often as the right.
const char kThousandsFault[] = "a count with a thousands separator: write its digits alone";

bool HasThousandsSeparator(const char* text, std::size_t len) {
  static const char* const kGroupSeparators[] = {
      ",", ".", " ", "'", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89", "\xE2\x80\x99"};
  auto isDigit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  std::size_t start = 0, end = len;
  TrimBlanks(text, &start, &end);
  std::size_t lead = start;
  while (lead < end && isDigit(lead)) ++lead;
  if (lead == start || lead - start > 3) return false;
  for (const char* separator : kGroupSeparators) {
    const std::size_t size = std::strlen(separator);
    std::size_t at = lead;
    while (at + size + 3 <= end && std::memcmp(text + at, separator, size) == 0 &&
           isDigit(at + size) && isDigit(at + size + 1) && isDigit(at + size + 2)) {
      at += size + 3;
    }
    if (at > lead && at == end) return true;
  }
  return false;
}

// A count's fault, told as a thousands separator where it is one.
std::string CountFault(std::string fault, const Field& field) {
  if (!fault.empty() && HasThousandsSeparator(field.text.data(), field.text.size())) {
    return kThousandsFault;
  }
  return fault;
}

// A field of a number cut short where it was kept is taken as no number: its
// value would be that of its first characters.
const char kTooLongFault[] = "too long for a number";

// The label's checks; true when it is good (or there is none).
bool LabelIsGood(const Field* label) {
  if (label != nullptr && label->quoteFault) return false;
  if (label != nullptr && label->length > kMaxCsvLabel) {
    CheckError(label->line,
               std::string("column ") + RoleName(kLabel) + ": longer than " +
                   std::to_string(kMaxCsvLabel) + " bytes",
               label->text);
    return false;
  }
  return true;
}

// The checks of one data row of plans; adds its plan to the table when it
// passes. An empty power or max_nc takes its default. With decimalComma (a
// table of semicolons) a comma in a real number is its decimal point.
void CheckPlanRow(const Record& record, const Header& header, std::size_t needed, bool decimalComma,
                  PlanTable* table) {
  if (!RowHasItsFields(record, header, needed)) return;
  PlanSettings settings;
  settings.byRatio = false;
  settings.ratio = 0;
  settings.rate = 0;
  bool valid[kOther] = {};
  bool ok = true;
  // The texts the real numbers are read from, blanks around them taken off.
  static std::string texts[kOther];
  for (std::size_t i = 0; i < sizeof kPlanRoles / sizeof kPlanRoles[0]; ++i) {
    const Role role = kPlanRoles[i];
    if (!record.has[role]) continue;
    const Field& field = record.byRole[role];
    if (field.quoteFault) {
      ok = false;
      continue;
    }
    if ((role == kPower || role == kMaxNc) && field.length == 0) {
      valid[role] = true;
      continue;
    }
    const bool count = role == kNs || role == kDs || role == kMaxNc;
    std::string& text = texts[role];
    std::size_t start = 0, end = field.text.size();
    TrimBlanks(field.text.data(), &start, &end);
    text.assign(field.text, start, end - start);
    if (decimalComma && !count) {
      for (char& c : text) {
        if (c == ',') c = '.';
      }
    }
    std::string fault = field.length > field.text.size()
                            ? kTooLongFault
                            : TakePlanField(kPlanRoleFields[i], text.data(), text.size(),
                                            valid[kNs], valid[kNs] && valid[kDs], &settings);
    if (count) fault = CountFault(fault, field);
    if (!fault.empty()) {
      TellFieldFault(field, role, fault);
      ok = false;
      continue;
    }
    valid[role] = true;
  }
  const Field* label = record.has[kLabel] ? &record.byRole[kLabel] : nullptr;
  if (!LabelIsGood(label) || !ok) return;
  const bool power = record.has[kPower] && record.byRole[kPower].length > 0;
  table->plans.Add(settings, label != nullptr ? label->text.data() : "",
                   label != nullptr ? label->text.size() : 0,
                   (settings.byRatio ? texts[kRatio] : texts[kRate]).c_str(),
                   power ? texts[kPower].c_str() : nullptr);
}

// The checks of one data row; adds its test to the table when it passes.
void CheckRow(const Record& record, const Header& header, std::size_t needed, TestTable* table) {
  if (!RowHasItsFields(record, header, needed)) return;
  long long counts[kCounts] = {};
  bool valid[kCounts] = {};
  bool ok = true;
  for (int role = 0; role < kCounts; ++role) {
    const Field& field = record.byRole[role];
    if (field.quoteFault) {
      ok = false;
      continue;
    }
    std::string fault =
        field.length > field.text.size()
            ? kTooLongFault
            : CountFault(WholeCountFault(field.text.data(), field.text.size(), &counts[role]),
                         field);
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
      TellFieldFault(field, role, fault);
      ok = false;
      continue;
    }
    valid[role] = true;
  }
  const Field* label = record.has[kLabel] ? &record.byRole[kLabel] : nullptr;
  if (!LabelIsGood(label) || !ok) return;
  ParameterSettings settings;
  settings.ns = static_cast<std::int32_t>(counts[kNs]);
  settings.nc = static_cast<std::int32_t>(counts[kNc]);
  settings.ds = static_cast<std::int32_t>(counts[kDs]);
  settings.dc = static_cast<std::int32_t>(counts[kDc]);
  table->tests.Add(settings, label != nullptr ? label->text.data() : "",
                   label != nullptr ? label->text.size() : 0);
}

// Whether the first bytes of the file (count of them) are UTF-16: a
// byte-order mark, or characters of one byte with a NUL byte each.
bool IsUtf16(const int* first, int count) {
  if (count >= 2 &&
      ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF))) {
    return true;
  }
  if (count < 4) return false;
  const bool little = first[0] != 0 && first[1] == 0 && first[2] != 0 && first[3] == 0;
  const bool big = first[0] == 0 && first[1] != 0 && first[2] == 0 && first[3] != 0;
  return little || big;
}

// Whether c may separate the fields, as a "sep=" line gives it: a tab, a
// blank, or an ASCII character that is neither a letter, a digit nor the
// quote.
bool MaySeparate(int c) {
  if (c == '\t' || c == ' ') return true;
  if (c < 0x21 || c > 0x7E || c == '"') return false;
  return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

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

void PutNumber(std::string& bytes, std::uint64_t value) {
  while (value >= 0x80) {
    bytes += static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  bytes += static_cast<char>(value);
}

std::uint64_t TakeNumber(const unsigned char*& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

}  // namespace

TableRows::Place TableRows::First() const {
  if (blocks_.empty()) return Place{0, nullptr};
  return Place{0, blocks_[0].bytes.get()};
}

TableRows::Place TableRows::After(const Place& place, const unsigned char* end) const {
  const Block& block = blocks_[place.block];
  if (end < block.bytes.get() + block.used) return Place{place.block, end};
  const std::size_t next = place.block + 1;
  if (next == blocks_.size()) return Place{next, nullptr};
  return Place{next, blocks_[next].bytes.get()};
}

void TableRows::Add(const std::string& row) {
  if (blocks_.empty() || blocks_.back().used + row.size() > kBlock) {
    blocks_.push_back(Block{std::unique_ptr<unsigned char[]>(new unsigned char[kBlock]), 0});
  }
  Block& block = blocks_.back();
  std::memcpy(block.bytes.get() + block.used, row.data(), row.size());
  block.used += row.size();
}

void TableRows::clear() { std::vector<Block>().swap(blocks_); }

namespace {

// A row being made, the room of the longest kept from one row to the next.
std::string gRow;

// The label at the end of a row, and where the row ends.
const char* TakeLabel(const unsigned char*& at) {
  const char* label = reinterpret_cast<const char*>(at);
  at += std::strlen(label) + 1;
  return label;
}

void PutLabel(std::string& row, const char* label, std::size_t length) {
  row.append(label, length);
  row += '\0';
}

}  // namespace

TableTest TableTests::Iterator::operator*() const {
  const unsigned char* at = place_.at;
  TableTest test;
  test.settings.ns = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.nc = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.ds = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.dc = static_cast<std::int32_t>(TakeNumber(at));
  test.label = TakeLabel(at);
  return test;
}

TableTests::Iterator& TableTests::Iterator::operator++() {
  const unsigned char* at = place_.at;
  for (int i = 0; i < kCounts; ++i) TakeNumber(at);
  TakeLabel(at);
  place_ = rows_->After(place_, at);
  return *this;
}

TableTests::Iterator TableTests::begin() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = rows_.First();
  return it;
}

TableTests::Iterator TableTests::end() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = TableRows::Place{0, nullptr};
  return it;
}

void TableTests::clear() {
  rows_.clear();
  count_ = 0;
}

void TableTests::Add(const ParameterSettings& settings, const char* label,
                     std::size_t labelLength) {
  gRow.clear();
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ns));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.nc));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ds));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.dc));
  PutLabel(gRow, label, labelLength);
  rows_.Add(gRow);
  ++count_;
}

namespace {

// What a plan's first byte tells: how its rate is given, and which of its
// fields differ from their defaults.
enum : unsigned char { kByRatio = 1, kPowerKept = 2, kMaxNcKept = 4 };

// A real number as kept: the text given when it reads back as the value
// (the field as the row has it, a few characters), else the shortest one
// that does; its length first.
void PutReal(std::string& bytes, double value, const char* given) {
  char shortest[kShortestTextRoom];
  const char* text = given;
  std::size_t length = given != nullptr ? std::strlen(given) : 0;
  char* end = nullptr;
  if (given == nullptr || std::strtod(given, &end) != value || *end != '\0') {
    length = ShortestText(shortest, value);
    text = shortest;
  }
  PutNumber(bytes, length);
  bytes.append(text, length);
}

double TakeReal(const unsigned char*& at) {
  const std::size_t length = static_cast<std::size_t>(TakeNumber(at));
  const std::string text(reinterpret_cast<const char*>(at), length);
  at += length;
  return std::strtod(text.c_str(), nullptr);
}

void SkipReal(const unsigned char*& at) { at += TakeNumber(at); }

}  // namespace

TablePlan TablePlans::Iterator::operator*() const {
  const unsigned char* at = place_.at;
  const unsigned char kept = *at++;
  TablePlan plan;
  PlanSettings& settings = plan.settings;
  settings.ns = static_cast<std::int32_t>(TakeNumber(at));
  settings.ds = static_cast<std::int32_t>(TakeNumber(at));
  settings.byRatio = (kept & kByRatio) != 0;
  settings.ratio = 0;
  settings.rate = 0;
  (settings.byRatio ? settings.ratio : settings.rate) = TakeReal(at);
  if ((kept & kPowerKept) != 0) settings.power = TakeReal(at);
  if ((kept & kMaxNcKept) != 0) settings.maxNc = static_cast<std::int64_t>(TakeNumber(at));
  plan.label = TakeLabel(at);
  return plan;
}

TablePlans::Iterator& TablePlans::Iterator::operator++() {
  const unsigned char* at = place_.at;
  const unsigned char kept = *at++;
  TakeNumber(at);
  TakeNumber(at);
  SkipReal(at);
  if ((kept & kPowerKept) != 0) SkipReal(at);
  if ((kept & kMaxNcKept) != 0) TakeNumber(at);
  TakeLabel(at);
  place_ = rows_->After(place_, at);
  return *this;
}

TablePlans::Iterator TablePlans::begin() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = rows_.First();
  return it;
}

TablePlans::Iterator TablePlans::end() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = TableRows::Place{0, nullptr};
  return it;
}

void TablePlans::clear() {
  rows_.clear();
  count_ = 0;
}

void TablePlans::Add(const PlanSettings& settings, const char* label, std::size_t labelLength,
                     const char* rateText, const char* powerText) {
  // A power or max_nc given as the default's value is the default.
  const bool power = settings.power != kDefaultPlanPower;
  const bool maxNc = settings.maxNc != kDefaultPlanNc;
  gRow.clear();
  gRow += static_cast<char>((settings.byRatio ? kByRatio : 0) | (power ? kPowerKept : 0) |
                            (maxNc ? kMaxNcKept : 0));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ns));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ds));
  PutReal(gRow, settings.byRatio ? settings.ratio : settings.rate, rateText);
  if (power) PutReal(gRow, settings.power, powerText);
  if (maxNc) PutNumber(gRow, static_cast<std::uint64_t>(settings.maxNc));
  PutLabel(gRow, label, labelLength);
  rows_.Add(gRow);
  ++count_;
}

namespace {

// The name of the label column, as --label gives it, blanks around it taken
// off; false, with its error line, when it is the name of a column of its
// own.
bool SetLabelColumn(const char* labelColumn) {
  std::size_t labelStart = 0, labelEnd = std::strlen(labelColumn);
  TrimBlanks(labelColumn, &labelStart, &labelEnd);
  gLabelColumn.assign(labelColumn + labelStart, labelEnd - labelStart);
  for (int role = 0; role < kOther; ++role) {
    if (role == kLabel || !RoleOfTable(role)) continue;
    const char* own = kRoleNames[role];
    std::size_t i = 0;
    while (own[i] != '\0' && i < gLabelColumn.size() && Lower(gLabelColumn[i]) == own[i]) ++i;
    if (own[i] == '\0' && i == gLabelColumn.size()) {
      ErrorMessage({"--label: a column of its own (", gLabelColumn.c_str(), ")"});
      return false;
    }
  }
  return true;
}

// The reader made fresh over the named file's stream.
void StartReader(Reader& r, int stream, const char* name) {
  AttachInFile(r.in, stream);
  r.fileBytes = 0;
  r.name = name;
  r.rawPos = r.rawCount = 0;
  r.decodedPos = r.decodedCount = 0;
  r.windows1252 = false;
  r.fileLine = 1;
  r.afterCr = false;
  Release(r.kept);
  r.keptPos = 0;
  r.keeping = true;
  r.aheadCount = 0;
  r.line = 1;
  r.unclosed = false;
  r.quiet = false;
  r.stop = kNotStopped;
}

// The file's first bytes: a UTF-8 byte-order mark at the start is no part
// of the first field; a UTF-16 file is told at once (false), not as the NUL
// bytes it holds.
bool ReadFileStart(Reader& r) {
  int first[4];
  int count = 0;
  while (count < 4 && (first[count] = FileByte(r)) != kEndOfInput) ++count;
  const bool mark = count >= 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF;
  if (!mark && IsUtf16(first, count)) {
    CheckErrorWithoutText(1, "UTF-16 text: save the table as UTF-8");
    return false;
  }
  for (int i = mark ? 3 : 0; i < count; ++i) {
    r.raw[r.rawCount++] = static_cast<unsigned char>(first[i]);
  }
  return true;
}

// The record at start read quietly with each separator in turn, as a
// header: any, when one was read (the file neither ends nor stops before
// it); empty, when it is all empty (after: where it ends); else best, the
// separator by which it names the most counts (the first on a tie).
struct SeparatorTrial {
  bool any;
  bool empty;
  Place after;
  int best;
};

SeparatorTrial TrySeparators(Reader& r, const Place& start, const char* candidates,
                             int candidateCount, Header& header, Record& record) {
  SeparatorTrial trial = {false, false, start, 0};
  int bestFound = -1;
  r.quiet = true;
  for (int s = 0; s < candidateCount; ++s) {
    GoTo(r, start);
    if (!ReadRecord(r, candidates[s], nullptr, &header, record)) break;
    if (r.stop != kNotStopped) break;
    trial.any = true;
    if (record.allEmpty && !r.unclosed) {
      trial.empty = true;
      trial.after = Here(r);
      break;
    }
    const int found = CountsFound(header);
    if (found > bestFound) {
      trial.best = s;
      bestFound = found;
    }
  }
  r.quiet = false;
  return trial;
}

// The header as read: its separator, whether there is one (have) and on
// which line, and whether the rows can be read by it (ok).
struct HeaderRead {
  char separator;
  bool have;
  long line;
  bool ok;
};

// The header: the first record that is not all empty, its separator the
// one of candidates by which it names the most counts, its errors told.
// Its bytes are given back once it is read.
HeaderRead ReadHeader(Reader& r, const char* candidates, int candidateCount, Header& header,
                      Record& record) {
  HeaderRead read = {candidates[0], false, 1, false};
  while (r.stop == kNotStopped && !read.have) {
    const Place start = Here(r);
    const SeparatorTrial trial =
        TrySeparators(r, start, candidates, candidateCount, header, record);
    if (r.stop != kNotStopped || !trial.any) break;
    if (trial.empty) {
      GoTo(r, trial.after);
      continue;
    }
    read.separator = candidates[trial.best];
    GoTo(r, start);
    ReadRecord(r, read.separator, nullptr, &header, record);
    if (r.unclosed) break;  // told: no header to read the rows by
    read.have = true;
    read.line = record.line;
    read.ok = CheckHeader(header, record.line);
  }
  r.keeping = false;
  if (r.keptPos == r.kept.size) {
    Release(r.kept);
    r.keptPos = 0;
  }
  return read;
}

// The rows, each checked and its test or plan added to its table: how many
// there are that are not empty, to where the file ends or stops.
long ReadRows(Reader& r, const HeaderRead& read, const Header& header, Record& record,
              TestTable* table, PlanTable* plans) {
  // The rows may lack the columns past the last that has a role.
  std::size_t needed = 0;
  for (int role = 0; role < kOther; ++role) {
    if (header.found[role] > 0 && header.at[role] >= needed) {
      needed = header.at[role] + 1;
    }
  }
  long rows = 0;
  while (read.ok && r.stop == kNotStopped &&
         ReadRecord(r, read.separator, &header, nullptr, record)) {
    if (r.stop != kNotStopped) break;  // the row is not whole
    if (record.allEmpty) continue;  // an empty row
    ++rows;
    if (plans != nullptr) {
      CheckPlanRow(record, header, needed, read.separator == ';', plans);
    } else {
      CheckRow(record, header, needed, table);
    }
  }
  return rows;
}

// The error line of a reading that stopped before the end, or found no
// header or no row; false when the table is refused whatever its rows
// (larger than a table may hold).
bool TellEnd(const Reader& r, const HeaderRead& read, long rows) {
  if (r.stop == kNulByte) {
    CheckErrorWithoutText(r.line, "a NUL byte: not a text file");
  } else if (r.stop == kTooLarge) {
    const std::string most = std::to_string(kMaxWholeInput >> 20) + " MiB (" +
                             std::to_string(kMaxWholeInput) + " bytes)";
    ErrorMessage({r.name, ": larger than ", most.c_str(), ", the most a table may hold"});
    return false;
  } else if (!read.have && !r.unclosed) {
    CheckErrorWithoutText(1, "no header row: the file holds no row at all");
  } else if (read.ok && rows == 0 && !r.unclosed) {
    CheckErrorWithoutText(read.line, gPlans ? "no plan: the header is followed by no data row"
                                            : "no test: the header is followed by no data row");
  }
  return true;
}

// The whole table, of tests or (plans given) of plans.
bool ReadTable(const char* name, int stream, TestTable* table, PlanTable* plans,
               const char* labelColumn) {
  gPlans = plans != nullptr;
  if (!SetLabelColumn(labelColumn)) return false;
  StartCheck(name);
  static Reader reader;
  Reader& r = reader;
  StartReader(r, stream, name);
  // Excel's first line "sep=X" gives the separator, and is no header.
  char given = '\0';
  if (!ReadFileStart(r) || !ReadSeparatorLine(r, &given)) {
    EndCheck();
    return false;
  }
  const char* const candidates = given != '\0' ? &given : kSeparators;
  const int candidateCount = given != '\0' ? 1 : kSeparatorCount;
  static Header header;
  static Record record;
  const HeaderRead read = ReadHeader(r, candidates, candidateCount, header, record);
  const long rows = ReadRows(r, read, header, record, table, plans);
  const bool told = TellEnd(r, read, rows);
  return EndCheck() == 0 && told;
}

}  // namespace

bool ReadTestTable(const char* name, int stream, TestTable* table, const char* labelColumn) {
  table->tests.clear();
  return ReadTable(name, stream, table, nullptr, labelColumn);
}

bool ReadPlanTable(const char* name, int stream, PlanTable* table, const char* labelColumn) {
  table->plans.clear();
  return ReadTable(name, stream, nullptr, table, labelColumn);
}

std::string TableOutputName(const char* path) {
  std::string name = WithoutFolder(path);
  // The last extension: from the last dot that is not the name's first
  // character (a name like ".lots" has none).
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".out";
}
