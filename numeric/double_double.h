// Double-double building blocks of the fast paths of EXP and LOG and of the
// accurate tails (binomtail.h, gammaq.h): the exact sum (Knuth's two-sum,
// and Dekker's when the order of magnitudes is known), the exact product by
// Dekker's method with Veltkamp's splitting, and a value carried as such a
// pair. No
// fused multiply-add: the build forbids contraction (-ffp-contract=off), so
// every line is evaluated in IEEE double with one rounding per operation, the
// same on every machine.
#ifndef BIASCHK_NUMERIC_DOUBLE_DOUBLE_H_
#define BIASCHK_NUMERIC_DOUBLE_DOUBLE_H_

// s + e = a + b exactly, s = fl(a + b).
inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// The same for |a| >= |b| (or a = 0).
inline void FastTwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  e = b - (s - a);
}

// hi + lo = a, each with at most 26 significant bits (|a| < 2^995).
inline void VeltkampSplit(double a, double& hi, double& lo) {
  const double kSplitter = 134217729.0;  // 2^27 + 1
  double c = kSplitter * a;
  hi = c - (c - a);
  lo = a - hi;
}

// p + e = a * b exactly, p = fl(a * b), for products without underflow.
inline void TwoProd(double a, double b, double& p, double& e) {
  p = a * b;
  double ah, al, bh, bl;
  VeltkampSplit(a, ah, al);
  VeltkampSplit(b, bh, bl);
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// Ziv's rounding test: when hi + lo (|lo| at most half an ulp of hi) is
// within err of the true value, and both ends of that interval round to the
// same double, that double is the correctly rounded result. err must carry
// a small margin over the proved bound, for the rounding of lo +- err.
inline bool ZivRound(double hi, double lo, double err, double& out) {
  double up = hi + (lo + err);
  double down = hi + (lo - err);
  if (up != down) return false;
  out = up;
  return true;
}

// A double-double value hi + lo, |lo| at most half an ulp of hi: a mean
// n r, or 1 - r, that no double holds.
struct DoublePair {
  double hi;
  double lo;
};

// The exact product a b, as a pair.
inline DoublePair PairProduct(double a, double b) {
  DoublePair out;
  TwoProd(a, b, out.hi, out.lo);
  return out;
}

// a - b for a double a and a pair b, as a pair (to a few ulps of its lo).
inline DoublePair PairDifference(double a, DoublePair b) {
  double s, e;
  TwoSum(a, -b.hi, s, e);
  DoublePair out;
  FastTwoSum(s, e - b.lo, out.hi, out.lo);
  return out;
}

// 1 - r exactly, 0 <= r <= 1, as a pair.
inline DoublePair PairOneMinus(double r) {
  DoublePair out;
  out.hi = 1 - r;
  out.lo = (1 - out.hi) - r;
  return out;
}

#endif  // BIASCHK_NUMERIC_DOUBLE_DOUBLE_H_
