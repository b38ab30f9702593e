// The shortest text of a double (method in shortest_digits.h).
#include "text/shortest_digits.h"

#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/shortest_digits_table.h"

namespace {

// g++ on both the POSIX and the MinGW side has the 128-bit integer; the
// extension keyword keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 Uint128;

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

const std::uint64_t kPow10[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

const std::uint64_t kHiddenBit = 1ull << 52;
const int kMinQ = -1074;  // exponent of the subnormals and the first binade

// Number of decimal digits of d >= 1: floor(bits log10 2) by 1233/4096,
// which is exact for 64 bits, is the count or one less.
int DigitCount(std::uint64_t d) {
  int bits = 64 - __builtin_clzll(d);
  int t = (bits * 1233) >> 12;
  return t + (d >= kPow10[t]);
}

// Eight digits of y < 10^8, zero-padded, two at a time from the left:
// t holds y / 10^6 with 32 fraction bits, and each step takes the next two
// digits from the fraction times 100. M = ceil(2^52 / 10^6) overshoots by
// less than 10^8 (M - 2^52/10^6) / 2^20 < 61 units and the floor loses less
// than one, so with the 1 added t is above y 2^32 / 10^6 by 0 < delta < 62.
// Each step multiplies delta by 100 and the spacing of the digits left by
// 100 too: a fraction that is a multiple of 10^-6 stays below 1 - 10^-6, so
// any delta below 2^32 / 10^6 = 4294 never carries into the digits taken.
__attribute__((always_inline)) inline void Put8(char* text, std::uint32_t y) {
  const std::uint64_t kM = 4503599628;  // ceil(2^52 / 10^6)
  const std::uint64_t kLow = 0xffffffffu;
  std::uint64_t t = ((static_cast<std::uint64_t>(y) * kM) >> 20) + 1;
  std::memcpy(text, kDigitPairs + 2 * (t >> 32), 2);
  t = (t & kLow) * 100;
  std::memcpy(text + 2, kDigitPairs + 2 * (t >> 32), 2);
  t = (t & kLow) * 100;
  std::memcpy(text + 4, kDigitPairs + 2 * (t >> 32), 2);
  t = (t & kLow) * 100;
  std::memcpy(text + 6, kDigitPairs + 2 * (t >> 32), 2);
}

// Sixteen digits of y < 10^16, zero-padded. With SSE2 (every x86-64) all
// sixteen at once: the two eight-digit halves in two 64-bit lanes, split
// into four-digit quarters in 32-bit lanes, those into pairs in 16-bit
// lanes, those into digits in bytes, each split one multiply, a shift and
// a subtraction for every lane at once, by quotients that are exact over
// the lane's values: floor(y 109951163 / 2^40) = y / 10^4 for y < 10^8
// (109951163 = ceil(2^40 / 10^4), which overshoots by y 0.23 / 2^40 < 10^-4),
// floor(floor(a 5243 / 2^16) / 2^3) = a / 100 for a < 43699 and
// floor(b 6554 / 2^16) = b / 10 for b < 16384. Without it, two blocks of eight.
__attribute__((always_inline)) inline void Put16(char* text, std::uint64_t y) {
  std::uint64_t high = y / 100000000;
  std::uint64_t low = y - high * 100000000;
#ifdef __SSE2__
  __m128i halves = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
  __m128i quarters = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi64x(109951163)), 40);
  __m128i rest = _mm_sub_epi64(halves, _mm_mul_epu32(quarters, _mm_set1_epi64x(10000)));
  quarters = _mm_or_si128(quarters, _mm_slli_epi64(rest, 32));
  __m128i pairs = _mm_srli_epi16(_mm_mulhi_epu16(quarters, _mm_set1_epi32(5243)), 3);
  rest = _mm_sub_epi16(quarters, _mm_mullo_epi16(pairs, _mm_set1_epi32(100)));
  pairs = _mm_or_si128(pairs, _mm_slli_epi32(rest, 16));
  __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  rest = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  __m128i digits = _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(rest, 8)), _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text), digits);
#else
  Put8(text, static_cast<std::uint32_t>(high));
  Put8(text + 8, static_cast<std::uint32_t>(low));
#endif
}

// The n digits of d < 10^n (n <= 20), zero-padded, into text[0 .. n): up to
// eight as one block of eight, up to sixteen as one of sixteen, the digits
// moved to its left; beyond, the leading ones first and then sixteen. A
// block wider than its digits is written with zeros after them, which the
// next block or whatever follows overwrites: up to 7 of them may lie past
// text[n], within the caller's room (kShortestTextRoom).
__attribute__((always_inline)) inline void PutDigits(char* text, std::uint64_t d, int n) {
  if (n <= 8) {
    Put8(text, static_cast<std::uint32_t>(d * kPow10[8 - n]));
    return;
  }
  if (n <= 16) {
    Put16(text, d * kPow10[16 - n]);
    return;
  }
  std::uint64_t top = d / kPow10[16];  // 1 to 4 digits
  std::uint64_t rest = d - top * kPow10[16];
  if (n == 17) {
    *text = static_cast<char>('0' + top);
  } else {
    Put8(text, static_cast<std::uint32_t>(top * kPow10[24 - n]));
  }
  Put16(text + n - 16, rest);
}

// "e+XX" / "e-XX" / "e+XXX"; returns the length.
std::size_t PutExponent(char* text, int exponent) {
  text[0] = 'e';
  text[1] = exponent < 0 ? '-' : '+';
  unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  if (e >= 100) {
    text[2] = static_cast<char>('0' + e / 100);
    std::memcpy(text + 3, kDigitPairs + 2 * (e % 100), 2);
    return 5;
  }
  std::memcpy(text + 2, kDigitPairs + 2 * e, 2);
  return 4;
}

// The round-to-odd of x g 2^-128, g = {high, low} from the table: the integer
// part with its last bit set when the fraction is not zero. A fraction below
// 2^59 units of 2^-128 is the table's excess over the exact power of ten (the
// exact product is then an integer), never a true fraction: see
// tools/make-shortest-table. The middle word and its carry are summed in 64
// bits: as one 128-bit sum g++ took the products through the stack, some
// ten instructions more a text.
std::uint64_t RoundToOdd(const std::uint64_t* g, std::uint64_t x) {
  Uint128 low = static_cast<Uint128>(g[1]) * x;
  Uint128 high = static_cast<Uint128>(g[0]) * x;
  std::uint64_t carried = static_cast<std::uint64_t>(low >> 64);
  std::uint64_t middle = static_cast<std::uint64_t>(high) + carried;
  std::uint64_t whole = static_cast<std::uint64_t>(high >> 64) + (middle < carried);
  return whole | ((middle | (static_cast<std::uint64_t>(low) >> 59)) != 0);
}

// The scientific text of the n digits d, the first of them at 10^exponent:
// "d.ddde+XX", or "de+XX" for one digit.
std::size_t ScientificForm(char* text, std::uint64_t d, int n, int exponent) {
  PutDigits(text + 1, d, n);
  text[0] = text[1];
  std::size_t len = 1;
  if (n > 1) {
    text[1] = '.';
    len = static_cast<std::size_t>(n) + 1;
  }
  return len + PutExponent(text + len, exponent);
}

// The text of an integer 1 <= m < 2^53: fixed unless scientific is
// strictly shorter, which takes at least five trailing zeros.
std::size_t IntegerForm(char* text, std::uint64_t m) {
  int n = DigitCount(m);
  if (m % 100000 == 0) {
    std::uint64_t d = m / 100000;
    int zeros = 5;
    while (d % 10 == 0) {
      d /= 10;
      ++zeros;
    }
    int digits = n - zeros;
    int scientific = digits + (digits > 1) + 4;
    if (scientific < n) return ScientificForm(text, d, digits, n - 1);
  }
  PutDigits(text, m, n);
  return static_cast<std::size_t>(n);
}

// The exact digits of the integer c 2^q, q >= 1, below 10^22 (a fixed text
// is never chosen for a larger one).
std::size_t ExactInteger(char* text, std::uint64_t c, int q) {
  Uint128 v = static_cast<Uint128>(c) << q;
  std::uint64_t high = static_cast<std::uint64_t>(v / kPow10[16]);
  std::uint64_t low = static_cast<std::uint64_t>(v % kPow10[16]);
  if (high == 0) {
    int n = DigitCount(low);
    PutDigits(text, low, n);
    return static_cast<std::size_t>(n);
  }
  int n = DigitCount(high);
  PutDigits(text, high, n);
  PutDigits(text + n, low, 16);
  return static_cast<std::size_t>(n) + 16;
}

// The shortest digits d 10^e of c 2^q (c > 0), by Schubfach; returns the
// number of digits of d.
int ShortestDigits(std::uint64_t c, int q, std::uint64_t& d, int& e) {
  std::uint64_t out = c & 1;  // an odd c leaves the ends of R out
  std::uint64_t cb = c << 2;
  std::uint64_t cbr = cb + 2;
  std::uint64_t cbl;
  int k;
  // floor(q log10 2) and floor(log10(3/4 2^q)) in integer arithmetic, both
  // checked by the table's script over every exponent.
  if (c != kHiddenBit || q == kMinQ) {
    cbl = cb - 2;
    k = (q * 315653) >> 20;
  } else {
    cbl = cb - 1;  // the gap below a power of two is half the one above
    k = (q * 315653 - 131237) >> 20;
  }
  // The table's g is 10^-k 2^(127 - floor(log2 10^-k)); shifting the
  // significand by h (1 .. 4) makes the product's top 64 bits x 2^q 10^-k.
  int h = q + 1 + ((-k * 1741647) >> 19);
  const std::uint64_t* g = kShortestPow10[k - kShortestMinK];
  std::uint64_t vbl = RoundToOdd(g, cbl << h);
  std::uint64_t vb = RoundToOdd(g, cb << h);
  std::uint64_t vbr = RoundToOdd(g, cbr << h);

  // vb, vbl and vbr are four times v, its lower and its upper end at scale
  // 10^-k; s the integer part of v at that scale.
  std::uint64_t s = vb >> 2;
  std::uint64_t sp10 = s / 10 * 10;
  std::uint64_t tp10 = sp10 + 10;
  bool upin = vbl + out <= sp10 << 2;
  bool wpin = (tp10 << 2) + out <= vbr;
  if (upin != wpin) {
    // A multiple of 10, with its trailing zeros taken off.
    d = (upin ? sp10 : tp10) / 10;
    e = k + 1;
    while (d % 10 == 0) {
      d /= 10;
      ++e;
    }
    return DigitCount(d);
  }
  e = k;
  std::uint64_t t = s + 1;
  bool uin = vbl + out <= s << 2;
  bool win = (t << 2) + out <= vbr;
  // One of them in R: that one. Both: the nearer, on an exact tie the even
  // one. Taken without branches, which the data would mispredict.
  std::uint64_t middle = (s + t) << 1;
  bool up = uin != win ? !uin : (vb > middle) | ((vb == middle) & static_cast<bool>(s & 1));
  d = s + up;
  // No trailing zero here: d would be the multiple of 10 found in R above.
  // A normal v is c 2^q with 2^q 10^-k in [1, 10) and c in [2^52, 2^53)
  // (2^q 10^-k in [4/3, 40/3) for the power of two), so d has 16 or 17
  // digits.
  if (c < kHiddenBit) return DigitCount(d);
  return 16 + (d >= kPow10[16]);
}

}  // namespace

std::size_t ShortestText(char* text, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char* p = text;
  if (bits >> 63) *p++ = '-';
  std::uint64_t fraction = bits & (kHiddenBit - 1);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0x7ff) {
    std::memcpy(p, fraction != 0 ? "nan" : "inf", 3);
    return static_cast<std::size_t>(p - text) + 3;
  }
  if (biased == 0 && fraction == 0) {
    *p = '0';
    return static_cast<std::size_t>(p - text) + 1;
  }
  std::uint64_t c = biased != 0 ? fraction | kHiddenBit : fraction;
  int q = biased != 0 ? biased - 1075 : kMinQ;
  std::size_t sign = static_cast<std::size_t>(p - text);
  // An integer: q in [-52, 0] and no bits below the point (the mask taken
  // for any q, the range test without a branch of its own).
  bool integer = (static_cast<unsigned>(q + 52) <= 52u) & ((c & ((1ull << (-q & 63)) - 1)) == 0);
  if (integer) {
    return sign + IntegerForm(p, c >> -q);
  }

  std::uint64_t d;
  int e;
  int n = ShortestDigits(c, q, d, e);
  int exponent = e + n - 1;  // of the leading digit
  if (e < 0 && exponent >= 0) {
    // Fixed is never longer here: integer digits, the point, the rest. The
    // integer part of d 10^e is that of v: no integer lies in R (it would
    // read back as itself), so none lies between the two.
    int decimals = -e;
    std::uint64_t whole = static_cast<std::uint64_t>(std::fabs(value));
    if (exponent == 0) {
      p[0] = static_cast<char>('0' + whole);
    } else if (exponent == 1) {
      std::memcpy(p, kDigitPairs + 2 * whole, 2);
    } else {
      PutDigits(p, whole, exponent + 1);
    }
    p[exponent + 1] = '.';
    PutDigits(p + exponent + 2, d - whole * kPow10[decimals], decimals);
    return sign + static_cast<std::size_t>(n) + 1;
  }
  // Fixed "0.00ddd" has 1 - exponent characters more than its digits,
  // scientific 4 more and the point when there are two digits or more.
  if (exponent < 0 && 1 - exponent <= 4 + (n > 1)) {
    std::memcpy(p, "0.000", 5);  // the zeros a digit does not overwrite
    PutDigits(p + 1 - exponent, d, n);
    return sign + static_cast<std::size_t>(n + 1 - exponent);
  }
  int scientific = n + (n > 1) + (exponent >= 100 || exponent <= -100 ? 5 : 4);
  if (e >= 0 && exponent + 1 <= scientific) {
    return sign + ExactInteger(p, c, q);  // v >= 2^53 here
  }
  return sign + ScientificForm(p, d, n, exponent);
}

std::size_t IntegerText(char* text, std::int64_t value) {
  char* p = text;
  std::uint64_t m = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *p++ = '-';
    m = 0 - m;
  }
  std::size_t sign = static_cast<std::size_t>(p - text);
  if (m < 10000) {
    // The usual count: one or two pairs.
    std::uint32_t r = static_cast<std::uint32_t>(m);
    int n = r < 10 ? 1 : r < 100 ? 2 : r < 1000 ? 3 : 4;
    if (n >= 3) {
      std::memcpy(p + n - 2, kDigitPairs + 2 * (r % 100), 2);
      r /= 100;
    }
    if (n & 1) {
      *p = static_cast<char>('0' + r);
    } else {
      std::memcpy(p, kDigitPairs + 2 * r, 2);
    }
    return sign + static_cast<std::size_t>(n);
  }
  int n = DigitCount(m);
  PutDigits(p, m, n);
  return sign + static_cast<std::size_t>(n);
}
