// The table of tests: an RFC 4180 reader over the file's bytes, and the
// checks of the header and of every row.
//
// The reading in rooms (table_parts.h names them): the file's bytes as
// UTF-8 text, its records and fields, the header's columns, the checks of
// the rows, the rows as kept; here the whole table from its first line to
// its last, and the error line of a reading that ends too soon.
//
// The header is read once with each separator, so its bytes are kept until
// the separator is settled. After it nothing is kept of a row but what its
// checks need, the fields of the five roles and the first field past the
// header's columns, so that the memory a table takes is its tests', however
// many fields a row has.
//
// A table of plans is read by the same rules, with the columns of a plan.
#include "dialogue/table.h"

#include <string>

#include "dialogue/table_parts.h"
#include "dialogue/whole_input_check.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace table_parts {
namespace {

// The separators a header is read with, the first preferred.
const char kSeparators[] = {',', ';', '\t'};
const int kSeparatorCount = 3;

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
               const char* labelColumn, const char* supplierColumn) {
  gPlans = plans != nullptr;
  SetSupplierColumn(supplierColumn);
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
}  // namespace table_parts

bool ReadTestTable(const char* name, int stream, TestTable* table, const char* labelColumn,
                   const char* supplierColumn) {
  table->tests.clear();
  return table_parts::ReadTable(name, stream, table, nullptr, labelColumn, supplierColumn);
}

bool ReadPlanTable(const char* name, int stream, PlanTable* table, const char* labelColumn) {
  table->plans.clear();
  return table_parts::ReadTable(name, stream, nullptr, table, labelColumn, nullptr);
}

std::string TableOutputName(const char* path) {
  std::string name = WithoutFolder(path);
  // The last extension: from the last dot that is not the name's first
  // character (a name like ".lots" has none).
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".out";
}
