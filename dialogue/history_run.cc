// The histories of a table: its lots grouped by supplier, in the order the
// suppliers first appear, each group then pooled and reported.
#include "dialogue/history_run.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history.h"
#include "history/report.h"
#include "html/page.h"
#include "text/textio.h"

void RunHistories(const char* inputName, const TableTests& tests, OutFile* outfile) {
  // The lots of each supplier, and the suppliers' names in order: the
  // table's own rows once more, a few tens of bytes a lot.
  std::vector<std::string> names;
  std::vector<std::vector<HistoryLot>> groups;
  // Each lot's label (in the table's own rows, kept through the run) and
  // line, to name the lot that departs most.
  std::vector<std::vector<const char*>> labels;
  std::vector<std::vector<long>> lines;
  std::unordered_map<std::string, std::size_t> index;
  std::size_t rows = 0;
  for (const TableTest test : tests) {
    // Millions of rows take seconds: looked in on all along.
    if (++rows % 4096 == 0) PollInterruption();
    const auto found = index.emplace(test.supplier, names.size());
    if (found.second) {
      names.emplace_back(test.supplier);
      groups.emplace_back();
      labels.emplace_back();
      lines.emplace_back();
    }
    const ParameterSettings& s = test.settings;
    const std::size_t group = found.first->second;
    groups[group].push_back({s.ns, s.nc, s.ds, s.dc});
    labels[group].push_back(test.label);
    lines[group].push_back(test.line);
  }
  index.clear();
  // The page's suppliers, when a page is written: the groups kept above
  // and each result.
  const bool page = PageOpen();
  std::vector<PageSupplier> suppliers;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const HistoryResult result = ComputeHistory(groups[i].data(), groups[i].size());
    if (page) {
      suppliers.push_back({names[i], groups[i].data(), groups[i].size(), labels[i].data(),
                           lines[i].data(), result});
    }
    const std::size_t worst = result.worstLot >= 0 ? static_cast<std::size_t>(result.worstLot) : 0;
    const char* worstLabel = result.worstLot >= 0 ? labels[i][worst] : "";
    const long worstLine = result.worstLot >= 0 ? lines[i][worst] : 0;
    ReportHistory(names[i].c_str(), result, worstLabel, worstLine, outfile);
    WriteHistoryCsvRow(names[i].c_str(), result, worstLabel, worstLine);
  }
  ReportText(outfile, 0, "\n");
  WriteHistoryPage(inputName, suppliers);
}
