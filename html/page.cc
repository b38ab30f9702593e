// The HTML page, built at the end of the run from what the page keeps of
// each test and handed to the text layer a piece at a time. Coordinates are
// written with one decimal, by hand: a page of 10,000 tests holds some two
// million of them.
#include "html/page.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "html/saw.h"
#include "text/shortest_digits.h"
#include "text/shown.h"
#include "text/printf_forms.h"
#include "numeric/numeric.h"
#include "text/textio.h"

namespace {

// The Okabe-Ito palette, which readers with any of the common colour
// deficiencies tell apart: a range's colour, with its word beside it
// everywhere it is shown.
const char* const kRangeClasses[] = {"n", "w", "a"};

int RangeIndex(double h109Level) { return static_cast<int>(RangeOfH109Level(h109Level)); }

const char kStyle[] =
    "body{font:15px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,Helvetica,Arial,sans-serif;"
    "color:#111;background:#fff;margin:24px auto;max-width:1000px;padding:0 12px}\n"
    "h1{font-size:24px;margin:0 0 4px}h2{font-size:17px;margin:18px 0 6px}\n"
    "table{border-collapse:collapse;font-size:13px;margin:8px 0}\n"
    "th,td{border:1px solid #bbb;padding:2px 6px;text-align:right;vertical-align:top}\n"
    "th{background:#eee}td.l{text-align:left}\n"
    ".sw{display:inline-block;width:10px;height:10px;margin-right:4px;border:1px solid #000}\n"
    ".sw.n{background:#009E73}.sw.w{background:#E69F00}.sw.a{background:#D55E00}\n"
    ".note{font-size:12px;color:#555}\n"
    "p.run{margin:0 0 10px;color:#444}\n"
    "section.chart{break-inside:avoid;page-break-inside:avoid;margin:12px 0}\n"
    "svg{max-width:100%;height:auto;font-size:12px;font-family:inherit}\n"
    "svg .ax{stroke:#000;stroke-width:1;fill:none}svg .gr{stroke:#ddd;stroke-width:1}\n"
    "svg .bw{fill:#fdf1d9}svg .ba{fill:#f7dccb}\n"
    "svg .lw{stroke:#E69F00;stroke-width:1.5;stroke-dasharray:6 3}"
    "svg .la{stroke:#D55E00;stroke-width:1.5;stroke-dasharray:6 3}\n"
    "svg .pt{stroke-width:1}svg .pt.n{fill:#009E73;stroke:#009E73}"
    "svg .pt.w{fill:#E69F00;stroke:#E69F00}svg .pt.a{fill:#D55E00;stroke:#D55E00}\n"
    "svg .pt.ho{fill:#fff;stroke-width:2}svg .edge{fill:#000}\n"
    "svg .ce{stroke:#0072B2;stroke-width:2;fill:none}svg "
    ".ch{stroke:#CC79A7;stroke-width:2;fill:none}\n"
    "svg .ob{stroke:#000;stroke-width:1.5;stroke-dasharray:2 2}\n"
    "svg .me{fill:#0072B2}svg .mh{fill:#CC79A7}svg .mc{fill:#fff;stroke:#000;stroke-width:1.5}\n"
    "svg text.r{text-anchor:end}svg text.m{text-anchor:middle}\n"
    "svg .pa{stroke:#D55E00;stroke-width:1.5;fill:none}svg .pw{stroke:#E69F00;stroke-width:1.5;"
    "fill:none;stroke-dasharray:7 3}svg .pe{stroke:#0072B2;stroke-width:1.5;fill:none;"
    "stroke-dasharray:1.5 2.5}\n"
    "svg .ka{fill:#D55E00}svg .kw{fill:#E69F00}svg .ke{fill:#0072B2}"
    "svg .tg{stroke:#000;stroke-width:1;stroke-dasharray:4 3}\n"
    "svg .km{stroke:#fff;stroke-width:1}svg .an{stroke:#000;stroke-width:1.2}"
    "svg .cr{stroke-width:2.5;stroke-dasharray:none}\n"
    "table.plans{font-size:12px}table.plans td{white-space:nowrap}table.plans td,table.plans "
    "th{padding:2px 4px}table.plans th[colspan]{text-align:center}\n"
    "@media print{body{margin:0;max-width:none;font-size:11px}table{font-size:9px}"
    "thead{display:table-header-group}tr{break-inside:avoid}section.chart{break-inside:avoid}"
    "svg{width:100%}}\n"
    // Printed, a heading stays with what follows it, and no word in a cell
    // is wrapped (a label may wrap between its words, a note too).
    "@media print{h1,h2,h3{break-after:avoid;page-break-after:avoid}"
    "td{white-space:nowrap}td:nth-child(2),td .note{white-space:normal}}\n";

void Append(std::string& out, const char* text) { out += text; }

// A break or an end signal that comes while the page is built is taken up
// as in any run: every console text takes one up.
void TakeUpBreak() { ConsoleText("%s", ""); }

// A page on its way out: built a piece at a time and, for the run's page
// file, handed to the file whenever a piece of this size is there, so that
// a page of 100,000 tests never stands whole in memory.
constexpr std::size_t kSpillBytes = 1 << 16;
struct PageOut {
  std::string text;
  bool toFile;
};

void Spill(PageOut& page) {
  if (!page.toFile || page.text.size() < kSpillBytes) return;
  PageBytes(page.text.data(), page.text.size());
  page.text.clear();
  TakeUpBreak();
}

// What the page keeps of a test: what its table and its overview point
// print, the label as the caller holds it, and the threshold rows only for
// a test that may have a chart (the first kMaxChartedTests, and the first
// kMaxChartedTests WARNING and ACTION tests).
struct ThresholdRows {
  double exact[kThresholdColumns];
  double h109[kThresholdColumns];
  double convergedExact[kThresholdColumns];
  double convergedH109[kThresholdColumns];
};

struct TestRecord {
  ParameterSettings settings;
  double ratio;
  double exactLevel;
  double h109Level;
  double rateRatio;
  double exactBound95;
  const char* label;
  std::int32_t rows;  // in TestStore::rows; -1 for none
};

struct TestStore {
  // A deque grows a block at a time: no copy of every record on the way.
  std::deque<TestRecord> records;
  std::vector<ThresholdRows> rows;
  std::size_t flagged = 0;  // WARNING and ACTION tests among the records
  // The tests beyond the page's, counted by range.
  std::size_t more = 0;
  std::size_t moreCounts[3] = {0, 0, 0};
};

void KeepTest(TestStore& store, const PageTest& test, const char* label);
PageTest TestAt(const TestStore& store, std::size_t index);

// The conversions the page's texts use, written by our own writers, byte
// for byte as the C library writes them (the "%g" forms as the C standard
// has them): %s, %d, %ld, %lld, %zu, %.Nf (N one digit) and %.*f, %g, %.Ng
// and %#.Ng, and %%. False at any other, the text unfinished.
// A pass through the C library's formatter costs ten times as much, and a
// page of 500 charts writes some 50,000 coordinates.
bool FormatPlain(std::string& out, const char* format, va_list args) {
  char number[kDecimalsTextRoom];
  for (const char* at = format;;) {
    const char* percent = std::strchr(at, '%');
    if (percent == nullptr) {
      out += at;
      return true;
    }
    out.append(at, static_cast<std::size_t>(percent - at));
    const char* c = percent + 1;
    if (*c == '%') {
      out += '%';
    } else if (*c == 's') {
      out += va_arg(args, const char*);
    } else if (*c == 'd') {
      out.append(number, IntegerText(number, va_arg(args, int)));
    } else if (c[0] == 'l' && c[1] == 'd') {
      out.append(number, IntegerText(number, va_arg(args, long)));
      ++c;
    } else if (c[0] == 'l' && c[1] == 'l' && c[2] == 'd') {
      out.append(number, IntegerText(number, va_arg(args, long long)));
      c += 2;
    } else if (c[0] == 'z' && c[1] == 'u') {
      const std::size_t count = va_arg(args, std::size_t);
      if (count > static_cast<std::size_t>(INT64_MAX)) return false;
      out.append(number, IntegerText(number, static_cast<std::int64_t>(count)));
      ++c;
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'f') {
      out.append(number, DecimalsText(number, va_arg(args, double), c[1] - '0'));
      c += 2;
    } else if (c[0] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), 6, false));
    } else if (c[0] == '.' && c[1] >= '0' && c[1] <= '9' && c[2] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), c[1] - '0', false));
      c += 2;
    } else if (c[0] == '#' && c[1] == '.' && c[2] >= '0' && c[2] <= '9' && c[3] == 'g') {
      out.append(number, GeneralText(number, va_arg(args, double), c[2] - '0', true));
      c += 3;
    } else if (c[0] == '.' && c[1] == '*' && c[2] == 'f') {
      const int decimals = va_arg(args, int);
      if (decimals < 0 || decimals > kDecimalsTextMost) return false;
      out.append(number, DecimalsText(number, va_arg(args, double), decimals));
      c += 2;
    } else {
      return false;
    }
    at = c + 1;
  }
}

// MinGW-w64 formats with its own C99 printf in C++ (sizes as %zu among
// them) and names that family for the compiler's checks.
#ifdef __MINGW_PRINTF_FORMAT
void Format(std::string& out, const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));
#else
void Format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif
void Format(std::string& out, const char* format, ...) {
  PollInterruption();  // building a page of many charts takes a while
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const std::size_t start = out.size();
  const bool done = FormatPlain(out, format, args);
  va_end(args);
  if (!done) {
    // A conversion the page's own writer does not take: the C library's.
    out.resize(start);
    char text[512];
    va_list third;
    va_copy(third, again);
    const int n = std::vsnprintf(text, sizeof text, format, again);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof text) {
      out.append(text, static_cast<std::size_t>(n));
    } else if (n > 0) {
      // Longer than the room at hand: formatted again into the page itself.
      out.resize(start + static_cast<std::size_t>(n) + 1);
      std::vsnprintf(&out[start], static_cast<std::size_t>(n) + 1, format, third);
      out.resize(start + static_cast<std::size_t>(n));
    }
    va_end(third);
  }
  va_end(again);
}

// A coordinate with one decimal, a trailing ".0" left off.
void Coordinate(std::string& out, double value) {
  long tenths = std::lround(value * 10.0);
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  char digits[24];
  int count = 0;
  long whole = tenths / 10;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) out += digits[--count];
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

// "x,y".
void Point(std::string& out, double x, double y) {
  PollInterruption();  // a saw of many jumps is long to draw
  Coordinate(out, x);
  out += ',';
  Coordinate(out, y);
}

// A level or ratio to 4 significant digits, trailing zeros kept, so that
// 0.05010 and 0.04987 are told apart.
void Significant(std::string& out, double value) { Format(out, "%#.4g", value); }

// A round value of a log axis, 10^power.
void DecadeLabel(std::string& out, int power) {
  if (power >= 0 && power <= 4) {
    Format(out, "%.0f", std::pow(10.0, power));
  } else if (power < 0 && power >= -3) {
    Format(out, "%.*f", -power, std::pow(10.0, power));
  } else {
    Format(out, "1e%d", power);
  }
}

// ---- The overview chart.

// Its frame: the plot area and the log level axis, 10^0 at the top down
// to 10^-6 at the bottom.
constexpr double kWidth = 780;
constexpr double kLeft = 80;
constexpr double kRight = 700;
constexpr double kTop = 20;
constexpr double kOverviewBottom = 220;
constexpr double kOverviewHeight = 275;
constexpr int kOverviewDecades = 6;

double LevelY(double level, double top, double bottom, int decades) {
  return top + (-std::log10(level)) / decades * (bottom - top);
}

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

void TestTitle(std::string& out, std::size_t number, const PageTest& test) {
  Format(out, "Test %zu", number);
  if (!test.label.empty()) {
    out += " (";
    out += HtmlEscaped(test.label.c_str());
    out += ')';
  }
  Format(out, ": ns = %ld, nc = %ld, ds = %ld, dc = %ld", static_cast<long>(test.settings.ns),
         static_cast<long>(test.settings.nc), static_cast<long>(test.settings.ds),
         static_cast<long>(test.settings.dc));
}

// Horizontal level lines and their labels at the left, over a log axis.
void LevelAxis(std::string& out, double top, double bottom, int decades, const char* quantity) {
  for (int power = 0; power >= -decades; --power) {
    const double y = LevelY(std::pow(10.0, power), top, bottom, decades);
    out += "<line class=\"gr\" x1=\"";
    Coordinate(out, kLeft);
    out += "\" y1=\"";
    Coordinate(out, y);
    out += "\" x2=\"";
    Coordinate(out, kRight);
    out += "\" y2=\"";
    Coordinate(out, y);
    out += "\"/><text class=\"r\" x=\"";
    Coordinate(out, kLeft - 6);
    out += "\" y=\"";
    Coordinate(out, y + 4);
    out += "\">";
    DecadeLabel(out, power);
    out += "</text>";
  }
  Format(out, "<text class=\"m\" transform=\"translate(16,%.1f) rotate(-90)\">%s</text>",
         (top + bottom) / 2, quantity);
}

// The range's bounds on the H109 level as lines across the plot, labelled
// at its right: the upper one's label above its line, the lower one's below.
void BoundLines(std::string& out, double top, double bottom, int decades) {
  const struct {
    double level;
    const char* cls;
  } kBounds[] = {{kNormalAbove, "lw"}, {kWarningAbove, "la"}};
  for (const auto& bound : kBounds) {
    const double y = LevelY(bound.level, top, bottom, decades);
    Format(out, "<line class=\"%s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", bound.cls,
           kLeft, y, kRight, y);
    Format(out, "<text x=\"%.1f\" y=\"%.1f\">%.2f</text>", kRight + 3,
           y + (bound.level == kNormalAbove ? -1 : 9), bound.level);
  }
}

void Frame(std::string& out, double top, double bottom) {
  Format(out, "<rect class=\"ax\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>", kLeft,
         top, kRight - kLeft, bottom - top);
}

void Overview(PageOut& page, const TestStore& tests) {
  std::string& out = page.text;
  const std::size_t n = tests.records.size();
  const double slot = (kRight - kLeft) / static_cast<double>(n);
  const double top = kTop;
  const double bottom = kOverviewBottom;
  out +=
      "<section class=\"chart\" id=\"overview\"><h2>Overview: the H109 level of every test</h2>\n";
  Format(out,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"overview\" width=\"%.0f\" "
         "height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
         "data-x-index=\"%.1f %.1f %zu\" data-y-log=\"%.1f %.1f 0 %d\">\n",
         kWidth, kOverviewHeight, kWidth, kOverviewHeight, kLeft, kRight, n, top, bottom,
         -kOverviewDecades);
  Format(out, "<title>H109 observed significance level of each of the %zu tests</title>\n", n);
  const double y10 = LevelY(kNormalAbove, top, bottom, kOverviewDecades);
  const double y05 = LevelY(kWarningAbove, top, bottom, kOverviewDecades);
  Format(out, "<rect class=\"bw\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>", kLeft,
         y10, kRight - kLeft, y05 - y10);
  Format(out, "<rect class=\"ba\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", kLeft,
         y05, kRight - kLeft, bottom - y05);
  LevelAxis(out, top, bottom, kOverviewDecades, "H109 observed significance level");
  Format(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>", kRight + 4, (y10 + y05) / 2 + 4,
         RangeWord(ResultRange::kWarning));
  Format(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", kRight + 4, y05 + 16,
         RangeWord(ResultRange::kAction));
  const long step = TickStep(static_cast<long>(n));
  for (long number = 1; number <= static_cast<long>(n);
       number = number == 1 && step > 1 ? step : number + step) {
    const double x = kLeft + (static_cast<double>(number) - 0.5) * slot;
    Format(out,
           "<line class=\"ax\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>"
           "<text class=\"m\" x=\"%.1f\" y=\"%.1f\">%ld</text>",
           x, bottom, x, bottom + 5, x, bottom + 19, number);
  }
  Format(out, "\n<text class=\"m\" x=\"%.1f\" y=\"%.1f\">test number</text>\n",
         (kLeft + kRight) / 2, bottom + 38);
  Frame(out, top, bottom);
  out += '\n';
  const double radius = n <= 100 ? 5 : n <= 1000 ? 3 : 2;
  for (std::size_t i = 0; i < n; ++i) {
    Spill(page);
    const PageTest test = TestAt(tests, i);
    const int range = RangeIndex(test.h109Level);
    const double x = kLeft + (static_cast<double>(i) + 0.5) * slot;
    // Below the axis (or not a number): at its edge, with a mark under it.
    const bool below = !(test.h109Level >= 1e-6);
    const double y = below ? bottom : LevelY(test.h109Level, top, bottom, kOverviewDecades);
    out += "<circle class=\"pt ";
    out += kRangeClasses[range];
    if (test.settings.dc == 0) out += " ho";
    if (below) out += " below";
    out += "\" cx=\"";
    Coordinate(out, x);
    out += "\" cy=\"";
    Coordinate(out, y);
    Format(out, "\" r=\"%g\" data-test=\"%zu\"><title>", radius, i + 1);
    TestTitle(out, i + 1, test);
    out += "; H109 level ";
    Significant(out, test.h109Level);
    if (below) out += " (below 1e-6, drawn at the edge)";
    if (test.settings.dc == 0) out += ", actually useless because dc = 0";
    out += "; ";
    out += kRangeWords[range];
    out += "</title></circle>";
    if (below) {
      out += "<path class=\"edge\" d=\"M";
      Point(out, x - 3, bottom + 4);
      out += "h6l-3,5z\"/>";
    }
    out += '\n';
  }
  out +=
      "</svg>\n<p class=\"note\">Points in their range's colour: NORMAL green, WARNING orange, "
      "ACTION red-orange; a hollow point is a test with dc = 0, whose level is actually "
      "useless. A level below 1e-6 is drawn at the lower edge, marked with a triangle "
      "under it.</p></section>\n";
}

// ---- The chart of one test.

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
    Format(out, "<line class=\"gr\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", x, kTestTop,
           x, bottom);
    if (labelled) {
      Format(out, "<line class=\"ax\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", x, bottom,
             x, bottom + 5);
      Format(out, "<text class=\"m\" x=\"%.1f\" y=\"%.1f\">", x, bottom + 19);
      DecadeLabel(out, power);
      out += "</text>";
    }
    // 2 and 5 within each decade, when the decades are wide enough.
    if (span <= 4 && power < axis.high) {
      for (double m : {2.0, 5.0}) {
        const double xm = axis.X(m * std::pow(10.0, power));
        Format(out, "<line class=\"ax\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", xm,
               bottom, xm, bottom + 3);
      }
    }
  }
  Format(out,
         "\n<text class=\"m\" x=\"%.1f\" y=\"%.1f\">sample-size ratio ns/nc (log scale)</text>\n",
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
  Format(out, "<polyline class=\"%s\" clip-path=\"url(#clip%zu)\" points=\"", cls, number);
  for (int i = 0; i < kCurvePoints; ++i) {
    const double ratio = ratios[i];
    const double level = levels[i];
    double y = LevelY(level, kTestTop, bottom, decades);
    if (!(y <= bottom + 30)) y = bottom + 30;
    if (i > 0) out += ' ';
    Point(out, axis.X(ratio), y);
  }
  out += "\"/>\n";
}

void Marks(std::string& out, const char* cls, const char* row, const double* fixed,
           const double* converged, double rowDefault, const RatioAxis& axis, double bottom,
           int decades) {
  static const char* const kColumnWords[] = {"1 %", "5 %", "10 %", "25 %", "50 %"};
  for (int i = 0; i < kThresholdColumns; ++i) {
    const double y = LevelY(ThresholdLevels[i], kTestTop, bottom, decades);
    if (Usable(fixed[i], rowDefault)) {
      const double x = axis.X(fixed[i]);
      out += "<rect class=\"";
      out += cls;
      Format(out,
             "\" x=\"%.1f\" y=\"%.1f\" width=\"7\" height=\"7\"><title>%s %s threshold: ns/nc = ",
             x - 3.5, y - 3.5, row, kColumnWords[i]);
      Significant(out, fixed[i]);
      out += "</title></rect>";
    }
    // The converged entry beside it where the two differ by more than 1 %.
    if (Usable(converged[i], rowDefault) &&
        !(std::fabs(converged[i] - fixed[i]) <= 0.01 * converged[i])) {
      const double x = axis.X(converged[i]);
      Format(out,
             "<circle class=\"mc\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\"><title>%s %s threshold carried "
             "to convergence: ns/nc = ",
             x, y, row, kColumnWords[i]);
      Significant(out, converged[i]);
      out += " (the table's search: ";
      Significant(out, fixed[i]);
      out += ")</title></circle>";
    }
  }
  out += '\n';
}

void TestChart(std::string& out, std::size_t number, const PageTest& test) {
  const RatioAxis axis = AxisOf(test);
  const int decades = TestDecades(test);
  const double bottom = TestBottom(decades);
  const double height = bottom + (kTestHeight - kTestBottom);
  const int range = RangeIndex(test.h109Level);
  const double ds = test.settings.ds;
  const double dc = test.settings.dc;
  Format(out, "<section class=\"chart\" id=\"test-%zu\"><h2>", number);
  TestTitle(out, number, test);
  out += ": <span class=\"sw ";
  out += kRangeClasses[range];
  out += "\"></span>";
  out += kRangeWords[range];
  out += "</h2>\n";
  Format(out,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"test\" width=\"%.0f\" height=\"%.0f\" "
         "viewBox=\"0 0 %.0f %.0f\" role=\"img\" data-test=\"%zu\" data-x-log=\"%.1f %.1f %d %d\" "
         "data-y-log=\"%.1f %.1f 0 %d\">\n",
         kWidth, height, kWidth, height, number, kLeft, kRight, axis.low, axis.high, kTestTop,
         bottom, -decades);
  out += "<title>Observed significance levels against ns/nc, ";
  TestTitle(out, number, test);
  out += "</title>\n";
  Format(out,
         "<clipPath id=\"clip%zu\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
         "height=\"%.1f\"/></clipPath>\n",
         number, kLeft, kTestTop, kRight - kLeft, bottom - kTestTop);
  LevelAxis(out, kTestTop, bottom, decades, "observed significance level");
  RatioTicks(out, axis, bottom);
  BoundLines(out, kTestTop, bottom, decades);
  if (test.settings.dc > 0) {
    Curve(out, "ce", dc, ds + 1, axis, bottom, decades, number);
  } else {
    Format(out,
           "<text x=\"%.1f\" y=\"%.1f\">dc = 0: no EXACT curve; exact calculations are impossible "
           "in this case</text>\n",
           kLeft + 8, bottom - 8);
  }
  Curve(out, "ch", dc + 0.5, ds + 0.5, axis, bottom, decades, number);
  // The observed ratio.
  const double x = axis.X(test.ratio);
  Format(out,
         "<line class=\"ob\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"><title>observed "
         "ns/nc = ",
         x, kTestTop, x, bottom);
  Significant(out, test.ratio);
  out += "</title></line>\n";
  // A level below the axis's last decade: at its edge, a mark under it.
  const struct {
    bool shown;
    double level;
    const char* name;
  } kLevels[] = {{test.settings.dc > 0, test.exactLevel, "EXACT"}, {true, test.h109Level, "H109"}};
  for (const auto& level : kLevels) {
    if (!level.shown || !(level.level < std::pow(10.0, -decades))) continue;
    Format(out, "<path class=\"edge lv\" data-level=\"%s\" d=\"M", level.name);
    Point(out, x - 3, bottom + 4);
    Format(out, "h6l-3,5z\"><title>%s level ", level.name);
    Significant(out, level.level);
    Format(out, " at the observed ns/nc, below 1e-%d: under the lower edge</title></path>\n",
           decades);
  }
  if (test.settings.dc > 0) {
    Marks(out, "me", "EXACT", test.exactRow, test.convergedExactRow, kExactRowDefault, axis, bottom,
          decades);
  }
  Marks(out, "mh", "H109", test.h109Row, test.convergedH109Row, kH109RowDefault, axis, bottom,
        decades);
  Frame(out, kTestTop, bottom);
  // The legend, above the plot.
  Format(
      out,
      "\n<line class=\"ce\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" y2=\"14\"/><text x=\"%.1f\" "
      "y=\"18\">EXACT</text><line class=\"ch\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" y2=\"14\"/>"
      "<text x=\"%.1f\" y=\"18\">H109</text><line class=\"ob\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" "
      "y2=\"14\"/><text x=\"%.1f\" y=\"18\">observed ns/nc</text><rect class=\"me\" x=\"%.1f\" "
      "y=\"10.5\" width=\"7\" height=\"7\"/><rect class=\"mh\" x=\"%.1f\" y=\"10.5\" "
      "width=\"7\" height=\"7\"/><text x=\"%.1f\" y=\"18\">thresholds at 1, 5, 10, 25, 50 "
      "%%</text><circle class=\"mc\" cx=\"%.1f\" cy=\"14\" r=\"4\"/><text x=\"%.1f\" "
      "y=\"18\">converged, &gt;1 %% off</text>\n",
      kLeft, kLeft + 24, kLeft + 28, kLeft + 82, kLeft + 106, kLeft + 110, kLeft + 160, kLeft + 184,
      kLeft + 188, kLeft + 292, kLeft + 301, kLeft + 312, kLeft + 524, kLeft + 532);
  out += "</svg></section>\n";
}

// ---- The table.

void TableRow(std::string& out, std::size_t number, const PageTest& test, bool charted) {
  const int range = RangeIndex(test.h109Level);
  if (charted) {
    Format(out, "<tr id=\"row-%zu\"><td><a href=\"#test-%zu\">%zu</a></td><td class=\"l\">", number,
           number, number);
  } else {
    Format(out, "<tr id=\"row-%zu\"><td>%zu</td><td class=\"l\">", number, number);
  }
  out += HtmlEscaped(test.label.c_str());
  Format(out, "</td><td>%ld</td><td>%ld</td><td>%ld</td><td>%ld</td><td>",
         static_cast<long>(test.settings.ns), static_cast<long>(test.settings.nc),
         static_cast<long>(test.settings.ds), static_cast<long>(test.settings.dc));
  Format(out, "%.6g", test.ratio);
  out += "</td><td>";
  if (test.settings.dc > 0) {
    Significant(out, test.exactLevel);
    out += "</td><td>";
    Significant(out, test.h109Level);
  } else {
    out += "none</td><td class=\"useless\">";
    Significant(out, test.h109Level);
    out += "<br/><span class=\"note\">is actually useless because dc = 0</span>";
  }
  out += "</td><td class=\"l\"><span class=\"sw ";
  out += kRangeClasses[range];
  out += "\"></span>";
  out += kRangeWords[range];
  out += "</td><td>";
  if (std::isnan(test.rateRatio)) {
    out += "undefined";
  } else if (std::isinf(test.rateRatio)) {
    out += "infinite";
  } else {
    Significant(out, test.rateRatio);
  }
  out += "</td><td>";
  Significant(out, test.exactBound95);
  out += "</td></tr>\n";
}

}  // namespace

std::string HtmlEscaped(const char* text) {
  std::string out;
  const std::size_t len = std::strlen(text);
  for (std::size_t at = 0; at < len;) {
    const Character character = CharacterAt(text + at, len - at);
    const char c = text[at];
    if (character.kind == CharacterKind::kNotText) {
      out += "\xEF\xBF\xBD";  // no XML text may hold it: U+FFFD
    } else if (character.kind != CharacterKind::kPlain) {
      AddWrittenOut(out, text + at, character);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.append(text + at, character.length);
    }
    at += character.length;
  }
  return out;
}

PageTest PageTestOf(const ParameterSettings& settings, const TestResult& result,
                    const char* label) {
  PageTest test;
  test.settings = settings;
  test.ratio = result.ratio;
  test.exactLevel = settings.dc > 0 ? result.exactLevel : 0;
  test.h109Level = result.h109Level;
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = result.exactRow[i];
    test.h109Row[i] = result.h109Row[i];
    test.convergedExactRow[i] = result.convergedExactRow[i];
    test.convergedH109Row[i] = result.convergedH109Row[i];
  }
  test.rateRatio = result.rateRatio;
  test.exactBound95 = result.exactBounds[1];
  test.label = label != nullptr ? label : "";
  return test;
}

namespace {

void KeepTest(TestStore& store, const PageTest& test, const char* label) {
  const ResultRange range = RangeOfH109Level(test.h109Level);
  if (store.records.size() >= kMostPageTests) {
    ++store.more;
    ++store.moreCounts[static_cast<int>(range)];
    return;
  }
  TestRecord record = {test.settings,  test.ratio,        test.exactLevel, test.h109Level,
                       test.rateRatio, test.exactBound95, label,           -1};
  const bool flagged = range != ResultRange::kNormal;
  if (store.records.size() < kMaxChartedTests || (flagged && store.flagged < kMaxChartedTests)) {
    ThresholdRows rows;
    for (int i = 0; i < kThresholdColumns; ++i) {
      rows.exact[i] = test.exactRow[i];
      rows.h109[i] = test.h109Row[i];
      rows.convergedExact[i] = test.convergedExactRow[i];
      rows.convergedH109[i] = test.convergedH109Row[i];
    }
    record.rows = static_cast<std::int32_t>(store.rows.size());
    store.rows.push_back(rows);
  }
  if (flagged) ++store.flagged;
  store.records.push_back(record);
}

// A kept test as the page's writers take it; a test kept without its rows
// has none (it has no chart).
PageTest TestAt(const TestStore& store, std::size_t index) {
  const TestRecord& record = store.records[index];
  PageTest test;
  test.settings = record.settings;
  test.ratio = record.ratio;
  test.exactLevel = record.exactLevel;
  test.h109Level = record.h109Level;
  const ThresholdRows* rows = record.rows >= 0 ? &store.rows[record.rows] : nullptr;
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = rows != nullptr ? rows->exact[i] : NAN;
    test.h109Row[i] = rows != nullptr ? rows->h109[i] : NAN;
    test.convergedExactRow[i] = rows != nullptr ? rows->convergedExact[i] : NAN;
    test.convergedH109Row[i] = rows != nullptr ? rows->convergedH109[i] : NAN;
  }
  test.rateRatio = record.rateRatio;
  test.exactBound95 = record.exactBound95;
  test.label = record.label;
  return test;
}

// The sentence of a page that holds the run's first entries only: how many
// more the run had (counted by range for tests) and where they are.
void MoreNote(std::string& out, std::size_t held, std::size_t more, const char* what,
              const std::size_t* counts, const char* where) {
  if (more == 0) return;
  Format(out,
         "<p class=\"more-note\">This page holds the first %zu of the run's %zu %s. The other ",
         held, held + more, what);
  if (more == 1) {
    out += "one";
  } else {
    Format(out, "%zu", more);
  }
  if (counts != nullptr) {
    for (int range = 0; range < 3; ++range) {
      Format(out, "%s%zu %s", range == 0 ? " (" : ", ", counts[range], kRangeWords[range]);
    }
    out += ')';
  }
  Format(out,
         " %s reported in %s, when one is written; the counts, the table and the charts "
         "here are those of the first %zu.</p>\n",
         more == 1 ? "is" : "are", where, held);
}

// A page's start, up to its heading: the document's head with the style,
// and BiasChk's name and version, or the run's title above them, and the
// run's date. name is the input's, escaped.
void PageStart(std::string& out, const std::string& name, const PageHeading& heading) {
  const std::string title = HtmlEscaped(heading.title.c_str());
  Append(out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n");
  Append(out, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
  Append(out, "<title>");
  if (!title.empty()) {
    out += title;
    Append(out, " - ");
  }
  Append(out, "BiasChk " BIASCHK_VERSION ": ");
  out += name;
  Append(out, "</title>\n<style>\n");
  Append(out, kStyle);
  Append(out, "</style>\n</head>\n<body>\n");
  if (title.empty()) {
    Append(out, "<h1>BiasChk " BIASCHK_VERSION "</h1>\n");
  } else {
    Append(out, "<h1>");
    out += title;
    Append(out, "</h1>\n");
  }
  if (title.empty() && heading.date.empty()) return;
  Append(out, "<p class=\"run\">");
  if (!title.empty()) Append(out, "BiasChk " BIASCHK_VERSION ".");
  if (!heading.date.empty()) {
    const std::string date = HtmlEscaped(heading.date.c_str());
    Append(out, title.empty() ? "" : " ");
    Append(out, "Date of the run: <time datetime=\"");
    out += date;
    Append(out, "\">");
    out += date;
    Append(out, "</time>");
  }
  Append(out, "</p>\n");
}

}  // namespace

namespace {

void TestPage(PageOut& page, const char* inputName, const TestStore& store,
              const PageHeading& heading) {
  std::string& out = page.text;
  const std::deque<TestRecord>& tests = store.records;
  std::size_t counts[3] = {0, 0, 0};
  // Of each range, the tests with dc = 0, whose level is actually useless.
  std::size_t noneFound[3] = {0, 0, 0};
  for (const TestRecord& test : tests) {
    ++counts[RangeIndex(test.h109Level)];
    if (test.settings.dc == 0) ++noneFound[RangeIndex(test.h109Level)];
  }
  const std::string name = HtmlEscaped(inputName);
  PageStart(out, name, heading);
  Append(out, "<p>Tests for downward bias in a supplier's reported defect rate, from <b>");
  out += name;
  Format(out, "</b>.</p>\n<p class=\"counts\">%zu %s: ", tests.size(),
         tests.size() == 1 ? "test" : "tests");
  bool told = false;  // what dc = 0 means
  for (int range = 0; range < 3; ++range) {
    Format(out, "%s<span class=\"sw %s\"></span><span class=\"count-%s\">%zu %s</span>",
           range > 0 ? ", " : "", kRangeClasses[range], kRangeClasses[range], counts[range],
           kRangeWords[range]);
    // A WARNING or ACTION where the customer found nothing is no finding.
    if (range > 0 && noneFound[range] > 0) {
      Format(out, " <span class=\"dc0-%s\">(of them %zu with dc = 0%s)</span>",
             kRangeClasses[range], noneFound[range], told ? "" : ": the customer found nothing");
      told = true;
    }
  }
  Append(out, ".</p>\n");
  MoreNote(out, tests.size(), store.more, "tests", store.moreCounts,
           "the output file and in the CSV");
  Append(out,
         "<h2>The tests</h2>\n<table>\n<thead><tr><th>test</th><th>label</th>"
         "<th>ns</th><th>nc</th><th>ds</th><th>dc</th><th>ns/nc</th><th>EXACT level</th>"
         "<th>H109 level</th><th>range</th><th>rate ratio</th><th>95 % EXACT lower "
         "bound</th></tr></thead>\n<tbody>\n");
  // Which tests have a chart: all of them up to kMaxChartedTests, beyond
  // that the WARNING and ACTION ones, as many as that again at most, so
  // that a page of any size stays one to open and mail.
  std::vector<bool> charted(tests.size(), false);
  std::size_t charts = 0;
  for (std::size_t i = 0; i < tests.size() && charts < kMaxChartedTests; ++i) {
    if (tests.size() <= kMaxChartedTests ||
        RangeOfH109Level(tests[i].h109Level) != ResultRange::kNormal) {
      charted[i] = true;
      ++charts;
    }
  }
  for (std::size_t i = 0; i < tests.size(); ++i) {
    TableRow(out, i + 1, TestAt(store, i), charted[i]);
    Spill(page);
  }
  Append(out,
         "</tbody>\n</table>\n<p class=\"note\">The range follows the H109 level: NORMAL "
         "above 0.10, WARNING above 0.05 up to 0.10, ACTION at 0.05 or less (significant "
         "downward bias at the 5 % level). The rate ratio is (dc/nc)/(ds/ns); its lower "
         "bound is at 95 % confidence by the EXACT test.</p>\n");
  if (tests.size() >= 2) Overview(page, store);
  if (!tests.empty()) {
    Append(out, "<h2>Each test: the levels against ns/nc</h2>\n");
    if (tests.size() > kMaxChartedTests) {
      const std::size_t candidates = counts[1] + counts[2];
      Format(out,
             "<p class=\"charts-note\">With more than %zu tests, only the WARNING and ACTION tests "
             "have a chart of their own here (%zu of %zu)",
             kMaxChartedTests, candidates < kMaxChartedTests ? candidates : kMaxChartedTests,
             tests.size());
      if (candidates > kMaxChartedTests) {
        Format(out, ", the first %zu of the %zu in test order", kMaxChartedTests, candidates);
      }
      Append(out, "; every test is in the table and the overview.</p>\n");
    }
    for (std::size_t i = 0; i < tests.size(); ++i) {
      if (!charted[i]) continue;
      TestChart(out, i + 1, TestAt(store, i));
      Spill(page);
    }
  }
  Append(out, "</body>\n</html>\n");
}

}  // namespace

std::string PageHtml(const char* inputName, const std::vector<PageTest>& tests,
                     const PageHeading& heading) {
  TestStore store;
  for (const PageTest& test : tests) KeepTest(store, test, test.label.c_str());
  PageOut page = {std::string(), false};
  TestPage(page, inputName, store, heading);
  return page.text;
}

// ---- Sample-size plans.

namespace {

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
const char* const kCriterionClasses[] = {"pa", "pw", "pe"};
const char* const kCriterionKeys[] = {"ka", "kw", "ke"};
const char* const kCriterionWords[] = {"action (H109 in ACTION)",
                                       "warning (H109 in WARNING or ACTION)",
                                       "exact (EXACT level at most 0.05)"};

// What the page keeps of a plan: as asked, its answers, and its label as
// the caller holds it.
struct PlanRecord {
  PlanSettings settings;
  PlanResult result;
  const char* label;
};

struct PlanStore {
  std::deque<PlanRecord> records;
  std::size_t more = 0;  // plans beyond the page's
};

void KeepPlan(PlanStore& store, const PlanSettings& settings, const PlanResult& result,
              const char* label) {
  if (store.records.size() >= kMostPagePlans) {
    ++store.more;
    return;
  }
  store.records.push_back(PlanRecord{settings, result, label != nullptr ? label : ""});
}

PagePlan PlanAt(const PlanStore& store, std::size_t index) {
  const PlanRecord& record = store.records[index];
  return PagePlan{record.settings, record.result, record.label};
}

// How far each criterion's saw is drawn: to the nc up to which the target
// was checked, or to the search's end where it was not reached.
std::int64_t CriterionEnd(const PagePlan& plan, int criterion) {
  const PlanAnswer& answer = plan.result.answers[criterion];
  return answer.ncFirst > 0 ? answer.ncChecked : plan.settings.maxNc;
}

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
  Format(out, "<path class=\"%s km\"%s d=\"M", kCriterionKeys[criterion], extra);
  if (criterion == kPlanAction) {
    Point(out, x, y - 5);
    out += "l4.5,8h-9z";
  } else if (criterion == kPlanWarning) {
    Point(out, x, y + 5);
    out += "l4.5,-8h-9z";
  } else {
    Point(out, x - 3.5, y - 3.5);
    out += "h7v7h-7z";
  }
  out += '"';
}

// Where a criterion's curve stops, and why.
void CurveEndWords(std::string& out, const PagePlan& plan, int criterion) {
  const PlanAnswer& answer = plan.result.answers[criterion];
  Format(out, "%s at nc = %lld (", PlanCriterionNames[criterion],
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

void PlanChart(std::string& out, std::size_t number, const PagePlan& plan) {
  std::int64_t end = 10;
  for (int c = 0; c < kPlanCriteria; ++c) {
    if (CriterionEnd(plan, c) > end) end = CriterionEnd(plan, c);
  }
  const NcAxis axis = {std::log10(static_cast<double>(end))};
  const double rate = plan.result.rate;
  Format(out,
         "<section class=\"chart plan\" id=\"plan-%zu\">\n<h3>Plan %zu: ns = %ld, ds = %ld, "
         "customer rate ",
         number, number, static_cast<long>(plan.settings.ns), static_cast<long>(plan.settings.ds));
  Significant(out, rate);
  double ratio = 0;
  if (PlanRatio(plan, &ratio)) {
    Format(out, " (%g x the supplier's ", ratio);
    Significant(out, plan.result.supplierRate);
    out += ')';
  } else {
    out += " (the supplier's rate is 0)";
  }
  if (!plan.label.empty()) {
    out += ", ";
    out += HtmlEscaped(plan.label.c_str());
  }
  Append(out, "</h3>\n");
  Format(out,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plan\" width=\"%.0f\" height=\"%.0f\" "
         "viewBox=\"0 0 %.0f %.0f\" data-nc-end=\"%lld\">\n",
         kWidth, kPlanHeight, kWidth, kPlanHeight, static_cast<long long>(end));
  // The power axis, with its grid.
  for (int tick = 0; tick <= 5; ++tick) {
    const double y = PowerY(tick / 5.0);
    Format(out,
           "<line class=\"gr\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>"
           "<text class=\"r\" x=\"%.1f\" y=\"%.1f\">%.1f</text>\n",
           kLeft, y, kRight, y, kLeft - 6, y + 4, tick / 5.0);
  }
  Format(out,
         "<text class=\"m\" transform=\"translate(%.1f %.1f) rotate(-90)\">power: chance of "
         "finding bias</text>\n",
         kLeft - 48, (kPlanTop + kPlanBottom) / 2);
  // The nc axis, a tick a decade.
  const int decades = static_cast<int>(axis.decades);
  for (int power = 0; power <= decades; ++power) {
    const double x = axis.X(std::pow(10.0, power));
    Format(out,
           "<line class=\"gr\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>"
           "<text class=\"m\" x=\"%.1f\" y=\"%.1f\">",
           x, kPlanTop, x, kPlanBottom, x, kPlanBottom + 16);
    NcTick(out, power, decades > 6);
    Append(out, "</text>\n");
  }
  Format(out,
         "<text class=\"m\" x=\"%.1f\" y=\"%.1f\">customer sample size nc (log scale)</text>\n",
         (kLeft + kRight) / 2, kPlanBottom + 34);
  // The target.
  const double targetY = PowerY(plan.settings.power);
  Format(out,
         "<line class=\"tg\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"><title>target "
         "power ",
         kLeft, targetY, kRight, targetY);
  Significant(out, plan.settings.power);
  Format(out, "</title></line><text x=\"%.1f\" y=\"%.1f\">target ", kRight + 6, targetY + 4);
  Significant(out, plan.settings.power);
  Append(out, "</text>\n");
  // Each criterion's saw, thinned to its extremes (html/saw.h): every dip
  // drawn to its depth, a few thousand points whatever max_nc.
  for (int c = 0; c < kPlanCriteria; ++c) {
    const std::int64_t last = CriterionEnd(plan, c);
    const std::vector<SawPoint> points = SawPoints(plan.settings, c, rate, last, end, TakeUpBreak);
    Format(out, "<path class=\"%s\" data-criterion=\"%s\" data-points=\"%zu\" d=\"",
           kCriterionClasses[c], PlanCriterionNames[c], points.size());
    char move = 'M';
    for (const SawPoint& point : points) {
      out += move;
      move = 'L';
      Point(out, axis.X(static_cast<double>(point.nc)), PowerY(point.power));
    }
    Append(out, "\"/>\n");
    // Its marker on it, and where it stops.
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
    const double lastPower = PlanPower(last, SawCount(plan.settings, c, last), rate);
    CriterionMarker(out, c, axis.X(static_cast<double>(last)), PowerY(lastPower),
                    " data-mark=\"end\"");
    out += "><title>";
    CurveEndWords(out, plan, c);
    out += ": power ";
    Significant(out, lastPower);
    out += "</title></path>\n";
    // Its answers, marked.
    const PlanAnswer& answer = plan.result.answers[c];
    if (answer.ncFirst > 0) {
      Format(out,
             "<circle class=\"%s an\" data-mark=\"first\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\">"
             "<title>%s: power ",
             kCriterionKeys[c], axis.X(static_cast<double>(answer.ncFirst)),
             PowerY(answer.powerFirst), PlanCriterionNames[c]);
      Significant(out, answer.powerFirst);
      Format(out, " first at nc = %lld</title></circle>\n", static_cast<long long>(answer.ncFirst));
    }
    if (answer.ncHolds > 0) {
      const double holds =
          PlanPower(answer.ncHolds, SawCount(plan.settings, c, answer.ncHolds), rate);
      const double x = axis.X(static_cast<double>(answer.ncHolds));
      const double y = PowerY(holds);
      Format(out,
             "<rect class=\"%s an\" data-mark=\"holds\" x=\"%.1f\" y=\"%.1f\" width=\"8\" "
             "height=\"8\" transform=\"rotate(45 %.1f %.1f)\"><title>%s: power at least the "
             "target from nc = %lld on (up to %lld)</title></rect>\n",
             kCriterionKeys[c], x - 4, y - 4, x, y, PlanCriterionNames[c],
             static_cast<long long>(answer.ncHolds), static_cast<long long>(answer.ncChecked));
    }
    if (answer.ncFirst == 0 && answer.ncMost > 0) {
      const double x = axis.X(static_cast<double>(answer.ncMost));
      const double y = PowerY(answer.mostPower);
      Format(out,
             "<path class=\"%s cr\" data-mark=\"most\" d=\"M%.1f,%.1fL%.1f,%.1fM%.1f,%.1fL%.1f,"
             "%.1f\"><title>%s: most power ",
             kCriterionClasses[c], x - 4, y - 4, x + 4, y + 4, x - 4, y + 4, x + 4, y - 4,
             PlanCriterionNames[c]);
      Significant(out, answer.mostPower);
      Format(out, " at nc = %lld, the target not reached</title></path>\n",
             static_cast<long long>(answer.ncMost));
    }
  }
  Frame(out, kPlanTop, kPlanBottom);
  // The legend, above the plot: each criterion's line with its marker, then
  // the answers' marks.
  double x = kLeft;
  for (int c = 0; c < kPlanCriteria; ++c) {
    Format(out, "<line class=\"%s\" x1=\"%.1f\" y1=\"14\" x2=\"%.1f\" y2=\"14\"/>",
           kCriterionClasses[c], x, x + 28);
    CriterionMarker(out, c, x + 14, 14, "");
    Format(out, "/><text x=\"%.1f\" y=\"18\">%s</text>", x + 32, PlanCriterionNames[c]);
    x += 98;
  }
  Format(out,
         "<circle class=\"ka an\" cx=\"%.1f\" cy=\"14\" r=\"4\"/><text x=\"%.1f\" y=\"18\">first "
         "nc at the target</text><rect class=\"ka an\" x=\"%.1f\" y=\"10\" width=\"8\" "
         "height=\"8\" transform=\"rotate(45 %.1f 14)\"/><text x=\"%.1f\" y=\"18\">holds "
         "from</text><path class=\"pa cr\" d=\"M%.1f,10L%.1f,18M%.1f,18L%.1f,10\"/><text "
         "x=\"%.1f\" y=\"18\">most power</text>\n",
         x + 4, x + 12, x + 146, x + 150, x + 160, x + 232, x + 240, x + 232, x + 240, x + 246);
  Append(out,
         "</svg>\n<p class=\"note curve-ends\">The curves stop where each criterion was "
         "checked: ");
  for (int c = 0; c < kPlanCriteria; ++c) {
    if (c > 0) out += c + 1 < kPlanCriteria ? ", " : " and ";
    CurveEndWords(out, plan, c);
  }
  Append(out, ".</p></section>\n");
}

void PlanCell(std::string& out, std::int64_t value) {
  if (value > 0) {
    Format(out, "<td>%lld</td>", static_cast<long long>(value));
  } else {
    Append(out, "<td>-</td>");
  }
}

void PlanPage(PageOut& page, const char* inputName, const PlanStore& store,
              const PageHeading& heading) {
  std::string& out = page.text;
  const std::size_t count = store.records.size();
  const std::string name = HtmlEscaped(inputName);
  PageStart(out, name, heading);
  Append(out, "<p>How many items the customer must inspect, for a supplier's report, from <b>");
  out += name;
  Format(out, "</b>.</p>\n<p class=\"counts\">%zu %s.</p>\n", count, count == 1 ? "plan" : "plans");
  MoreNote(out, count, store.more, "plans", nullptr, "the run's report and in its CSV");
  Append(out,
         "<h2>The plans</h2>\n<table class=\"plans\">\n<thead><tr><th rowspan=\"2\">plan</th>"
         "<th rowspan=\"2\">label</th><th rowspan=\"2\">ns</th><th rowspan=\"2\">ds</th>"
         "<th rowspan=\"2\">supplier rate</th><th rowspan=\"2\">ratio</th><th rowspan=\"2\">"
         "customer rate</th><th rowspan=\"2\">target power</th>");
  for (int c = 0; c < kPlanCriteria; ++c) {
    Format(out, "<th colspan=\"3\">%s</th>", PlanCriterionNames[c]);
  }
  Append(out, "</tr>\n<tr>");
  for (int c = 0; c < kPlanCriteria; ++c) {
    Append(out, "<th>first nc</th><th>holds from</th><th>limit level</th>");
  }
  Append(out, "</tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < count; ++i) {
    const PagePlan plan = PlanAt(store, i);
    if (i < kMaxChartedPlans) {
      Format(out, "<tr><td><a href=\"#plan-%zu\">%zu</a></td><td class=\"l\">", i + 1, i + 1);
    } else {
      Format(out, "<tr><td>%zu</td><td class=\"l\">", i + 1);
    }
    out += HtmlEscaped(plan.label.c_str());
    Format(out, "</td><td>%ld</td><td>%ld</td><td>", static_cast<long>(plan.settings.ns),
           static_cast<long>(plan.settings.ds));
    Significant(out, plan.result.supplierRate);
    double ratio = 0;
    if (PlanRatio(plan, &ratio)) {
      Format(out, "</td><td>%g</td><td>", ratio);
    } else {
      Append(out, "</td><td>-</td><td>");
    }
    Significant(out, plan.result.rate);
    Append(out, "</td><td>");
    Significant(out, plan.settings.power);
    Append(out, "</td>");
    for (int c = 0; c < kPlanCriteria; ++c) {
      const PlanAnswer& answer = plan.result.answers[c];
      PlanCell(out, answer.ncFirst);
      PlanCell(out, answer.ncHolds);
      Append(out, "<td>");
      Significant(out, answer.limitLevel);
      Append(out, "</td>");
    }
    Append(out, "</tr>\n");
    Spill(page);
  }
  Append(out, "</tbody>\n</table>\n<p class=\"note\">The criteria: ");
  for (int c = 0; c < kPlanCriteria; ++c) {
    Format(out, "%s%s", c > 0 ? "; " : "", kCriterionWords[c]);
  }
  Append(out,
         ". The ratio is the customer rate's to the supplier's. Power is the chance that a "
         "customer who inspects nc items finds enough nonconforming (at least one) for the "
         "criterion, if their true rate is the plan's. It falls each time one more is needed, "
         "so it is a saw: the first nc at the target may be followed by a dip, and the target "
         "holds from a later nc. A limit level above the criterion's bound means power tends "
         "to 0 as nc grows.</p>\n");
  Append(out, "<h2>Each plan: power against nc</h2>\n");
  if (count > kMaxChartedPlans) {
    Format(out,
           "<p class=\"charts-note\">With more than %zu plans, only the first %zu have a chart "
           "of their own here; every plan on this page is in the table.</p>\n",
           kMaxChartedPlans, kMaxChartedPlans);
  }
  for (std::size_t i = 0; i < count && i < kMaxChartedPlans; ++i) {
    PlanChart(out, i + 1, PlanAt(store, i));
    Spill(page);
  }
  Append(out, "</body>\n</html>\n");
}

}  // namespace

std::string PlanPageHtml(const char* inputName, const std::vector<PagePlan>& plans,
                         const PageHeading& heading) {
  PlanStore store;
  for (const PagePlan& plan : plans)
    KeepPlan(store, plan.settings, plan.result, plan.label.c_str());
  PageOut page = {std::string(), false};
  PlanPage(page, inputName, store, heading);
  return page.text;
}

namespace {

std::string gInputName;
PageHeading gHeading;
TestStore gTests;
PlanStore gPlans;

}  // namespace

void StartPage(const char* inputName) {
  gInputName = inputName != nullptr ? inputName : "";
  gTests = TestStore();
  gPlans = PlanStore();
}

void SetPageHeading(const PageHeading& heading) { gHeading = heading; }

void AddPagePlan(const PlanSettings& settings, const PlanResult& result, const char* label) {
  if (!PageOpen()) return;
  KeepPlan(gPlans, settings, result, label);
}

void AddPageTest(const ParameterSettings& settings, const TestResult& result, const char* label) {
  if (!PageOpen()) return;
  KeepTest(gTests, PageTestOf(settings, result, ""), label != nullptr ? label : "");
}

void WritePage() {
  if (!PageOpen()) return;
  PageOut page = {std::string(), true};
  if (gPlans.records.empty()) {
    TestPage(page, gInputName.c_str(), gTests, gHeading);
  } else {
    PlanPage(page, gInputName.c_str(), gPlans, gHeading);
  }
  PageBytes(page.text.data(), page.text.size());
  ClosePage();
  gTests = TestStore();
  gPlans = PlanStore();
}
