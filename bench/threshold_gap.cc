// How far the printed threshold table (the fixed-budget BETAQ, with its
// 9999.999 and 999.999 defaults, to three decimals) lies from the converged
// thresholds of BETAINV, over a grid of ds and dc: the entries more than 1 %
// away, and the worst of them, as a Markdown table. An entry counts when the
// table's value lies more than 1 % from the converged one and the two print
// differently to three decimals (below 0.1 the rounding alone can part them
// by more than 1 %).
//
//   threshold_gap [worst-rows]     (default 25)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/test_figures.h"
#include "numeric/numeric.h"

namespace {

const int kDs[] = {0, 1, 2, 3, 5, 10, 20, 30, 50, 100, 200, 500, 1000, 2000, 5000};
const int kDc[] = {0, 1, 2, 3, 4, 5, 10, 20, 50, 100};
const char* const kColumns[kThresholdColumns] = {"1 %", "5 %", "10 %", "25 %", "50 %"};

struct Gap {
  int ds, dc;
  const char* row;
  int column;
  double printed, converged, departure;
};

// The entry as the table prints it, read back.
double Printed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", value);
  return std::strtod(text, nullptr);
}

void Silent(const char*) {}

}  // namespace

int main(int argc, char** argv) {
  const int worstRows = argc > 1 ? std::atoi(argv[1]) : 25;
  SetNumericMessageSink(Silent);  // BETAI's console messages are no entry

  std::vector<Gap> gaps;
  int entries = 0, pairs = 0, pairsAway = 0;
  for (int ds : kDs) {
    for (int dc : kDc) {
      ++pairs;
      ParameterSettings settings{5000, 5000, ds, dc};
      TestFigures printed, converged;
      ComputeFigures(settings, BETAQ, printed);
      ComputeFigures(settings, BETAINV, converged);
      bool away = false;
      for (int row = 0; row < 2; ++row) {
        if (row == 0 && dc == 0) continue;  // no EXACT row without dc
        const double* p = row == 0 ? printed.exactRow : printed.h109Row;
        const double* c = row == 0 ? converged.exactRow : converged.h109Row;
        for (int i = 0; i < kThresholdColumns; ++i) {
          ++entries;
          double shown = Printed(p[i]);
          double departure = std::fabs(p[i] - c[i]) / c[i];
          if (departure > 0.01 && shown != Printed(c[i])) {
            away = true;
            gaps.push_back(Gap{ds, dc, row == 0 ? "EXACT" : "H109", i, shown, c[i], departure});
          }
        }
      }
      pairsAway += away;
    }
  }

  std::sort(gaps.begin(), gaps.end(),
            [](const Gap& x, const Gap& y) { return x.departure > y.departure; });
  std::printf(
      "%d (ds, dc) pairs, %d entries; %zu entries in %d pairs print a "
      "threshold more than 1 %% away from the converged one.\n\n",
      pairs, entries, gaps.size(), pairsAway);
  std::printf("| ds | dc | column | printed | converged | departure |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int k = 0; k < static_cast<int>(gaps.size()) && k < worstRows; ++k) {
    const Gap& g = gaps[k];
    std::printf("| %d | %d | %s %s | %.3f | %.3f | %.1f %% |\n", g.ds, g.dc, g.row,
                kColumns[g.column], g.printed, g.converged, 100 * g.departure);
  }
  return 0;
}
