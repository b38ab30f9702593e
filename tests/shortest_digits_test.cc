// The shortest text of a double against std::to_chars: the same characters
// for every double, the choice of fixed or scientific included.
#include "text/shortest_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Shortest(double value) {
  char text[kShortestTextRoom];
  std::size_t len = ShortestText(text, value);
  EXPECT_LE(len, kShortestTextMax);
  return std::string(text, len);
}

std::string ToChars(double value) {
  char text[64];
  std::to_chars_result done = std::to_chars(text, text + sizeof text, value);
  return std::string(text, done.ptr);
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// 10^n, n below 20.
std::uint64_t PowerOfTen(int n) {
  std::uint64_t power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  return power;
}

// Counts the values that differ and shows the first few of them.
class Mismatches {
 public:
  void Check(double value) {
    std::string got = Shortest(value);
    std::string want = ToChars(value);
    if (got == want) return;
    if (++count_ <= 5) {
      ADD_FAILURE() << "value bits " << std::hex << Bits(value) << std::dec << ": \"" << got
                    << "\" != \"" << want << "\"";
    }
  }
  // The value, its negative and its two neighbours.
  void CheckAround(double value) {
    for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, INFINITY)}) {
      Check(v);
      Check(-v);
    }
  }
  long count() const { return count_; }

 private:
  long count_ = 0;
};

// The edges: zeros, the ends of the subnormals and of the normals, the
// integers where the fast path ends (2^53) and where a fixed text needs more
// than 64 bits, powers of ten that are and are not doubles, texts of equal
// length in both forms (fixed wins), and the non-numbers.
TEST(ShortestText, EdgeValues) {
  // clang-format off
  const double kEdges[] = {
      0.0,
      std::numeric_limits<double>::denorm_min(),
      FromBits(0x000fffffffffffffull),  // largest subnormal
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::epsilon(),
      9007199254740991.0,  // 2^53 - 1
      9007199254740992.0,
      9007199254740994.0,
      18014398509481984.0,
      18014398509481988.0,
      0x1p60,
      0x1p64,
      0x1p70,  // 22 digits both ways
      0x1p73,
      1e21,
      1e22,
      1e23,
      9.999999999999999e21,
      123456789012345683968.0,
      1200000.0,  // "1200000" and "1.2e+06"
      12000000.0,
      2000000.0,
      100000.0,
      0.001,  // "0.001" and "1e-03"
      0.0001,
      0.00015,
      0.00012345,
      1.5e-5,
      0.1,
      1.0 / 3,
      9999.999,
      999.999,
      2000000000.0,
      5e-324,
      1.7976931348623157e308,
      2.2250738585072014e-308,
      1e-100,
      1e100,
      std::numeric_limits<double>::infinity(),
  };
  // clang-format on
  Mismatches mismatches;
  for (double value : kEdges) mismatches.CheckAround(value);
  mismatches.Check(std::numeric_limits<double>::quiet_NaN());
  mismatches.Check(-std::numeric_limits<double>::quiet_NaN());
  mismatches.Check(-0.0);
  EXPECT_EQ(0, mismatches.count());
  // What the CSV file shows of them.
  EXPECT_EQ("-0", Shortest(-0.0));
  EXPECT_EQ("2e+06", Shortest(2000000.0));
  EXPECT_EQ("1200000", Shortest(1200000.0));
  EXPECT_EQ("1152921504606846976", Shortest(0x1p60));
  EXPECT_EQ("inf", Shortest(std::numeric_limits<double>::infinity()));
  EXPECT_EQ("-inf", Shortest(-std::numeric_limits<double>::infinity()));
}

// Every power of two and of ten with its neighbours: each binade's edge,
// where the gap below halves, and each decade's, where the digit count and
// the exponent change.
TEST(ShortestText, PowersOfTwoAndTen) {
  Mismatches mismatches;
  for (int e = -1074; e <= 1023; ++e) mismatches.CheckAround(std::ldexp(1.0, e));
  for (int e = -324; e <= 308; ++e) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", e);
    mismatches.CheckAround(std::strtod(text, nullptr));
  }
  EXPECT_EQ(0, mismatches.count());
}

// Integers m 10^z, whose fixed text and scientific text are of about the
// same length, up to where the double is no longer exact.
TEST(ShortestText, IntegersWithTrailingZeros) {
  Mismatches mismatches;
  double scale = 1;
  for (int z = 0; z <= 25; ++z, scale *= 10) {
    for (int m = 1; m <= 1000; ++m) mismatches.CheckAround(m * scale);
  }
  EXPECT_EQ(0, mismatches.count());
}

// Each binade's edge a few steps out on both sides, where the exponent and
// with it the power of ten that scales the ends change, and the gap below
// the power of two halves.
TEST(ShortestText, BinadeEdgesAndSteps) {
  Mismatches mismatches;
  for (int e = -1074; e <= 1023; ++e) {
    double up = std::ldexp(1.0, e);
    double down = up;
    for (int step = 0; step < 8; ++step) {
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, 0.0);
      mismatches.Check(up);
      mismatches.Check(-down);
    }
  }
  EXPECT_EQ(0, mismatches.count());
}

// The random sweeps run in shards of their own seeds, so that the test
// runner spreads them over its workers.
class ShortestTextSweep : public ::testing::TestWithParam<int> {};

const int kSweepShards = 4;

// Every kind of double, uniformly over its bit patterns: all exponents,
// subnormals, both signs, the non-numbers. 2,000,000 in all.
TEST_P(ShortestTextSweep, RandomBitPatterns) {
  std::mt19937_64 random(4711 + GetParam());
  Mismatches mismatches;
  for (int i = 0; i < 500000; ++i) mismatches.Check(FromBits(random()));
  EXPECT_EQ(0, mismatches.count());
}

// The CSV file's magnitudes, 1e-6 to 1e6, at full precision; and decimals of
// one to eight digits there, whose shortest text is short and is found a
// digit above the scale the rest are found at. 2,000,000 in all.
TEST_P(ShortestTextSweep, RandomCsvMagnitudes) {
  std::mt19937_64 random(1213 + GetParam());
  std::uniform_real_distribution<double> exponent(-6, 6);
  std::uniform_int_distribution<int> length(1, 8);
  std::uniform_int_distribution<int> place(-14, 6);
  Mismatches mismatches;
  for (int i = 0; i < 250000; ++i) {
    mismatches.Check(std::pow(10.0, exponent(random)));
    int digits = length(random);
    std::uint64_t m = random() % 100000000 / static_cast<std::uint64_t>(std::pow(10, 8 - digits));
    char text[32];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), place(random));
    mismatches.Check(std::strtod(text, nullptr));
  }
  EXPECT_EQ(0, mismatches.count());
}

// What the CSV file holds: doubles of 15 to 17 digits from 1e-4 to 1e3, the
// whole numbers among them (one to sixteen digits, a few past 2^53) and
// small levels such as 0.00023916444219489386. 2,000,000 in all.
TEST_P(ShortestTextSweep, RandomCsvFigures) {
  std::mt19937_64 random(2027 + GetParam());
  std::uniform_real_distribution<double> fixed(1e-4, 1e3);
  std::uniform_real_distribution<double> small(-9, -4);
  std::uniform_int_distribution<int> length(1, 17);
  Mismatches mismatches;
  for (int i = 0; i < 125000; ++i) {
    mismatches.Check(fixed(random));
    mismatches.Check(std::pow(10.0, small(random)));
    std::uint64_t whole = random() % PowerOfTen(length(random));
    mismatches.Check(static_cast<double>(whole));
    mismatches.Check(static_cast<double>(whole) / 1000);
  }
  EXPECT_EQ(0, mismatches.count());
}

INSTANTIATE_TEST_SUITE_P(Shards, ShortestTextSweep, ::testing::Range(0, kSweepShards));

// The counts' digits, as std::to_chars writes an integer.
TEST(IntegerText, AsToChars) {
  // clang-format off
  const std::int64_t kValues[] = {
      0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 12345, 2000000000, -1, -10, -9999,
      -10000, -2000000000,
      std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
  };
  // clang-format on
  for (std::int64_t value : kValues) {
    char got[kShortestTextRoom];
    char want[24];
    std::size_t len = IntegerText(got, value);
    std::to_chars_result done = std::to_chars(want, want + sizeof want, value);
    EXPECT_EQ(std::string(want, done.ptr), std::string(got, len)) << value;
  }
}

// Every digit count, 1 to 20: the powers of ten and their neighbours, where
// a block of digits fills up and the next begins, and random values of
// each count (unsigned, so that 20 digits come up too).
TEST(IntegerText, EveryDigitCount) {
  std::mt19937_64 random(5151);
  long differ = 0;
  for (int n = 1; n < 20; ++n) {
    std::uint64_t power = PowerOfTen(n);
    const std::uint64_t kAround[] = {power - 1, power, power + 1, power / 10 * 9, 2 * power - 1};
    for (std::uint64_t value : kAround) {
      for (std::uint64_t v : {value, value + random() % power}) {
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
        std::int64_t signedValue = static_cast<std::int64_t>(v);
        for (std::int64_t w : {signedValue, -signedValue}) {
          char got[kShortestTextRoom];
          char want[24];
          std::size_t len = IntegerText(got, w);
          std::to_chars_result done = std::to_chars(want, want + sizeof want, w);
          if (std::string(want, done.ptr) != std::string(got, len) && ++differ <= 5) {
            ADD_FAILURE() << w << ": \"" << std::string(got, len) << "\"";
          }
        }
      }
    }
  }
  for (int i = 0; i < 200000; ++i) {
    std::int64_t value = static_cast<std::int64_t>(random() >> (random() % 64));
    char got[kShortestTextRoom];
    char want[24];
    std::size_t len = IntegerText(got, value);
    std::to_chars_result done = std::to_chars(want, want + sizeof want, value);
    if (std::string(want, done.ptr) != std::string(got, len) && ++differ <= 5) {
      ADD_FAILURE() << value << ": \"" << std::string(got, len) << "\"";
    }
  }
  EXPECT_EQ(0, differ);
}

}  // namespace
