// plain_numerics: the numerics of a list of tests alone, as the yardstick for
// the whole program's batch runs.
//
//   plain_numerics [--hoisted] COUNTS [RUNS [FIGURES]]
//
// COUNTS holds one test a line, "ns nc ds dc". Every test's figures (the
// ratio, both levels, the range and both threshold rows) are computed RUNS
// times over (default 3). In the plain order every point of every quantile
// search goes through BETAI itself, its three log-gamma values recomputed
// each time (BETAQPLAIN); with --hoisted each search computes them once
// (BETAQ), with the same bits. The best time of a run over all tests is
// printed in seconds. Under callgrind, ComputeAllTests is the function to
// collect (--toggle-collect), so that reading the counts is left out. With FIGURES the
// figures of every test are written there, one line a test, with the digits
// the report prints:
//
//   ns nc ds dc ratio exact h109 range e1 e5 e10 e25 e50 h1 h5 h10 h25 h50
//
// exact being "-" when dc = 0.
//
//   plain_numerics --lanes
//
// prints the lane width the program's threshold searches run with here (the
// setting BIASCHK_LANES and the processor's widest lanes): the numerics
// above are always the serial ones.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/test_figures.h"

namespace {

bool ReadCounts(const char* name, std::vector<ParameterSettings>& tests) {
  std::FILE* in = std::fopen(name, "r");
  if (in == nullptr) return false;
  long ns, nc, ds, dc;
  while (std::fscanf(in, "%ld %ld %ld %ld", &ns, &nc, &ds, &dc) == 4) {
    tests.push_back(ParameterSettings{static_cast<std::int32_t>(ns), static_cast<std::int32_t>(nc),
                                      static_cast<std::int32_t>(ds),
                                      static_cast<std::int32_t>(dc)});
  }
  std::fclose(in);
  return true;
}

void WriteRow(std::FILE* out, const double* row) {
  for (int i = 0; i < kThresholdColumns; ++i) std::fprintf(out, " %.3f", row[i]);
}

bool WriteFigures(const char* name, const std::vector<ParameterSettings>& tests,
                  const std::vector<TestFigures>& figures) {
  std::FILE* out = std::fopen(name, "w");
  if (out == nullptr) return false;
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const ParameterSettings& s = tests[t];
    const TestFigures& f = figures[t];
    std::fprintf(out, "%ld %ld %ld %ld %.3f ", static_cast<long>(s.ns), static_cast<long>(s.nc),
                 static_cast<long>(s.ds), static_cast<long>(s.dc), f.ratio);
    if (f.hasExact) {
      std::fprintf(out, "%.3f", f.exactLevel);
    } else {
      std::fputs("-", out);
    }
    std::fprintf(out, " %.3f %s", f.h109Level, RangeOf(f.h109Level));
    WriteRow(out, f.exactRow);
    WriteRow(out, f.h109Row);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0;
}

}  // namespace

// One run over all tests; kept out of line so that an instruction count can
// be taken of it alone.
__attribute__((noinline)) void ComputeAllTests(const std::vector<ParameterSettings>& tests,
                                               QuantileSearch quantile,
                                               std::vector<TestFigures>& figures) {
  for (std::size_t t = 0; t < tests.size(); ++t) {
    ComputeFigures(tests[t], quantile, figures[t]);
  }
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--lanes") == 0) {
    std::printf("%d\n", BETAQLANES());
    return 0;
  }
  QuantileSearch quantile = BETAQPLAIN;
  if (argc > 1 && std::strcmp(argv[1], "--hoisted") == 0) {
    quantile = BETAQ;
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 4) {
    std::fputs("usage: plain_numerics [--hoisted] COUNTS [RUNS [FIGURES]] | --lanes\n", stderr);
    return 2;
  }
  std::vector<ParameterSettings> tests;
  if (!ReadCounts(argv[1], tests)) {
    std::fprintf(stderr, "plain_numerics: cannot read %s\n", argv[1]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (runs < 1) runs = 1;

  std::vector<TestFigures> figures(tests.size());
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    ComputeAllTests(tests, quantile, figures);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (run == 0 || took.count() < best) best = took.count();
  }

  if (argc > 3 && !WriteFigures(argv[3], tests, figures)) {
    std::fprintf(stderr, "plain_numerics: cannot write %s\n", argv[3]);
    return 2;
  }
  std::printf("%.6f\n", best);
  return 0;
}
