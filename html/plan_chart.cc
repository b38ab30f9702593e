// The chart of one sample-size plan: each criterion's power against nc, the
// saw drawn from its jumps (html/saw.h), the target power and the answers
// marked.
#include <cmath>
#include <cstdint>
#include <vector>

#include "html/page.h"
#include "html/page_parts.h"
#include "html/saw.h"
#include "text/textio.h"

namespace {

// A saw of many jumps is long to walk: a break or an end signal that comes
// meanwhile is taken up at each of its segments, as the plan's own search
// takes one up.
void TakeUpBreak(void*, int, std::int64_t, std::int64_t) { PollInterruption(); }
const PlanWatch kBreakWatch = {TakeUpBreak, nullptr};

// The plan chart's frame: power from 0 at the bottom to 1 at the top, nc
// on a log axis from 1 to the chart's end.
constexpr double kPlanHeight = 300;
constexpr double kPlanTop = 34;
constexpr double kPlanBottom = 250;
// Each criterion's marker stands on its curve this many times, a sixth of
// the plot apart, the three criteria's staggered.
constexpr int kCurveMarkers = 6;

// Told apart by colour, by line (solid, dashed, dotted) and by marker
// (a triangle up, a triangle down, a square).
const char* const kCriterionClasses[] = {"power-action", "power-warning", "power-exact"};
const char* const kCriterionKeys[] = {"marker-action", "marker-warning", "marker-exact"};

// How far each criterion's saw is drawn: to the nc up to which the target
// was checked, or to the search's end where it was not reached.
std::int64_t CriterionEnd(const PagePlan& plan, int criterion) {
  const PlanAnswer& answer = plan.result.answers[criterion];
  return answer.ncFirst > 0 ? answer.ncChecked : plan.settings.maxNc;
}

struct NcAxis {
  double decades;  // log10 of the end
  double X(double nc) const {
    return kLeft + (decades > 0 ? std::log10(nc) / decades : 0) * (kRight - kLeft);
  }
};

double PowerY(double power) { return kPlanBottom - power * (kPlanBottom - kPlanTop); }

// A label of the nc axis, 10^power, in the one form of the whole axis:
// whole numbers, their digits grouped in threes, up to a million; beyond,
// powers of ten, every tick, since "1 000 000 000" would not fit.
void NcTick(std::string& out, int power, bool powers) {
  if (powers) {
    static const char* const kSuperscripts[] = {"\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",
                                                "\xC2\xB3",     "\xE2\x81\xB4", "\xE2\x81\xB5",
                                                "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8",
                                                "\xE2\x81\xB9"};
    out += "10";
    out += kSuperscripts[power];
    return;
  }
  out += '1';
  for (int zero = 1; zero <= power; ++zero) {
    // A narrow no-break space between the groups.
    if ((power - zero + 1) % 3 == 0) out += "\xE2\x80\xAF";
    out += '0';
  }
}

// A criterion's marker centred at x, y: a triangle up (action), a
// triangle down (warning) or a square (exact).
void CriterionMarker(std::string& out, int criterion, double x, double y, const char* extra) {
  AddFormatted(out, "<path class=\"%s marker-outline\"%s d=\"M", kCriterionKeys[criterion], extra);
  if (criterion == kPlanAction) {
    SvgPoint(out, x, y - 5);
    out += "l4.5,8h-9z";
  } else if (criterion == kPlanWarning) {
    SvgPoint(out, x, y + 5);
    out += "l4.5,-8h-9z";
  } else {
    SvgPoint(out, x - 3.5, y - 3.5);
    out += "h7v7h-7z";
  }
  out += '"';
}

// Where a criterion's curve stops, and why.
void CurveEndWords(std::string& out, const PagePlan& plan, int criterion) {
  const PlanAnswer& answer = plan.result.answers[criterion];
  AddFormatted(out, "%s at nc = %lld (", PlanCriterionNames[criterion],
               static_cast<long long>(CriterionEnd(plan, criterion)));
  if (answer.ncFirst == 0) {
    out += "max_nc: the target not reached";
  } else if (answer.ncChecked < plan.settings.maxNc || answer.ncChecked == 4 * answer.ncFirst) {
    out += "checked to 4 times its first nc at the target";
  } else {
    out += "checked to max_nc";
  }
  out += ')';
}

// The chart's heading: the plan as asked.
void PlanHeading(std::string& out, std::size_t number, const PagePlan& plan) {
  AddFormatted(out,
               "<section class=\"chart plan\" id=\"plan-%zu\">\n<h3>Plan %zu: ns = %ld, ds = %ld, "
               "customer rate ",
               number, number, static_cast<long>(plan.settings.ns),
               static_cast<long>(plan.settings.ds));
  AddSignificant(out, plan.result.rate);
  double ratio = 0;
  if (PlanRatio(plan, &ratio)) {
    AddFormatted(out, " (%g x the supplier's ", ratio);
    AddSignificant(out, plan.result.supplierRate);
    out += ')';
  } else {
    out += " (the supplier's rate is 0)";
  }
  if (!plan.label.empty()) {
    out += ", ";
    out += HtmlEscaped(plan.label.c_str());
  }
  AddText(out, "</h3>\n");
}

// The power axis with its grid, the nc axis a tick a decade, and the
// target power as a line across.
void PlanAxes(std::string& out, const NcAxis& axis, double target) {
  for (int tick = 0; tick <= 5; ++tick) {
    const double y = PowerY(tick / 5.0);
    SvgLine(out, "grid", kLeft, y, kRight, y);
    AddFormatted(out, "<text class=\"anchor-end\" x=\"%.1f\" y=\"%.1f\">%.1f</text>\n", kLeft - 6,
                 y + 4, tick / 5.0);
  }
  AddFormatted(out,
               "<text class=\"anchor-middle\" transform=\"translate(%.1f %.1f) "
               "rotate(-90)\">power: chance of "
               "finding bias</text>\n",
               kLeft - 48, (kPlanTop + kPlanBottom) / 2);
  const int decades = static_cast<int>(axis.decades);
  for (int power = 0; power <= decades; ++power) {
    const double x = axis.X(std::pow(10.0, power));
    SvgLine(out, "grid", x, kPlanTop, x, kPlanBottom);
    AddFormatted(out, "<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">", x, kPlanBottom + 16);
    NcTick(out, power, decades > 6);
    AddText(out, "</text>\n");
  }
  AddFormatted(out,
               "<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">customer sample size nc (log "
               "scale)</text>\n",
               (kLeft + kRight) / 2, kPlanBottom + 34);
  const double targetY = PowerY(target);
  AddFormatted(
      out,
      "<line class=\"target\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"><title>target "
      "power ",
      kLeft, targetY, kRight, targetY);
  AddSignificant(out, target);
  AddFormatted(out, "</title></line><text x=\"%.1f\" y=\"%.1f\">target ", kRight + 6, targetY + 4);
  AddSignificant(out, target);
  AddText(out, "</text>\n");
}

// A criterion's saw, thinned to its extremes (html/saw.h): every dip drawn
// to its depth, a few thousand points whatever max_nc; its markers on it,
// and where it stops.
void CriterionSaw(std::string& out, const PagePlan& plan, int c, const NcAxis& axis,
                  std::int64_t end) {
  const double rate = plan.result.rate;
  const std::int64_t last = CriterionEnd(plan, c);
  const std::vector<SawPoint> points = SawPoints(plan.settings, c, rate, last, end, &kBreakWatch);
  AddFormatted(out, "<path class=\"%s\" data-criterion=\"%s\" data-points=\"%zu\" d=\"",
               kCriterionClasses[c], PlanCriterionNames[c], points.size());
  char move = 'M';
  for (const SawPoint& point : points) {
    out += move;
    move = 'L';
    SvgPoint(out, axis.X(static_cast<double>(point.nc)), PowerY(point.power));
  }
  AddText(out, "\"/>\n");
  std::size_t at = 0;
  for (int k = 0; k < kCurveMarkers; ++k) {
    const double x = kLeft + (k + (c + 1) / 4.0) / kCurveMarkers * (kRight - kLeft);
    while (at + 1 < points.size() && axis.X(static_cast<double>(points[at + 1].nc)) <= x) ++at;
    if (points.empty() || axis.X(static_cast<double>(points[at].nc)) > x ||
        at + 1 == points.size()) {
      break;
    }
    CriterionMarker(out, c, axis.X(static_cast<double>(points[at].nc)), PowerY(points[at].power),
                    "");
    out += "/>";
  }
  const double lastPower = PlanPower(last, PlanSawCount(plan.settings, c, last), rate);
  CriterionMarker(out, c, axis.X(static_cast<double>(last)), PowerY(lastPower),
                  " data-mark=\"end\"");
  out += "><title>";
  CurveEndWords(out, plan, c);
  out += ": power ";
  AddSignificant(out, lastPower);
  out += "</title></path>\n";
}

// A criterion's answers, marked: the first nc at the target, the nc from
// which it holds, or the most power where the target is not reached.
void CriterionAnswers(std::string& out, const PagePlan& plan, int c, const NcAxis& axis) {
  const PlanAnswer& answer = plan.result.answers[c];
  if (answer.ncFirst > 0) {
    AddFormatted(out,
                 "<circle class=\"%s answer\" data-mark=\"first\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\">"
                 "<title>%s: power ",
                 kCriterionKeys[c], axis.X(static_cast<double>(answer.ncFirst)),
                 PowerY(answer.powerFirst), PlanCriterionNames[c]);
    AddSignificant(out, answer.powerFirst);
    AddFormatted(out, " first at nc = %lld</title></circle>\n",
                 static_cast<long long>(answer.ncFirst));
  }
  if (answer.ncHolds > 0) {
    const double holds =
        PlanPower(answer.ncHolds, PlanSawCount(plan.settings, c, answer.ncHolds), plan.result.rate);
    const double x = axis.X(static_cast<double>(answer.ncHolds));
    const double y = PowerY(holds);
    AddFormatted(out,
                 "<rect class=\"%s answer\" data-mark=\"holds\" x=\"%.1f\" y=\"%.1f\" width=\"8\" "
                 "height=\"8\" transform=\"rotate(45 %.1f %.1f)\"><title>%s: power at least the "
                 "target from nc = %lld on (up to %lld)</title></rect>\n",
                 kCriterionKeys[c], x - 4, y - 4, x, y, PlanCriterionNames[c],
                 static_cast<long long>(answer.ncHolds), static_cast<long long>(answer.ncChecked));
  }
  if (answer.ncFirst == 0 && answer.ncMost > 0) {
    const double x = axis.X(static_cast<double>(answer.ncMost));
    const double y = PowerY(answer.mostPower);
    AddFormatted(
        out,
        "<path class=\"%s cross\" data-mark=\"most\" d=\"M%.1f,%.1fL%.1f,%.1fM%.1f,%.1fL%.1f,"
        "%.1f\"><title>%s: most power ",
        kCriterionClasses[c], x - 4, y - 4, x + 4, y + 4, x - 4, y + 4, x + 4, y - 4,
        PlanCriterionNames[c]);
    AddSignificant(out, answer.mostPower);
    AddFormatted(out, " at nc = %lld, the target not reached</title></path>\n",
                 static_cast<long long>(answer.ncMost));
  }
}

// The legend, above the plot: each criterion's line with its marker, then
// the answers' marks.
void PlanLegend(std::string& out) {
  double x = kLeft;
  for (int c = 0; c < kPlanCriteria; ++c) {
    AddFormatted(out, "<line class=\"%s\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" y2=\"14\"/>",
                 kCriterionClasses[c], x, x + 28);
    CriterionMarker(out, c, x + 14, 14, "");
    AddFormatted(out, "/><text x=\"%.1f\" y=\"18\">%s</text>", x + 32, PlanCriterionNames[c]);
    x += 98;
  }
  AddFormatted(
      out,
      "<circle class=\"marker-action answer\" cx=\"%.1f\" cy=\"14\" r=\"4\"/><text x=\"%.1f\" "
      "y=\"18\">first "
      "nc at the target</text><rect class=\"marker-action answer\" x=\"%.1f\" y=\"10\" width=\"8\" "
      "height=\"8\" transform=\"rotate(45 %.1f 14)\"/><text x=\"%.1f\" y=\"18\">holds "
      "from</text><path class=\"power-action cross\" d=\"M%.1f,10L%.1f,18M%.1f,18L%.1f,10\"/><text "
      "x=\"%.1f\" y=\"18\">most power</text>\n",
      x + 4, x + 12, x + 146, x + 150, x + 160, x + 232, x + 240, x + 232, x + 240, x + 246);
}

}  // namespace

void PlanChart(std::string& out, std::size_t number, const PagePlan& plan) {
  std::int64_t end = 10;
  for (int c = 0; c < kPlanCriteria; ++c) {
    if (CriterionEnd(plan, c) > end) end = CriterionEnd(plan, c);
  }
  const NcAxis axis = {std::log10(static_cast<double>(end))};
  PlanHeading(out, number, plan);
  AddFormatted(
      out,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plan\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" data-nc-end=\"%lld\">\n",
      kWidth, kPlanHeight, kWidth, kPlanHeight, static_cast<long long>(end));
  PlanAxes(out, axis, plan.settings.power);
  for (int c = 0; c < kPlanCriteria; ++c) {
    CriterionSaw(out, plan, c, axis, end);
    CriterionAnswers(out, plan, c, axis);
  }
  SvgFrame(out, kPlanTop, kPlanBottom);
  PlanLegend(out);
  AddText(out,
          "</svg>\n<p class=\"note curve-ends\">The curves stop where each criterion was "
          "checked: ");
  for (int c = 0; c < kPlanCriteria; ++c) {
    if (c > 0) out += c + 1 < kPlanCriteria ? ", " : " and ";
    CurveEndWords(out, plan, c);
  }
  AddText(out, ".</p></section>\n");
}
