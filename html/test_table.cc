// The table of a page of tests: a row a test, its counts, levels, range
// and rate ratio.
#include <cmath>

#include "html/page.h"
#include "html/page_parts.h"

namespace {

void TableRow(std::string& out, std::size_t number, const PageTest& test, bool charted) {
  const int range = RangeIndex(test.h109Level);
  if (charted) {
    AddFormatted(out,
                 "<tr id=\"row-%zu\"><td><a href=\"#test-%zu\">%zu</a></td><td class=\"left\">",
                 number, number, number);
  } else {
    AddFormatted(out, "<tr id=\"row-%zu\"><td>%zu</td><td class=\"left\">", number, number);
  }
  out += HtmlEscaped(test.label.c_str());
  AddFormatted(out, "</td><td>%ld</td><td>%ld</td><td>%ld</td><td>%ld</td><td>",
               static_cast<long>(test.settings.ns), static_cast<long>(test.settings.nc),
               static_cast<long>(test.settings.ds), static_cast<long>(test.settings.dc));
  AddFormatted(out, "%.6g", test.ratio);
  out += "</td><td>";
  if (test.settings.dc > 0) {
    AddSignificant(out, test.exactLevel);
    out += "</td><td>";
    AddSignificant(out, test.h109Level);
  } else {
    out += "none</td><td class=\"useless\">";
    AddSignificant(out, test.h109Level);
    out += "<br/><span class=\"note\">is actually useless because dc = 0</span>";
  }
  out += "</td><td class=\"left\"><span class=\"swatch ";
  out += kRangeClasses[range];
  out += "\"></span>";
  out += kRangeWords[range];
  out += "</td><td>";
  if (std::isnan(test.rateRatio)) {
    out += "undefined";
  } else if (std::isinf(test.rateRatio)) {
    out += "infinite";
  } else {
    AddSignificant(out, test.rateRatio);
  }
  out += "</td><td>";
  AddSignificant(out, test.exactBound95);
  out += "</td></tr>\n";
}

}  // namespace

void TestTable(PageOut& page, const TestStore& store, const std::vector<bool>& charted) {
  std::string& out = page.text;
  const std::deque<TestRecord>& tests = store.records;
  AddText(out,
          "<h2>The tests</h2>\n<table>\n<thead><tr><th>test</th><th>label</th>"
          "<th>ns</th><th>nc</th><th>ds</th><th>dc</th><th>ns/nc</th><th>EXACT level</th>"
          "<th>H109 level</th><th>range</th><th>rate ratio</th><th>95 % EXACT lower "
          "bound</th></tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < tests.size(); ++i) {
    TableRow(out, i + 1, TestAt(store, i), charted[i]);
    SpillPage(page);
  }
  AddText(out,
          "</tbody>\n</table>\n<p class=\"note\">The range follows the H109 level: NORMAL "
          "above 0.10, WARNING above 0.05 up to 0.10, ACTION at 0.05 or less (significant "
          "downward bias at the 5 % level). The rate ratio is (dc/nc)/(ds/ns); its lower "
          "bound is at 95 % confidence by the EXACT test.</p>\n");
}
