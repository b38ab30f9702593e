// Benchmarks of the numerical routines at the shapes a test hands them, and
// of the figures of one whole test as the report computes them (without the
// report's writes).
#include <benchmark/benchmark.h>

#include "bench/test_figures.h"
#include "numeric/numeric.h"

namespace {

// Shapes of everyday tests: (dc + 0.5, ds + 0.5) and (dc, ds + 1) for a few
// counts, small to a few hundred.
struct Shapes {
  double a;
  double b;
};
const Shapes kShapes[] = {{1.5, 0.5}, {3, 6}, {10.5, 20.5}, {40, 81}, {150.5, 300.5}};

void BM_BETAI(benchmark::State& state) {
  const Shapes& s = kShapes[state.range(0)];
  const double x = 1.0 / 11;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BETAI(s.a, s.b, x));
  }
}
BENCHMARK(BM_BETAI)->DenseRange(0, 4);

template <double (*Quantile)(double, double, double)>
void BM_Quantile(benchmark::State& state) {
  const Shapes& s = kShapes[state.range(0)];
  for (auto _ : state) {
    for (double level : ThresholdLevels) {
      benchmark::DoNotOptimize(Quantile(level, s.a, s.b));
    }
  }
  state.SetItemsProcessed(state.iterations() * kThresholdColumns);
}
BENCHMARK_TEMPLATE(BM_Quantile, BETAQ)->Name("BM_BETAQ")->DenseRange(0, 4);
BENCHMARK_TEMPLATE(BM_Quantile, BETAQPLAIN)->Name("BM_BETAQPLAIN")->DenseRange(0, 4);

// The converged quantile beside the fixed-budget one, over everyday shapes
// and the largest a user can type, where BETACF runs for hundreds of steps.
const Shapes kWideShapes[] = {
    {1.5, 0.5},          {10.5, 100.5},           {100.5, 5000.5},         {0.5, 10000000.5},
    {100.5, 10000000.5}, {1000000.5, 10000000.5}, {10000000.5, 10000000.5}};

template <double (*Quantile)(double, double, double)>
void BM_WideQuantile(benchmark::State& state) {
  const Shapes& s = kWideShapes[state.range(0)];
  SetNumericMessageSink([](const char*) {});  // BETAQ's BETAI may speak
  for (auto _ : state) {
    for (double level : ThresholdLevels) {
      benchmark::DoNotOptimize(Quantile(level, s.a, s.b));
    }
  }
  SetNumericMessageSink(nullptr);
  state.SetItemsProcessed(state.iterations() * kThresholdColumns);
}
BENCHMARK_TEMPLATE(BM_WideQuantile, BETAINV)->Name("BM_BETAINV")->DenseRange(0, 6);
BENCHMARK_TEMPLATE(BM_WideQuantile, BETAQ)->Name("BM_BETAQ_wide")->DenseRange(0, 6);

// One whole test: levels and both threshold rows, through BETAQ as the
// report uses it and through the plain search for comparison.
const ParameterSettings kTests[] = {{50, 5, 0, 1},
                                    {100, 20, 2, 2},
                                    {1200, 300, 25, 14},
                                    {4000, 1500, 180, 90}};

template <double (*Quantile)(double, double, double)>
void BM_OneTest(benchmark::State& state) {
  const ParameterSettings& settings = kTests[state.range(0)];
  TestFigures figures;
  for (auto _ : state) {
    ComputeFigures(settings, Quantile, figures);
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK_TEMPLATE(BM_OneTest, BETAQ)->Name("BM_OneTest")->DenseRange(0, 3);
BENCHMARK_TEMPLATE(BM_OneTest, BETAQPLAIN)->Name("BM_OneTestPlain")->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
