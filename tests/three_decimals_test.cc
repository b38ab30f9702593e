// The fixed-point figure text against the C library's "%W.3lf": the same
// characters for every double, padding and widening included.
#include "text/three_decimals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

const int kWidths[] = {6, 7, 8};

std::string Fixed(double value, int width) {
  char text[kFixedTextMax + 1];
  std::size_t len = FixedText(text, value, width);
  return std::string(text, len);
}

std::string Printed(double value, int width) {
  char text[kFixedTextMax + 1];
  int n = std::snprintf(text, sizeof text, "%*.3lf", width, value);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Counts the values that differ and shows the first few of them.
class Mismatches {
 public:
  void Check(double value, int width) {
    std::string got = Fixed(value, width);
    std::string want = Printed(value, width);
    if (got == want) return;
    if (++count_ <= 5) {
      ADD_FAILURE() << "width " << width << ", value bits " << std::hex << Bits(value) << std::dec
                    << ": \"" << got << "\" != \"" << want << "\"";
    }
  }
  // At each of the report's widths.
  void Check(double value) {
    for (int width : kWidths) Check(value, width);
  }
  // At one of the report's widths, in turn: a random sweep tests the digits,
  // which do not depend on the width.
  void CheckInTurn(double value) { Check(value, kWidths[turn_++ % 3]); }
  long count() const { return count_; }

 private:
  static std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  long count_ = 0;
  unsigned turn_ = 0;
};

// Values where a conversion goes wrong if it goes wrong anywhere: ties in
// binary (odd sixteenths), near-ties that a double falls just above or below,
// values that round up to a new digit and widen the field, the signs of zero,
// the extremes, and the figures the report prints.
// clang-format off
const double kHardValues[] = {
    0.0, -0.0, 0.0625, 0.1875, 0.3125, 0.5625, 0.9375, 1.0625, 2.4375,
    -0.0625, -0.1875, 0.0005, -0.0005, 0.0015, 0.0025, 0.0004999999,
    -0.0004, -0.0004999, 0.9995, 0.99949999999, 9.9995, 99.9995, 999.9995,
    999.999, 9999.999, 9999.9995, 99999.9995, 0.1, 0.05, 0.01, 1.0 / 3,
    2.0 / 3, 1.0 / 11, 10.0, 0.8, 2000000000.0, 1.0 / 2000000000,
    3979.881, 27448.841, 4503599627370495.5, 4503599627370496.0,
    9007199254740993.0, 1e15 + 0.0625, 1e15 + 0.1875, 1e22, 1e23, 1e100,
    1e300, -1e300, std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::epsilon(), 123456.0625, 123456.9375,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
};
// clang-format on

TEST(FixedText, HardValuesAtEveryWidth) {
  Mismatches mismatches;
  for (double value : kHardValues) {
    mismatches.Check(value);
    mismatches.Check(std::nextafter(value, 0.0));
    mismatches.Check(std::nextafter(value, 2 * value + 1));
  }
  // Padding up to the widest field and none beyond the text.
  for (int width = 0; width <= kFixedWidthMax; ++width) {
    for (double value : {0.5, -2.25, 9999.999, 27448.841, 1e20}) {
      EXPECT_EQ(Printed(value, width), Fixed(value, width))
          << "value " << value << ", width " << width;
    }
  }
  EXPECT_EQ(0, mismatches.count());
}

TEST(FixedText, WorkedTexts) {
  struct Case {
    double value;
    int width;
    const char* text;
  };
  const Case kCases[] = {
      {10.0, 7, " 10.000"},        {1.0 / 11, 6, " 0.091"},   {9999.999, 8, "9999.999"},
      {27448.841, 8, "27448.841"}, {0.0625, 6, " 0.062"},     {0.1875, 6, " 0.188"},
      {-0.0004, 6, "-0.000"},      {999.9996, 6, "1000.000"}, {2000000000.0, 7, "2000000000.000"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.text, Fixed(c.value, c.width)) << c.value;
  }
}

// The random sweeps run in shards of their own seeds, so that the test
// runner spreads them over its workers.
class FixedTextSweep : public ::testing::TestWithParam<int> {};

const int kSweepShards = 4;

// Every kind of double, uniformly over its bit patterns: all exponents,
// subnormals, both signs, the non-numbers. 2,000,000 in all.
TEST_P(FixedTextSweep, RandomBitPatterns) {
  std::mt19937_64 random(9101 + GetParam());
  Mismatches mismatches;
  for (int i = 0; i < 500000; ++i) mismatches.CheckInTurn(FromBits(random()));
  EXPECT_EQ(0, mismatches.count());
}

// Decimals with four places ending in 5, the ties of a three-decimal
// rounding, which as doubles fall just above or below the tie; and exact
// binary ties, whole numbers up to 2^48 plus an odd number of sixteenths.
// 2,000,000 of each kind in all, half of them negative.
TEST_P(FixedTextSweep, RandomNearAndExactTies) {
  std::mt19937_64 random(1109 + GetParam());
  std::uniform_int_distribution<std::int64_t> thousandths(0, 99999999);
  std::uniform_int_distribution<std::int64_t> whole(0, std::int64_t{1} << 48);
  std::uniform_int_distribution<int> sixteenths(0, 7);
  Mismatches mismatches;
  for (int i = 0; i < 250000; ++i) {
    const double tie = (static_cast<double>(thousandths(random)) * 10 + 5) / 10000;
    mismatches.CheckInTurn(tie);
    mismatches.CheckInTurn(-tie);
    const double exact = static_cast<double>(whole(random)) + (2 * sixteenths(random) + 1) / 16.0;
    mismatches.CheckInTurn(exact);
    mismatches.CheckInTurn(-exact);
  }
  EXPECT_EQ(0, mismatches.count());
}

// The magnitudes the report prints (levels, ratios, thresholds), densely:
// 1e-8 to 3e10, 1,000,000 in all.
TEST_P(FixedTextSweep, RandomReportMagnitudes) {
  std::mt19937_64 random(2024 + GetParam());
  std::uniform_real_distribution<double> exponent(-8, 10.5);
  Mismatches mismatches;
  for (int i = 0; i < 250000; ++i) {
    mismatches.CheckInTurn(std::pow(10.0, exponent(random)));
  }
  EXPECT_EQ(0, mismatches.count());
}

INSTANTIATE_TEST_SUITE_P(Shards, FixedTextSweep, ::testing::Range(0, kSweepShards));

}  // namespace
