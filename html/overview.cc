// The overview chart of a page of tests: every test's H109 level, a point
// a test in its range's colour, over the log level axis and the bounds.
#include <cmath>

#include "html/page_parts.h"

namespace {

// Its frame: the plot area (kLeft to kRight across) and the log level
// axis, 10^0 at the top down to 10^-6 at the bottom.
constexpr double kTop = 20;
constexpr double kOverviewBottom = 220;
constexpr double kOverviewHeight = 275;
constexpr int kOverviewDecades = 6;

// The step of the test-number ticks: 1, 2 or 5 times a power of ten, for
// at most about ten ticks.
long TickStep(long count) {
  long step = 1;
  for (;;) {
    for (long m : {1L, 2L, 5L}) {
      if (count / (step * m) <= 10) return step * m;
    }
    step *= 10;
  }
}

}  // namespace

void OverviewChart(PageOut& page, const TestStore& tests) {
  std::string& out = page.text;
  const std::size_t n = tests.records.size();
  const double slot = (kRight - kLeft) / static_cast<double>(n);
  const double top = kTop;
  const double bottom = kOverviewBottom;
  out +=
      "<section class=\"chart\" id=\"overview\"><h2>Overview: the H109 level of every test</h2>\n";
  AddFormatted(out,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"overview\" width=\"%.0f\" "
               "height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
               "data-x-index=\"%.1f %.1f %zu\" data-y-log=\"%.1f %.1f 0 %d\">\n",
               kWidth, kOverviewHeight, kWidth, kOverviewHeight, kLeft, kRight, n, top, bottom,
               -kOverviewDecades);
  AddFormatted(out, "<title>H109 observed significance level of each of the %zu tests</title>\n",
               n);
  const double y10 = SvgLevelY(kNormalAbove, top, bottom, kOverviewDecades);
  const double y05 = SvgLevelY(kWarningAbove, top, bottom, kOverviewDecades);
  AddFormatted(
      out, "<rect class=\"band-warning\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>",
      kLeft, y10, kRight - kLeft, y05 - y10);
  AddFormatted(
      out, "<rect class=\"band-action\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n",
      kLeft, y05, kRight - kLeft, bottom - y05);
  SvgLevelAxis(out, top, bottom, kOverviewDecades, "H109 observed significance level");
  AddFormatted(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>", kRight + 4, (y10 + y05) / 2 + 4,
               RangeWord(ResultRange::kWarning));
  AddFormatted(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", kRight + 4, y05 + 16,
               RangeWord(ResultRange::kAction));
  const long step = TickStep(static_cast<long>(n));
  for (long number = 1; number <= static_cast<long>(n);
       number = number == 1 && step > 1 ? step : number + step) {
    const double x = kLeft + (static_cast<double>(number) - 0.5) * slot;
    SvgLine(out, "axis", x, bottom, x, bottom + 5);
    AddFormatted(out, "<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">%ld</text>", x,
                 bottom + 19, number);
  }
  AddFormatted(out, "\n<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">test number</text>\n",
               (kLeft + kRight) / 2, bottom + 38);
  SvgFrame(out, top, bottom);
  out += '\n';
  const double radius = n <= 100 ? 5 : n <= 1000 ? 3 : 2;
  for (std::size_t i = 0; i < n; ++i) {
    SpillPage(page);
    const PageTest test = TestAt(tests, i);
    const int range = RangeIndex(test.h109Level);
    const double x = kLeft + (static_cast<double>(i) + 0.5) * slot;
    // Below the axis (or not a number): at its edge, with a mark under it.
    const bool below = !(test.h109Level >= 1e-6);
    const double y = below ? bottom : SvgLevelY(test.h109Level, top, bottom, kOverviewDecades);
    out += "<circle class=\"point ";
    out += kRangeClasses[range];
    if (test.settings.dc == 0) out += " hollow";
    if (below) out += " below";
    out += "\" cx=\"";
    SvgCoordinate(out, x);
    out += "\" cy=\"";
    SvgCoordinate(out, y);
    AddFormatted(out, "\" r=\"%g\" data-test=\"%zu\"><title>", radius, i + 1);
    TestTitle(out, i + 1, test);
    out += "; H109 level ";
    AddSignificant(out, test.h109Level);
    if (below) out += " (below 1e-6, drawn at the edge)";
    if (test.settings.dc == 0) out += ", actually useless because dc = 0";
    out += "; ";
    out += kRangeWords[range];
    out += "</title></circle>";
    if (below) {
      out += "<path class=\"edge\" d=\"";
      SvgEdgeMark(out, x, bottom);
      out += "\"/>";
    }
    out += '\n';
  }
  out +=
      "</svg>\n<p class=\"note\">Points in their range's colour: NORMAL green, WARNING orange, "
      "ACTION red-orange; a hollow point is a test with dc = 0, whose level is actually "
      "useless. A level below 1e-6 is drawn at the lower edge, marked with a triangle "
      "under it.</p></section>\n";
}
