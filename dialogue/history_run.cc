// The histories of a table: its lots grouped by supplier, in the order the
// suppliers first appear, each group then pooled and reported.
#include "dialogue/history_run.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/history.h"
#include "history/report.h"
#include "html/page.h"
#include "text/textio.h"

void RunHistories(const char* inputName, const TableTests& tests, OutFile* outfile) {
  // The suppliers in the order they first appear (their names in the
  // table's own rows, kept through the run), and each row's supplier: a
  // first pass over the rows.
  std::vector<const char*> names;
  std::vector<std::size_t> start;  // where each supplier's lots begin, then end
  std::vector<std::uint32_t> supplierOf;
  supplierOf.reserve(tests.size());
  {
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::size_t rows = 0;
    for (const TableTest test : tests) {
      // Millions of rows take seconds: looked in on all along.
      if (++rows % 4096 == 0) PollInterruption();
      const auto found = index.emplace(test.supplier, static_cast<std::uint32_t>(names.size()));
      if (found.second) {
        names.push_back(test.supplier);
        start.push_back(0);
      }
      supplierOf.push_back(found.first->second);
      ++start[found.first->second];
    }
  }
  // Each supplier's lots side by side in one array, and beside them each
  // lot's label and line (to name the lot that departs most): a second pass.
  std::size_t at = 0;
  for (std::size_t& place : start) {
    const std::size_t count = place;
    place = at;
    at += count;
  }
  start.push_back(at);
  std::vector<HistoryLot> lots(at);
  std::vector<const char*> labels(at);
  std::vector<long> lines(at);
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    std::size_t row = 0;
    for (const TableTest test : tests) {
      if (row % 4096 == 4095) PollInterruption();
      const std::size_t place = next[supplierOf[row++]]++;
      const ParameterSettings& s = test.settings;
      lots[place] = {s.ns, s.nc, s.ds, s.dc};
      labels[place] = test.label;
      lines[place] = test.line;
    }
  }
  std::vector<std::uint32_t>().swap(supplierOf);
  // The page's suppliers, when a page is written: the lots kept above and
  // each result.
  const bool page = PageOpen();
  HistoryStore suppliers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t first = start[i], count = start[i + 1] - start[i];
    const HistoryResult result = ComputeHistory(lots.data() + first, count);
    if (page) {
      KeepHistory(suppliers, {names[i], lots.data() + first, count, labels.data() + first,
                              lines.data() + first, result});
    }
    const std::size_t worst =
        first + (result.worstLot >= 0 ? static_cast<std::size_t>(result.worstLot) : 0);
    const char* worstLabel = result.worstLot >= 0 ? labels[worst] : "";
    const long worstLine = result.worstLot >= 0 ? lines[worst] : 0;
    ReportHistory(names[i], result, worstLabel, worstLine, outfile);
    WriteHistoryCsvRow(names[i], result, worstLabel, worstLine);
  }
  ReportText(outfile, 0, "\n");
  WriteHistoryPage(inputName, suppliers);
}
