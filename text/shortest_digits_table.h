// The powers of ten of the shortest-digits formatter, made by
// tools/make-shortest-table with exact integer arithmetic (the script says
// what each entry is and checks the bound the formatter relies on).
#ifndef BIASCHK_TEXT_SHORTEST_DIGITS_TABLE_H_
#define BIASCHK_TEXT_SHORTEST_DIGITS_TABLE_H_

#include <cstdint>

// The decimal exponents k a finite double is scaled by.
constexpr int kShortestMinK = -324;
constexpr int kShortestMaxK = 292;

// kShortestPow10[k - kShortestMinK] = {high, low} 64 bits of
// floor(10^-k 2^(127 - floor(log2 10^-k))) + 1, a number in (2^127, 2^128].
extern const std::uint64_t kShortestPow10[kShortestMaxK - kShortestMinK + 1][2];

#endif  // BIASCHK_TEXT_SHORTEST_DIGITS_TABLE_H_
