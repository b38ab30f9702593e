// The checks of a table's rows: the fields a row has, its counts (a
// thousands separator told as such), a plan's real numbers (the decimal
// comma of a table of semicolons) and its label; each fault an error line
// with the text of its field.
#include <cstdint>
#include <cstring>
#include <string>

#include "dialogue/planfields.h"
#include "dialogue/table.h"
#include "dialogue/table_parts.h"
#include "dialogue/whole_input_check.h"

namespace table_parts {
namespace {

// A plan row's columns in the order their checks need them, with the field
// each one is.
const Role kPlanRoles[] = {kNs, kDs, kRatio, kRate, kPower, kMaxNc};
const PlanField kPlanRoleFields[] = {kPlanNs,   kPlanDs,    kPlanRatio,
                                     kPlanRate, kPlanPower, kPlanMaxNc};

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

// The checks of a text column (the label's, the supplier's); true when it
// is good (or there is none).
bool LabelIsGood(const Field* label, int role = kLabel) {
  if (label != nullptr && label->quoteFault) return false;
  if (label != nullptr && label->length > kMaxCsvLabel) {
    CheckError(label->line,
               std::string("column ") + RoleName(role) + ": longer than " +
                   std::to_string(kMaxCsvLabel) + " bytes",
               label->text);
    return false;
  }
  return true;
}

}  // namespace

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
  const Field* supplier = record.has[kSupplier] ? &record.byRole[kSupplier] : nullptr;
  const bool labelGood = LabelIsGood(label);
  if (!LabelIsGood(supplier, kSupplier) || !labelGood || !ok) return;
  ParameterSettings settings;
  settings.ns = static_cast<std::int32_t>(counts[kNs]);
  settings.nc = static_cast<std::int32_t>(counts[kNc]);
  settings.ds = static_cast<std::int32_t>(counts[kDs]);
  settings.dc = static_cast<std::int32_t>(counts[kDc]);
  table->tests.Add(settings, label != nullptr ? label->text.data() : "",
                   label != nullptr ? label->text.size() : 0,
                   supplier != nullptr ? supplier->text.data() : "",
                   supplier != nullptr ? supplier->text.size() : 0, record.line);
}

}  // namespace table_parts
