// The table of a page of plans: a row a plan, as asked and its answers,
// and the note on the criteria below it.
#include <cstdint>

#include "html/page.h"
#include "html/page_parts.h"

namespace {

const char* const kCriterionWords[] = {"action (H109 in ACTION)",
                                       "warning (H109 in WARNING or ACTION)",
                                       "exact (EXACT level at most 0.05)"};

void PlanCell(std::string& out, std::int64_t value) {
  if (value > 0) {
    AddFormatted(out, "<td>%lld</td>", static_cast<long long>(value));
  } else {
    AddText(out, "<td>-</td>");
  }
}

}  // namespace

// The customer rate's ratio to the supplier's: as given, or of the rate
// given; none (false) for a rate given with ds = 0.
bool PlanRatio(const PagePlan& plan, double* ratio) {
  if (plan.settings.byRatio) {
    *ratio = plan.settings.ratio;
    return true;
  }
  if (plan.settings.ds == 0) return false;
  *ratio = plan.result.rate / plan.result.supplierRate;
  return true;
}

void PlanTable(PageOut& page, const PlanStore& store) {
  std::string& out = page.text;
  const std::size_t count = store.records.size();
  AddText(out,
          "<h2>The plans</h2>\n<table class=\"plans\">\n<thead><tr><th rowspan=\"2\">plan</th>"
          "<th rowspan=\"2\">label</th><th rowspan=\"2\">ns</th><th rowspan=\"2\">ds</th>"
          "<th rowspan=\"2\">supplier rate</th><th rowspan=\"2\">ratio</th><th rowspan=\"2\">"
          "customer rate</th><th rowspan=\"2\">target power</th>");
  for (int c = 0; c < kPlanCriteria; ++c) {
    AddFormatted(out, "<th colspan=\"3\">%s</th>", PlanCriterionNames[c]);
  }
  AddText(out, "</tr>\n<tr>");
  for (int c = 0; c < kPlanCriteria; ++c) {
    AddText(out, "<th>first nc</th><th>holds from</th><th>limit level</th>");
  }
  AddText(out, "</tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < count; ++i) {
    const PagePlan plan = PlanAt(store, i);
    if (i < kMaxChartedPlans) {
      AddFormatted(out, "<tr><td><a href=\"#plan-%zu\">%zu</a></td><td class=\"left\">", i + 1,
                   i + 1);
    } else {
      AddFormatted(out, "<tr><td>%zu</td><td class=\"left\">", i + 1);
    }
    out += HtmlEscaped(plan.label.c_str());
    AddFormatted(out, "</td><td>%ld</td><td>%ld</td><td>", static_cast<long>(plan.settings.ns),
                 static_cast<long>(plan.settings.ds));
    AddSignificant(out, plan.result.supplierRate);
    double ratio = 0;
    if (PlanRatio(plan, &ratio)) {
      AddFormatted(out, "</td><td>%g</td><td>", ratio);
    } else {
      AddText(out, "</td><td>-</td><td>");
    }
    AddSignificant(out, plan.result.rate);
    AddText(out, "</td><td>");
    AddSignificant(out, plan.settings.power);
    AddText(out, "</td>");
    for (int c = 0; c < kPlanCriteria; ++c) {
      const PlanAnswer& answer = plan.result.answers[c];
      PlanCell(out, answer.ncFirst);
      PlanCell(out, answer.ncHolds);
      AddText(out, "<td>");
      AddSignificant(out, answer.limitLevel);
      AddText(out, "</td>");
    }
    AddText(out, "</tr>\n");
    SpillPage(page);
  }
  AddText(out, "</tbody>\n</table>\n<p class=\"note\">The criteria: ");
  for (int c = 0; c < kPlanCriteria; ++c) {
    AddFormatted(out, "%s%s", c > 0 ? "; " : "", kCriterionWords[c]);
  }
  AddText(out,
          ". The ratio is the customer rate's to the supplier's. Power is the chance that a "
          "customer who inspects nc items finds enough nonconforming (at least one) for the "
          "criterion, if their true rate is the plan's. It falls each time one more is needed, "
          "so it is a saw: the first nc at the target may be followed by a dip, and the target "
          "holds from a later nc. A limit level above the criterion's bound means power tends "
          "to 0 as nc grows.</p>\n");
}
