// Fixed-point numbers of 256 fraction bits and a 32-bit integer part: the
// arithmetic of the accurate paths of EXP and LOG. Plain schoolbook
// operations on 32-bit limbs, exact apart from the stated truncations.
#ifndef BIASCHK_NUMERIC_FIXED_POINT_H_
#define BIASCHK_NUMERIC_FIXED_POINT_H_

#include <cstdint>

// The value sum of limb[k] * 2^(32 k - 256), least significant limb first;
// limb[8] is the integer part.
struct Fixed {
  std::uint32_t limb[9];
};

// A Fixed with a sign.
struct SignedFixed {
  bool negative;
  Fixed mag;
};

// v >= 0, finite, below 2^32. Exact when v has no bit below 2^-256; bits
// below are dropped.
Fixed FixedFromDouble(double v);
Fixed FixedFromInt(std::uint32_t n);
int FixedCompare(const Fixed& a, const Fixed& b);  // -1, 0, 1
bool FixedIsZero(const Fixed& a);
// Sum below 2^32; exact.
Fixed FixedAdd(const Fixed& a, const Fixed& b);
// a - b for a >= b; exact.
Fixed FixedSub(const Fixed& a, const Fixed& b);
// a * b, the product below 2^32, cut after 256 fraction bits: error below
// 2^-256.
Fixed FixedMul(const Fixed& a, const Fixed& b);
// a * n, the product below 2^32; exact.
Fixed FixedMulSmall(const Fixed& a, std::uint32_t n);
// a / n, n > 0, cut after 256 fraction bits: error below 2^-256.
Fixed FixedDivSmall(const Fixed& a, std::uint32_t n);

SignedFixed SignedAdd(const SignedFixed& a, const SignedFixed& b);
SignedFixed SignedFromDouble(double v);  // |v| below 2^32

// ln 2, cut after 256 fraction bits (error below 2^-256).
Fixed FixedLn2();

// exp(r) for 0 <= r < 1 by its Taylor series: relative error below 2^-252.
Fixed FixedExp(const Fixed& r);

// The double nearest to v * 2^e (v > 0), ties to even, with gradual
// underflow and overflow to infinity, as IEEE round-to-nearest gives it.
double FixedRound(const Fixed& v, int e);

#endif  // BIASCHK_NUMERIC_FIXED_POINT_H_
