// The histories of a table: its lots grouped by supplier, in the order the
// suppliers first appear, each group then pooled and reported.
#include "dialogue/history_run.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history.h"
#include "history/report.h"
#include "text/textio.h"

void RunHistories(const TableTests& tests, OutFile* outfile) {
  // The lots of each supplier, and the suppliers' names in order: the
  // table's own rows once more, a few tens of bytes a lot.
  std::vector<std::string> names;
  std::vector<std::vector<HistoryLot>> groups;
  std::unordered_map<std::string, std::size_t> index;
  for (const TableTest test : tests) {
    const auto found = index.emplace(test.supplier, names.size());
    if (found.second) {
      names.emplace_back(test.supplier);
      groups.emplace_back();
    }
    const ParameterSettings& s = test.settings;
    groups[found.first->second].push_back({s.ns, s.nc, s.ds, s.dc});
  }
  index.clear();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const HistoryResult result = ComputeHistory(groups[i].data(), groups[i].size());
    ReportHistory(names[i].c_str(), result, outfile);
    WriteHistoryCsvRow(names[i].c_str(), result);
  }
  ReportText(outfile, 0, "\n");
}
