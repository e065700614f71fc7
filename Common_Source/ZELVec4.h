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

// Eight doubles, for the logarithm, sine, cosine and square root of two groups of four at once:
// one instruction per operation where the function is built for AVX-512 (ZEL_MULTI_TARGET_WIDE),
// two of four lanes for AVX2. Each lane takes exactly the arithmetic of the four-lane functions.
typedef double ZELVec8 __attribute__((vector_size(64), aligned(8), may_alias));
typedef long long ZELVec8i __attribute__((vector_size(64), aligned(8), may_alias));
typedef unsigned long long ZELVec8u __attribute__((vector_size(64), aligned(8), may_alias));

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

ZEL_VEC_INLINE ZELVec8 asDouble(ZELVec8i v)
{
    return (ZELVec8) v;
}

ZEL_VEC_INLINE ZELVec8i asBits(ZELVec8 v)
{
    return (ZELVec8i) v;
}

// The lane types of a vector of doubles of the given size in bytes: its integers (I, U).
template <std::size_t Bytes>
struct LANES;

template <>
struct LANES<sizeof(ZELVec4)>
{
    using I = ZELVec4i;
    using U = ZELVec4u;
};

template <>
struct LANES<sizeof(ZELVec8)>
{
    using I = ZELVec8i;
    using U = ZELVec8u;
};

// x in every lane of a vector of type V.
template <typename V, typename T>
ZEL_VEC_INLINE V splatAs(T x)
{
    V v {};
    for (int l = 0; l < (int) (sizeof(V) / sizeof(x)); ++l)
        v[l] = x;
    return v;
}

// Two groups of four as one vector of eight (a in lanes 0-3), and back.
#if defined(__has_builtin)
  #if __has_builtin(__builtin_shufflevector)
    #define ZELVEC_HAS_SHUFFLEVECTOR 1
  #endif
#endif

ZEL_VEC_INLINE ZELVec8 join(ZELVec4 a, ZELVec4 b)
{
#if defined(ZELVEC_HAS_SHUFFLEVECTOR)
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    return ZELVec8 { a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3] };
#endif
}

ZEL_VEC_INLINE ZELVec4 lowHalf(ZELVec8 v)
{
#if defined(ZELVEC_HAS_SHUFFLEVECTOR)
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
#else
    return ZELVec4 { v[0], v[1], v[2], v[3] };
#endif
}

ZEL_VEC_INLINE ZELVec4 highHalf(ZELVec8 v)
{
#if defined(ZELVEC_HAS_SHUFFLEVECTOR)
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
#else
    return ZELVec4 { v[4], v[5], v[6], v[7] };
#endif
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

ZEL_VEC_INLINE ZELVec8 select(ZELVec8i mask, ZELVec8 a, ZELVec8 b)
{
    return asDouble((mask & asBits(a)) | (~mask & asBits(b)));
}

// The square root of each lane (correctly rounded).
ZEL_VEC_INLINE ZELVec4 sqrt(ZELVec4 x)
{
    return ZELVec4 { __builtin_sqrt(x[0]), __builtin_sqrt(x[1]), __builtin_sqrt(x[2]), __builtin_sqrt(x[3]) };
}

ZEL_VEC_INLINE ZELVec8 sqrt(ZELVec8 x)
{
    return ZELVec8 { __builtin_sqrt(x[0]), __builtin_sqrt(x[1]), __builtin_sqrt(x[2]), __builtin_sqrt(x[3]),
                     __builtin_sqrt(x[4]), __builtin_sqrt(x[5]), __builtin_sqrt(x[6]), __builtin_sqrt(x[7]) };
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
template <typename V, std::size_t N>
ZEL_VEC_INLINE V horner(V z, const double (&c)[N])
{
    V p = splatAs<V>(c[0]);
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
// 1e-30). Zero, negative and subnormal inputs give no meaningful result. (V: ZELVec4 or ZELVec8.)
template <typename V>
ZEL_VEC_INLINE V log(V x)
{
    using I = typename LANES<sizeof(V)>::I;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    constexpr double sqrt2 = 1.41421356237309504880;
    const I bits = asBits(x);
    // x = 2^e m with m in [1, 2).
    const I e = ((bits >> 52) & 0x7ff) - 1023;
    V m = asDouble((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);
    V ed = asDouble(e + kRoundMagicBits) - kRoundMagic;
    // m in [sqrt(1/2), sqrt(2)).
    const I big = m > sqrt2;
    m = select(big, m * 0.5, m);
    ed = select(big, ed + 1.0, ed);
    // ln m = 2 atanh(s) = 2s + s R(z), s = (m - 1) / (m + 1), |s| <= 0.1716, z = s^2, with R
    // the minimax polynomial of degree 7 in z for that range that fdlibm's logarithm uses (its
    // error is below 2^-58 of R): two terms fewer than the odd series 2/3, 2/5, ... to the same
    // accuracy.
    const V s = (m - 1.0) / (m + 1.0);
    const V z = s * s;
    constexpr double minimax[] = { 1.479819860511658591e-01, 1.531383769920937332e-01, 1.818357216161805012e-01,
                                   2.222219843214978396e-01, 2.857142874366239149e-01, 3.999999999940941908e-01,
                                   6.666666666666735130e-01 };
    const V r = z * horner(z, minimax);
    // The small part last.
    const V twoS = s + s;
    const V lnM = twoS + s * r;
    return ed * ln2Hi + (lnM + ed * ln2Lo);
}

// The sine and cosine of the same lanes.
template <typename V>
struct SINCOS
{
    V sin, cos;
};

// sin x and cos x for |x| up to 2^20 (larger arguments lose accuracy). (V: ZELVec4 or ZELVec8.)
// Returned by value: a reference to V would claim the vector's full alignment for places that
// hold the eight-byte aligned ZELVec4 and ZELVec8.
template <typename V>
ZEL_VEC_INLINE SINCOS<V> sincos(V x)
{
    using I = typename LANES<sizeof(V)>::I;
    using U = typename LANES<sizeof(V)>::U;
    constexpr double twoOverPi = 0.63661977236758134308;
    // pi/2 in three parts of which the first two have 24 significant bits: k times each is
    // exact for |k| below 2^29.
    constexpr double p1 = 1.5707962512969970703125;
    constexpr double p2 = 7.5497894158615963533e-08;
    constexpr double p3 = 5.390302858158119e-15;
    const V t = x * twoOverPi + kRoundMagic;
    const V k = t - kRoundMagic;
    const V r = ((x - k * p1) - k * p2) - k * p3; // |r| <= pi/4
    const V z = r * r;
    // Minimax polynomials for |r| <= pi/4 (the coefficients of the Cephes library's sin and
    // cos): sin to r^13, cos to r^14, as accurate there as the Taylor series to r^17 and r^16
    // with three terms fewer.
    constexpr double sinMinimax[] = { 1.58962301576546568060e-10,  -2.50507477628578072866e-8,
                                      2.75573136213857245213e-6,   -1.98412698295895385996e-4,
                                      8.33333333332211858878e-3,   -1.66666666666666307295e-1 };
    constexpr double cosMinimax[] = { -1.13585365213876817300e-11, 2.08757008419747316778e-9,
                                      -2.75573141792967388112e-7,  2.48015872888517045348e-5,
                                      -1.38888888888730564116e-3,  4.16666666666665929218e-2 };
    const V sinR = r + r * (z * horner(z, sinMinimax));
    const V cosR = (1.0 - 0.5 * z) + (z * z) * horner(z, cosMinimax);
    // The quadrant, k mod 4, from t's low bits: 1 and 3 swap sine and cosine, 2 and 3 negate
    // the sine, 1 and 2 the cosine.
    const U q = (U) asBits(t);
    const I swap = (q & 1) != 0;
    const U signBit = splatAs<U>(1ULL << 63);
    const U sinSign = (q << 62) & signBit;
    const U cosSign = ((q + 1) << 62) & signBit;
    return { (V) ((U) select(swap, cosR, sinR) ^ sinSign), (V) ((U) select(swap, sinR, cosR) ^ cosSign) };
}
} // namespace zelvec
