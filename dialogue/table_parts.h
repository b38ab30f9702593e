// What the rooms of the table reader share: the columns' roles, the file's
// bytes on their way in, a field and a record as kept, the header as read,
// and the functions each room gives the others. Internal to dialogue/'s
// table files; table.h is the table's face to the rest of the program.
//
// The rooms: table_bytes.cc the file's bytes as UTF-8 text (the byte-order
// mark, UTF-16, NUL, the most a table may hold, Windows-1252);
// table_records.cc the records and their fields (quotes, separators, line
// ends, the "sep=" line); table_header.cc the columns' names and the
// header's checks; table_fields.cc the checks of a row's fields;
// table_store.cc the rows as kept; table.cc the reading of a whole table.
#ifndef BIASCHK_DIALOGUE_TABLE_PARTS_H_
#define BIASCHK_DIALOGUE_TABLE_PARTS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "biastest/csv.h"
#include "text/textio.h"

struct TestTable;
struct PlanTable;

namespace table_parts {

// ---- The columns' roles (table_header.cc).

// What a column of the table is for. A table of tests takes ns to label
// (and the supplier, when its lots are grouped), a table of plans ns, ds,
// label and ratio to max_nc; the other names are no column of its own
// (ignored, as any other column).
enum Role : unsigned char {
  kNs,
  kNc,
  kDs,
  kDc,
  kLabel,
  kRatio,
  kRate,
  kPower,
  kMaxNc,
  kSupplier,
  kOther
};
extern const char* const kRoleNames[];
const int kCounts = 4;

// Whether the table being read is one of plans.
extern bool gPlans;

// A role's name in the header and in error lines.
const char* RoleName(int role);

// c in lower case, of the letters A to Z.
char Lower(char c);

// ---- The file's bytes on their way in (table_bytes.cc).

// Why the reading stopped before the end of the file.
enum Stop { kNotStopped, kNulByte, kTooLarge };

// Bytes read ahead and kept, in memory got by realloc: a large block grows
// where it lies, so that the header's bytes take no more than their own
// room, not a copy of them besides.
struct Kept {
  char* bytes;
  std::size_t size;
  std::size_t room;
};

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

// The reader made fresh over the named file's stream.
void StartReader(Reader& r, int stream, const char* name);
// The file's first bytes: its byte-order mark passed over; false, told,
// for a UTF-16 file.
bool ReadFileStart(Reader& r);
// The next byte of the text, or kEndOfInput where the reading ends (the
// end of the file, a NUL byte, the most a table may hold).
int Next(Reader& r);
// A byte given back, to be read again next.
void PutBack(Reader& r, int c);
// Where the reading is, in the kept bytes, and a return there.
Place Here(const Reader& r);
void GoTo(Reader& r, const Place& place);
// The kept bytes given back.
void Release(Kept& kept);

// ---- A field and a record as kept.

// A field is kept up to one character past the longest label, which is
// enough to tell every fault of a count or a label; its length counts on.
const std::size_t kFieldRoom = kMaxCsvLabel + 1;

struct Field {
  std::string text;  // at most kFieldRoom characters of it
  std::size_t length;  // the whole field's length
  long line;  // where it begins
  bool quoteFault;  // told already: its text is not checked further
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

// ---- The header (table_header.cc).

// The header as an error line shows it: its first bytes, more than the
// line's cut takes.
const std::size_t kHeaderRoom = 1024;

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

// The name a column goes by in an error line: its role's name, or its
// place in the row (from 1). The header's own columns go by their place.
std::string ColumnName(const Header* header, std::size_t index);
void StartHeader(Header* header);
void TakeHeaderField(const Field& field, char separator, Header* header);
void TakeRowField(const Field& field, const Header& columns, Record& record);

// How many of the columns it needs the header names.
int CountsFound(const Header& header);

// The header's errors: each role named twice, each count missing. False
// when the rows cannot be read by it.
bool CheckHeader(const Header& header, long line);

// The name of the label column, as --label gives it, blanks around it taken
// off; false, with its error line, when it is the name of a column of its
// own.
bool SetLabelColumn(const char* labelColumn);

// The name of the supplier column of a table of tests whose lots are
// grouped, blanks around it taken off; null for a table whose rows are not
// grouped (then no column is the supplier's).
void SetSupplierColumn(const char* supplierColumn);

// ---- The records (table_records.cc).

// Reads one record, its fields parted by separator; false at the end of
// the file with no record left. An empty line is a record of no field at
// all. With header given, the record is read as the header into it; else as
// a data row of the header columns. Quoting faults are told as they are met;
// the field then runs on to the next separator or line end, as if unquoted.
bool ReadRecord(Reader& r, char separator, const Header* columns, Header* header, Record& record);

// A first line "sep=X" (in any letter case), as Excel writes it: the
// separator in *given and the line read; else nothing read and *given left
// alone. False, with its error line, when the line gives no separator.
bool ReadSeparatorLine(Reader& r, char* given);

// ---- The checks of a row (table_fields.cc).

// The checks of one data row of plans; adds its plan to the table when it
// passes. An empty power or max_nc takes its default. With decimalComma (a
// table of semicolons) a comma in a real number is its decimal point.
void CheckPlanRow(const Record& record, const Header& header, std::size_t needed, bool decimalComma,
                  PlanTable* table);

// The checks of one data row; adds its test to the table when it passes.
void CheckRow(const Record& record, const Header& header, std::size_t needed, TestTable* table);

}  // namespace table_parts

#endif  // BIASCHK_DIALOGUE_TABLE_PARTS_H_
