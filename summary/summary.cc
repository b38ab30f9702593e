// The batch's summary: each test's chance, the batch's counts against
// chance, the false discovery rate's ranking, the block and the CSV rows.
#include "summary/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <numeric>
#include <utility>
#include <string>
#include <vector>

#include "biastest/range.h"
#include "numeric/binomtail.h"
#include "numeric/exp_log.h"
#include "planning/plan.h"
#include "text/csv_line.h"
#include "text/printf_forms.h"

namespace {

// The plans' criterion that each of the summary's is.
const int kPlanCriterionOf[kChanceCriteria] = {kPlanAction, kPlanWarning, kPlanExact};

// The tails below kTailFloor are told as such, not computed; a state of the
// Poisson-binomial sum below kNegligible is dropped (see
// PoissonBinomialTail).
constexpr double kTailFloor = 1e-300;
const double kTailFloorLog = -690.77552789821368;  // ln(1e-300)
constexpr double kNegligible = 1e-305;

// How many tests (or states of a sum) are worked through between two looks
// for a break or an end signal.
constexpr std::size_t kPollEvery = 4096;

// Whether dc of the total t meets the criterion, with ds = t - dc. A ds
// beyond a count's range is a level near 1, which meets none.
bool CountMeets(int criterion, const ParameterSettings& settings, std::int64_t t, std::int64_t dc) {
  const std::int64_t ds = t - dc;
  if (ds > std::numeric_limits<std::int32_t>::max()) return false;
  return MeetsCriterion(kPlanCriterionOf[criterion], settings.ns, static_cast<std::int32_t>(ds),
                        settings.nc, dc);
}

// Whether the test's own counts meet the criterion, by its reported levels.
bool OwnCountMeets(int criterion, const ParameterSettings& settings, const TestResult& result) {
  if (settings.dc < 1) return false;
  switch (criterion) {
    case kChanceAction:
      return RangeOfH109Level(result.h109Level) == ResultRange::kAction;
    case kChanceWarning:
      return RangeOfH109Level(result.h109Level) != ResultRange::kNormal;
    default:
      return !(result.exactLevel > kWarningAbove);
  }
}

// One test as the summary keeps it: kSummaryRecordBytes.
struct SummaryRecord {
  std::int32_t ns, nc, ds, dc;
  double exactLevel;  // 1 for dc = 0
  double h109Level;
  double chances[kChanceCriteria];
  std::uint64_t labelAt;  // in the labels' bytes, each ended by a NUL
};
static_assert(sizeof(SummaryRecord) == kSummaryRecordBytes, "a record's bytes as told");

struct Summary {
  bool started = false;
  bool written = false;
  // A deque grows a block at a time: no copy of every record on the way.
  std::deque<SummaryRecord> records;
  std::string labels;
  std::size_t more = 0;  // tests beyond kMaxSummaryTests, not kept
  std::vector<std::string> sentences;
  std::vector<double> q;
};
Summary gSummary;

// A figure to 3 significant digits ("%#.3g", without a point left at its
// end); from 1000 on, the whole number nearest to it.
std::string Digits3(double value) {
  char text[kDecimalsTextRoom];
  if (value >= 1000) return std::string(text, DecimalsText(text, value, 0));
  std::size_t len = GeneralText(text, value, 3, true);
  if (len > 0 && text[len - 1] == '.') --len;
  return std::string(text, len);
}

// A probability of the block: below kTailFloor told so.
std::string Probability(double value, bool none) {
  if (none) return "0";
  if (value < kTailFloor) return "below 1e-300";
  return Digits3(value);
}

std::string Count(std::int64_t value) {
  std::string text;
  AppendFormat(text, "%lld", static_cast<long long>(value));
  return text;
}

// One line of the block, on the console one tab in; kept for the page.
void SummaryLine(OutFile* outfile, const std::string& line) {
  ReportForms(outfile, "\n%s", "\t%s\n", line.c_str());
  gSummary.sentences.push_back(line);
}

const char* const kHeader[] = {"test",
                               "label",
                               "ns",
                               "nc",
                               "ds",
                               "dc",
                               "exact_level",
                               "h109_level",
                               "range",
                               "action_chance",
                               "warning_chance",
                               "exact_chance",
                               "exact_q"};

void WriteRows(const std::vector<double>& q) {
  CsvLine header;
  for (const char* name : kHeader) AddCsvText(header, name);
  WriteSideCsvLine(header);
  for (std::size_t i = 0; i < gSummary.records.size(); ++i) {
    if (i % kPollEvery == 0) PollInterruption();
    const SummaryRecord& r = gSummary.records[i];
    CsvLine line;
    AddCsvCount(line, static_cast<std::int64_t>(i) + 1);
    AddCsvQuoted(line, gSummary.labels.c_str() + r.labelAt);
    AddCsvCount(line, r.ns);
    AddCsvCount(line, r.nc);
    AddCsvCount(line, r.ds);
    AddCsvCount(line, r.dc);
    if (r.dc > 0) {
      AddCsvNumber(line, r.exactLevel);
    } else {
      AddCsvEmpty(line);
    }
    AddCsvNumber(line, r.h109Level);
    AddCsvText(line, RangeWord(RangeOfH109Level(r.h109Level)));
    for (double chance : r.chances) AddCsvNumber(line, chance);
    AddCsvNumber(line, q[i]);
    WriteSideCsvLine(line);
  }
}

// "tests 4, 17 and 230", the first few of them and how many more.
std::string TestList(const std::vector<std::size_t>& tests) {
  constexpr std::size_t kMostListed = 10;
  std::string text = tests.size() == 1 ? "test " : "tests ";
  const std::size_t listed = std::min(tests.size(), kMostListed);
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) text += (i + 1 == listed && listed == tests.size()) ? " and " : ", ";
    text += Count(static_cast<std::int64_t>(tests[i]) + 1);
  }
  if (listed < tests.size()) {
    text += " and " + Count(static_cast<std::int64_t>(tests.size() - listed)) + " more";
  }
  return text;
}

// What stands at a false discovery rate: "3 (tests 4, 17 and 230)" or "none".
std::string Standing(const std::vector<double>& q, double rate) {
  std::vector<std::size_t> tests;
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (q[i] <= rate) tests.push_back(i);
  }
  if (tests.empty()) return "none";
  return Count(static_cast<std::int64_t>(tests.size())) + " (" + TestList(tests) + ")";
}

}  // namespace

std::int64_t ChanceCount(int criterion, const ParameterSettings& settings,
                         const TestResult& result) {
  const std::int64_t t = static_cast<std::int64_t>(settings.ds) + settings.dc;
  if (t < 1) return 0;
  // fails: a count known not to meet (0 for none yet); meets: one that does.
  // The level falls as dc grows with t held, so the counts that meet are
  // those from d* on: galloped from a first guess, then bisected. The guess
  // is the test's own dc when that is where d* is (it meets and dc - 1 is
  // its guess's neighbour), else the normal approximation's count, which
  // is mostly within a count or two of d*: only the search's length
  // depends on it, never its answer.
  std::int64_t fails = 0, meets = 0;
  const double p = LevelPoint(SampleRatio(settings.ns, settings.nc));
  const double mean = static_cast<double>(t) * p;
  const double z = criterion == kChanceWarning ? 1.2815515655446004 : 1.6448536269514722;
  double guessed = std::ceil(mean + z * std::sqrt(mean * (1 - p)));
  if (!(guessed >= 1)) guessed = 1;
  if (guessed > static_cast<double>(t)) guessed = static_cast<double>(t);
  std::int64_t own = static_cast<std::int64_t>(guessed);
  const bool ownMeets = own == settings.dc ? OwnCountMeets(criterion, settings, result)
                                           : CountMeets(criterion, settings, t, own);
  if (ownMeets) {
    meets = own;
    for (std::int64_t step = 1; meets - step >= 1; step *= 2) {
      if (!CountMeets(criterion, settings, t, meets - step)) {
        fails = meets - step;
        break;
      }
      meets -= step;
    }
  } else {
    fails = own;
    for (std::int64_t step = 1; meets == 0; step *= 2) {
      if (fails >= t) return 0;
      const std::int64_t probe = std::min(fails + step, t);
      if (CountMeets(criterion, settings, t, probe)) {
        meets = probe;
      } else {
        fails = probe;
      }
    }
  }
  while (meets - fails > 1) {
    const std::int64_t mid = fails + (meets - fails) / 2;
    if (CountMeets(criterion, settings, t, mid)) {
      meets = mid;
    } else {
      fails = mid;
    }
  }
  return meets;
}

double TestChance(int criterion, const ParameterSettings& settings, const TestResult& result) {
  const std::int64_t d = ChanceCount(criterion, settings, result);
  if (d == 0) return 0;
  const std::int64_t t = static_cast<std::int64_t>(settings.ds) + settings.dc;
  return BINOMTAIL(t, d, LevelPoint(SampleRatio(settings.ns, settings.nc)));
}

double PoissonBinomialTail(const double* chances, std::size_t count, std::int64_t seen) {
  if (seen <= 0) return 1;
  if (static_cast<std::uint64_t>(seen) > count) return 0;
  // Far above the mean the tail is below kTailFloor by Chernoff's bound,
  // P(S >= k) <= exp(k - mean) (mean/k)^k: told as 0 without the sum.
  double mean = 0;
  for (std::size_t i = 0; i < count; ++i) mean += chances[i] > 0 ? chances[i] : 0;
  const double k = static_cast<double>(seen);
  if (k > mean && (mean <= 0 || k - mean + k * LOG(mean / k) < kTailFloorLog)) return 0;
  // below[j] = P(S = j) over the trials so far, for j < seen, kept from lo
  // to hi: a count whose chance falls below kNegligible is dropped, which
  // takes less than that from the tail (what it holds can only flow on), at
  // most two a trial: the tail is low by less than 2 count kNegligible, a
  // relative 2e-15 for 10^5 trials and a tail of 1e-285.
  // The chance of reaching seen is added to tail the moment a trial takes
  // the sum there, so that no figure is a difference.
  const std::size_t room = static_cast<std::size_t>(seen);
  std::vector<double> below(room + 1, 0.0);
  below[0] = 1;
  double tail = 0;
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % kPollEvery == 0) PollInterruption();
    const double c = chances[i];
    if (c <= 0) continue;
    const double stay = 1 - c;
    if (hi == room - 1) tail += below[room - 1] * c;
    const std::size_t top = std::min(hi + 1, room - 1);
    for (std::size_t j = top; j > lo; --j) below[j] = below[j] * stay + below[j - 1] * c;
    below[lo] *= stay;
    hi = top;
    while (lo < hi && below[lo] < kNegligible) below[lo++] = 0;
    while (hi > lo && below[hi] < kNegligible) below[hi--] = 0;
  }
  return tail;
}

void BenjaminiHochbergQ(const double* levels, std::size_t count, double* q) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [levels](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  const double m = static_cast<double>(count);
  double least = 1;
  for (std::size_t rank = count; rank >= 1; --rank) {
    if (rank % kPollEvery == 0) PollInterruption();
    const std::size_t i = order[rank - 1];
    least = std::min(least, m / static_cast<double>(rank) * levels[i]);
    q[i] = least;
  }
}

void StartSummary(bool asked) {
  gSummary = Summary();
  gSummary.started = asked;
}

void AddSummaryTest(const ParameterSettings& settings, const TestResult& result,
                    const char* label) {
  if (!gSummary.started) return;
  if (gSummary.records.size() >= kMaxSummaryTests) {
    ++gSummary.more;
    return;
  }
  SummaryRecord r;
  r.ns = settings.ns;
  r.nc = settings.nc;
  r.ds = settings.ds;
  r.dc = settings.dc;
  // The report leaves the EXACT level unset for dc = 0: the ranking takes
  // it as 1.
  r.exactLevel = settings.dc > 0 ? result.exactLevel : 1;
  r.h109Level = result.h109Level;
  for (int c = 0; c < kChanceCriteria; ++c) r.chances[c] = TestChance(c, settings, result);
  r.labelAt = gSummary.labels.size();
  gSummary.labels += label != nullptr ? label : "";
  gSummary.labels += '\0';
  gSummary.records.push_back(r);
}

void WriteSummary(OutFile* outfile) {
  if (!gSummary.started) return;
  const std::deque<SummaryRecord>& records = gSummary.records;
  const std::size_t n = records.size();
  std::vector<double> levels(n), q(n);
  std::vector<double> chances[2] = {std::vector<double>(n), std::vector<double>(n)};
  std::int64_t actions = 0, warnings = 0, actionsNoCount = 0, seen[2] = {0, 0}, reachable = 0;
  double expected[2] = {0, 0};
  std::int64_t positive[2] = {0, 0};  // the tests whose chance is above 0
  for (std::size_t i = 0; i < n; ++i) {
    const SummaryRecord& r = records[i];
    levels[i] = r.exactLevel;
    const ResultRange range = RangeOfH109Level(r.h109Level);
    if (range == ResultRange::kAction) ++actions;
    if (range == ResultRange::kWarning) ++warnings;
    if (range == ResultRange::kAction && r.dc == 0) ++actionsNoCount;
    if (r.dc > 0 && range == ResultRange::kAction) ++seen[0];
    if (r.dc > 0 && range != ResultRange::kNormal) ++seen[1];
    if (r.chances[kChanceExact] > 0) ++reachable;
    for (int c = 0; c < 2; ++c) {
      chances[c][i] = r.chances[c];
      expected[c] += r.chances[c];
      if (r.chances[c] > 0) ++positive[c];
    }
  }
  double tails[2];
  for (int c = 0; c < 2; ++c) tails[c] = PoissonBinomialTail(chances[c].data(), n, seen[c]);
  if (n > 0) BenjaminiHochbergQ(levels.data(), n, q.data());

  ReportForms(outfile, "\n\n*****************\n%s", "%s", "");
  SummaryLine(outfile, "Summary of the batch: " + Count(static_cast<std::int64_t>(n)) +
                           (n == 1 ? " test." : " tests."));
  if (gSummary.more > 0) {
    SummaryLine(outfile, "The summary holds the first " + Count(static_cast<std::int64_t>(n)) +
                             " tests only: " + Count(static_cast<std::int64_t>(gSummary.more)) +
                             " more were not kept.");
    MarkRecordsIncomplete();
  }
  SummaryLine(outfile, "ACTION: " + Count(actions) + " (" + Count(actionsNoCount) +
                           " of them with dc = 0); WARNING: " + Count(warnings) + ".");
  const char* const names[2] = {"ACTIONs", "WARNINGs or ACTIONs"};
  for (int c = 0; c < 2; ++c) {
    SummaryLine(outfile, std::string(names[c]) + " with dc >= 1: " + Count(seen[c]) +
                             "; by chance alone, if no supplier were biased, " +
                             Digits3(expected[c]) + " expected, and " + Count(seen[c]) +
                             " or more with probability " +
                             Probability(tails[c], seen[c] > positive[c]) + ".");
  }
  SummaryLine(outfile,
              "Tests that could reach an EXACT level of 0.05 at all: " + Count(reachable) + ".");
  SummaryLine(outfile, "Tests that stand at a false discovery rate of 5 %: " + Standing(q, 0.05) +
                           "; of 10 %: " + Standing(q, 0.10) + ".");
  ReportForms(outfile, "%s", "\n%s", "");
  WriteRows(q);
  gSummary.q = std::move(q);
  gSummary.written = true;
}

bool SummaryWritten() { return gSummary.written; }
const std::vector<std::string>& SummarySentences() { return gSummary.sentences; }
std::size_t SummaryTests() { return gSummary.written ? gSummary.records.size() : 0; }
double SummaryActionChance(std::size_t index) {
  return gSummary.records[index].chances[kChanceAction];
}
double SummaryExactLevel(std::size_t index) { return gSummary.records[index].exactLevel; }
double SummaryQ(std::size_t index) { return gSummary.q[index]; }
