// The shortest text of a double (method in shortest.h).
#include "biastest/shortest.h"

#include <cstring>

#include "biastest/shortest_table.h"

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

// The n lowest decimal digits of d, zero-padded, into text[0 .. n).
void PutDigits(char* text, std::uint64_t d, int n) {
  char* p = text + n;
  // Eight digits a step in 32-bit arithmetic, whose divisions are cheaper.
  while (n >= 8) {
    std::uint32_t low = static_cast<std::uint32_t>(d % 100000000);
    d /= 100000000;
    for (int i = 0; i < 4; ++i) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (low % 100), 2);
      low /= 100;
    }
    n -= 8;
  }
  std::uint32_t rest = static_cast<std::uint32_t>(d);
  while (n >= 2) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (rest % 100), 2);
    rest /= 100;
    n -= 2;
  }
  if (n > 0) *--p = static_cast<char>('0' + rest);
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
// tools/make-shortest-table.
std::uint64_t RoundToOdd(const std::uint64_t* g, std::uint64_t x) {
  Uint128 low = static_cast<Uint128>(g[1]) * x;
  Uint128 mid = static_cast<Uint128>(g[0]) * x + (low >> 64);
  std::uint64_t whole = static_cast<std::uint64_t>(mid >> 64);
  std::uint64_t fraction = static_cast<std::uint64_t>(mid) | (static_cast<std::uint64_t>(low) >> 59);
  return whole | (fraction != 0);
}

// The digits d of an integer 1 <= m < 2^53: fixed unless scientific is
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
    if (scientific < n) {
      PutDigits(text + 1, d, digits);
      text[0] = text[1];
      std::size_t len = 1;
      if (digits > 1) {
        text[1] = '.';
        len = static_cast<std::size_t>(digits) + 1;
      }
      return len + PutExponent(text + len, n - 1);
    }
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

// The shortest digits d 10^e of c 2^q (c > 0), by Schubfach.
void ShortestDigits(std::uint64_t c, int q, std::uint64_t& d, int& e) {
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
  e = k;
  if (upin != wpin) {
    d = upin ? sp10 : tp10;
  } else {
    std::uint64_t t = s + 1;
    bool uin = vbl + out <= s << 2;
    bool win = (t << 2) + out <= vbr;
    if (uin != win) {
      d = uin ? s : t;
    } else {
      // Both in R: the nearer; on an exact tie the even one.
      std::uint64_t middle = (s + t) << 1;
      d = vb < middle || (vb == middle && (s & 1) == 0) ? s : t;
    }
  }
  while (d % 10 == 0) {
    d /= 10;
    ++e;
  }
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
  if (q <= 0 && q >= -52 && (c & ((1ull << -q) - 1)) == 0) {
    return sign + IntegerForm(p, c >> -q);
  }

  std::uint64_t d;
  int e;
  ShortestDigits(c, q, d, e);
  int n = DigitCount(d);
  int exponent = e + n - 1;  // of the leading digit
  int scientific = n + (n > 1) + (exponent >= 100 || exponent <= -100 ? 5 : 4);
  int fixed = e >= 0 ? n + e : exponent >= 0 ? n + 1 : 2 - e;
  if (fixed <= scientific) {
    if (e >= 0) return sign + ExactInteger(p, c, q);  // v >= 2^53 here
    if (exponent >= 0) {
      // Integer digits, the point, the rest.
      PutDigits(p + 1, d, n);
      for (int i = 0; i <= exponent; ++i) p[i] = p[i + 1];
      p[exponent + 1] = '.';
      return sign + static_cast<std::size_t>(n) + 1;
    }
    int zeros = -exponent - 1;
    p[0] = '0';
    p[1] = '.';
    for (int i = 0; i < zeros; ++i) p[2 + i] = '0';
    PutDigits(p + 2 + zeros, d, n);
    return sign + static_cast<std::size_t>(fixed);
  }
  PutDigits(p + 1, d, n);
  p[0] = p[1];
  std::size_t len = 1;
  if (n > 1) {
    p[1] = '.';
    len = static_cast<std::size_t>(n) + 1;
  }
  return sign + len + PutExponent(p + len, exponent);
}

std::size_t IntegerText(char* text, std::int64_t value) {
  char* p = text;
  std::uint64_t m = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *p++ = '-';
    m = 0 - m;
  }
  int n = m == 0 ? 1 : DigitCount(m);
  PutDigits(p, m, n);
  return static_cast<std::size_t>(p - text) + static_cast<std::size_t>(n);
}
