// R's brute force for the sample-size plans (tools/make-plan-table):
// the plans with their answers, and rows of d*, power and margin at nc
// next to the jumps of d*.
#ifndef BIASCHK_TESTS_PLAN_REFERENCE_H_
#define BIASCHK_TESTS_PLAN_REFERENCE_H_

#include "planning/plan.h"

namespace {

struct ReferenceAnswer {
  long long ncFirst;
  double powerFirst;
  long long ncHolds;
  long long ncChecked;
  double limitLevel;
  double mostPower;
  long long ncMost;
};

struct PlanReference {
  int ns;
  int ds;
  bool byRatio;
  double ratio;
  double rate;
  double power;
  long long maxNc;
  ReferenceAnswer answers[kPlanCriteria];
};

struct ReferenceCell {
  long long d;
  double power;
  double margin;
};

struct PlanReferenceRow {
  int plan;
  long long nc;
  ReferenceCell cells[kPlanCriteria];
};

#include "tests/plan_reference.inc"

// A reference plan as the program is asked it.
inline PlanSettings SettingsOf(const PlanReference& ref) {
  PlanSettings settings;
  settings.ns = ref.ns;
  settings.ds = ref.ds;
  settings.byRatio = ref.byRatio;
  settings.ratio = ref.ratio;
  settings.rate = ref.byRatio ? 0 : ref.rate;
  settings.power = ref.power;
  settings.maxNc = ref.maxNc;
  return settings;
}

}  // namespace

#endif  // BIASCHK_TESTS_PLAN_REFERENCE_H_
