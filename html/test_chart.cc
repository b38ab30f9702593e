// The chart of one test: its EXACT and H109 levels against ns/nc, the
// observed ratio, the bounds and the threshold table's entries marked.
#include <cmath>

#include "html/page.h"
#include "html/page_parts.h"
#include "numeric/numeric.h"

namespace {

constexpr double kTestHeight = 300;
constexpr double kTestTop = 34;
constexpr double kTestBottom = 250;
constexpr int kTestDecades = 4;
constexpr int kCurvePoints = 65;
// The level axis reaches down to the test's own levels: from 1 to the
// decade below the smaller, 4 decades at least and 16 at most (a level
// below 1e-16 is marked at the edge). Each decade beyond the 4th makes the
// chart this much taller, so that the thresholds' levels stay apart.
constexpr int kTestMostDecades = 16;
constexpr double kDecadePixels = 27;

int TestDecades(const PageTest& test) {
  double least = test.h109Level;
  if (test.settings.dc > 0 && test.exactLevel < least) least = test.exactLevel;
  if (std::isnan(least)) return kTestDecades;
  if (!(least > 0)) return kTestMostDecades;
  const double needed = std::ceil(-std::log10(least) + 0.15);
  if (needed <= kTestDecades) return kTestDecades;
  return needed >= kTestMostDecades ? kTestMostDecades : static_cast<int>(needed);
}

double TestBottom(int decades) { return kTestBottom + kDecadePixels * (decades - kTestDecades); }

// A threshold entry that is a ratio the search found, not its row's
// default.
bool Usable(double entry, double rowDefault) {
  return std::isfinite(entry) && entry > 0 && entry != rowDefault;
}

struct RatioAxis {
  int low;  // decades
  int high;
  double X(double ratio) const {
    return kLeft + (std::log10(ratio) - low) / (high - low) * (kRight - kLeft);
  }
};

RatioAxis AxisOf(const PageTest& test) {
  double least = test.ratio;
  double most = test.ratio;
  auto take = [&](const double* row, double rowDefault) {
    for (int i = 0; i < kThresholdColumns; ++i) {
      if (!Usable(row[i], rowDefault)) continue;
      if (row[i] < least) least = row[i];
      if (row[i] > most) most = row[i];
    }
  };
  if (test.settings.dc > 0) {
    take(test.exactRow, kExactRowDefault);
    take(test.convergedExactRow, kExactRowDefault);
  }
  take(test.h109Row, kH109RowDefault);
  take(test.convergedH109Row, kH109RowDefault);
  RatioAxis axis;
  // A little room around the extremes, then whole decades.
  axis.low = static_cast<int>(std::floor(std::log10(least) - 0.15));
  axis.high = static_cast<int>(std::ceil(std::log10(most) + 0.15));
  if (axis.high - axis.low < 2) axis.high = axis.low + 2;
  return axis;
}

void RatioTicks(std::string& out, const RatioAxis& axis, double bottom) {
  const int span = axis.high - axis.low;
  const int step = span <= 8 ? 1 : (span + 7) / 8;
  for (int power = axis.low; power <= axis.high; ++power) {
    const double x = axis.X(std::pow(10.0, power));
    const bool labelled = (power - axis.low) % step == 0;
    SvgLine(out, "grid", x, kTestTop, x, bottom);
    if (labelled) {
      SvgLine(out, "axis", x, bottom, x, bottom + 5);
      AddFormatted(out, "<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">", x, bottom + 19);
      SvgDecadeLabel(out, power);
      out += "</text>";
    }
    // 2 and 5 within each decade, when the decades are wide enough.
    if (span <= 4 && power < axis.high) {
      for (double m : {2.0, 5.0}) {
        const double xm = axis.X(m * std::pow(10.0, power));
        SvgLine(out, "axis", xm, bottom, xm, bottom + 3);
      }
    }
  }
  AddFormatted(out,
               "\n<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">sample-size ratio ns/nc (log "
               "scale)</text>\n",
               (kLeft + kRight) / 2, bottom + 38);
}

// One test's level over the ratio axis, as a polyline; the curve is clipped
// to the plot, its points below the axis kept just under it.
void Curve(std::string& out, const char* cls, double a, double b, const RatioAxis& axis,
           double bottom, int decades, std::size_t number) {
  const BetaLogs logs = BETALOGS(a, b);
  double ratios[kCurvePoints], points[kCurvePoints], levels[kCurvePoints];
  for (int i = 0; i < kCurvePoints; ++i) {
    const double power =
        axis.low + (axis.high - axis.low) * static_cast<double>(i) / (kCurvePoints - 1);
    ratios[i] = std::pow(10.0, power);
    points[i] = 1.0 / (ratios[i] + 1.0);
  }
  BETAILQUIETPOINTS(a, b, logs, points, levels, kCurvePoints, BETAQLANES());
  AddFormatted(out, "<polyline class=\"%s\" clip-path=\"url(#clip%zu)\" points=\"", cls, number);
  for (int i = 0; i < kCurvePoints; ++i) {
    const double ratio = ratios[i];
    const double level = levels[i];
    double y = SvgLevelY(level, kTestTop, bottom, decades);
    if (!(y <= bottom + 30)) y = bottom + 30;
    if (i > 0) out += ' ';
    SvgPoint(out, axis.X(ratio), y);
  }
  out += "\"/>\n";
}

void Marks(std::string& out, const char* cls, const char* row, const double* fixed,
           const double* converged, double rowDefault, const RatioAxis& axis, double bottom,
           int decades) {
  static const char* const kColumnWords[] = {"1 %", "5 %", "10 %", "25 %", "50 %"};
  for (int i = 0; i < kThresholdColumns; ++i) {
    const double y = SvgLevelY(ThresholdLevels[i], kTestTop, bottom, decades);
    if (Usable(fixed[i], rowDefault)) {
      const double x = axis.X(fixed[i]);
      out += "<rect class=\"";
      out += cls;
      AddFormatted(
          out, "\" x=\"%.1f\" y=\"%.1f\" width=\"7\" height=\"7\"><title>%s %s threshold: ns/nc = ",
          x - 3.5, y - 3.5, row, kColumnWords[i]);
      AddRatioInTitle(out, fixed[i]);
      out += "</title></rect>";
    }
    // The converged entry beside it where the two differ by more than 1 %.
    if (Usable(converged[i], rowDefault) &&
        !(std::fabs(converged[i] - fixed[i]) <= 0.01 * converged[i])) {
      const double x = axis.X(converged[i]);
      AddFormatted(out,
                   "<circle class=\"mark-converged\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\"><title>%s %s "
                   "threshold carried "
                   "to convergence: ns/nc = ",
                   x, y, row, kColumnWords[i]);
      AddRatioInTitle(out, converged[i]);
      out += " (the table's search: ";
      AddRatioInTitle(out, fixed[i]);
      out += ")</title></circle>";
    }
  }
  out += '\n';
}

}  // namespace

void TestChart(std::string& out, std::size_t number, const PageTest& test) {
  const RatioAxis axis = AxisOf(test);
  const int decades = TestDecades(test);
  const double bottom = TestBottom(decades);
  const double height = bottom + (kTestHeight - kTestBottom);
  const int range = RangeIndex(test.h109Level);
  const double ds = test.settings.ds;
  const double dc = test.settings.dc;
  AddFormatted(out, "<section class=\"chart\" id=\"test-%zu\"><h2>", number);
  TestTitle(out, number, test);
  out += ": <span class=\"swatch ";
  out += kRangeClasses[range];
  out += "\"></span>";
  out += kRangeWords[range];
  out += "</h2>\n";
  AddFormatted(
      out,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"test\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" role=\"img\" data-test=\"%zu\" data-x-log=\"%.1f %.1f %d %d\" "
      "data-y-log=\"%.1f %.1f 0 %d\">\n",
      kWidth, height, kWidth, height, number, kLeft, kRight, axis.low, axis.high, kTestTop, bottom,
      -decades);
  out += "<title>Observed significance levels against ns/nc, ";
  TestTitle(out, number, test);
  out += "</title>\n";
  AddFormatted(out,
               "<clipPath id=\"clip%zu\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
               "height=\"%.1f\"/></clipPath>\n",
               number, kLeft, kTestTop, kRight - kLeft, bottom - kTestTop);
  SvgLevelAxis(out, kTestTop, bottom, decades, "observed significance level");
  RatioTicks(out, axis, bottom);
  SvgBoundLines(out, kTestTop, bottom, decades);
  if (test.settings.dc > 0) {
    Curve(out, "curve-exact", dc, ds + 1, axis, bottom, decades, number);
  } else {
    AddFormatted(
        out,
        "<text x=\"%.1f\" y=\"%.1f\">dc = 0: no EXACT curve; exact calculations are impossible "
        "in this case</text>\n",
        kLeft + 8, bottom - 8);
  }
  Curve(out, "curve-h109", dc + 0.5, ds + 0.5, axis, bottom, decades, number);
  // The observed ratio.
  const double x = axis.X(test.ratio);
  AddFormatted(
      out,
      "<line class=\"observed\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"><title>observed "
      "ns/nc = ",
      x, kTestTop, x, bottom);
  AddRatioInTitle(out, test.ratio);
  out += "</title></line>\n";
  // A level below the axis's last decade: at its edge, a mark under it.
  const struct {
    bool shown;
    double level;
    const char* name;
  } kLevels[] = {{test.settings.dc > 0, test.exactLevel, "EXACT"}, {true, test.h109Level, "H109"}};
  for (const auto& level : kLevels) {
    if (!level.shown || !(level.level < std::pow(10.0, -decades))) continue;
    AddFormatted(out, "<path class=\"edge level\" data-level=\"%s\" d=\"", level.name);
    SvgEdgeMark(out, x, bottom);
    AddFormatted(out, "\"><title>%s level ", level.name);
    AddSignificant(out, level.level);
    AddFormatted(out, " at the observed ns/nc, below 1e-%d: under the lower edge</title></path>\n",
                 decades);
  }
  if (test.settings.dc > 0) {
    Marks(out, "mark-exact", "EXACT", test.exactRow, test.convergedExactRow, kExactRowDefault, axis,
          bottom, decades);
  }
  Marks(out, "mark-h109", "H109", test.h109Row, test.convergedH109Row, kH109RowDefault, axis,
        bottom, decades);
  SvgFrame(out, kTestTop, bottom);
  // The legend, above the plot.
  AddFormatted(
      out,
      "\n<line class=\"curve-exact\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" y2=\"14\"/><text x=\"%.1f\" "
      "y=\"18\">EXACT</text><line class=\"curve-h109\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" "
      "y2=\"14\"/>"
      "<text x=\"%.1f\" y=\"18\">H109</text><line class=\"observed\" x1=\"%.1f\" y1=\"14\" "
      "x2=\"%.1f\" "
      "y2=\"14\"/><text x=\"%.1f\" y=\"18\">observed ns/nc</text><rect class=\"mark-exact\" "
      "x=\"%.1f\" "
      "y=\"10.5\" width=\"7\" height=\"7\"/><rect class=\"mark-h109\" x=\"%.1f\" y=\"10.5\" "
      "width=\"7\" height=\"7\"/><text x=\"%.1f\" y=\"18\">thresholds at 1, 5, 10, 25, 50 "
      "%%</text><circle class=\"mark-converged\" cx=\"%.1f\" cy=\"14\" r=\"4\"/><text x=\"%.1f\" "
      "y=\"18\">converged, &gt;1 %% off</text>\n",
      kLeft, kLeft + 24, kLeft + 28, kLeft + 82, kLeft + 106, kLeft + 110, kLeft + 160, kLeft + 184,
      kLeft + 188, kLeft + 292, kLeft + 301, kLeft + 312, kLeft + 524, kLeft + 532);
  out += "</svg></section>\n";
}

void TestTitle(std::string& out, std::size_t number, const PageTest& test) {
  AddFormatted(out, "Test %zu", number);
  if (!test.label.empty()) {
    out += " (";
    out += HtmlEscaped(test.label.c_str());
    out += ')';
  }
  AddFormatted(out, ": ns = %ld, nc = %ld, ds = %ld, dc = %ld", static_cast<long>(test.settings.ns),
               static_cast<long>(test.settings.nc), static_cast<long>(test.settings.ds),
               static_cast<long>(test.settings.dc));
}
