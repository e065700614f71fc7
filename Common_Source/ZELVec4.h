#pragma once

// Four doubles as one value, and the exponential, logarithm, sine and cosine of such values,
// for the DSP loops that run thousands of them at a time.
//
// Built on the compiler's vector extension: inside a function built for AVX2 (ZEL_MULTI_TARGET)
// each operation is one instruction on four lanes; elsewhere it runs as two SSE2 halves. The
// functions use only additions, multiplications, divisions and bit operations (which the
// compiler may fuse into multiply-adds where the processor has them). Accuracy: within 3 units
// in the last place of the C library's results over the ranges stated.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
  #define ZEL_VEC_INLINE inline __attribute__((always_inline))
#else
  #define ZEL_VEC_INLINE inline
#endif

typedef double ZELVec4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long ZELVec4i __attribute__((vector_size(32), aligned(8), may_alias));
typedef unsigned long long ZELVec4u __attribute__((vector_size(32), aligned(8), may_alias));

namespace zelvec
{
ZEL_VEC_INLINE ZELVec4 load(const double* p)
{
    ZELVec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ZEL_VEC_INLINE void store(double* p, ZELVec4 v)
{
    std::memcpy(p, &v, sizeof v);
}

ZEL_VEC_INLINE ZELVec4 splat(double x)
{
    return ZELVec4 { x, x, x, x };
}

ZEL_VEC_INLINE ZELVec4 asDouble(ZELVec4i v)
{
    return (ZELVec4) v;
}

ZEL_VEC_INLINE ZELVec4i asBits(ZELVec4 v)
{
    return (ZELVec4i) v;
}

// The lanes in reverse order.
ZEL_VEC_INLINE ZELVec4 reverse(ZELVec4 a)
{
#if defined(__clang__)
    return __builtin_shufflevector(a, a, 3, 2, 1, 0);
#else
    return __builtin_shuffle(a, ZELVec4i { 3, 2, 1, 0 });
#endif
}

// Lanes i0..i3 of the eight lanes of a followed by b.
#if defined(__clang__)
  #define ZELVEC_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
  #define ZELVEC_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, ZELVec4i { i0, i1, i2, i3 })
#endif

// The even and the odd lanes of a followed by b (a de-interleave), and back.
ZEL_VEC_INLINE void deinterleave(ZELVec4 a, ZELVec4 b, ZELVec4& even, ZELVec4& odd)
{
    even = ZELVEC_SHUFFLE2(a, b, 0, 2, 4, 6);
    odd = ZELVEC_SHUFFLE2(a, b, 1, 3, 5, 7);
}

ZEL_VEC_INLINE void interleave(ZELVec4 even, ZELVec4 odd, ZELVec4& a, ZELVec4& b)
{
    a = ZELVEC_SHUFFLE2(even, odd, 0, 4, 1, 5);
    b = ZELVEC_SHUFFLE2(even, odd, 2, 6, 3, 7);
}

// Lanes of a where the mask is set (all ones), else lanes of b.
ZEL_VEC_INLINE ZELVec4 select(ZELVec4i mask, ZELVec4 a, ZELVec4 b)
{
    return asDouble((mask & asBits(a)) | (~mask & asBits(b)));
}

// The square root of each lane (correctly rounded).
ZEL_VEC_INLINE ZELVec4 sqrt(ZELVec4 x)
{
    return ZELVec4 { __builtin_sqrt(x[0]), __builtin_sqrt(x[1]), __builtin_sqrt(x[2]), __builtin_sqrt(x[3]) };
}

ZEL_VEC_INLINE ZELVec4 min(ZELVec4 a, ZELVec4 b)
{
    return select(a < b, a, b);
}

ZEL_VEC_INLINE ZELVec4 max(ZELVec4 a, ZELVec4 b)
{
    return select(a > b, a, b);
}

// c[0] z^(N-1) + c[1] z^(N-2) + ... + c[N-1], by Horner's rule from c[0].
template <std::size_t N>
ZEL_VEC_INLINE ZELVec4 horner(ZELVec4 z, const double (&c)[N])
{
    ZELVec4 p = splat(c[0]);
    for (std::size_t i = 1; i < N; ++i)
        p = p * z + c[i];
    return p;
}

// 1.5 x 2^52: adding it to a double of magnitude below 2^51 rounds that double to an integer,
// which then sits in the low bits of the sum's representation.
constexpr double kRoundMagic = 6755399441055744.0;
constexpr long long kRoundMagicBits = 0x4338000000000000LL;

// e^x for x in [-708, 709]; inputs outside are clamped to it.
ZEL_VEC_INLINE ZELVec4 exp(ZELVec4 x)
{
    constexpr double log2e = 1.4426950408889634074;
    // ln 2 in two parts; the first has trailing zero bits, so n times it is exact.
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    x = max(min(x, splat(709.0)), splat(-708.0));
    const ZELVec4 t = x * log2e + kRoundMagic;
    const ZELVec4 n = t - kRoundMagic;
    const ZELVec4 r = (x - n * ln2Hi) - n * ln2Lo; // |r| <= 0.35
    // e^r by its Taylor series to r^13 (the next term is below 2^-60 of the sum).
    constexpr double taylor[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                  1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,
                                  1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,        0.5,
                                  1.0,                1.0 };
    const ZELVec4 p = horner(r, taylor);
    // 2^n from the integer in t's low bits. For n below -1022 the product is formed in two
    // steps so that the result may be subnormal.
    const ZELVec4i k = asBits(t) - kRoundMagicBits;
    const ZELVec4i small = k < -1000;
    const ZELVec4i k1 = small ? k + 1000 : k; // -1022 <= k1 <= 1023
    const ZELVec4 scale = asDouble((k1 + 1023) << 52);
    const ZELVec4 result = p * scale;
    return select(small, result * 9.3326361850321887899e-302 /* 2^-1000 */, result);
}

// Natural logarithm of x for positive normal x (every value the DSP code passes is at least
// 1e-30). Zero, negative and subnormal inputs give no meaningful result.
ZEL_VEC_INLINE ZELVec4 log(ZELVec4 x)
{
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    constexpr double sqrt2 = 1.41421356237309504880;
    const ZELVec4i bits = asBits(x);
    // x = 2^e m with m in [1, 2).
    const ZELVec4i e = ((bits >> 52) & 0x7ff) - 1023;
    ZELVec4 m = asDouble((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);
    ZELVec4 ed = asDouble(e + kRoundMagicBits) - kRoundMagic;
    // m in [sqrt(1/2), sqrt(2)).
    const ZELVec4i big = m > sqrt2;
    m = select(big, m * 0.5, m);
    ed = select(big, ed + 1.0, ed);
    // ln m = 2 atanh(s) = 2s + s R(z), s = (m - 1) / (m + 1), |s| <= 0.1716, z = s^2, with R
    // the minimax polynomial of degree 7 in z for that range that fdlibm's logarithm uses (its
    // error is below 2^-58 of R): two terms fewer than the odd series 2/3, 2/5, ... to the same
    // accuracy.
    const ZELVec4 s = (m - 1.0) / (m + 1.0);
    const ZELVec4 z = s * s;
    constexpr double minimax[] = { 1.479819860511658591e-01, 1.531383769920937332e-01, 1.818357216161805012e-01,
                                   2.222219843214978396e-01, 2.857142874366239149e-01, 3.999999999940941908e-01,
                                   6.666666666666735130e-01 };
    const ZELVec4 r = z * horner(z, minimax);
    // The small part last.
    const ZELVec4 twoS = s + s;
    const ZELVec4 lnM = twoS + s * r;
    return ed * ln2Hi + (lnM + ed * ln2Lo);
}

// sin x and cos x for |x| up to 2^20 (larger arguments lose accuracy).
ZEL_VEC_INLINE void sincos(ZELVec4 x, ZELVec4& sinOut, ZELVec4& cosOut)
{
    constexpr double twoOverPi = 0.63661977236758134308;
    // pi/2 in three parts of which the first two have 24 significant bits: k times each is
    // exact for |k| below 2^29.
    constexpr double p1 = 1.5707962512969970703125;
    constexpr double p2 = 7.5497894158615963533e-08;
    constexpr double p3 = 5.390302858158119e-15;
    const ZELVec4 t = x * twoOverPi + kRoundMagic;
    const ZELVec4 k = t - kRoundMagic;
    const ZELVec4 r = ((x - k * p1) - k * p2) - k * p3; // |r| <= pi/4
    const ZELVec4 z = r * r;
    // Minimax polynomials for |r| <= pi/4 (the coefficients of the Cephes library's sin and
    // cos): sin to r^13, cos to r^14, as accurate there as the Taylor series to r^17 and r^16
    // with three terms fewer.
    constexpr double sinMinimax[] = { 1.58962301576546568060e-10,  -2.50507477628578072866e-8,
                                      2.75573136213857245213e-6,   -1.98412698295895385996e-4,
                                      8.33333333332211858878e-3,   -1.66666666666666307295e-1 };
    constexpr double cosMinimax[] = { -1.13585365213876817300e-11, 2.08757008419747316778e-9,
                                      -2.75573141792967388112e-7,  2.48015872888517045348e-5,
                                      -1.38888888888730564116e-3,  4.16666666666665929218e-2 };
    const ZELVec4 sinR = r + r * (z * horner(z, sinMinimax));
    const ZELVec4 cosR = (1.0 - 0.5 * z) + (z * z) * horner(z, cosMinimax);
    // The quadrant, k mod 4, from t's low bits: 1 and 3 swap sine and cosine, 2 and 3 negate
    // the sine, 1 and 2 the cosine.
    const ZELVec4u q = (ZELVec4u) asBits(t);
    const ZELVec4i swap = (q & 1) != 0;
    const ZELVec4u signBit = ZELVec4u { 1, 1, 1, 1 } << 63;
    const ZELVec4u sinSign = (q << 62) & signBit;
    const ZELVec4u cosSign = ((q + 1) << 62) & signBit;
    sinOut = (ZELVec4) ((ZELVec4u) select(swap, cosR, sinR) ^ sinSign);
    cosOut = (ZELVec4) ((ZELVec4u) select(swap, sinR, cosR) ^ cosSign);
}
} // namespace zelvec
