// The search of a plan: the jump points of each criterion's d*, and the
// answers read off the saw they make (see plan.h).
#include "planning/plan.h"

#include "biastest/range.h"
#include "numeric/binomtail.h"
#include "numeric/gammaq.h"
#include "numeric/numeric.h"

const char* const PlanCriterionNames[kPlanCriteria] = {"action", "warning", "exact"};

namespace {

PlanLevelJudge MakeJudge(int criterion, std::int32_t ns, std::int32_t ds) {
  return PlanLevelJudge{criterion, ns, ds, 0, BetaLogs{0, 0, 0}};
}

bool Meets(PlanLevelJudge& judge, std::int64_t nc, std::int64_t dc) {
  const bool exact = judge.criterion == kPlanExact;
  const long count = static_cast<long>(dc);
  const double a = exact ? ExactShapeA(count) : H109ShapeA(count);
  const double b = exact ? ExactShapeB(judge.ds) : H109ShapeB(judge.ds);
  if (judge.logsFor != dc) {
    judge.logs = BETALOGS(a, b);
    judge.logsFor = dc;
  }
  const double p = LevelPoint(SampleRatio(judge.ns, static_cast<long>(nc)));
  // The same bits as the test's BETAI, without its console messages: a plan
  // evaluates thousands of levels nobody sees.
  const double level = BETAILQUIET(a, b, p, judge.logs);
  switch (judge.criterion) {
    case kPlanAction:
      return RangeOfH109Level(level) == ResultRange::kAction;
    case kPlanWarning:
      return RangeOfH109Level(level) != ResultRange::kNormal;
    default:
      return !(level > kWarningAbove);
  }
}

// The smallest dc in from..nc that meets the criterion at nc, 0 for none;
// the level falls as dc grows. Counts just above from are tried in turn
// (d* mostly rises by one), then the rest is bisected.
std::int64_t SmallestMeeting(PlanLevelJudge& judge, std::int64_t nc, std::int64_t from) {
  std::int64_t dc = from;
  for (int tries = 0; tries < 4 && dc <= nc; ++tries, ++dc) {
    if (Meets(judge, nc, dc)) return dc;
  }
  if (dc > nc || !Meets(judge, nc, nc)) return 0;
  std::int64_t fails = dc - 1, meets = nc;
  while (meets - fails > 1) {
    const std::int64_t mid = fails + (meets - fails) / 2;
    if (Meets(judge, nc, mid)) {
      meets = mid;
    } else {
      fails = mid;
    }
  }
  return meets;
}

// The last nc in [lo, end] for which ok(nc) holds, ok(lo) holding and ok
// false from some nc on: bracketed by steps that double from a first guess,
// then bisected.
template <typename Ok>
std::int64_t LastHolding(std::int64_t lo, std::int64_t guess, std::int64_t end, Ok ok) {
  std::int64_t hi = 0;  // fails, once known
  std::int64_t probe = guess < lo ? lo : guess > end ? end : guess;
  if (probe > lo) {
    if (ok(probe)) {
      lo = probe;
    } else {
      hi = probe;
      // Down from the failing guess.
      for (std::int64_t step = 1;; step *= 2) {
        const std::int64_t down = hi - step;
        if (down <= lo) break;
        if (ok(down)) {
          lo = down;
          break;
        }
        hi = down;
      }
    }
  }
  if (hi == 0) {
    for (std::int64_t step = 1;; step *= 2) {
      if (lo >= end) return end;
      std::int64_t up = lo + step;
      if (up > end) up = end;
      if (ok(up)) {
        lo = up;
      } else {
        hi = up;
        break;
      }
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (ok(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The next segment up to end: [*first, *last] with d* = *d. False when the
// walk has passed end.
bool NextSegment(PlanSawWalk& walk, std::int64_t end, std::int64_t* first, std::int64_t* last,
                 std::int64_t* d) {
  if (walk.start > end) return false;
  // At every segment: one segment takes at most a few dozen levels, so that
  // a break is taken up at once however long the search.
  if (walk.watch != nullptr) walk.watch->look(walk.watch->context, walk.stage, walk.start, end);
  PlanLevelJudge& judge = walk.judge;
  *first = walk.start;
  *d = walk.d;
  if (walk.d == 0) {
    // No count meets yet. A count meets first at nc = dc, where its level is
    // the lowest a sample of nc can give; that level falls as nc grows.
    const auto none = [&judge](std::int64_t nc) { return !Meets(judge, nc, nc); };
    *last = LastHolding(walk.start, walk.start, end, none);
    if (*last == end && none(end)) {
      walk.start = end + 1;
      return true;
    }
    if (!none(walk.start)) {  // a count meets at the start after all
      *last = walk.start - 1;
    }
    walk.start = *last + 1;
    walk.d = SmallestMeeting(judge, walk.start, 1);
    if (*last < *first) return NextSegment(walk, end, first, last, d);
    return true;
  }
  const std::int64_t dc = walk.d;
  const auto meets = [&judge, dc](std::int64_t nc) { return Meets(judge, nc, dc); };
  *last = LastHolding(walk.start, walk.start + walk.lastLength - 1, end, meets);
  walk.lastLength = *last - *first + 1;
  walk.start = *last + 1;
  if (*last < end) walk.d = SmallestMeeting(judge, walk.start, dc + 1);
  return true;
}

// The first nc in (lo, hi] with power at least target, power(lo) being
// below it and power(hi) not.
std::int64_t FirstReaching(std::int64_t lo, std::int64_t hi, std::int64_t d, double rate,
                           double target) {
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (PlanPower(mid, d, rate) >= target) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

PlanAnswer AnswerFor(const PlanSettings& settings, int criterion, double rate,
                     const PlanWatch* watch) {
  PlanAnswer answer = {};
  const double target = settings.power;
  const std::int64_t end = settings.maxNc;
  const double shape = criterion == kPlanExact ? ExactShapeB(settings.ds) : H109ShapeB(settings.ds);
  answer.limitLevel = GAMMAQ(shape, static_cast<double>(settings.ns) * rate);

  PlanSawWalk walk;
  StartSawWalk(settings, criterion, &walk, watch, criterion);
  std::int64_t first = 0, last = 0, d = 0;
  double most = -1;
  bool reached = false;
  while (NextSegment(walk, end, &first, &last, &d)) {
    if (d == 0) {
      if (most < 0) {
        most = 0;
        answer.ncMost = first;
      }
      continue;
    }
    const double atLast = PlanPower(last, d, rate);
    if (atLast >= target) {
      const double atFirst = PlanPower(first, d, rate);
      answer.ncFirst = atFirst >= target ? first : FirstReaching(first, last, d, rate, target);
      answer.powerFirst = PlanPower(answer.ncFirst, d, rate);
      reached = true;
      break;
    }
    if (atLast > most) {
      most = atLast;
      answer.ncMost = last;
    }
  }
  if (!reached) {
    answer.ncChecked = end;
    answer.mostPower = most < 0 ? 0 : most;
    if (most < 0) answer.ncMost = 1;
    return answer;
  }
  answer.ncMost = 0;
  const std::int64_t checked = 4 * answer.ncFirst < end ? 4 * answer.ncFirst : end;
  answer.ncChecked = checked;
  // Power rises within a segment, so a segment fails from its start up to
  // where it reaches the target, if it does.
  std::int64_t lastFailing = answer.ncFirst - 1;
  while (NextSegment(walk, checked, &first, &last, &d)) {
    if (d == 0) {
      lastFailing = last;
      continue;
    }
    if (PlanPower(first, d, rate) >= target) continue;
    if (PlanPower(last, d, rate) < target) {
      lastFailing = last;
    } else {
      lastFailing = FirstReaching(first, last, d, rate, target) - 1;
    }
  }
  answer.ncHolds = lastFailing < checked ? lastFailing + 1 : 0;
  return answer;
}

}  // namespace

double SupplierRate(const PlanSettings& settings) {
  return static_cast<double>(settings.ds) / static_cast<double>(settings.ns);
}

double CustomerRate(const PlanSettings& settings) {
  return settings.byRatio ? settings.ratio * SupplierRate(settings) : settings.rate;
}

double CriterionBound(int criterion) {
  return criterion == kPlanWarning ? kNormalAbove : kWarningAbove;
}

bool MeetsCriterion(int criterion, std::int32_t ns, std::int32_t ds, std::int64_t nc,
                    std::int64_t dc) {
  PlanLevelJudge judge = MakeJudge(criterion, ns, ds);
  return Meets(judge, nc, dc);
}

double PlanPower(std::int64_t nc, std::int64_t d, double rate) {
  if (d == 0) return 0;
  return BINOMTAIL(nc, d, rate);
}

void ComputePlan(const PlanSettings& settings, PlanResult* result, const PlanWatch* watch) {
  result->supplierRate = SupplierRate(settings);
  result->rate = CustomerRate(settings);
  for (int c = 0; c < kPlanCriteria; ++c) {
    result->answers[c] = AnswerFor(settings, c, result->rate, watch);
  }
}

void StartSawWalk(const PlanSettings& settings, int criterion, PlanSawWalk* walk,
                  const PlanWatch* watch, int stage) {
  *walk = PlanSawWalk{MakeJudge(criterion, settings.ns, settings.ds), 1, 0, 1, watch, stage};
  // d*(1): dc = 1 is the only count of one item.
  if (Meets(walk->judge, 1, 1)) walk->d = 1;
}

bool NextSawSegment(PlanSawWalk* walk, std::int64_t end, std::int64_t* first, std::int64_t* last,
                    std::int64_t* d) {
  return NextSegment(*walk, end, first, last, d);
}

std::int64_t PlanSawCount(const PlanSettings& settings, int criterion, std::int64_t nc) {
  PlanLevelJudge judge = MakeJudge(criterion, settings.ns, settings.ds);
  return SmallestMeeting(judge, nc, 1);
}

void PlanSegments(const PlanSettings& settings, int criterion, std::int64_t end,
                  std::vector<PlanSegment>* segments) {
  segments->clear();
  PlanSawWalk walk;
  StartSawWalk(settings, criterion, &walk);
  std::int64_t first = 0, last = 0, d = 0;
  while (NextSegment(walk, end, &first, &last, &d)) {
    if (!segments->empty() && segments->back().d == d) continue;
    segments->push_back(PlanSegment{first, d});
  }
}
