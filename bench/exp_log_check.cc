// EXP and LOG against GNU MPFR, at scale (not part of ctest).
//
//   exp_log_check [--count N] [--threads T] [--seed S]
//       N arguments per function (default 10^8), drawn over the whole range
//       of doubles and over the ranges the numerics use; every result
//       compared bit for bit with MPFR's correctly rounded one. Reports the
//       misrounded results, how often the quick path's rounding test sent
//       an argument on and how often the accurate path decided, and the
//       time per call of each path and of the C library's exp and log. Exit status 1 on any
//       misround.
//   exp_log_check --cases N [--threads T]
//       Searches N arguments per function for the results nearest a rounding
//       boundary (a midpoint between two doubles), and writes to standard
//       output the table tests/exp_log_cases.inc: those hardest arguments,
//       the edges (powers of two, neighbours of 1, overflow and underflow),
//       and a random sample, each with MPFR's correctly rounded result.
#include "tests/mpfr_reference.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "numeric/exp_log.h"
#include "numeric/exp_log_paths.h"

namespace {

bool SameBits(double a, double b) {
  if (a != a && b != b) return true;
  return BitsOf(a) == BitsOf(b);
}

// Distance of f(x) from the nearest midpoint between doubles, in ulps of
// the result (0 = on a midpoint, 0.5 = on a double).
double Hardness(Function f, double x) {
  mpfr_t v, d;
  mpfr_init2(v, 256);
  mpfr_init2(d, 256);
  mpfr_set_d(v, x, MPFR_RNDN);
  if (f == kExp) {
    mpfr_exp(v, v, MPFR_RNDN);
  } else {
    mpfr_log(v, v, MPFR_RNDN);
  }
  double y = mpfr_get_d(v, MPFR_RNDN);
  double result = 1;
  if (std::isfinite(y) && y != 0) {
    mpfr_sub_d(d, v, y, MPFR_RNDN);
    double next = mpfr_sgn(d) > 0 ? std::nextafter(y, INFINITY) : std::nextafter(y, -INFINITY);
    mpfr_div_d(d, d, std::fabs(next - y), MPFR_RNDN);
    result = 0.5 - std::fabs(mpfr_get_d(d, MPFR_RNDN));
  }
  mpfr_clear(v);
  mpfr_clear(d);
  return result;
}

// One argument from the mix: a quarter from every bit pattern of the
// function's domain, the rest from the ranges the numerics use.
double Draw(Function f, std::mt19937_64& g) {
  std::uniform_real_distribution<double> unit(0, 1);
  unsigned pick = static_cast<unsigned>(g() % 4);
  if (f == kExp) {
    switch (pick) {
      case 0: {  // any double whose exp is neither 0 nor 1 nor infinite
        int e = static_cast<int>(g() % 64) - 54;
        double v = std::ldexp(1 + unit(g), e);
        if (v > 709.78) v = 709.78 * unit(g);
        if (v > 745) v = 745 * unit(g);
        return (g() & 1) ? -v : v;
      }
      case 1:
        return -745.2 * unit(g);  // BETAI's prefactor
      case 2:
        return -708.5 + 709.78 * 2 * (unit(g) - 0.5);
      default:
        return -40 * unit(g);
    }
  }
  switch (pick) {
    case 0:  // every positive finite bit pattern
      return DoubleFromBits(g() % 0x7FF0000000000000ull + 1);
    case 1:
      return unit(g);  // levels and shares in (0, 1]
    case 2:
      return std::floor(2e9 * unit(g)) + 1;  // counts
    default:
      return 1 + std::ldexp(unit(g) - 0.5, -static_cast<int>(g() % 50));
  }
}

bool Usable(Function f, double x) {
  if (f == kExp) return x >= -745.2 && x <= 709.79 && x != 0;
  return x > 0 && x != 1 && std::isfinite(x);
}

double NsPerCall(double (*fn)(double), const std::vector<double>& xs) {
  volatile double sink = 0;
  auto t0 = std::chrono::steady_clock::now();
  double s = 0;
  for (int rep = 0; rep < 5; ++rep) {
    for (double x : xs) s += fn(x);
  }
  sink = s;
  (void)sink;
  double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  return ns / (5.0 * xs.size());
}

double CExp(double x) { return std::exp(x); }
double CLog(double x) { return std::log(x); }

int Check(long count, int threads, std::uint64_t seed) {
  int status = 0;
  for (Function f : {kExp, kLog}) {
    std::atomic<long> bad{0}, slow{0}, accurate{0};
    std::mutex printing;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        std::mt19937_64 g(seed * 1000003u + static_cast<unsigned>(t) * 7919u + f);
        long mine = count / threads + (t < count % threads ? 1 : 0);
        for (long i = 0; i < mine; ++i) {
          double x = Draw(f, g);
          if (!Usable(f, x)) x = f == kExp ? 0.5 : 2.0;
          double got = f == kExp ? EXP(x) : LOG(x);
          double fast;
          bool quick = f == kExp ? EXPQUICK(x, fast) : LOGQUICK(x, fast);
          if (!quick) {
            ++slow;
            bool dd = f == kExp ? EXPFAST(x, fast) : LOGFAST(x, fast);
            if (!dd) ++accurate;
          }
          double want = Reference(f, x);
          if (!SameBits(got, want)) {
            if (bad++ < 20) {
              std::lock_guard<std::mutex> lock(printing);
              std::printf("MISROUNDED %s(%a) = %a, MPFR %a\n", f == kExp ? "EXP" : "LOG", x, got,
                          want);
            }
          }
        }
      });
    }
    for (std::thread& th : pool) th.join();
    std::printf(
        "%s: %ld arguments, %ld misrounded, past the quick path %ld times (1 in %.0f), "
        "accurate path %ld times (1 in %.0f)\n",
        f == kExp ? "EXP" : "LOG", count, bad.load(), slow.load(),
        slow.load() ? static_cast<double>(count) / slow.load() : 0.0, accurate.load(),
        accurate.load() ? static_cast<double>(count) / accurate.load() : 0.0);
    if (bad.load() != 0) status = 1;
  }
  // Speeds, on the ranges the numerics use: exp on [-700, 0], log on (0, 1).
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> xe(1 << 20), xl(1 << 20);
  for (double& x : xe) x = -700 * unit(g);
  for (double& x : xl) x = unit(g) + 0x1p-60;
  std::vector<double> few(xe.begin(), xe.begin() + 20000), fewl(xl.begin(), xl.begin() + 20000);
  std::printf("ns per call: EXP %.1f, std::exp %.1f, EXPACCURATE %.0f\n", NsPerCall(EXP, xe),
              NsPerCall(CExp, xe), NsPerCall(EXPACCURATE, few));
  std::printf("ns per call: LOG %.1f, std::log %.1f, LOGACCURATE %.0f\n", NsPerCall(LOG, xl),
              NsPerCall(CLog, xl), NsPerCall(LOGACCURATE, fewl));
  return status;
}

struct Hard {
  double hardness;
  double x;
};

void PrintCase(double x, double want) {
  if (std::isinf(want)) {
    std::printf("    {%a, std::numeric_limits<double>::infinity()},\n", x);
  } else {
    std::printf("    {%a, %a},\n", x, want);
  }
}

void WriteCases(long count, int threads) {
  const int kKeep = 150;
  const int kRandom = 1500;
  std::printf(
      "// Generated by bench/exp_log_check --cases %ld (GNU MPFR). Do not edit.\n"
      "// {x, correctly rounded result}: the arguments of a search over %ld per\n"
      "// function whose results lie nearest a midpoint between doubles, the\n"
      "// edges, and a random sample.\n",
      count, count);
  for (Function f : {kExp, kLog}) {
    std::vector<Hard> found;
    std::mutex merging;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        std::mt19937_64 g(424242u + static_cast<unsigned>(t) * 31u + f);
        std::vector<Hard> mine;
        long n = count / threads;
        for (long i = 0; i < n; ++i) {
          double x = Draw(f, g);
          if (!Usable(f, x)) continue;
          double h = Hardness(f, x);
          bool known = false;
          for (const Hard& k : mine) known = known || k.x == x;
          if (known) continue;
          if (mine.size() < static_cast<size_t>(kKeep) || h < mine.back().hardness) {
            mine.push_back(Hard{h, x});
            std::sort(mine.begin(), mine.end(),
                      [](const Hard& a, const Hard& b) { return a.hardness < b.hardness; });
            if (mine.size() > static_cast<size_t>(kKeep)) mine.pop_back();
          }
        }
        std::lock_guard<std::mutex> lock(merging);
        found.insert(found.end(), mine.begin(), mine.end());
      });
    }
    for (std::thread& th : pool) th.join();
    std::sort(found.begin(), found.end(), [](const Hard& a, const Hard& b) {
      return a.hardness < b.hardness || (a.hardness == b.hardness && a.x < b.x);
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Hard& a, const Hard& b) { return a.x == b.x; }),
                found.end());
    found.resize(std::min(found.size(), static_cast<size_t>(kKeep)));
    std::vector<double> xs;
    for (const Hard& h : found) xs.push_back(h.x);
    if (f == kExp) {
      for (int k = -54; k <= 9; ++k) {
        xs.push_back(std::ldexp(1.0, k));
        xs.push_back(-std::ldexp(1.0, k));
      }
      // overflow, the normal range's end, the last subnormals, and 0's
      // neighbourhood
      for (double edge : {709.782712893384, -708.3964185322641, -745.1332191019411,
                          -745.1332191019412, 0x1p-53, -0x1p-53}) {
        double v = edge;
        for (int k = 0; k < 40; ++k) v = std::nextafter(v, -INFINITY);
        for (int k = 0; k < 80; ++k, v = std::nextafter(v, INFINITY)) xs.push_back(v);
      }
    } else {
      for (int k = -1074; k <= 1023; k += 1) xs.push_back(std::ldexp(1.0, k));
      double below = 1, above = 1;
      for (int k = 0; k < 100; ++k) {
        below = std::nextafter(below, 0);
        above = std::nextafter(above, 2);
        xs.push_back(below);
        xs.push_back(above);
      }
      xs.push_back(0x1p-1074);
      xs.push_back(0x1.fffffffffffffp+1023);
      xs.push_back(0x1.fffffffffffffp-1023);
    }
    std::mt19937_64 g(777u + f);
    for (int i = 0; i < kRandom; ++i) {
      double x = Draw(f, g);
      if (Usable(f, x)) xs.push_back(x);
    }
    std::printf("const ExpLogCase k%sCases[] = {\n", f == kExp ? "Exp" : "Log");
    for (double x : xs) PrintCase(x, Reference(f, x));
    std::printf("};\n");
    if (!found.empty()) {
      std::fprintf(stderr, "%s: hardest %a, %.3g ulp from a midpoint\n", f == kExp ? "exp" : "log",
                   found.front().x, found.front().hardness);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long count = 100000000;
  long cases = 0;
  int threads = 4;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--count") {
      count = std::atol(argv[i + 1]);
    } else if (opt == "--threads") {
      threads = std::max(1, std::atoi(argv[i + 1]));
    } else if (opt == "--seed") {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (opt == "--cases") {
      cases = std::atol(argv[i + 1]);
    } else {
      std::fprintf(stderr, "exp_log_check: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (cases > 0) {
    WriteCases(cases, threads);
    return 0;
  }
  return Check(count, threads, seed);
}
