// The fields of a plan, as given after --plan (ns=5000,ds=10,ratio=3) or
// in the columns of a table of plans: each checked on its own, then
// together.
#ifndef BIASCHK_DIALOGUE_PLANFIELDS_H_
#define BIASCHK_DIALOGUE_PLANFIELDS_H_

#include <cstddef>
#include <string>

#include "planning/plan.h"

enum PlanField { kPlanNs, kPlanDs, kPlanRatio, kPlanRate, kPlanPower, kPlanMaxNc };
constexpr int kPlanFields = 6;
// "ns", "ds", "ratio", "rate", "power", "max_nc".
extern const char* const PlanFieldNames[kPlanFields];

// Takes one field's text into settings; "" when it is good, else what is
// wrong with it. ds is checked against the ns already in settings when
// nsKnown; ratio against ns and ds when both are known.
std::string TakePlanField(PlanField field, const char* text, std::size_t len, bool nsKnown,
                          bool dsKnown, PlanSettings* settings);

// Reads the text after --plan into settings. "" when it is a plan; else the
// whole error line after "biaschk: " ("--plan: ratio: ...").
std::string ReadPlanFields(const char* fields, PlanSettings* settings);

#endif  // BIASCHK_DIALOGUE_PLANFIELDS_H_
