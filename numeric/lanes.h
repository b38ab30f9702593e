// The lanes of vector registers for the lockstep evaluations of BETAIL
// (betaq_round.cc): the vector types of each width, the few operations a
// width's own instructions do (gathers, a mask's lanes), the quick paths'
// Lane over them, and LOG's and EXP's quick paths in lanes. On x86-64 two
// lanes (SSE2) are always there; four (AVX2) and eight (AVX-512F) are
// compiled in functions made for them alone. Elsewhere there are no lanes.
//
// Kept inline so that each width's function compiles them with its own
// instructions; the vector types never cross a call. Include this header
// only in a file compiled with the lanes' options (CMakeLists.txt).
#ifndef BIASCHK_NUMERIC_LANES_H_
#define BIASCHK_NUMERIC_LANES_H_

#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#include <immintrin.h>
#endif

#include "numeric/exp_log.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define BIASCHK_LANES_X86 1
#define BIASCHK_LANES_WIDE 1
#endif

#if BIASCHK_LANES_X86
// N lanes: a vector of doubles, a mask (each lane all ones or zeros) and
// the doubles' bits.
template <int N>
struct Lanes;
template <>
struct Lanes<2> {
  typedef double Vec __attribute__((vector_size(16)));
  typedef std::int64_t Mask __attribute__((vector_size(16)));
  typedef std::uint64_t Bits __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
  typedef double Vec __attribute__((vector_size(32)));
  typedef std::int64_t Mask __attribute__((vector_size(32)));
  typedef std::uint64_t Bits __attribute__((vector_size(32)));
};
template <>
struct Lanes<8> {
  typedef double Vec __attribute__((vector_size(64)));
  typedef std::int64_t Mask __attribute__((vector_size(64)));
  typedef std::uint64_t Bits __attribute__((vector_size(64)));
};

// What a width's own instructions do better than lane-by-lane code: table
// reads at several indexes (row[i] counts doubles from base), a mask's lanes
// as bits, and whether a mask has every lane. They take their vectors by
// reference and are inlined into the width's function, whose instructions
// they need.
inline void GatherLanes(const double* base, const Lanes<2>::Bits& row, Lanes<2>::Vec& out) {
  out = Lanes<2>::Vec{base[row[0]], base[row[1]]};
}

inline bool AllLanes(const Lanes<2>::Mask& mask) { return _mm_movemask_pd((__m128d)mask) == 3; }

inline unsigned LaneBits(const Lanes<2>::Mask& mask) {
  return static_cast<unsigned>(_mm_movemask_pd((__m128d)mask));
}

#if BIASCHK_LANES_WIDE
__attribute__((target("avx2"))) inline void GatherLanes(const double* base,
                                                        const Lanes<4>::Bits& row,
                                                        Lanes<4>::Vec& out) {
  out = (Lanes<4>::Vec)_mm256_i64gather_pd(base, (__m256i)row, 8);
}

__attribute__((target("avx2"))) inline bool AllLanes(const Lanes<4>::Mask& mask) {
  return _mm256_movemask_pd((__m256d)mask) == 15;
}

__attribute__((target("avx2"))) inline unsigned LaneBits(const Lanes<4>::Mask& mask) {
  return static_cast<unsigned>(_mm256_movemask_pd((__m256d)mask));
}

__attribute__((target("avx512f"))) inline void GatherLanes(const double* base,
                                                           const Lanes<8>::Bits& row,
                                                           Lanes<8>::Vec& out) {
  // The masked form, from zeros: the plain one starts from an undefined
  // register, which the compiler takes for an uninitialized read.
  out = (Lanes<8>::Vec)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)row, base, 8);
}

__attribute__((target("avx512f"))) inline bool AllLanes(const Lanes<8>::Mask& mask) {
  return _mm512_cmpneq_epi64_mask((__m512i)mask, _mm512_setzero_si512()) == 0xFF;
}

__attribute__((target("avx512f"))) inline unsigned LaneBits(const Lanes<8>::Mask& mask) {
  return _mm512_cmpneq_epi64_mask((__m512i)mask, _mm512_setzero_si512());
}
#endif

// The lanes of N as a Lane of the quick paths (exp_log_quick.h). Its
// functions are inlined into each width's function, which has the
// instructions for their vectors: no vector crosses a call.
template <int N>
struct VectorLane {
  typedef typename Lanes<N>::Vec Value;
  typedef typename Lanes<N>::Bits Bits;
  static inline __attribute__((always_inline)) Value FromBits(const Bits& bits) {
    return (Value)bits;
  }
  static inline __attribute__((always_inline)) Bits ToBits(const Value& value) {
    return (Bits)value;
  }
  // The exponent field plus 2^52 is exact as a double, and so are both
  // subtractions: the exponent exactly, as the scalar conversion has it.
  static inline __attribute__((always_inline)) Value ExponentOf(const Bits& bits) {
    return ((Value)((bits >> 52) | 0x4330000000000000ull) - 0x1p52) - 1023;
  }
  static inline __attribute__((always_inline)) Value Read(const double* column, const Bits& row) {
    Value read;
    GatherLanes(column, row, read);
    return read;
  }
};

// LOG's quick path in N lanes. A lane is set in ok where the quick path
// settles the rounding: there out holds LOG's bits, elsewhere LOG itself
// must decide.
template <int N>
inline __attribute__((always_inline)) void LogQuickLanes(const typename Lanes<N>::Vec& x,
                                                         typename Lanes<N>::Vec& out,
                                                         typename Lanes<N>::Mask& ok) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  typedef typename Lanes<N>::Bits Bits;
  const Bits bits = (Bits)x;
  ok = (Mask)(bits - kLogQuickLow < kLogQuickSpan);
  Vec hi, lo;
  LogQuickTerms<VectorLane<N>>(bits, hi, lo);
  const Vec up = hi + (lo + kLogQuickErr);
  const Vec down = hi + (lo - kLogQuickErr);
  ok &= (Mask)(up == down);
  out = up;
}

// EXP's quick path in N lanes, as LogQuickLanes.
template <int N>
inline __attribute__((always_inline)) void ExpQuickLanes(const typename Lanes<N>::Vec& x,
                                                         typename Lanes<N>::Vec& out,
                                                         typename Lanes<N>::Mask& ok) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  typedef typename Lanes<N>::Bits Bits;
  ok = (Mask)(((Bits)x & 0x7FFFFFFFFFFFFFFFull) <= kExpQuickLimitBits);
  Vec hi, lo;
  Bits scale;
  ExpQuickTerms<VectorLane<N>>(x, hi, lo, scale);
  const Vec up = hi + (lo + kExpQuickErr);
  const Vec down = hi + (lo - kExpQuickErr);
  ok &= (Mask)(up == down);
  out = (Vec)((Bits)up + scale);
}
#endif

#endif  // BIASCHK_NUMERIC_LANES_H_
