// The table's columns: the roles their names give them (in any letter
// case, the label's as --label names it), the header as read, and its
// checks.
#include <cstring>
#include <string>

#include "dialogue/table.h"
#include "dialogue/table_parts.h"
#include "dialogue/whole_input_check.h"
#include "text/textio.h"

namespace table_parts {

const char* const kRoleNames[] = {"ns",    "nc",   "ds",    "dc",     "label",
                                  "ratio", "rate", "power", "max_nc", "supplier"};

bool gPlans = false;

namespace {

// The name of the label column, blanks around it taken off, as --label
// gives it (the role kLabel).
std::string gLabelColumn = kDefaultLabelColumn;

// The name of the supplier column (the role kSupplier), when the rows are
// grouped by it.
bool gGrouped = false;
std::string gSupplierColumn;

bool RoleOfTable(int role) {
  if (role == kSupplier) return gGrouped && !gPlans;
  if (gPlans) return role != kNc && role != kDc;
  return role <= kLabel;
}

// The columns a header is read by when its separator is chosen: the four
// counts of a test; ns, ds and the ratio or rate of a plan.
bool RoleToFind(int role) {
  if (gPlans) return role == kNs || role == kDs || role == kRatio || role == kRate;
  return role < kCounts;
}

}  // namespace

const char* RoleName(int role) {
  if (role == kLabel) return gLabelColumn.c_str();
  if (role == kSupplier) return gSupplierColumn.c_str();
  return kRoleNames[role];
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

namespace {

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

}  // namespace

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

void SetSupplierColumn(const char* supplierColumn) {
  gGrouped = supplierColumn != nullptr;
  gSupplierColumn.clear();
  if (!gGrouped) return;
  std::size_t start = 0, end = std::strlen(supplierColumn);
  TrimBlanks(supplierColumn, &start, &end);
  gSupplierColumn.assign(supplierColumn + start, end - start);
}

}  // namespace table_parts
