// EXP and LOG: correctly rounded on every platform. Everywhere, against a
// committed table of MPFR's results (the hardest arguments of a search, the
// edges, a random sample) and the special values; where GNU MPFR is built
// in, against MPFR itself on random arguments over the whole range and the
// numerics' ranges, both paths on their own, and the fast paths' error
// against the bound their rounding test assumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#ifdef BIASCHK_HAVE_MPFR
#include "tests/mpfr_reference.h"
#endif

#include "numeric/exp_log.h"
#include "numeric/exp_log_paths.h"

namespace {

struct ExpLogCase {
  double x;
  double want;
};

#include "tests/exp_log_cases.inc"

// Bit for bit; any NaN matches any NaN.
::testing::AssertionResult SameBits(const char* what, double x, double got, double want) {
  if ((got != got && want != want) || BitsOf(got) == BitsOf(want))
    return ::testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "%s(%a) = %a, correctly rounded %a", what, x, got, want);
  return ::testing::AssertionFailure() << text;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Special {
  double x;
  double exp;
  double log;
};

const Special kSpecials[] = {
    {kNaN, kNaN, kNaN},
    {kInf, kInf, kInf},
    {-kInf, 0, kNaN},
    {0.0, 1, -kInf},
    {-0.0, 1, -kInf},
    {0x1p-1074, 1, -0x1.74385446d71c3p+9},
    {-0x1p-1074, 1, kNaN},
    {1.0, 0x1.5bf0a8b145769p+1, 0},
    {-1.0, 0x1.78b56362cef38p-2, kNaN},
    {710, kInf, 0x1.a42d4d1ff8154p+2},
    {-746, 0, kNaN},
    {0x1.fffffffffffffp+1023, kInf, 0x1.62e42fefa39efp+9},
};

TEST(ExpLog, SpecialValues) {
  for (const Special& s : kSpecials) {
    EXPECT_TRUE(SameBits("EXP", s.x, EXP(s.x), s.exp));
    EXPECT_TRUE(SameBits("LOG", s.x, LOG(s.x), s.log));
    EXPECT_TRUE(SameBits("EXPACCURATE", s.x, EXPACCURATE(s.x), s.exp));
    EXPECT_TRUE(SameBits("LOGACCURATE", s.x, LOGACCURATE(s.x), s.log));
  }
}

// The committed table: both functions and both accurate paths give MPFR's
// bits. The accurate path alone is the check that matters for the hardest
// arguments, where EXP and LOG hand over to it.
TEST(ExpLog, CommittedTable) {
  for (const ExpLogCase& c : kExpCases) {
    EXPECT_TRUE(SameBits("EXP", c.x, EXP(c.x), c.want));
    EXPECT_TRUE(SameBits("EXPACCURATE", c.x, EXPACCURATE(c.x), c.want));
  }
  for (const ExpLogCase& c : kLogCases) {
    EXPECT_TRUE(SameBits("LOG", c.x, LOG(c.x), c.want));
    EXPECT_TRUE(SameBits("LOGACCURATE", c.x, LOGACCURATE(c.x), c.want));
  }
}

// The quick paths, where their rounding test passes, give the same bits.
TEST(ExpLog, QuickPathsOnTheCommittedTable) {
  double out;
  for (const ExpLogCase& c : kExpCases) {
    if (EXPQUICK(c.x, out)) {
      EXPECT_TRUE(SameBits("EXPQUICK", c.x, out, c.want));
    }
  }
  for (const ExpLogCase& c : kLogCases) {
    if (LOGQUICK(c.x, out)) {
      EXPECT_TRUE(SameBits("LOGQUICK", c.x, out, c.want));
    }
  }
}

// The hardest arguments of the table are beyond the fast paths' rounding
// test: they do reach the accurate path.
TEST(ExpLog, HardestCasesLeaveTheFastPath) {
  double out;
  EXPECT_FALSE(EXPFAST(kExpCases[0].x, out));
  EXPECT_FALSE(LOGFAST(kLogCases[0].x, out));
  EXPECT_FALSE(EXPQUICK(kExpCases[0].x, out));
  EXPECT_FALSE(LOGQUICK(kLogCases[0].x, out));
}

#ifdef BIASCHK_HAVE_MPFR

// MPFR's widest exponent range, for the errors below: Reference narrows it
// to IEEE double's, where exp(x) of a subnormal result, at 300 bits, would
// be cut, so that the error measured would depend on which test ran first.
void WideExponents() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// |hi + lo - f(x) 2^-K| / f(x) 2^-K.
double RelativeError(Function f, double x, double hi, double lo, int K) {
  WideExponents();
  mpfr_t t, h;
  mpfr_init2(t, 300);
  mpfr_init2(h, 300);
  mpfr_set_d(t, x, MPFR_RNDN);
  if (f == kExp) {
    mpfr_exp(t, t, MPFR_RNDN);
    mpfr_mul_2si(t, t, -K, MPFR_RNDN);
  } else {
    mpfr_log(t, t, MPFR_RNDN);
  }
  mpfr_set_d(h, hi, MPFR_RNDN);
  mpfr_add_d(h, h, lo, MPFR_RNDN);
  mpfr_sub(h, h, t, MPFR_RNDN);
  mpfr_div(h, h, t, MPFR_RNDN);
  double e = std::fabs(mpfr_get_d(h, MPFR_RNDN));
  mpfr_clear(t);
  mpfr_clear(h);
  return e;
}

// Argument ranges: the whole domain and the numerics' own.
struct Range {
  const char* what;
  Function f;
  double (*draw)(std::mt19937_64& g);
  long count;
};

double Unit(std::mt19937_64& g) { return std::uniform_real_distribution<double>(0, 1)(g); }

const Range kRanges[] = {
    {"exp, any exponent", kExp,
     [](std::mt19937_64& g) {
       double v = std::ldexp(1 + Unit(g), static_cast<int>(g() % 63) - 54);
       if (v > 709.78) v = 709.78 * Unit(g);
       return (g() & 1) ? -v : v;
     },
     400000},
    {"exp on [-745.2, 709.8]", kExp, [](std::mt19937_64& g) { return -745.2 + 1455 * Unit(g); },
     400000},
    {"exp of BETAI's prefactor, [-745.2, 0]", kExp,
     [](std::mt19937_64& g) { return -745.2 * Unit(g); }, 400000},
    {"exp on [-1, 1]", kExp, [](std::mt19937_64& g) { return 2 * Unit(g) - 1; }, 400000},
    {"log, any positive double", kLog,
     [](std::mt19937_64& g) {
       std::uint64_t b = g() % 0x7FF0000000000000ull + 1;
       double v;
       std::memcpy(&v, &b, sizeof v);
       return v;
     },
     400000},
    {"log on (0, 1]", kLog, [](std::mt19937_64& g) { return 1 - Unit(g); }, 400000},
    {"log of counts up to 2e9", kLog,
     [](std::mt19937_64& g) { return std::floor(2e9 * Unit(g)) + 1; }, 400000},
    {"log near 1", kLog,
     [](std::mt19937_64& g) { return 1 + std::ldexp(Unit(g) - 0.5, -static_cast<int>(g() % 40)); },
     400000},
};

TEST(ExpLogMpfr, RandomArguments) {
  for (const Range& r : kRanges) {
    std::mt19937_64 g(20240518);
    long bad = 0;
    for (long i = 0; i < r.count; ++i) {
      double x = r.draw(g);
      double got = r.f == kExp ? EXP(x) : LOG(x);
      double want = Reference(r.f, x);
      if (!SameBits(r.f == kExp ? "EXP" : "LOG", x, got, want)) {
        if (++bad <= 5) ADD_FAILURE() << r.what << ": " << SameBits("f", x, got, want).message();
      }
    }
    EXPECT_EQ(0, bad) << r.what;
  }
}

// The accurate paths on their own, where EXP and LOG rarely send anything.
TEST(ExpLogMpfr, AccuratePaths) {
  for (const Range& r : kRanges) {
    std::mt19937_64 g(777);
    for (long i = 0; i < r.count / 100; ++i) {
      double x = r.draw(g);
      double got = r.f == kExp ? EXPACCURATE(x) : LOGACCURATE(x);
      ASSERT_TRUE(SameBits(r.f == kExp ? "EXPACCURATE" : "LOGACCURATE", x, got, Reference(r.f, x)))
          << r.what;
    }
  }
}

// The rounding test trusts the fast paths to 2^-73 (twice their proved
// bound, 2^-74); measured, they stay well inside it.
TEST(ExpLogMpfr, FastPathsWithinTheirBound) {
  const double kBound = 0x1p-75;
  for (const Range& r : kRanges) {
    std::mt19937_64 g(31337);
    for (long i = 0; i < r.count / 4; ++i) {
      double x = r.draw(g);
      double hi, lo;
      int K = 0;
      if (r.f == kExp) {
        if (std::fabs(x) <= 0x1p-54) continue;
        EXPFASTDD(x, hi, lo, K);
      } else {
        if (x == 1) continue;
        LOGFASTDD(x, hi, lo);
      }
      double e = RelativeError(r.f, x, hi, lo, K);
      ASSERT_LE(e, kBound) << r.what << " at " << x;
    }
  }
}

// |hi + lo - f(x) 2^-K|.
double AbsoluteError(Function f, double x, double hi, double lo, int K) {
  WideExponents();
  mpfr_t t, h;
  mpfr_init2(t, 300);
  mpfr_init2(h, 300);
  mpfr_set_d(t, x, MPFR_RNDN);
  if (f == kExp) {
    mpfr_exp(t, t, MPFR_RNDN);
    mpfr_mul_2si(t, t, -K, MPFR_RNDN);
  } else {
    mpfr_log(t, t, MPFR_RNDN);
  }
  mpfr_set_d(h, hi, MPFR_RNDN);
  mpfr_add_d(h, h, lo, MPFR_RNDN);
  mpfr_sub(h, h, t, MPFR_RNDN);
  double e = std::fabs(mpfr_get_d(h, MPFR_RNDN));
  mpfr_clear(t);
  mpfr_clear(h);
  return e;
}

// The quick paths' sums stay within their proved bounds (absolute: 3.72 *
// 2^-63 for exp, of a value in [0.999, 2.001], and 2^-70.8 for log), which
// their rounding tests take with a margin. The near-1 range of log, where
// the tables' edge buckets meet, is drawn on its own.
TEST(ExpLogMpfr, QuickPathsWithinTheirBound) {
  const double kExpBound = 3.72 * 0x1p-63;
  const double kLogBound = 0x1.2p-71;  // 2^-70.8 = 1.149 * 2^-71
  for (const Range& r : kRanges) {
    std::mt19937_64 g(4711);
    for (long i = 0; i < r.count / 4; ++i) {
      double x = r.draw(g);
      double hi, lo;
      int K = 0;
      if (r.f == kExp) {
        if (std::fabs(x) > 708) continue;
        EXPQUICKSUM(x, hi, lo, K);
        ASSERT_LE(AbsoluteError(kExp, x, hi, lo, K), kExpBound) << r.what << " at " << x;
      } else {
        if (!LOGQUICKSUM(x, hi, lo)) continue;
        ASSERT_LE(AbsoluteError(kLog, x, hi, lo, 0), kLogBound) << r.what << " at " << x;
      }
    }
  }
}

// Every power of two, the neighbours of 1, and the edges of overflow and
// underflow, a few thousand doubles on each side.
TEST(ExpLogMpfr, PowersOfTwoAndEdges) {
  for (int k = -1074; k <= 1023; ++k) {
    double x = std::ldexp(1.0, k);
    ASSERT_TRUE(SameBits("LOG", x, LOG(x), Reference(kLog, x)));
    ASSERT_TRUE(SameBits("EXP", x, EXP(x), Reference(kExp, x)));
    ASSERT_TRUE(SameBits("EXP", -x, EXP(-x), Reference(kExp, -x)));
  }
  struct Edge {
    Function f;
    double at;
  };
  const Edge kEdges[] = {{kLog, 1.0},
                         {kExp, 0.0},
                         {kExp, 709.782712893384},
                         {kExp, -708.3964185322641},
                         {kExp, -745.1332191019411},
                         {kExp, 0x1p-54},
                         {kExp, -0x1p-54}};
  for (const Edge& e : kEdges) {
    double up = e.at;
    double down = e.at;
    for (int k = 0; k < 5000; ++k) {
      up = std::nextafter(up, kInf);
      down = std::nextafter(down, -kInf);
      for (double x : {up, down}) {
        double got = e.f == kExp ? EXP(x) : LOG(x);
        ASSERT_TRUE(SameBits(e.f == kExp ? "EXP" : "LOG", x, got, Reference(e.f, x)));
      }
    }
  }
}

// The committed table is MPFR's.
TEST(ExpLogMpfr, CommittedTableIsMpfrs) {
  for (const ExpLogCase& c : kExpCases)
    ASSERT_TRUE(SameBits("MPFR exp", c.x, Reference(kExp, c.x), c.want));
  for (const ExpLogCase& c : kLogCases)
    ASSERT_TRUE(SameBits("MPFR log", c.x, Reference(kLog, c.x), c.want));
}

#else

TEST(ExpLogMpfr, Skipped) {
  GTEST_SKIP() << "built without GNU MPFR: only the committed table is checked";
}

#endif

}  // namespace
