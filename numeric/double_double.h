// Double-double building blocks of the fast paths of EXP and LOG: the exact
// sum (Knuth's two-sum, and Dekker's when the order of magnitudes is known)
// and the exact product by Dekker's method with Veltkamp's splitting. No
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

#endif  // BIASCHK_NUMERIC_DOUBLE_DOUBLE_H_
