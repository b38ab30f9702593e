// How near the boundary a lower bound agrees with its level: tests placed
// with ns/nc within a relative 1e-4 to 1e-12 of a converged threshold (ds and
// dc up to 10^5, nc as large as the counts allow), and for each the question
// whether the bound at 1 - alpha is above 1 exactly when the level is below
// alpha. Prints how many disagree, the farthest of them from 1 and the
// nearest cases either way; then the largest relative error of the bounds
// against the high-precision reference grid of the tests.
//
//   bound_boundary [tests]     (default 200000)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "biastest/bounds.h"
#include "numeric/numeric.h"
#include "tests/draws.h"

namespace {

void NoMessages(const char*) {}

TestResult BoundsOf(std::int32_t ns, std::int32_t nc, std::int32_t ds, std::int32_t dc) {
  TestResult result;
  std::memset(&result, 0, sizeof result);
  ComputeRateBounds({ns, nc, ds, dc}, result);
  return result;
}

struct Case {
  double off;  // |bound - 1|
  bool agree;
  std::int32_t ns, nc, ds, dc;
  double alpha;
  bool h109;
  double bound, level;
};

struct Reference {
  std::int32_t ns, nc, ds, dc;
  double exact[kBoundColumns];
  double h109[kBoundColumns];
};

const Reference kReferences[] = {
#include "tests/bounds_reference.inc"
};

void Print(const Case& c) {
  std::printf("  %-8s |bound - 1| = %.3g  %d/%d/%d/%d %s %2.0f %%: bound %.17g, level %.17g\n",
              c.agree ? "agree" : "DISAGREE", c.off, c.ns, c.nc, c.ds, c.dc,
              c.h109 ? "H109 " : "EXACT", 100 * (1 - c.alpha), c.bound, c.level);
}

}  // namespace

int main(int argc, char** argv) {
  const long tests = argc > 1 ? std::atol(argv[1]) : 200000;
  SetNumericMessageSink(NoMessages);
  Draws draws = {12345};
  std::vector<Case> cases;
  for (long i = 0; i < tests; ++i) {
    const std::int32_t ds = draws.Count(1e5), dc = 1 + draws.Count(1e5);
    const int column = static_cast<int>(draws.Next() % kBoundColumns);
    const double alpha = BoundLevels[column];
    const bool h109 = draws.Next() % 2 == 1;
    const double q = h109 ? BETAINV(alpha, dc + 0.5, ds + 0.5) : BETAINV(alpha, dc, ds + 1.0);
    const double offset = (draws.Next() % 2 ? 1 : -1) * std::pow(10, -4 - 8 * draws.Unit());
    const double target = (1 - q) / q * (1 + offset);
    const double ncMax = std::fmin(2e9, 2e9 / target);
    if (ncMax < 1e6 || ncMax < dc) continue;
    const auto nc = static_cast<std::int32_t>(ncMax * (0.5 + 0.5 * draws.Unit()));
    const auto ns = static_cast<std::int32_t>(std::nearbyint(target * nc));
    if (nc < dc || ns < ds || ns < 1) continue;
    const TestResult r = BoundsOf(ns, nc, ds, dc);
    const double p = 1 / (static_cast<double>(ns) / nc + 1);
    const double level = h109 ? BETAI(dc + 0.5, ds + 0.5, p) : BETAI(dc, ds + 1.0, p);
    const double bound = h109 ? r.h109Bounds[column] : r.exactBounds[column];
    cases.push_back({std::fabs(bound - 1), (bound > 1) == (level < alpha), ns, nc, ds, dc, alpha,
                     h109, bound, level});
  }
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.off < b.off; });
  std::vector<Case> disagreeing;
  for (const Case& c : cases) {
    if (!c.agree) disagreeing.push_back(c);
  }
  std::printf("%zu tests placed next to a threshold, %zu disagree\n", cases.size(),
              disagreeing.size());
  std::printf("nearest to 1:\n");
  for (std::size_t i = 0; i < cases.size() && i < 8; ++i) Print(cases[i]);
  std::printf("disagreeing, farthest last:\n");
  for (const Case& c : disagreeing) Print(c);

  double worst = 0;
  const Reference* at = nullptr;
  const char* which = "";
  for (const Reference& ref : kReferences) {
    const TestResult r = BoundsOf(ref.ns, ref.nc, ref.ds, ref.dc);
    for (int i = 0; i < kBoundColumns; ++i) {
      const double exact =
          ref.dc > 0 ? std::fabs(r.exactBounds[i] - ref.exact[i]) / ref.exact[i] : 0;
      const double h109 = std::fabs(r.h109Bounds[i] - ref.h109[i]) / ref.h109[i];
      if (exact > worst) worst = exact, at = &ref, which = "EXACT";
      if (h109 > worst) worst = h109, at = &ref, which = "H109";
    }
  }
  if (at != nullptr) {
    std::printf("reference grid: largest relative error %.3g (%s, %d/%d/%d/%d)\n", worst, which,
                at->ns, at->nc, at->ds, at->dc);
  }
  return 0;
}
