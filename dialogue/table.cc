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
#include "dialogue/table.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "biastest/csv.h"
#include "dialogue/files.h"
#include "dialogue/planfields.h"
#include "dialogue/whole_input_check.h"
#include "platform/platform.h"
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
    c = FileByte(r);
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

// A header name's role: its name in any letter case, blanks around it.
Role RoleOf(const std::string& name) {
  std::size_t start = 0, end = name.size();
  TrimBlanks(name.data(), &start, &end);
  for (int role = 0; role < kOther; ++role) {
    if (!RoleOfTable(role)) continue;
    const char* wanted = kRoleNames[role];
    std::size_t i = start;
    for (; i < end && *wanted != '\0'; ++i, ++wanted) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != *wanted) break;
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
  if (role != kOther) return kRoleNames[role];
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
    field.text.clear();
    field.length = 0;
    field.line = fieldLine;
    field.quoteFault = false;
    bool fault = false;
    if (c == '"') {
      const long opened = r.line;
      for (;;) {
        c = Next(r);
        if (c == kEndOfInput) {
          if (r.stop == kNotStopped && !r.quiet) {
            CheckErrorWithoutText(opened, "column " + ColumnName(columns, record.fields) +
                                              ": a quoted field not closed by the end of the file");
          }
          r.unclosed = true;
          record.fields = 0;  // the row is not checked further
          record.allEmpty = true;
          return true;
        }
        if (c == '"') {
          c = Next(r);
          if (c != '"') {  // the closing quote
            PutBack(r, c);
            break;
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
      c = NextOutside(r);
      if (c != separator && c != kRecordEnd && c != kEndOfInput) {
        fault = true;
        field.quoteFault = true;
        std::string found = "\"" + field.text.substr(0, 40) + "\"";
        found += static_cast<char>(c);
        Fault(r, field.line,
              "column " + ColumnName(columns, record.fields) + ": text after the closing quote",
              found);
      }
    }
    while (c != separator && c != kRecordEnd && c != kEndOfInput) {
      if (c == '"' && !fault) {
        fault = true;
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
               std::string("column ") + (shown ? kRoleNames[role] : "") +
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
  CheckError(field.line, std::string("column ") + kRoleNames[role] + ": " + fault,
             field.text.data(),
             field.length < field.text.size() ? field.length : field.text.size());
}

// The label's checks; true when it is good (or there is none).
bool LabelIsGood(const Field* label) {
  if (label != nullptr && label->quoteFault) return false;
  if (label != nullptr && label->length > kMaxCsvLabel) {
    CheckError(label->line, "column label: longer than " + std::to_string(kMaxCsvLabel) + " bytes",
               label->text);
    return false;
  }
  return true;
}

// The checks of one data row of plans; adds its plan to the table when it
// passes. An empty power or max_nc takes its default.
void CheckPlanRow(const Record& record, const Header& header, std::size_t needed,
                  PlanTable* table) {
  if (!RowHasItsFields(record, header, needed)) return;
  PlanSettings settings;
  settings.byRatio = false;
  settings.ratio = 0;
  settings.rate = 0;
  bool valid[kOther] = {};
  bool ok = true;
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
    const std::string fault =
        TakePlanField(kPlanRoleFields[i], field.text.data(), field.text.size(), valid[kNs],
                      valid[kNs] && valid[kDs], &settings);
    if (!fault.empty()) {
      TellFieldFault(field, role, fault);
      ok = false;
      continue;
    }
    valid[role] = true;
  }
  const Field* label = record.has[kLabel] ? &record.byRole[kLabel] : nullptr;
  if (!LabelIsGood(label) || !ok) return;
  TablePlan plan;
  plan.settings = settings;
  plan.label = table->labels.size();
  if (label != nullptr) table->labels += label->text;
  table->labels += '\0';
  table->plans.push_back(plan);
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
    std::string fault = WholeCountFault(field.text.data(), field.text.size(), &counts[role]);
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
  const std::size_t labelLength = label != nullptr ? label->text.size() : 0;
  if (label != nullptr) table->labels += label->text;
  table->labels += '\0';
  table->tests.Add(settings, labelLength);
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

TableTest TableTests::Iterator::operator*() const {
  const unsigned char* at = at_;
  TableTest test;
  test.settings.ns = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.nc = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.ds = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.dc = static_cast<std::int32_t>(TakeNumber(at));
  test.label = label_;
  return test;
}

TableTests::Iterator& TableTests::Iterator::operator++() {
  for (int i = 0; i < kCounts; ++i) TakeNumber(at_);
  label_ += TakeNumber(at_) + 1;
  return *this;
}

TableTests::Iterator TableTests::begin() const {
  Iterator it;
  it.at_ = reinterpret_cast<const unsigned char*>(bytes_.data());
  it.label_ = 0;
  return it;
}

TableTests::Iterator TableTests::end() const {
  Iterator it;
  it.at_ = reinterpret_cast<const unsigned char*>(bytes_.data()) + bytes_.size();
  it.label_ = 0;
  return it;
}

void TableTests::clear() {
  std::string().swap(bytes_);
  count_ = 0;
}

void TableTests::Add(const ParameterSettings& settings, std::size_t labelLength) {
  PutNumber(bytes_, static_cast<std::uint32_t>(settings.ns));
  PutNumber(bytes_, static_cast<std::uint32_t>(settings.nc));
  PutNumber(bytes_, static_cast<std::uint32_t>(settings.ds));
  PutNumber(bytes_, static_cast<std::uint32_t>(settings.dc));
  PutNumber(bytes_, labelLength);
  ++count_;
}

namespace {

// The whole table, of tests or (plans given) of plans.
bool ReadTable(const char* name, int stream, TestTable* table, PlanTable* plans) {
  gPlans = plans != nullptr;
  StartCheck(name);
  static Reader reader;
  Reader& r = reader;
  AttachInFile(r.in, stream);
  r.fileBytes = 0;
  Release(r.kept);
  r.keptPos = 0;
  r.keeping = true;
  r.aheadCount = 0;
  r.line = 1;
  r.unclosed = false;
  r.quiet = false;
  r.stop = kNotStopped;
  // A UTF-8 byte-order mark at the start is no part of the first field; a
  // UTF-16 file is told at once, not as the NUL bytes it holds.
  int first[4];
  int count = 0;
  while (count < 4 && (first[count] = FileByte(r)) != kEndOfInput) ++count;
  const bool mark = count >= 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF;
  if (!mark && IsUtf16(first, count)) {
    CheckErrorWithoutText(1, "UTF-16 text: save the table as UTF-8");
    EndCheck();
    return false;
  }
  for (int i = mark ? 3 : 0; i < count; ++i) {
    Keep(r.kept, static_cast<char>(first[i]));
  }

  // The header: the first record that is not all empty, its separator the
  // one by which it names the most counts (the first on a tie).
  static Header header;
  static Record record;
  char separator = ',';
  bool haveHeader = false;
  long headerLine = 1;
  bool headerOk = false;
  while (r.stop == kNotStopped && !haveHeader) {
    const Place start = Here(r);
    r.quiet = true;
    int best = 0;
    int bestFound = -1;
    bool any = false;
    bool skip = false;
    Place after = start;
    for (int s = 0; s < kSeparatorCount; ++s) {
      GoTo(r, start);
      if (!ReadRecord(r, kSeparators[s], nullptr, &header, record)) break;
      if (r.stop != kNotStopped) break;
      any = true;
      if (record.allEmpty && !r.unclosed) {
        skip = true;
        after = Here(r);
        break;
      }
      const int found = CountsFound(header);
      if (found > bestFound) {
        best = s;
        bestFound = found;
      }
    }
    r.quiet = false;
    if (r.stop != kNotStopped || !any) break;
    if (skip) {
      GoTo(r, after);
      continue;
    }
    separator = kSeparators[best];
    GoTo(r, start);
    ReadRecord(r, separator, nullptr, &header, record);
    if (r.unclosed) break;  // told: no header to read the rows by
    haveHeader = true;
    headerLine = record.line;
    headerOk = CheckHeader(header, record.line);
  }
  r.keeping = false;
  if (r.keptPos == r.kept.size) {
    Release(r.kept);
    r.keptPos = 0;
  }

  // The rows may lack the columns past the last that has a role.
  std::size_t needed = 0;
  for (int role = 0; role < kOther; ++role) {
    if (header.found[role] > 0 && header.at[role] >= needed) {
      needed = header.at[role] + 1;
    }
  }
  long rows = 0;
  while (headerOk && r.stop == kNotStopped && ReadRecord(r, separator, &header, nullptr, record)) {
    if (r.stop != kNotStopped) break;  // the row is not whole
    if (record.allEmpty) continue;  // an empty row
    ++rows;
    if (plans != nullptr) {
      CheckPlanRow(record, header, needed, plans);
    } else {
      CheckRow(record, header, needed, table);
    }
  }
  if (r.stop == kNulByte) {
    CheckErrorWithoutText(r.line, "a NUL byte: not a text file");
  } else if (r.stop == kTooLarge) {
    const std::string most = std::to_string(kMaxWholeInput >> 20) + " MiB (" +
                             std::to_string(kMaxWholeInput) + " bytes)";
    ErrorMessage({name, ": larger than ", most.c_str(), ", the most a table may hold"});
    EndCheck();
    return false;
  } else if (!haveHeader && !r.unclosed) {
    CheckErrorWithoutText(1, "no header row: the file holds no row at all");
  } else if (headerOk && rows == 0 && !r.unclosed) {
    CheckErrorWithoutText(headerLine, plans != nullptr
                                          ? "no plan: the header is followed by no data row"
                                          : "no test: the header is followed by no data row");
  }
  return EndCheck() == 0;
}

}  // namespace

bool ReadTestTable(const char* name, int stream, TestTable* table) {
  table->tests.clear();
  std::string().swap(table->labels);
  return ReadTable(name, stream, table, nullptr);
}

bool ReadPlanTable(const char* name, int stream, PlanTable* table) {
  table->plans.clear();
  table->labels.clear();
  return ReadTable(name, stream, nullptr, table);
}

std::string TableOutputName(const char* path) {
  std::string name = WithoutFolder(path);
  // The last extension: from the last dot that is not the name's first
  // character (a name like ".lots" has none).
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".out";
}
