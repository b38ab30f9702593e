// A small random generator of our own (splitmix64), so that every platform
// draws the same tests from the same seed.
#ifndef BIASCHK_TESTS_DRAWS_H_
#define BIASCHK_TESTS_DRAWS_H_

#include <cmath>
#include <cstdint>

struct Draws {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  // A count from 0 to max, spread evenly over its orders of magnitude.
  std::int32_t Count(double max) {
    return static_cast<std::int32_t>(std::floor(std::pow(max + 1, Unit()) - 1));
  }
};

#endif  // BIASCHK_TESTS_DRAWS_H_
