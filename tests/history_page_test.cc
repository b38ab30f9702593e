// The page of a run of histories: the ranking by pooled level with R's
// figures, a section and a chart a supplier, the chart's points and bounds,
// its caps, and every name escaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "history/history.h"
#include "tests/history_reference.h"
#include "html/page.h"

namespace {

// A level as the page writes it: 4 significant digits, trailing zeros kept.
std::string Significant(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%#.4g", value);
  return text;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The suppliers of these lot lists, named as given, each pooled.
struct Suppliers {
  std::vector<std::vector<HistoryLot>> lots;
  std::vector<std::vector<const char*>> labels;
  std::vector<std::vector<long>> lines;
  std::vector<PageSupplier> page;
};

void Build(Suppliers& s, const std::vector<std::string>& names) {
  long line = 2;
  for (std::size_t i = 0; i < s.lots.size(); ++i) {
    s.labels.emplace_back(s.lots[i].size(), "");
    s.lines.emplace_back();
    for (std::size_t j = 0; j < s.lots[i].size(); ++j) s.lines.back().push_back(line++);
  }
  for (std::size_t i = 0; i < s.lots.size(); ++i) {
    s.page.push_back({names[i], s.lots[i].data(), s.lots[i].size(), s.labels[i].data(),
                      s.lines[i].data(), ComputeHistory(s.lots[i].data(), s.lots[i].size())});
  }
}

// The points of each polyline of the page, as (x, y).
std::vector<std::vector<std::pair<double, double>>> Polylines(const std::string& page) {
  std::vector<std::vector<std::pair<double, double>>> lines;
  const std::string start = "<polyline class=\"curve-exact pooled\" points=\"";
  for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    const std::string points = page.substr(from, page.find('"', from) - from);
    lines.emplace_back();
    const char* p = points.c_str();
    while (*p != '\0') {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      const double y = std::strtod(end + 1, &end);
      lines.back().emplace_back(x, y);
      p = *end == ' ' ? end + 1 : end;
    }
  }
  return lines;
}

// Every reference a supplier: the ranking holds R's pooled level and
// mid-p level of each, smallest level first, and each has its section and
// a line of as many points as lots, within the plot.
TEST(HistoryPage, RanksTheSuppliersWithTheReferenceFigures) {
  Suppliers s;
  std::vector<std::string> names;
  for (const Reference& r : kReferences) {
    s.lots.push_back(r.lots);
    names.push_back(r.name);
  }
  Build(s, names);
  const std::string page = HistoryPageHtml("h.csv", s.page);
  const std::size_t tableEnd = page.find("</table>");
  ASSERT_NE(std::string::npos, tableEnd);
  const std::string ranking = page.substr(0, tableEnd);
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    EXPECT_NE(std::string::npos, ranking.find("<td>" + Significant(r.exact) + "</td><td>" +
                                              Significant(r.midp) + "</td>"));
  }
  // The order of the rows is that of R's levels.
  std::vector<std::pair<double, std::string>> byLevel;
  for (const Reference& r : kReferences) byLevel.emplace_back(r.exact, r.name);
  std::stable_sort(byLevel.begin(), byLevel.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t at = 0;
  for (const auto& entry : byLevel) {
    const std::size_t found = ranking.find(">" + entry.second + "</a>", at);
    ASSERT_NE(std::string::npos, found) << entry.second;
    at = found;
  }
  EXPECT_NE(std::string::npos, ranking.find("<td>0.003701</td>"));
  EXPECT_EQ(std::size(kReferences), Count(page, "<section class=\"supplier\""));
  const auto lines = Polylines(page);
  ASSERT_EQ(std::size(kReferences), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(kReferences[i].name);
    // A point a lot, and at most kMaxHistoryPoints (the pooled line's cap).
    EXPECT_EQ(std::min(kReferences[i].lots.size(), kMaxHistoryPoints), lines[i].size());
    for (const auto& point : lines[i]) {
      EXPECT_GE(point.second, 20);
      EXPECT_LE(point.second, 250);
    }
  }
  EXPECT_EQ(std::size(kReferences), Count(page, "<line class=\"bound-warning\""));
  EXPECT_EQ(std::size(kReferences), Count(page, "<line class=\"bound-action\""));
}

// The pooled line's points stand where the pooled test (held to R's whole
// convolution) puts each prefix's level, within a tenth of a pixel: the six
// worked lots, the five whose fifth carries it, and both of them together.
TEST(HistoryPage, ThePooledLineIsThePooledTestOfEachPrefix) {
  std::vector<std::vector<HistoryLot>> kCases = {kReferences[0].lots, kReferences[1].lots,
                                                 kReferences[0].lots};
  kCases[2].insert(kCases[2].end(), kReferences[1].lots.begin(), kReferences[1].lots.end());
  for (const std::vector<HistoryLot>& lots : kCases) {
    SCOPED_TRACE(lots.size());
    Suppliers s;
    s.lots.push_back(lots);
    Build(s, {"x"});
    const std::string page = HistoryPageHtml("h.csv", s.page);
    const std::size_t axis = page.find("data-y-log=\"20.0 250.0 0 -");
    ASSERT_NE(std::string::npos, axis);
    const int decades = std::atoi(page.c_str() + axis + std::strlen("data-y-log=\"20.0 250.0 0 -"));
    const auto lines = Polylines(page);
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(lots.size(), lines[0].size());
    for (std::size_t k = 1; k <= lots.size(); ++k) {
      const double level = ComputeHistory(lots.data(), k).exactLevel;
      const double y = 20 + (-std::log10(level)) / decades * 230;
      EXPECT_NEAR(y, lines[0][k - 1].second, 0.051) << k;
    }
  }
}

// The caps: a chart pools at most 200 prefixes, the last all the lots; at
// most 500 suppliers have a section, and a sentence says so.
TEST(HistoryPage, BoundsTheChartsAndTheSections) {
  struct Case {
    std::size_t suppliers, lots;
    std::size_t sections, points;
  };
  const Case kCases[] = {
      {1, 200, 1, 200},
      {1, 450, 1, 200},
      {501, 1, 500, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.suppliers * 1000 + c.lots);
    Suppliers s;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.suppliers; ++i) {
      s.lots.emplace_back(c.lots, HistoryLot{1000, 100, 1, 0});
      names.push_back("s" + std::to_string(i));
    }
    Build(s, names);
    const std::string page = HistoryPageHtml("h.csv", s.page);
    EXPECT_EQ(c.sections, Count(page, "<section class=\"supplier\""));
    EXPECT_EQ(c.suppliers > 500, page.find("class=\"charts-note\"") != std::string::npos);
    EXPECT_EQ(c.suppliers, Count(page, "<tr><td>") - c.sections * c.lots);
    const auto lines = Polylines(page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(c.points, lines[0].size());
    EXPECT_EQ(700, lines[0].size() > 1 ? lines[0].back().first : 700);
  }
}

// Each lot's EXACT level in its table is its own test's: one lot's equals
// R's pooled level of that lot alone.
TEST(HistoryPage, ShowsEachLotsExactLevel) {
  for (const Reference& r : kReferences) {
    if (r.lots.size() != 1 || r.lots[0].dc == 0) continue;
    SCOPED_TRACE(r.name);
    Suppliers s;
    s.lots.push_back(r.lots);
    Build(s, {"one"});
    const std::string page = HistoryPageHtml("h.csv", s.page);
    const std::string lots = page.substr(page.find("<table class=\"lots\">"));
    EXPECT_NE(std::string::npos, lots.find("<td>" + Significant(r.exact) + "</td><td class"));
  }
}

// The ranking holds the 100,000 suppliers of smallest level, those of one
// level in table order, and a sentence counts the rest by range: of
// 100,003 suppliers (results made up, each of one lot), the ACTION ones
// and the first of two of level 0.06 are ranked; the second of those, one
// of 0.08 and one of 0.5 are counted.
TEST(HistoryPage, RanksAtMostAHundredThousand) {
  constexpr std::size_t kCount = 100003;
  const HistoryLot lot = {1000, 100, 1, 0};
  const char* const label = "";
  const long line = 2;
  std::vector<std::string> names;
  std::vector<PageSupplier> suppliers;
  for (std::size_t j = 0; j < kCount; ++j) {
    HistoryResult r;
    r.lots = r.lotsUsed = 1;
    r.exactLevel = j == 0                      ? 0.5
                   : j == 1                    ? 0.08
                   : j == 2 || j == kCount - 1 ? 0.06
                                               : 0.001 * (1 + static_cast<double>(j) / 1e6);
    suppliers.push_back({"S" + std::to_string(j), &lot, 1, &label, &line, r});
  }
  const std::string page = HistoryPageHtml("h.csv", suppliers);
  const std::size_t from = page.find("<table class=\"ranking\">");
  const std::string ranking = page.substr(from, page.find("</table>", from) - from);
  EXPECT_EQ(kMostRankedHistories, Count(ranking, "</td></tr>\n"));
  EXPECT_NE(std::string::npos,
            ranking.find("<tr><td>100000</td><td class=\"left\"><a href=\"#supplier-3\">S2</a>"));
  for (const char* counted : {">S0<", ">S1<", ">S100002<"}) {
    EXPECT_EQ(std::string::npos, ranking.find(counted)) << counted;
  }
  EXPECT_NE(std::string::npos, page.find("<p class=\"counts\">100003 suppliers.</p>"));
  EXPECT_NE(std::string::npos,
            page.find("<p class=\"more-note\">The ranking holds the 100000 suppliers of smallest "
                      "pooled EXACT level; 3 more, each of a level of 0.06000 or more, are not in "
                      "it (1 NORMAL, 2 WARNING, 0 ACTION).</p>"));
  EXPECT_EQ(kMaxChartedHistories, Count(page, "<section class=\"supplier\""));
}

// Names, labels and the input's name are escaped wherever they stand.
TEST(HistoryPage, EscapesNamesAndLabels) {
  Suppliers s;
  s.lots.push_back({{500, 60, 1, 1}, {800, 80, 2, 1}});
  Build(s, {"A&B <x>"});
  s.labels[0][0] = "\"lot\" <1>";
  s.page[0].labels = s.labels[0].data();
  const std::string page = HistoryPageHtml("in<put>.csv", s.page);
  EXPECT_EQ(std::string::npos, page.find("<x>"));
  EXPECT_EQ(std::string::npos, page.find("<1>"));
  EXPECT_EQ(std::string::npos, page.find("<put>"));
  EXPECT_NE(std::string::npos, page.find("A&amp;B &lt;x&gt;"));
  EXPECT_NE(std::string::npos, page.find("&quot;lot&quot; &lt;1&gt;"));
  EXPECT_NE(std::string::npos, page.find("in&lt;put&gt;.csv"));
}

}  // namespace
