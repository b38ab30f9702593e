// How many items a customer must inspect: for a supplier's report (ns
// items, ds nonconforming) and a customer rate r, the smallest customer
// count dc that each criterion takes for bias at each customer sample size
// nc, and the chance of finding that many.
//
// The customer's count is dc ~ Binomial(nc, r). Each criterion judges a
// count by the levels exactly as a test of those counts computes them (the
// same BETAI bits, the same bounds, biastest/range.h):
//   action   the H109 level in the ACTION range (at most 0.05);
//   warning  the H109 level in the WARNING or ACTION range (at most 0.1);
//   exact    the EXACT level at most 0.05.
// Only counts dc >= 1 are taken: a customer who finds nothing has found no
// bias. d*(nc) is the smallest dc in 1..nc that meets the criterion (0 when
// none does), and power(nc) = P(Binomial(nc, r) >= d*(nc)), 0 without a d*.
//
// The search. For a fixed d the level rises with nc, so d* never falls and
// jumps up where the level of the current d* passes the bound; between two
// jumps power only rises. The saw is therefore known from its jump points,
// which are found by bracketing and bisection on whole nc over the levels
// themselves, starting from the length of the segment before: a handful of
// level evaluations a jump, where walking every nc would cost millions.
#ifndef BIASCHK_PLANNING_PLAN_H_
#define BIASCHK_PLANNING_PLAN_H_

#include <cstdint>
#include <vector>

#include "biastest/sample_size.h"
#include "numeric/numeric.h"

enum PlanCriterion { kPlanAction, kPlanWarning, kPlanExact };
constexpr int kPlanCriteria = 3;
// "action", "warning", "exact".
extern const char* const PlanCriterionNames[kPlanCriteria];

// The default search end of a plan; the largest is kMaxSampleSize.
constexpr std::int64_t kDefaultPlanNc = 1000000;
constexpr double kDefaultPlanPower = 0.8;

// One plan as asked: the supplier's report, the customer rate as a ratio to
// the supplier's (byRatio) or directly, the target power and the search's
// end. Checked before it gets here: 1 <= ns, 0 <= ds <= ns, 0 < rate < 1,
// 0 < power < 1, 1 <= maxNc <= kMaxSampleSize.
struct PlanSettings {
  std::int32_t ns;
  std::int32_t ds;
  bool byRatio;
  double ratio;  // with byRatio
  double rate;  // without
  double power = kDefaultPlanPower;
  std::int64_t maxNc = kDefaultPlanNc;
};

// The supplier's rate ds/ns and the customer rate of a plan (ratio times
// ds/ns, or the rate as given).
double SupplierRate(const PlanSettings& settings);
double CustomerRate(const PlanSettings& settings);

// What a plan finds for one criterion. Counts are 0 where there is none.
struct PlanAnswer {
  // The smallest nc with power >= the target, and that power.
  std::int64_t ncFirst;
  double powerFirst;
  // The smallest n from which power >= target at every nc up to ncChecked
  // = min(4 ncFirst, maxNc); none when power is below it at ncChecked. The
  // check ends there also where the target is lost again: the limit level
  // tells whether for good (above the bound: power tends to 0) or not
  // (below it: power tends to 1). Without a target reached, ncChecked is
  // maxNc.
  std::int64_t ncHolds;
  std::int64_t ncChecked;
  // The criterion's level in the limit nc -> infinity with dc/nc = r:
  // Q(ds + 1, ns r) for EXACT, Q(ds + 0.5, ns r) for H109.
  double limitLevel;
  // When the target is not reached up to maxNc: the most power found and
  // the first nc with it.
  double mostPower;
  std::int64_t ncMost;
};

struct PlanResult {
  double supplierRate;
  double rate;
  PlanAnswer answers[kPlanCriteria];
};

// The bound a criterion's level is held against (its limit level too).
double CriterionBound(int criterion);

// Whether the count dc of nc items meets the criterion for the supplier's
// ns and ds, by the level as the test computes it.
bool MeetsCriterion(int criterion, std::int32_t ns, std::int32_t ds, std::int64_t nc,
                    std::int64_t dc);

// power at nc for a d* of d: P(Binomial(nc, r) >= d), 0 for d = 0.
double PlanPower(std::int64_t nc, std::int64_t d, double rate);

// What a long search tells now and then, at every segment of a saw it
// walks: which saw (a criterion, or kPlanCurveStage for the curve's walk),
// the nc it has come to and the nc it goes to; so that the program can show
// how far it has come and take up a break or an end signal. The search
// itself keeps no state of the program's.
constexpr int kPlanCurveStage = kPlanCriteria;
struct PlanWatch {
  void (*look)(void* context, int stage, std::int64_t nc, std::int64_t end);
  void* context;
};

// The plan's answers for all three criteria; watch may be null.
void ComputePlan(const PlanSettings& settings, PlanResult* result,
                 const PlanWatch* watch = nullptr);

// The levels of one criterion at whole nc and dc, with the log-gamma values
// of the shapes of the last dc asked for kept: a search holds dc while it
// moves nc.
struct PlanLevelJudge {
  int criterion;
  long ns;
  long ds;
  std::int64_t logsFor;  // the dc whose logs are kept, 0 for none
  BetaLogs logs;
};

// A walk along one criterion's saw from nc = 1 on, a segment at a time,
// holding nothing but where it stands: however long the saw, a reader keeps
// only what it takes from it.
struct PlanSawWalk {
  PlanLevelJudge judge;
  std::int64_t start;  // of the next segment
  std::int64_t d;  // its d*, 0 for none
  std::int64_t lastLength;
  const PlanWatch* watch;
  int stage;  // as the watch is told
};
void StartSawWalk(const PlanSettings& settings, int criterion, PlanSawWalk* walk,
                  const PlanWatch* watch = nullptr, int stage = 0);
// The next segment up to end: nc from *first to *last with d* = *d (0:
// none). Two segments that follow one another may have the same d*. False
// when the walk has passed end.
bool NextSawSegment(PlanSawWalk* walk, std::int64_t end, std::int64_t* first, std::int64_t* last,
                    std::int64_t* d);

// d*(nc): the smallest count of nc items that meets the criterion, 0 where
// none does.
std::int64_t PlanSawCount(const PlanSettings& settings, int criterion, std::int64_t nc);

// The saw of one criterion up to end, as the segments where d* stays the
// same: from start on, up to the next segment's start, d* = d (0: none).
// It keeps a segment a jump: for a saw of many jumps, walk it instead
// (PlanSawWalk).
struct PlanSegment {
  std::int64_t start;
  std::int64_t d;
};
void PlanSegments(const PlanSettings& settings, int criterion, std::int64_t end,
                  std::vector<PlanSegment>* segments);

#endif  // BIASCHK_PLANNING_PLAN_H_
