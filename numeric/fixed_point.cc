// Fixed-point arithmetic of the accurate paths of EXP and LOG (see
// fixed_point.h). Slow and simple: these paths run for a few arguments in a
// million.
#include "numeric/fixed_point.h"

#include <cstring>

#include "numeric/exp_log_tables.h"

namespace {

const int kLimbs = 9;
const int kBits = 32 * kLimbs;  // bit t has the weight 2^(t - 256)
// Taylor terms of FixedExp: 1/61! is below 2^-276, far under the cut.
const std::uint32_t kExpTerms = 60;

int BitAt(const Fixed& v, int t) { return static_cast<int>((v.limb[t / 32] >> (t % 32)) & 1u); }

void SetBit(Fixed& v, int t) { v.limb[t / 32] |= 1u << (t % 32); }

}  // namespace

Fixed FixedFromInt(std::uint32_t n) {
  Fixed v{};
  v.limb[8] = n;
  return v;
}

Fixed FixedFromDouble(double v) {
  Fixed f{};
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mant = bits & 0x000FFFFFFFFFFFFFull;
  if (biased != 0) mant |= 1ull << 52;
  // v = mant * 2^scale
  int scale = (biased == 0 ? 1 : biased) - 1075;
  for (int b = 0; b < 53; ++b) {
    if (((mant >> b) & 1u) == 0) continue;
    int t = b + scale + 256;
    if (t >= 0 && t < kBits) SetBit(f, t);
  }
  return f;
}

int FixedCompare(const Fixed& a, const Fixed& b) {
  for (int k = kLimbs - 1; k >= 0; --k) {
    if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
  }
  return 0;
}

bool FixedIsZero(const Fixed& a) {
  for (std::uint32_t l : a.limb) {
    if (l != 0) return false;
  }
  return true;
}

Fixed FixedAdd(const Fixed& a, const Fixed& b) {
  Fixed s{};
  std::uint64_t carry = 0;
  for (int k = 0; k < kLimbs; ++k) {
    std::uint64_t t = static_cast<std::uint64_t>(a.limb[k]) + b.limb[k] + carry;
    s.limb[k] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return s;
}

Fixed FixedSub(const Fixed& a, const Fixed& b) {
  Fixed d{};
  std::uint64_t borrow = 0;
  for (int k = 0; k < kLimbs; ++k) {
    std::uint64_t t = static_cast<std::uint64_t>(a.limb[k]) - b.limb[k] - borrow;
    d.limb[k] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) & 1u;
  }
  return d;
}

Fixed FixedMul(const Fixed& a, const Fixed& b) {
  // The full product has 18 limbs of weight 2^(32 k - 512); limbs 8 .. 16
  // are the result.
  std::uint32_t p[2 * kLimbs] = {};
  for (int i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < kLimbs; ++j) {
      std::uint64_t t = static_cast<std::uint64_t>(a.limb[i]) * b.limb[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    p[i + kLimbs] = static_cast<std::uint32_t>(carry);
  }
  Fixed r{};
  for (int k = 0; k < kLimbs; ++k) r.limb[k] = p[k + 8];
  return r;
}

Fixed FixedMulSmall(const Fixed& a, std::uint32_t n) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (int k = 0; k < kLimbs; ++k) {
    std::uint64_t t = static_cast<std::uint64_t>(a.limb[k]) * n + carry;
    r.limb[k] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return r;
}

Fixed FixedDivSmall(const Fixed& a, std::uint32_t n) {
  Fixed q{};
  std::uint64_t rem = 0;
  for (int k = kLimbs - 1; k >= 0; --k) {
    std::uint64_t cur = (rem << 32) | a.limb[k];
    q.limb[k] = static_cast<std::uint32_t>(cur / n);
    rem = cur % n;
  }
  return q;
}

SignedFixed SignedFromDouble(double v) {
  SignedFixed s;
  s.negative = v < 0;
  s.mag = FixedFromDouble(v < 0 ? -v : v);
  return s;
}

SignedFixed SignedAdd(const SignedFixed& a, const SignedFixed& b) {
  if (a.negative == b.negative) return SignedFixed{a.negative, FixedAdd(a.mag, b.mag)};
  if (FixedCompare(a.mag, b.mag) >= 0) {
    return SignedFixed{a.negative, FixedSub(a.mag, b.mag)};
  }
  return SignedFixed{b.negative, FixedSub(b.mag, a.mag)};
}

Fixed FixedLn2() {
  Fixed v{};
  for (int k = 0; k < kLimbs; ++k) v.limb[k] = kLn2Fixed[k];
  return v;
}

Fixed FixedExp(const Fixed& r) {
  // Horner: S = 1 + r S / n for n = N, ..., 1. Each step cuts twice (below
  // 2^-255) and the earlier errors shrink by r / n, so the sum stays below
  // 2^-255 e^r < 2^-253; with the series' tail, below 2^-252 relative.
  const Fixed one = FixedFromInt(1);
  Fixed s = one;
  for (std::uint32_t n = kExpTerms; n >= 1; --n) {
    s = FixedAdd(one, FixedDivSmall(FixedMul(r, s), n));
  }
  return s;
}

double FixedRound(const Fixed& v, int e) {
  int top = kBits - 1;
  while (top >= 0 && BitAt(v, top) == 0) --top;
  if (top < 0) return 0;
  int exponent = top - 256 + e;  // v * 2^e lies in [2^exponent, 2^(exponent+1))
  // Bits kept: 53, fewer below the normal range (the last one of weight
  // 2^-1074); none or fewer leave only the rounding bit's say.
  int keep = exponent >= -1022 ? 53 : exponent + 1075;
  std::uint64_t q = 0;
  for (int t = top; t > top - keep; --t)
    q = (q << 1) | static_cast<std::uint64_t>(t >= 0 ? BitAt(v, t) : 0);
  int roundAt = top - keep;
  int roundBit = roundAt >= 0 && roundAt < kBits ? BitAt(v, roundAt) : 0;
  bool sticky = false;
  for (int t = (roundAt < kBits ? roundAt : kBits) - 1; t >= 0 && !sticky; --t) {
    sticky = BitAt(v, t) != 0;
  }
  if (roundBit && (sticky || (q & 1u))) ++q;
  std::uint64_t bits;
  if (exponent >= -1022) {
    // q in [2^52, 2^53]; a carry to 2^53 moves into the exponent field.
    if (exponent > 1023) {
      bits = 0x7FF0000000000000ull;
    } else {
      bits = (static_cast<std::uint64_t>(exponent + 1022) << 52) + q;
      if (bits > 0x7FF0000000000000ull) bits = 0x7FF0000000000000ull;
    }
  } else {
    bits = q;  // a multiple of 2^-1074; 2^52 is the least normal number
  }
  double out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}
