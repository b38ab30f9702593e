// The page of a run of histories (-t FILE --history --html FILE): the
// suppliers ranked by their pooled EXACT level, then a section a supplier
// with its lots, its pooled result and a chart of the lots in table order,
// each lot's EXACT level a point and the pooled level of the lots so far a
// line, over the 0.10 and 0.05 bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "biastest/range.h"
#include "html/page.h"
#include "html/page_parts.h"
#include "numeric/numeric.h"
#include "text/textio.h"

namespace {

// A homogeneity level at most this says the lots do not share the ratio,
// as the report block says it.
constexpr double kNotCommon = 0.05;

// The chart's plot area, and the decades of its level axis.
constexpr double kTop = 20;
constexpr double kBottom = 250;
constexpr double kHeight = 290;
constexpr int kLeastDecades = 3;
constexpr int kMostDecades = 12;

// The lowest level a chart draws: below it a point stands on the bottom
// edge.
double FloorLevel(int decades) { return std::pow(10.0, -decades); }

void AddRatio(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "-";
  } else if (std::isinf(value)) {
    out += "infinite";
  } else {
    AddSignificant(out, value);
  }
}

// The supplier's name as the page shows it; "All lots" for a table
// without a supplier column.
std::string SupplierName(const PageSupplier& supplier) {
  return supplier.name.empty() ? std::string("All lots") : HtmlEscaped(supplier.name.c_str());
}

// The lot as the page names it: its label, or else its line.
std::string LotName(const PageSupplier& supplier, std::size_t lot) {
  const char* label = supplier.labels != nullptr ? supplier.labels[lot] : "";
  if (label != nullptr && *label != '\0') return "lot " + HtmlEscaped(label);
  std::string text;
  AddFormatted(text, "the lot of line %ld", supplier.lines != nullptr ? supplier.lines[lot] : 0L);
  return text;
}

void HomogeneityWords(std::string& out, const PageSupplier& supplier) {
  const HistoryResult& r = supplier.result;
  if (r.df <= 0) {
    out += "fewer than two lots used, none to compare";
    return;
  }
  if (!r.homogeneityKnown) {
    AddFormatted(out,
                 "G2 = %.4g on %lld degrees of freedom, its level not computed (too many lots and "
                 "defects to sample)",
                 r.g2, r.df);
    return;
  }
  if (r.homogeneityLevel <= kNotCommon && r.worstLot >= 0) {
    out += LotName(supplier, static_cast<std::size_t>(r.worstLot));
    out += " departs: the ratio is not common";
  } else {
    out += "the lots agree";
  }
  AddFormatted(out, " (G2 = %.4g on %lld, ", r.g2, r.df);
  if (r.draws == 0) {
    AddFormatted(out, "exact level %.4g)", r.homogeneityLevel);
  } else {
    AddFormatted(out, "level %.4g from %lld draws)", r.homogeneityLevel, r.draws);
  }
}

void RangeCell(std::string& out, double level) {
  const int range = RangeIndex(level);
  AddFormatted(out, "<td class=\"left\"><span class=\"swatch %s\"></span>%s</td>",
               kRangeClasses[range], kRangeWords[range]);
}

// Whether a ranks before b: the smaller pooled level, then the earlier.
bool RanksBefore(const HistoryStore::Ranked& a, const HistoryStore::Ranked& b) {
  if (a.supplier.result.exactLevel != b.supplier.result.exactLevel) {
    return a.supplier.result.exactLevel < b.supplier.result.exactLevel;
  }
  return a.order < b.order;
}

void RankingTable(PageOut& page, const HistoryStore& store) {
  std::string& out = page.text;
  std::vector<const HistoryStore::Ranked*> order;
  order.reserve(store.ranked.size());
  for (const HistoryStore::Ranked& ranked : store.ranked) order.push_back(&ranked);
  // Smallest pooled level first; suppliers of one level in table order.
  std::sort(order.begin(), order.end(),
            [](const HistoryStore::Ranked* a, const HistoryStore::Ranked* b) {
              return RanksBefore(*a, *b);
            });
  AddText(out,
          "<h2>The suppliers, by pooled EXACT level</h2>\n<table class=\"ranking\">\n<thead><tr>"
          "<th>rank</th><th>supplier</th><th>lots</th><th>S</th><th>expected</th>"
          "<th>EXACT level</th><th>mid-p level</th><th>range</th><th>ratio</th>"
          "<th>95 % EXACT lower bound</th><th>is the ratio common?</th></tr></thead>\n<tbody>\n");
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::size_t i = order[rank]->order;
    const PageSupplier& supplier = order[rank]->supplier;
    const HistoryResult& r = supplier.result;
    AddFormatted(out, "<tr><td>%zu</td><td class=\"left\">", rank + 1);
    if (i < kMaxChartedHistories) {
      AddFormatted(out, "<a href=\"#supplier-%zu\">", i + 1);
      out += SupplierName(supplier);
      out += "</a>";
    } else {
      out += SupplierName(supplier);
    }
    AddFormatted(out, "</td><td>%lld</td><td>%lld</td><td>", r.lots, r.dcTotal);
    AddSignificant(out, r.dcExpected);
    out += "</td><td>";
    AddSignificant(out, r.exactLevel);
    out += "</td><td>";
    AddSignificant(out, r.midpLevel);
    out += "</td>";
    RangeCell(out, r.exactLevel);
    out += "<td>";
    AddRatio(out, r.ratio);
    out += "</td><td>";
    AddRatio(out, r.exactLower[1]);
    out += "</td><td class=\"left\">";
    HomogeneityWords(out, supplier);
    out += "</td></tr>\n";
    SpillPage(page);
  }
  AddText(out, "</tbody>\n</table>\n");
  if (store.more > 0) {
    const bool one = store.more == 1;
    AddFormatted(out,
                 "<p class=\"more-note\">The ranking holds the %zu suppliers of smallest "
                 "pooled EXACT level; %zu more, %s a level of ",
                 store.ranked.size(), store.more, one ? "of" : "each of");
    AddSignificant(out, store.moreLeast);
    AddFormatted(out, " or more, %s not in it (", one ? "is" : "are");
    for (int range = 0; range < 3; ++range) {
      AddFormatted(out, "%s%zu %s", range == 0 ? "" : ", ", store.moreCounts[range],
                   kRangeWords[range]);
    }
    out += ").</p>\n";
  }
}

// Of K lots, the numbers of lots k whose prefix 1..k the chart pools: every
// k up to kMaxHistoryPoints, else that many evenly spaced, K the last.
std::vector<std::size_t> PooledPrefixes(std::size_t count) {
  std::vector<std::size_t> ks;
  if (count <= kMaxHistoryPoints) {
    for (std::size_t k = 1; k <= count; ++k) ks.push_back(k);
    return ks;
  }
  for (std::size_t j = 1; j <= kMaxHistoryPoints; ++j) {
    ks.push_back((j * count + kMaxHistoryPoints - 1) / kMaxHistoryPoints);
  }
  return ks;
}

// A mass below this share of the largest is left out of a prefix's law: a
// level the line draws is at least the chart's floor, 1e-12, far above all
// that is left out (a level below the floor stands on it either way).
constexpr double kPrefixCut = 1e-40;

// The pooled EXACT level P(S_k >= s_k | theta = 1) of the lots 1..k for
// each k of ks (rising): the lots' binomials at theta = 1 (LotMasses)
// convolved one by one in a single pass, the running law kept scaled to its largest mass
// and cut where a mass falls below kPrefixCut of it, and each prefix's level its
// upper tail, summed from its far end, over the whole. One convolution of
// the supplier's lots, as the pooled test's own; the last prefix, all the
// lots, takes the pooled test's level itself, so that the line ends at the
// figure the page prints. A chart's coordinate needs no more digits than
// this gives.
std::vector<double> PooledLevels(const PageSupplier& supplier, const std::vector<std::size_t>& ks) {
  std::vector<double> levels;
  levels.reserve(ks.size());
  std::vector<double> law(1, 1.0), lot, next;
  long long first = 0;  // the value of S at law[0]
  long long s = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < supplier.count && at < ks.size(); ++i) {
    const HistoryLot& l = supplier.lots[i];
    const long long t = l.ds + l.dc;
    s += l.dc;
    if (t > 0) {
      PollInterruption();
      const double r = static_cast<double>(l.nc) / static_cast<double>(l.nc + l.ns);
      long long lo = 0;
      LotMasses(t, r, kPrefixCut, &lot, &lo);
      next.assign(law.size() + lot.size() - 1, 0.0);
      for (std::size_t a = 0; a < law.size(); ++a) {
        // A lot of many defects against a law of many values takes long:
        // looked in on all along.
        if (a % 256 == 255) PollInterruption();
        const double m = law[a];
        if (m == 0) continue;
        double* out = next.data() + a;
        for (std::size_t b = 0; b < lot.size(); ++b) out[b] += m * lot[b];
      }
      double largest = 0;
      for (const double m : next) largest = std::max(largest, m);
      std::size_t from = 0, to = next.size();
      while (next[from] < largest * kPrefixCut) ++from;
      while (next[to - 1] < largest * kPrefixCut) --to;
      law.assign(next.begin() + static_cast<std::ptrdiff_t>(from),
                 next.begin() + static_cast<std::ptrdiff_t>(to));
      for (double& m : law) m /= largest;
      first += lo + static_cast<long long>(from);
    }
    while (at < ks.size() && ks[at] == i + 1) {
      if (ks[at] == supplier.count) {
        levels.push_back(supplier.result.exactLevel);
      } else {
        double tail = 0, whole = 0;
        for (std::size_t j = law.size(); j-- > 0;) {
          whole += law[j];
          if (first + static_cast<long long>(j) >= s) tail = whole;
        }
        levels.push_back(s <= first ? 1.0 : tail / whole);
      }
      ++at;
    }
  }
  return levels;
}

double PlotX(std::size_t k, std::size_t count) {
  // Lots 1..K spread across the plot, a lone lot in its middle.
  if (count <= 1) return (kLeft + kRight) / 2;
  return kLeft + static_cast<double>(k - 1) / static_cast<double>(count - 1) * (kRight - kLeft);
}

int DecadesFor(double least) {
  int decades = kLeastDecades;
  while (decades < kMostDecades && least < FloorLevel(decades)) ++decades;
  return decades;
}

double ShownLevel(double level, int decades) {
  const double floor = FloorLevel(decades);
  return level < floor ? floor : (level > 1 ? 1 : level);
}

void HistoryChart(std::string& out, const PageSupplier& supplier,
                  const std::vector<double>& lotLevels) {
  const std::size_t count = supplier.count;
  const std::vector<std::size_t> ks = PooledPrefixes(count);
  const std::vector<double> pooled = PooledLevels(supplier, ks);
  double least = 1;
  for (const double level : lotLevels) least = std::min(least, level);
  for (const double level : pooled) least = std::min(least, level);
  const int decades = DecadesFor(least);
  AddFormatted(out,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"history-chart\" viewBox=\"0 0 "
               "%.0f %.0f\" width=\"%.0f\" height=\"%.0f\" "
               "role=\"img\" aria-label=\"EXACT levels of the lots and pooled\" data-lots=\"%zu\" "
               "data-y-log=\"%.1f %.1f 0 %d\">\n",
               kWidth, kHeight, kWidth, kHeight, count, kTop, kBottom, -decades);
  SvgLevelAxis(out, kTop, kBottom, decades, "EXACT level");
  SvgBoundLines(out, kTop, kBottom, decades);
  SvgFrame(out, kTop, kBottom);
  AddFormatted(out,
               "<text class=\"anchor-middle\" x=\"%.1f\" y=\"%.1f\">lots in table order (1 to "
               "%zu)</text>\n",
               (kLeft + kRight) / 2, kBottom + 30, count);
  out += "<polyline class=\"curve-exact pooled\" points=\"";
  for (std::size_t j = 0; j < ks.size(); ++j) {
    if (j > 0) out += ' ';
    SvgPoint(out, PlotX(ks[j], count),
             SvgLevelY(ShownLevel(pooled[j], decades), kTop, kBottom, decades));
  }
  out += "\"/>\n";
  // At most kMaxHistoryPoints lots are drawn as points, at the pooled
  // line's lots.
  for (const std::size_t k : ks) {
    const double level = lotLevels[k - 1];
    const int range = RangeIndex(level);
    AddFormatted(out, "<circle class=\"point lot %s\" cx=\"", kRangeClasses[range]);
    SvgCoordinate(out, PlotX(k, count));
    out += "\" cy=\"";
    SvgCoordinate(out, SvgLevelY(ShownLevel(level, decades), kTop, kBottom, decades));
    AddFormatted(out, "\" r=\"3.5\"><title>lot %zu: EXACT level ", k);
    AddSignificant(out, level);
    out += "</title></circle>";
  }
  out +=
      "\n</svg>\n<p class=\"note\">Points: each lot's own EXACT level; line: the pooled EXACT "
      "level of the lots up to it";
  if (count > kMaxHistoryPoints) {
    AddFormatted(out, " (at %zu evenly spaced lots of the %zu)", kMaxHistoryPoints, count);
  }
  out += ". Levels below the axis stand on its bottom edge.</p>\n";
}

void SupplierSection(PageOut& page, std::size_t number, const PageSupplier& supplier) {
  std::string& out = page.text;
  const HistoryResult& r = supplier.result;
  AddFormatted(out, "<section class=\"supplier\" id=\"supplier-%zu\">\n<h2>", number);
  out += SupplierName(supplier);
  AddFormatted(out, ": %lld %s, %lld with defects</h2>\n", r.lots, r.lots == 1 ? "lot" : "lots",
               r.lotsUsed);
  AddText(out,
          "<table class=\"lots\">\n<thead><tr><th>lot</th><th>line</th><th>label</th><th>ns</th>"
          "<th>nc</th><th>ds</th><th>dc</th><th>EXACT level</th><th>its range</th></tr></thead>\n"
          "<tbody>\n");
  std::vector<double> levels(supplier.count);
  for (std::size_t i = 0; i < supplier.count; ++i) {
    const HistoryLot& lot = supplier.lots[i];
    // As the test's report computes it: I_p(dc, ds + 1), p = 1/(ns/nc + 1);
    // 1 for dc = 0.
    const double p = LevelPoint(SampleRatio(static_cast<long>(lot.ns), static_cast<long>(lot.nc)));
    levels[i] = lot.dc > 0 ? BETAI(ExactShapeA(static_cast<long>(lot.dc)),
                                   ExactShapeB(static_cast<long>(lot.ds)), p)
                           : 1;
    AddFormatted(out, "<tr><td>%zu</td><td>%ld</td><td class=\"left\">", i + 1,
                 supplier.lines != nullptr ? supplier.lines[i] : 0L);
    if (supplier.labels != nullptr && supplier.labels[i] != nullptr) {
      out += HtmlEscaped(supplier.labels[i]);
    }
    AddFormatted(out, "</td><td>%lld</td><td>%lld</td><td>%lld</td><td>%lld</td><td>", lot.ns,
                 lot.nc, lot.ds, lot.dc);
    AddSignificant(out, levels[i]);
    out += "</td>";
    RangeCell(out, levels[i]);
    out += "</tr>\n";
    SpillPage(page);
  }
  AddText(out,
          "</tbody>\n</table>\n<p class=\"note\">A lot's range here is that of its EXACT "
          "level, as the pooled one's is; the lot's own test takes its range from its H109 "
          "level.</p>\n<p class=\"pooled\">Pooled: S = ");
  AddFormatted(out, "%lld against ", r.dcTotal);
  AddSignificant(out, r.dcExpected);
  out += " expected; EXACT level ";
  AddSignificant(out, r.exactLevel);
  out += ", mid-p ";
  AddSignificant(out, r.midpLevel);
  const int range = RangeIndex(r.exactLevel);
  AddFormatted(out, ": <span class=\"swatch %s\"></span>%s. Common ratio ", kRangeClasses[range],
               kRangeWords[range]);
  AddRatio(out, r.ratio);
  out += "; EXACT lower bounds ";
  for (int b = 0; b < kHistoryBounds; ++b) {
    if (b > 0) out += ", ";
    AddRatio(out, r.exactLower[b]);
    AddFormatted(out, " (%.0f %%)", 100 * (1 - HistoryBoundLevels[b]));
  }
  out += ". Is the ratio common? ";
  HomogeneityWords(out, supplier);
  out += ".</p>\n";
  HistoryChart(out, supplier, levels);
  AddText(out, "</section>\n");
  SpillPage(page);
}

void HistoryPage(PageOut& page, const char* inputName, const HistoryStore& store,
                 const PageHeading& heading) {
  std::string& out = page.text;
  const std::string name = HtmlEscaped(inputName);
  PageStart(out, name, heading);
  AddText(out,
          "<p>Each supplier's lots pooled in one exact test of a common ratio of the rates, "
          "from <b>");
  out += name;
  AddFormatted(out, "</b>.</p>\n<p class=\"counts\">%zu %s.</p>\n", store.count,
               store.count == 1 ? "supplier" : "suppliers");
  RankingTable(page, store);
  if (store.count > kMaxChartedHistories) {
    AddFormatted(out,
                 "<p class=\"charts-note\">With more than %zu suppliers, only the first %zu in "
                 "table order have a section of their own here%s.</p>\n",
                 kMaxChartedHistories, kMaxChartedHistories,
                 store.more == 0 ? "; every supplier is in the ranking" : "");
  }
  for (std::size_t i = 0; i < store.sections.size(); ++i) {
    SupplierSection(page, i + 1, store.sections[i]);
  }
  AddText(out, "</body>\n</html>\n");
}

}  // namespace

void KeepHistory(HistoryStore& store, const PageSupplier& supplier) {
  const std::size_t order = store.count++;
  if (order < kMaxChartedHistories) store.sections.push_back(supplier);
  HistoryStore::Ranked ranked = {order, supplier};
  auto heapOrder = [](const HistoryStore::Ranked& a, const HistoryStore::Ranked& b) {
    return RanksBefore(a, b);
  };
  // Of the new one and the last the ranking holds, the one that ranks
  // after goes to the count.
  if (store.ranked.size() == kMostRankedHistories) {
    if (RanksBefore(ranked, store.ranked.front())) {
      std::pop_heap(store.ranked.begin(), store.ranked.end(), heapOrder);
      std::swap(ranked, store.ranked.back());
      std::push_heap(store.ranked.begin(), store.ranked.end(), heapOrder);
    }
    const double level = ranked.supplier.result.exactLevel;
    store.moreLeast = store.more == 0 || level < store.moreLeast ? level : store.moreLeast;
    ++store.more;
    ++store.moreCounts[RangeIndex(level)];
    return;
  }
  store.ranked.push_back(ranked);
  std::push_heap(store.ranked.begin(), store.ranked.end(), heapOrder);
}

std::string HistoryPageHtml(const char* inputName, const std::vector<PageSupplier>& suppliers,
                            const PageHeading& heading) {
  HistoryStore store;
  for (const PageSupplier& supplier : suppliers) KeepHistory(store, supplier);
  PageOut page = {std::string(), false};
  HistoryPage(page, inputName, store, heading);
  return page.text;
}

void WriteHistoryPage(const char* inputName, const HistoryStore& store) {
  if (!PageOpen()) return;
  PageOut page = {std::string(), true};
  HistoryPage(page, inputName, store, RunPageHeading());
  PageBytes(page.text.data(), page.text.size());
  ClosePage();
}
