// The table of a page of tests: a row a test, its counts, levels, range
// and rate ratio.
#include <algorithm>
#include <cmath>

#include "html/page.h"
#include "html/page_parts.h"
#include "summary/summary.h"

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
  // With the batch's summary: an ACTION that the EXACT level does not bear
  // out (above 0.05, or none where dc = 0).
  const bool summary = number <= SummaryTests();
  if (summary && range == static_cast<int>(ResultRange::kAction) &&
      (test.settings.dc == 0 || test.exactLevel > kWarningAbove)) {
    out += "<br/><span class=\"note h109-alone\">ACTION by H109 alone</span>";
  }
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
  if (summary) {
    out += "</td><td class=\"chance\">";
    AddSignificant(out, SummaryActionChance(number - 1));
  }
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
          "bound</th>");
  if (SummaryWritten()) AddText(out, "<th>ACTION chance</th>");
  AddText(out, "</tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < tests.size(); ++i) {
    TableRow(out, i + 1, TestAt(store, i), charted[i]);
    SpillPage(page);
  }
  AddText(out,
          "</tbody>\n</table>\n<p class=\"note\">The range follows the H109 level: NORMAL "
          "above 0.10, WARNING above 0.05 up to 0.10, ACTION at 0.05 or less (significant "
          "downward bias at the 5 % level). The rate ratio is (dc/nc)/(ds/ns); its lower "
          "bound is at 95 % confidence by the EXACT test.");
  if (SummaryWritten()) {
    AddText(out,
            " The ACTION chance is the chance that a fair supplier's test of the same "
            "total ds + dc reads ACTION with dc &gt;= 1.");
  }
  AddText(out, "</p>\n");
}

void SummaryPart(PageOut& page, const TestStore& store) {
  if (!SummaryWritten()) return;
  std::string& out = page.text;
  AddText(out, "<h2>The batch against chance</h2>\n");
  for (const std::string& sentence : SummarySentences()) {
    out += "<p class=\"summary\">";
    out += HtmlEscaped(sentence.c_str());
    out += "</p>\n";
  }
  // The tests that stand at 5 %, of those the page holds, in test order.
  const std::size_t tests = std::min(store.records.size(), SummaryTests());
  AddText(out, "<h2>The tests that stand at a false discovery rate of 5 %</h2>\n");
  std::size_t standing = 0;
  for (std::size_t i = 0; i < tests; ++i) {
    if (!(SummaryQ(i) <= 0.05)) continue;
    if (standing++ == 0) {
      AddText(out,
              "<table class=\"standing\">\n<thead><tr><th>test</th><th>label</th>"
              "<th>EXACT level</th><th>q-value</th></tr></thead>\n<tbody>\n");
    }
    const PageTest test = TestAt(store, i);
    AddFormatted(out, "<tr><td><a href=\"#row-%zu\">%zu</a></td><td class=\"left\">", i + 1, i + 1);
    out += HtmlEscaped(test.label.c_str());
    out += "</td><td>";
    AddSignificant(out, SummaryExactLevel(i));
    out += "</td><td>";
    AddSignificant(out, SummaryQ(i));
    out += "</td></tr>\n";
    SpillPage(page);
  }
  if (standing > 0) {
    AddText(out, "</tbody>\n</table>\n");
  } else {
    AddText(out, "<p class=\"note\">None: no test stands at 5 %.</p>\n");
  }
}
