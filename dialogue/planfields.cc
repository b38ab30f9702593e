// The checks of a plan's fields.
#include "dialogue/planfields.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dialogue/whole_input_check.h"
#include "text/shortest_digits.h"
#include "text/shown.h"

// The order must match PlanField: ReadPlanFields finds a name's index here and casts it to the
// enum.
const char* const PlanFieldNames[kPlanFields] = {"ns", "ds", "ratio", "rate", "power", "max_nc"};

namespace {

// A real number as the fields take it: blanks around it allowed, then
// digits with at most one point, and an exponent if wanted; no sign. False
// when the text is not one.
bool RealOf(const char* text, std::size_t len, double* value) {
  std::size_t start = 0, end = len;
  TrimBlanks(text, &start, &end);
  std::size_t i = start;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." alone
  // does not.
  std::size_t digits = 0;
  while (i < end && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    // An exponent mark needs digits: "2e" and "2e+" are refused.
    if (exponent == 0) return false;
  }
  if (i != end) return false;
  // The text comes with a length, so strtod gets a terminated copy. The form is checked first
  // because strtod alone would also take signs, "inf", "nan" and hexadecimal. A huge number such
  // as 1e999 still passes, as infinity, and is left to the callers' range checks.
  const std::string number(text + start, end - start);
  *value = std::strtod(number.c_str(), nullptr);
  return true;
}

std::string Shortest(double value) {
  char text[kShortestTextRoom];
  return std::string(text, ShortestText(text, value));
}

// A text from the command line as an error line shows it: cut short as the
// error lines of a table cut their fields, its controls written out.
std::string Echo(const std::string& text) {
  return ShownText(text.data(), text.size(), kShownText);
}

// The text between blanks (space, tab).
std::string Trimmed(const std::string& text) {
  std::size_t start = 0, end = text.size();
  TrimBlanks(text.data(), &start, &end);
  return text.substr(start, end - start);
}

// A field's name as the fields take it: in any case.
bool SameName(const std::string& name, const char* field) {
  std::size_t i = 0;
  for (; i < name.size() && field[i] != '\0'; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != field[i]) return false;
  }
  return i == name.size() && field[i] == '\0';
}

// A share strictly between 0 and 1.
std::string ShareFault(const char* text, std::size_t len, double* value) {
  // The number is stored before its range is tested, so value may have changed even when a fault
  // is returned.
  if (!RealOf(text, len, value)) return "not a number";
  if (!(*value > 0 && *value < 1)) return "not above 0 and below 1";
  return "";
}

}  // namespace

std::string TakePlanField(PlanField field, const char* text, std::size_t len, bool nsKnown,
                          bool dsKnown, PlanSettings* settings) {
  long long count = 0;
  std::string fault;
  switch (field) {
    case kPlanNs:
    case kPlanDs:
    case kPlanMaxNc:
      fault = WholeCountFault(text, len, &count);
      if (!fault.empty()) return fault;
      if (field == kPlanDs) {
        if (nsKnown) fault = CountBoundFault(count, "ns", settings->ns);
        if (fault.empty()) settings->ds = static_cast<std::int32_t>(count);
      } else {
        fault = CountBoundFault(count, nullptr, 0);
        if (fault.empty() && field == kPlanNs) {
          settings->ns = static_cast<std::int32_t>(count);
        }
        if (fault.empty() && field == kPlanMaxNc) settings->maxNc = count;
      }
      return fault;
    case kPlanRatio: {
      double ratio = 0;
      if (!RealOf(text, len, &ratio)) return "not a number";
      if (!(ratio > 0) || std::isinf(ratio)) return "not above 0";
      settings->byRatio = true;
      settings->ratio = ratio;
      if (!nsKnown || !dsKnown) return "";
      if (settings->ds == 0) return "ds = 0 gives a supplier rate of 0; give rate= instead";
      // A ratio so small that ratio x ds/ns comes to 0 is no customer rate.
      const double rate = CustomerRate(*settings);
      if (!(rate > 0)) {
        return "gives a customer rate of " + Shortest(rate) + " (ratio x ds/ns), not above 0";
      }
      if (!(rate < 1)) {
        return "gives a customer rate of " + Shortest(rate) + " (ratio x ds/ns), not below 1";
      }
      return "";
    }
    case kPlanRate: {
      double rate = 0;
      fault = ShareFault(text, len, &rate);
      if (fault.empty()) {
        settings->byRatio = false;
        settings->rate = rate;
      }
      return fault;
    }
    case kPlanPower:
      return ShareFault(text, len, &settings->power);
  }
  return "";
}

std::string ReadPlanFields(const char* fields, PlanSettings* settings) {
  *settings = PlanSettings();
  settings->byRatio = false;
  settings->ratio = 0;
  settings->rate = 0;
  // Each field's text, in the order the checks need them.
  std::string texts[kPlanFields];
  bool given[kPlanFields] = {};
  const std::string whole = fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = whole.find(',', at);
    const std::string item =
        whole.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Names in any case, blanks around the name and the value.
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) {
      return "--plan: " + Echo(Trimmed(item)) + ": not name=value";
    }
    const std::string name = Trimmed(item.substr(0, equals));
    int field = 0;
    while (field < kPlanFields && !SameName(name, PlanFieldNames[field])) ++field;
    if (field == kPlanFields) {
      return "--plan: " + Echo(name) +
             ": not a field of a plan (ns, ds, ratio or rate, power, max_nc)";
    }
    if (given[field]) return "--plan: " + std::string(PlanFieldNames[field]) + ": given twice";
    given[field] = true;
    texts[field] = Trimmed(item.substr(equals + 1));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (!given[kPlanNs]) return "--plan: ns: missing";
  if (!given[kPlanDs]) return "--plan: ds: missing";
  if (!given[kPlanRatio] && !given[kPlanRate]) return "--plan: ratio: missing (or rate)";
  if (given[kPlanRatio] && given[kPlanRate]) {
    return "--plan: rate: give ratio or rate, not both";
  }
  for (int field = 0; field < kPlanFields; ++field) {
    if (!given[field]) continue;
    const std::string fault = TakePlanField(static_cast<PlanField>(field), texts[field].data(),
                                            texts[field].size(), true, true, settings);
    if (!fault.empty()) {
      return "--plan: " + std::string(PlanFieldNames[field]) + ": " + fault + " (" +
             Echo(texts[field]) + ")";
    }
  }
  return "";
}
