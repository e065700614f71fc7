#include "IRUtilitiesDsp.h"

#include "FFT/ZELFftArena.h"
#include "FFT/fft_double.h"
#include "FFT/fft_real.h"
#include "FFT/fft_real_bins.h"
#include "ZELMultiTarget.h"
#include "ZELVec4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr int kN = IR_DSP_BUFFER_LENGTH;

// The log magnitudes are natural logarithms, taken directly. (An earlier ln 10 of
// 2.302555836979047 scaled every log magnitude by 0.99998729, so minimum phase bent the
// magnitude slightly and did not repeat exactly.)
constexpr double kPowerFloor = 1e-24;
constexpr double kMagnitudeFloor = 1e-12;
constexpr int kHalf = kN / 2;

// Working arrays of the minimum-phase transform, one set per thread, allocated on the thread's
// first call and reused, placed apart in the cache (each transform reads two of them and
// writes two others). Every signal in the transform is real, so it runs on the half-size
// transforms of the signals packed as complex ones (even samples real, odd samples imaginary;
// see FFT/fft_real_bins.h): (packRe, packIm) and (binsRe, binsIm) take turns as a transform's
// input and output, and packRe takes the twisted inputs of the cosine transforms below (their
// samples in order, read as a packed signal). The smoothing works on the half spectrum (re, im,
// bins 0..kHalf) and keeps its coefficients for the last amount and length used.
struct MinPhaseWork
{
    ZELFftArena arena { 9, kN };
    double* packRe = arena.take();
    double* packIm = arena.take();
    double* binsRe = arena.take();
    double* binsIm = arena.take();
    double* re = arena.take();
    double* im = arena.take();
    double* forward = arena.take();
    double* alpha = arena.take();
    // The power (squared magnitude) of bins 0..kHalf of the spectrum, kept by the plain minimum
    // phase for the way back.
    double* power = arena.take();
    double alphaAmount = 0.0;
    int alphaLength = -1;
};

MinPhaseWork& minPhaseWork()
{
    thread_local MinPhaseWork work;
    return work;
}

// The vector loops below run over groups of four values; the last values (n not a multiple of
// four) go through a padded group, so that every value takes the same arithmetic.

// Copies up to four values into a group (the rest 1.0) and back.
inline __attribute__((always_inline)) ZELVec4 loadTail(const double* p, int count)
{
    double v[4] = { 1.0, 1.0, 1.0, 1.0 };
    for (int l = 0; l < count; ++l)
        v[l] = p[l];
    return zelvec::load(v);
}

inline __attribute__((always_inline)) void storeTail(double* p, ZELVec4 x, int count)
{
    double v[4];
    zelvec::store(v, x);
    for (int l = 0; l < count; ++l)
        p[l] = v[l];
}

// x := ln x over n values (every one positive).
ZEL_MULTI_TARGET void logInPlace(double* x, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
        zelvec::store(x + k, zelvec::log(zelvec::load(x + k)));
    if (k < n)
        storeTail(x + k, zelvec::log(loadTail(x + k, n - k)), n - k);
}

// The plain minimum phase keeps the magnitude and needs only the phase, which follows from the
// log magnitude L by two real transforms. With M = kHalf, the log magnitude of a real signal is
// real and even (L[k] = L[2M - k]), so its real cepstrum is the cosine transform
//     c[n] = (2 / 2M) F[n],  F[n] = (L[0] + (-1)^n L[M]) / 2 + sum_{k=1}^{M-1} L[k] cos(pi k n / M),
// and the cepstrum folded onto the positive quefrencies (weights 1, 2, ..., 2, 1) has the
// spectrum whose imaginary part, the phase, is the sine transform
//     phi[k] = sum_{n=1}^{M-1} g[n] sin(pi k n / M),  g[n] = 2 c[n] = F[n] / (M / 2).
// Each runs on one real transform of M points (a complex one of M/2 through the packed form),
// half the size of the transforms of the full even or odd signal: the input is twisted first,
// y[j] = (f[j] + f[M-j]) / 2 - sin(pi j / M) (f[j] - f[M-j]) for the cosine transform and
// y[j] = sin(pi j / M) (f[j] + f[M-j]) + (f[j] - f[M-j]) / 2 for the sine transform, after which
// the spectrum Y of y gives the even outputs directly (F[2k] = Re Y[k], phi[2k] = Im Y[k]) and
// the odd ones as running sums of its other part (F[2k+1] - F[2k-1] = Im Y[k],
// phi[2k+1] - phi[2k-1] = Re Y[k]). The sums run from both ends towards the middle, each
// starting from an output worked out directly (n = 1 and n = M - 1, two sums over the input
// taken in the twisting pass), so that no sum is longer than M/4 terms. Every step pairs bin j
// with bin M - j, the same pairs as the separating step of the packed transforms, so the
// twisting and the sums ride in the passes that separate and join the spectra:
//   1. separate the IR's spectrum, log magnitude (kept as power), twist for the cosine transform;
//   2. separate its spectrum, running sums for the odd outputs, twist for the sine transform;
//   3. separate that spectrum, running sums, the bins at the kept magnitude and the phase found,
//      joined into the packed form for the way back.
// The log magnitude is scaled by 2 / M at once (a power of two: exact), which makes the cosine
// transform's outputs the folded cepstrum g itself.

// cos and sin of 2 pi k / M, k = 0..M/4 (W^k of the separating step of the M-point real
// transforms), and sin(pi (2k + 1) / M), k < M/4 (the odd twist of the sine transform; its last
// entry is not used); all from the table of the real transforms, which holds them exactly
// rounded.
struct CEPSTRUM_TABLES
{
    static constexpr int kLength = kHalf / 4 + 1;
    double c[kLength], s[kLength], sOdd[kLength];
    CEPSTRUM_TABLES()
    {
        const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
        for (int k = 0; k < kLength; ++k)
        {
            c[k] = t.c[2 * k];
            s[k] = t.s[2 * k];
            sOdd[k] = k + 1 < kLength ? t.s[2 * k + 1] : 1.0;
        }
    }
};

const CEPSTRUM_TABLES& cepstrumTables()
{
    static const CEPSTRUM_TABLES tables;
    return tables;
}

// The running sum over the lanes (lane l := lanes 0..l), and the last lane in every lane.
inline __attribute__((always_inline)) ZELVec4 prefixSum(ZELVec4 v)
{
    const ZELVec4 zero = zelvec::splat(0.0);
    v = v + ZELVEC_SHUFFLE2(v, zero, 4, 0, 1, 2);
    return v + ZELVEC_SHUFFLE2(v, zero, 4, 5, 0, 1);
}

inline __attribute__((always_inline)) ZELVec4 lastLane(ZELVec4 v)
{
    return ZELVEC_SHUFFLE2(v, v, 3, 3, 3, 3);
}

// Four lanes of p[0], p[-1], p[-2], p[-3], and back; storeLanesDown stores lanes from `from` on only.
inline __attribute__((always_inline)) ZELVec4 loadDown(const double* p)
{
    return zelvec::reverse(zelvec::load(p - 3));
}

inline __attribute__((always_inline)) void storeDown(double* p, ZELVec4 v)
{
    zelvec::store(p - 3, zelvec::reverse(v));
}

inline __attribute__((always_inline)) void storeLanesDown(double* p, ZELVec4 v, int from)
{
    for (int l = from; l < 4; ++l)
        p[-l] = v[l];
}

constexpr double kLogScale = 1.0 / kHalf; // ln of the power times 1/2 (the magnitude) times 2/M

// Pass 1 on the bins (j, M - j) of four or eight lanes: their powers (a zero power taken as the
// floor), the twisted input of the cosine transform, and c_j (L[j] - L[M-j]) towards the sums
// for F[1] and F[M-1].
template <typename V>
struct COSINE_TWIST
{
    V lo, hi, cd;
    V powerLo, powerHi; // the powers of bins j and M - j, floored
};

// The twist of the log magnitudes ll (bins j) and lh (bins M - j), scaled already.
template <typename V>
inline __attribute__((always_inline)) COSINE_TWIST<V> twistLogs(V ll, V lh, V c, V s)
{
    const V a = 0.5 * (ll + lh), d = ll - lh;
    return { a - s * d, a + s * d, c * d, V {}, V {} };
}

template <typename Pair, typename V>
inline __attribute__((always_inline)) COSINE_TWIST<V> cosineTwist(const Pair& x, V c, V s)
{
    const V floor = zelvec::splatAs<V>(kPowerFloor);
    V pl = x.lr * x.lr + x.li * x.li, ph = x.hr * x.hr + x.hi * x.hi;
    pl = zelvec::select(pl == 0.0, floor, pl);
    ph = zelvec::select(ph == 0.0, floor, ph);
    COSINE_TWIST<V> tw;
    if constexpr (sizeof(V) == sizeof(ZELVec4))
    {
        // Both sides' logarithms in one group of eight.
        const ZELVec8 logs = kLogScale * zelvec::log(zelvec::join(pl, ph));
        tw = twistLogs(zelvec::lowHalf(logs), zelvec::highHalf(logs), c, s);
    }
    else
    {
        tw = twistLogs(kLogScale * zelvec::log(pl), kLogScale * zelvec::log(ph), c, s);
    }
    tw.powerLo = pl;
    tw.powerHi = ph;
    return tw;
}

// Eight lanes of p[0..7], and of p[0], p[-1], ..., p[-7], and back.
inline __attribute__((always_inline)) ZELVec8 load8(const double* p)
{
    return zelvec::join(zelvec::load(p), zelvec::load(p + 4));
}

inline __attribute__((always_inline)) ZELVec8 loadDown8(const double* p)
{
    return zelvec::join(loadDown(p), loadDown(p - 4));
}

inline __attribute__((always_inline)) void store8(double* p, ZELVec8 v)
{
    zelvec::store(p, zelvec::lowHalf(v));
    zelvec::store(p + 4, zelvec::highHalf(v));
}

inline __attribute__((always_inline)) void storeDown8(double* p, ZELVec8 v)
{
    storeDown(p, zelvec::lowHalf(v));
    storeDown(p - 4, zelvec::highHalf(v));
}

// The first group of a pass over a packed transform (zr, zi) of `mirror` points: bins 1..3 and
// their mirrors separated in lanes 1..3 with the weights c and s (the table's entries 0..3).
// Lane 0 holds bins 1 and mirror - 1 again; the caller sets it (bins 0 and mirror are real).
inline __attribute__((always_inline)) auto separateFirstGroup(const double* zr, const double* zi, int mirror,
                                                              ZELVec4 c, ZELVec4 s)
{
    ZELVec4 lr = zelvec::splat(0.0), li = lr, hr = lr, hi = lr;
    for (int l = 0; l < 4; ++l)
    {
        const int j = l == 0 ? 1 : l;
        lr[l] = zr[j];
        li[l] = zi[j];
        hr[l] = zr[mirror - j];
        hi[l] = zi[mirror - j];
    }
    return fftreal::separateBins<false>(lr, li, hr, hi, c, s);
}

// From the packed transform (zr, zi) of the IR: power[0..M] (bin order), y[0..M-1] the twisted
// input of the cosine transform, and the cosine transform's outputs g[1] and g[M-1].
ZEL_MULTI_TARGET_WIDE void logMagnitudeCosineTwist(const double* zr, const double* zi, double* power, double* y,
                                              double& g1, double& gLast)
{
    constexpr int m = kHalf, q = m / 2;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    double half0 = 0.0, sumEven = 0.0, sumOdd = 0.0;

    // Bins 0..3 and M..M-3; bins 0 and M (real) come from Z[0].
    {
        const ZELVec4 c = zelvec::load(t.c), s = zelvec::load(t.s);
        auto x = separateFirstGroup(zr, zi, m, c, s);
        x.lr[0] = zr[0] + zi[0];
        x.li[0] = 0.0;
        x.hr[0] = zr[0] - zi[0];
        x.hi[0] = 0.0;
        const auto tw = cosineTwist(x, c, s);
        zelvec::store(power, tw.powerLo);
        storeLanesDown(power + m, tw.powerHi, 0);
        zelvec::store(y, tw.lo);
        storeLanesDown(y + m, tw.hi, 1);
        half0 = 0.5 * tw.cd[0]; // c_0 = 1: (L[0] - L[M]) / 2
        sumOdd = tw.cd[1] + tw.cd[3];
        sumEven = tw.cd[2];
    }

    // Eight bins on each side at a time, then the last four. The sums take the groups of four
    // in order.
    ZELVec4 acc = zelvec::splat(0.0);
    int k = 4;
    for (; k + 8 <= q; k += 8)
    {
        const ZELVec8 c = load8(t.c + k), s = load8(t.s + k);
        const auto x = fftreal::separateBins<false>(load8(zr + k), load8(zi + k), loadDown8(zr + m - k),
                                                    loadDown8(zi + m - k), c, s);
        const auto tw = cosineTwist(x, c, s);
        store8(power + k, tw.powerLo);
        storeDown8(power + m - k, tw.powerHi);
        store8(y + k, tw.lo);
        storeDown8(y + m - k, tw.hi);
        acc = acc + zelvec::lowHalf(tw.cd); // lanes 0 and 2 even j, 1 and 3 odd
        acc = acc + zelvec::highHalf(tw.cd);
    }
    for (; k < q; k += 4)
    {
        const ZELVec4 c = zelvec::load(t.c + k), s = zelvec::load(t.s + k);
        const auto x = fftreal::separateBins<false>(zelvec::load(zr + k), zelvec::load(zi + k), loadDown(zr + m - k),
                                                    loadDown(zi + m - k), c, s);
        const auto tw = cosineTwist(x, c, s);
        zelvec::store(power + k, tw.powerLo);
        storeDown(power + m - k, tw.powerHi);
        zelvec::store(y + k, tw.lo);
        storeDown(y + m - k, tw.hi);
        acc = acc + tw.cd;
    }
    sumEven += acc[0] + acc[2];
    sumOdd += acc[1] + acc[3];

    // Bin M/2 is Z[M/2] itself; its twist is its log magnitude, and cos(pi/2) = 0.
    {
        const ZELVec4 x { zr[q], zi[q], 1.0, 1.0 };
        ZELVec4 p = ZELVec4 { x[0] * x[0] + x[1] * x[1], 1.0, 1.0, 1.0 };
        p = zelvec::select(p == 0.0, zelvec::splat(kPowerFloor), p);
        power[q] = p[0];
        y[q] = (kLogScale * zelvec::log(p))[0];
    }
    g1 = half0 + (sumEven + sumOdd);
    gLast = half0 + (sumEven - sumOdd);
}

// Pass 2 on the spectrum Y of the twisted input, bins k and M/2 - k of four lanes: the
// cosine transform's outputs g[2k], g[M-2k] (even) and g[2k+1], g[M-2k-1] (odd, the running
// sums carried in carryLo and carryHi), twisted for the sine transform.
struct SINE_TWIST
{
    ZELVec4 evenLo, evenHi, oddLo, oddHi, sumEven, sumOdd;
};

inline __attribute__((always_inline)) SINE_TWIST sineTwist(ZELVec4 gel, ZELVec4 geh, ZELVec4 dLo, ZELVec4 dHi,
                                                           ZELVec4& carryLo, ZELVec4& carryHi, ZELVec4 sEven,
                                                           ZELVec4 sOdd)
{
    const ZELVec4 gol = carryLo + prefixSum(dLo), goh = carryHi - prefixSum(dHi);
    carryLo = lastLane(gol);
    carryHi = lastLane(goh);
    const ZELVec4 ve = sEven * (gel + geh), we = 0.5 * (gel - geh);
    const ZELVec4 vo = sOdd * (gol + goh), wo = 0.5 * (gol - goh);
    return { ve + we, ve - we, vo + wo, vo - wo, ve, vo };
}

// From the spectrum (ar, ai) of the cosine transform's twisted input (the packed M/2-point
// transform) and its outputs g[1], g[M-1]: the twisted input of the sine transform, packed
// (zr[j] its sample 2j, zi[j] its sample 2j + 1), and the sine transform's outputs phi[1] and
// phi[M-1].
ZEL_MULTI_TARGET void cosineToSineTwist(const double* ar, const double* ai, double g1, double gLast, double* zr,
                                        double* zi, double& phi1, double& phiLast)
{
    constexpr int m = kHalf, q = m / 2, h = q / 2;
    const CEPSTRUM_TABLES& t = cepstrumTables();
    ZELVec4 carryLo = zelvec::splat(0.0), carryHi = carryLo;
    ZELVec4 sumEven, sumOdd;

    // k = 0..3; at k = 0 the even outputs g[0] and g[M] do not enter the sine transform, and
    // the odd ones are g[1] and g[M-1] themselves.
    {
        const ZELVec4 s = zelvec::load(t.s);
        auto y = separateFirstGroup(ar, ai, q, zelvec::load(t.c), s);
        y.lr[0] = y.hr[0] = 0.0;
        y.li[0] = g1;
        y.hi[0] = -gLast;
        const SINE_TWIST tw = sineTwist(y.lr, y.hr, y.li, y.hi, carryLo, carryHi, s, zelvec::load(t.sOdd));
        zelvec::store(zr, tw.evenLo); // zr[0] = 0
        storeLanesDown(zr + q, tw.evenHi, 1);
        zelvec::store(zi, tw.oddLo);
        storeDown(zi + q - 1, tw.oddHi);
        sumEven = tw.sumEven;
        sumOdd = tw.sumOdd;
    }

    for (int k = 4; k < h; k += 4)
    {
        const ZELVec4 s = zelvec::load(t.s + k);
        const auto y = fftreal::separateBins<false>(zelvec::load(ar + k), zelvec::load(ai + k), loadDown(ar + q - k),
                                                    loadDown(ai + q - k), zelvec::load(t.c + k), s);
        const SINE_TWIST tw = sineTwist(y.lr, y.hr, y.li, y.hi, carryLo, carryHi, s, zelvec::load(t.sOdd + k));
        zelvec::store(zr + k, tw.evenLo);
        storeDown(zr + q - k, tw.evenHi);
        zelvec::store(zi + k, tw.oddLo);
        storeDown(zi + q - 1 - k, tw.oddHi);
        sumEven = sumEven + tw.sumEven;
        sumOdd = sumOdd + tw.sumOdd;
    }

    // k = M/4: Y[M/4] is the packed bin itself; g[M/2] pairs with itself (sin(pi/2) = 1).
    const double gMid = ar[h];
    zr[h] = 2.0 * gMid;
    // phi[1] = sum g[n] sin(pi n / M); phi[M-1] = sum (-1)^(n+1) g[n] sin(pi n / M).
    const double pe = (sumEven[0] + sumEven[1]) + (sumEven[2] + sumEven[3]);
    const double po = (sumOdd[0] + sumOdd[1]) + (sumOdd[2] + sumOdd[3]);
    phi1 = (pe + po) + gMid;
    phiLast = (po - pe) - gMid;
}

// Pass 3 on the bins j and M - j of each lane (four or eight): the bins at the kept magnitude
// (the square root of the kept power) and phase phi, joined into the conjugate packed transform
// (see FFT/fft_real_bins.h).
template <typename V>
struct JOINED
{
    V lr, li, hr, hi;
};

template <typename V>
inline __attribute__((always_inline)) JOINED<V> polarJoin(V phiLo, V phiHi, V powerLo, V powerHi, V c, V s)
{
    const V ml = zelvec::sqrt(powerLo), mh = zelvec::sqrt(powerHi);
    const auto lo = zelvec::sincos(phiLo), hi = zelvec::sincos(phiHi);
    const auto z = fftreal::separateBins<true>(ml * lo.cos, ml * lo.sin, mh * hi.cos, mh * hi.sin, c, s);
    return { z.lr, -z.li, z.hr, -z.hi };
}

// The phases of bins j = 2k, 2k+1 and M-2k, M-2k-1 for four k, from the separated bins y of the
// sine transform's spectrum (the odd ones as running sums carried in carryLo and carryHi), and
// the joined bins j..j+7 and M-j..M-j-7 they give. In the first group (j = 0), bin M in lane
// 0 belongs to slot 0 of the packed transform, which the join writes with bin 0.
template <typename Pair>
inline __attribute__((always_inline)) void polarPhases(const Pair& y, int j, bool first,
                                                       ZELVec4& carryLo, ZELVec4& carryHi, const double* power,
                                                       const FFT_REAL_TWIDDLES& w, double* re, double* im)
{
    constexpr int m = kHalf;
    const ZELVec4 pol = carryLo + prefixSum(y.lr), poh = carryHi - prefixSum(y.hr);
    carryLo = lastLane(pol);
    carryHi = lastLane(poh);
    ZELVec4 lo[2], hi[2];
    zelvec::interleave(y.li, pol, lo[0], lo[1]); // bins j..j+3, j+4..j+7
    zelvec::interleave(y.hi, poh, hi[0], hi[1]); // bins M-j..M-j-3, M-j-4..M-j-7
    // All eight bins on each side at once.
    const auto z = polarJoin(zelvec::join(lo[0], lo[1]), zelvec::join(hi[0], hi[1]), load8(power + j),
                             loadDown8(power + m - j), load8(w.c + j), load8(w.s + j));
    store8(re + j, z.lr);
    store8(im + j, z.li);
    if (first)
    {
        storeLanesDown(re + m - j, zelvec::lowHalf(z.hr), 1);
        storeLanesDown(im + m - j, zelvec::lowHalf(z.hi), 1);
        storeDown(re + m - j - 4, zelvec::highHalf(z.hr));
        storeDown(im + m - j - 4, zelvec::highHalf(z.hi));
    }
    else
    {
        storeDown8(re + m - j, z.hr);
        storeDown8(im + m - j, z.hi);
    }
}

// From the spectrum (br, bi) of the sine transform's twisted input and its outputs phi[1],
// phi[M-1], with power[0..M] kept by pass 1: the conjugate packed transform (re, im) of the
// minimum-phase signal.
ZEL_MULTI_TARGET_WIDE void sineToPolarPacked(const double* br, const double* bi, double phi1, double phiLast,
                                        const double* power, double* re, double* im)
{
    constexpr int m = kHalf, q = m / 2, h = q / 2;
    const CEPSTRUM_TABLES& t = cepstrumTables();
    const FFT_REAL_TWIDDLES& w = fft_real_twiddles();
    ZELVec4 carryLo = zelvec::splat(0.0), carryHi = carryLo;

    // k = 0..3: bins 0 and M are real (phase 0), joined like the other pairs with W^0 = 1;
    // the odd outputs at k = 0 are phi[1] and phi[M-1] themselves.
    {
        auto y = separateFirstGroup(br, bi, q, zelvec::load(t.c), zelvec::load(t.s));
        y.li[0] = y.hi[0] = 0.0;
        y.lr[0] = phi1;
        y.hr[0] = -phiLast;
        polarPhases(y, 0, true, carryLo, carryHi, power, w, re, im);
    }

    for (int k = 4; k < h; k += 4)
    {
        const auto y = fftreal::separateBins<false>(zelvec::load(br + k), zelvec::load(bi + k), loadDown(br + q - k),
                                                    loadDown(bi + q - k), zelvec::load(t.c + k),
                                                    zelvec::load(t.s + k));
        polarPhases(y, 2 * k, false, carryLo, carryHi, power, w, re, im);
    }

    // Bin M/2, with the phase phi[M/2], the imaginary part of Y[M/4] (the packed bin itself).
    {
        const ZELVec4 phi { bi[h], 0.0, 0.0, 0.0 };
        const auto sc = zelvec::sincos(phi);
        const double mag = std::sqrt(power[q]);
        re[q] = mag * sc.cos[0];
        im[q] = -(mag * sc.sin[0]);
    }
}

// The smoothing's cepstrum by the same cosine transform. Its log magnitude comes as bins 0..M
// of its own, and the cepstrum is folded over its first M/2 + 1 values only (weights 1, 2, ...,
// 2, 1): the exponential of its whole spectrum then gives the smoothed minimum-phase spectrum.
// Only the outputs below M/2 are needed, the odd ones as one running sum from g[1] up.

// The twisted input y[0..M-1] of the cosine transform of logMag[0..M] scaled by 2/M, and the
// transform's output g[1].
ZEL_MULTI_TARGET void logCosineTwist(const double* logMag, double* y, double& g1)
{
    constexpr int m = kHalf, q = m / 2;
    constexpr double scale = 2.0 / kHalf;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    double half0 = 0.0, sum = 0.0;
    {
        ZELVec4 lh = zelvec::splat(0.0);
        for (int l = 0; l < 4; ++l)
            lh[l] = logMag[m - l];
        const ZELVec4 c = zelvec::load(t.c), s = zelvec::load(t.s);
        const auto tw = twistLogs(scale * zelvec::load(logMag), scale * lh, c, s);
        zelvec::store(y, tw.lo);
        storeLanesDown(y + m, tw.hi, 1);
        half0 = 0.5 * tw.cd[0];
        sum = (tw.cd[1] + tw.cd[2]) + tw.cd[3];
    }
    ZELVec4 acc = zelvec::splat(0.0);
    for (int k = 4; k < q; k += 4)
    {
        const ZELVec4 c = zelvec::load(t.c + k), s = zelvec::load(t.s + k);
        const auto tw = twistLogs(scale * zelvec::load(logMag + k), scale * loadDown(logMag + m - k), c, s);
        zelvec::store(y + k, tw.lo);
        storeDown(y + m - k, tw.hi);
        acc = acc + tw.cd;
    }
    y[q] = scale * logMag[q];
    g1 = half0 + (sum + ((acc[0] + acc[1]) + (acc[2] + acc[3])));
}

// From the spectrum (ar, ai) of the twisted input and the output g[1]: the folded cepstrum
// packed (zr[j] its sample 2j, zi[j] its sample 2j + 1, j < M), zero beyond quefrency M/2.
ZEL_MULTI_TARGET void foldedCepstrumPacked(const double* ar, const double* ai, double g1, double* zr, double* zi)
{
    constexpr int m = kHalf, q = m / 2, h = q / 2;
    const CEPSTRUM_TABLES& t = cepstrumTables();
    ZELVec4 carry = zelvec::splat(0.0);
    {
        auto y = separateFirstGroup(ar, ai, q, zelvec::load(t.c), zelvec::load(t.s));
        y.lr[0] = 0.5 * (ar[0] + ai[0]); // g[0] / 2: weight 1
        y.li[0] = g1;
        const ZELVec4 odd = carry + prefixSum(y.li);
        carry = lastLane(odd);
        zelvec::store(zr, y.lr);
        zelvec::store(zi, odd);
    }
    for (int k = 4; k < h; k += 4)
    {
        const auto y = fftreal::separateBins<false>(zelvec::load(ar + k), zelvec::load(ai + k), loadDown(ar + q - k),
                                                    loadDown(ai + q - k), zelvec::load(t.c + k),
                                                    zelvec::load(t.s + k));
        const ZELVec4 odd = carry + prefixSum(y.li);
        carry = lastLane(odd);
        zelvec::store(zr + k, y.lr);
        zelvec::store(zi + k, odd);
    }
    zr[h] = 0.5 * ar[h]; // g[M/2] / 2: weight 1
    zi[h] = 0.0;
    std::fill(zr + h + 1, zr + m, 0.0);
    std::fill(zi + h + 1, zi + m, 0.0);
}

struct COMPLEX_EXP
{
    inline __attribute__((always_inline)) void operator()(ZELVec4& re, ZELVec4& im, unsigned) const
    {
        const ZELVec4 m = zelvec::exp(re);
        const auto sc = zelvec::sincos(im);
        re = m * sc.cos;
        im = m * sc.sin;
    }
};

// (re, im), the packed transform of a real signal, := the conjugate packed transform of the
// signal whose spectrum is the complex exponential of its spectrum, bin by bin
// (FFT/fft_real_bins.h).
ZEL_MULTI_TARGET void expPacked(double* re, double* im)
{
    fftreal::mapPacked16384(re, im, COMPLEX_EXP());
}

// The magnitude of each lane's bin, a zero one taken as the floor.
inline __attribute__((always_inline)) ZELVec4 flooredMagnitude(ZELVec4 re, ZELVec4 im)
{
    const ZELVec4 p = re * re + im * im;
    return zelvec::sqrt(zelvec::select(p == 0.0, zelvec::splat(kPowerFloor), p));
}

// The magnitudes of bins 0..kHalf of a real signal's spectrum to mag, and zeros to im, from its
// packed transform (zr, zi).
ZEL_MULTI_TARGET void halfSpectrumMagnitude(const double* zr, const double* zi, double* mag, double* im)
{
    constexpr int m = kHalf, q = m / 2;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    {
        auto x = separateFirstGroup(zr, zi, m, zelvec::load(t.c), zelvec::load(t.s));
        x.lr[0] = zr[0] + zi[0];
        x.li[0] = 0.0;
        x.hr[0] = zr[0] - zi[0];
        x.hi[0] = 0.0;
        zelvec::store(mag, flooredMagnitude(x.lr, x.li));
        storeLanesDown(mag + m, flooredMagnitude(x.hr, x.hi), 0);
    }
    for (int k = 4; k < q; k += 4)
    {
        const auto x = fftreal::separateBins<false>(zelvec::load(zr + k), zelvec::load(zi + k), loadDown(zr + m - k),
                                                    loadDown(zi + m - k), zelvec::load(t.c + k),
                                                    zelvec::load(t.s + k));
        zelvec::store(mag + k, flooredMagnitude(x.lr, x.li));
        storeDown(mag + m - k, flooredMagnitude(x.hr, x.hi));
    }
    mag[q] = flooredMagnitude(ZELVec4 { zr[q], 0.0, 0.0, 0.0 }, ZELVec4 { zi[q], 0.0, 0.0, 0.0 })[0];
    std::fill(im, im + m + 1, 0.0);
}

// The plain minimum phase from the packed transform of the IR in (binsRe, binsIm): the
// magnitude kept, the phase from the cosine and sine transforms of the log magnitude (see
// above). Leaves the conjugate packed transform of the minimum-phase signal in (packRe, packIm).
void plainMinimumPhase(MinPhaseWork& w)
{
    constexpr unsigned quarter = kHalf / 2;
    double g1 = 0.0, gLast = 0.0, phi1 = 0.0, phiLast = 0.0;
    logMagnitudeCosineTwist(w.binsRe, w.binsIm, w.power, w.packRe, g1, gLast);
    fft_double_interleaved(quarter, w.packRe, w.binsRe, w.binsIm);
    cosineToSineTwist(w.binsRe, w.binsIm, g1, gLast, w.packRe, w.packIm, phi1, phiLast);
    fft_double(quarter, 0, w.packRe, w.packIm, w.binsRe, w.binsIm);
    sineToPolarPacked(w.binsRe, w.binsIm, phi1, phiLast, w.power, w.packRe, w.packIm);
}

void fadeAt(double* x, int end)
{
    const double* w = IR_getFadeWindow();
    for (int i = 0; i < IR_FADE_LENGTH; ++i)
    {
        const int k = end - IR_FADE_LENGTH + i;
        if (k >= 0)
            x[k] *= w[i];
    }
}

double besselI0(double x)
{
    // Power series: sum over k of ((x/2)^k / k!)^2.
    double sum = 1.0, term = 1.0;
    const double half = 0.5 * x;
    for (int k = 1; k < 200; ++k)
    {
        term *= half / k;
        const double t2 = term * term;
        sum += t2;
        if (t2 < sum * 1e-19)
            break;
    }
    return sum;
}

struct KaiserTable
{
    double taps[KAISER_WINDOW_TAPS];

    KaiserTable()
    {
        constexpr double fc = 7.0 / 120.0;
        constexpr double beta = 13.0;
        const double i0Beta = besselI0(beta);
        double sum = 0.0;
        for (int n = 0; n < KAISER_WINDOW_TAPS; ++n)
        {
            const int m = n - 512;
            const double sinc = m == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * m) / (kPi * m);
            const double r = n / 512.0 - 1.0;
            const double w = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
            taps[n] = sinc * w;
            sum += taps[n];
        }
        for (double& t : taps)
            t /= sum;
    }
};
} // namespace

//==============================================================================
void IR_IIRlpf(FILTERCOEFFS* c, double frequency)
{
    const double k = std::tan(2.0 * kPi * frequency * (1.0 / IR_DSP_SAMPLE_RATE) * 0.5);
    c->b0 = k;
    c->b1 = k;
    c->b2 = 0.0;
    c->a0 = k + 1.0;
    c->a1 = k - 1.0;
    c->a2 = 0.0;
}

void IR_IIRhpf(FILTERCOEFFS* c, double frequency)
{
    const double k = std::tan(2.0 * kPi * frequency * (1.0 / IR_DSP_SAMPLE_RATE) * 0.5);
    c->b0 = 1.0;
    c->b1 = -1.0;
    c->b2 = 0.0;
    c->a0 = k + 1.0;
    c->a1 = k - 1.0;
    c->a2 = 0.0;
}

void IR_nullEQ(FILTERCOEFFS* c)
{
    *c = FILTERCOEFFS();
}

void IR_setIIRCoeffs(const FILTERCOEFFS* c, double* out)
{
    out[0] = c->b0 / c->a0;
    out[1] = c->b1 / c->a0;
    out[2] = -c->a1 / c->a0;
    out[3] = c->a0;
}

void IR_setIIR(TONMIRA_IIRFILTER* filter, const FILTERCOEFFS* first, const FILTERCOEFFS* second)
{
    IR_setIIRCoeffs(first, filter->coeffs[0]);
    IR_setIIRCoeffs(second, filter->coeffs[1]);
}

void IR_calcIIR(const TONMIRA_IIRFILTER* filter, FILTERCOEFFS* c)
{
    if (filter->type == eIIRLowPass)
        IR_IIRlpf(c, filter->frequency);
    else if (filter->type == eIIRHighPass)
        IR_IIRhpf(c, filter->frequency);
    else
        IR_nullEQ(c);
}

void IR_initIIRStereo(TONMIRA_IIRFILTER* filter)
{
    FILTERCOEFFS c;
    IR_calcIIR(filter, &c);
    IR_setIIR(filter, &c, &c);
}

namespace
{
// Two first-order sections in a row, (a0, a1, a2) then (b0, b1, b2) as IR_setIIRCoeffs gives
// them, over one run of samples from the states sA and sB (zero unless given).
void cascadeRun(const double* a, const double* b, const double* in, double* out, int n, double sA = 0.0,
                double sB = 0.0)
{
    for (int i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double yA = a[0] * x + sA;
        sA = a[1] * x + a[2] * yA;
        const double yB = b[0] * yA + sB;
        sB = b[1] * yA + b[2] * yB;
        out[i] = yB;
    }
}

// The recursion is one chain of dependent operations per sample, so a long buffer runs as
// kChains chunks side by side (four lanes of a vector for four chunks), each from zero states.
// The states each chunk should have started from, (SA, SB), then add their response to the
// chunk's outputs: with no input, state SA of the first section gives it the outputs a2^j SA,
// which the second section turns into g[j] SA, and state SB of the second gives b2^j SB. The
// result is the sequential one's to rounding.
constexpr int kChains = 16;
constexpr int kMaxChain = IR_DSP_BUFFER_LENGTH / kChains;
constexpr int kStep = 64; // the tables are built in steps of 64 samples, so that no entry takes
                          // more than a few dozen roundings

// The responses to unit starting states over one chunk and the states they leave at its end;
// kept for the last coefficients and chunk length (one cache per thread).
struct CASCADE_TABLES
{
    double a[3] = {}, b[3] = {};
    int length = -1;
    double g[kMaxChain], pb[kMaxChain];
    double endAA = 0.0, endBA = 0.0, endBB = 0.0; // A from SA, B from SA, B from SB

    void build(const double* ca, const double* cb, int len)
    {
        std::copy(ca, ca + 3, a);
        std::copy(cb, cb + 3, b);
        length = len;
        // One step of 64 from each unit state, sample by sample.
        double baseA = 1.0, baseB = 0.0; // the states from SA = 1
        for (int j = 0; j < kStep && j < len; ++j)
        {
            const double yA = baseA;
            baseA = a[2] * yA;
            const double yB = b[0] * yA + baseB;
            baseB = b[1] * yA + b[2] * yB;
            g[j] = yB;
        }
        double pB = 1.0;
        for (int j = 0; j < kStep && j < len; ++j)
        {
            pb[j] = pB;
            pB *= b[2];
        }
        // The state after 64 steps from (SA, SB) is (mAA SA, mBA SA + mBB SB).
        const double mAA = baseA, mBA = baseB, mBB = pB;
        // Entry 64q + r: the response over r samples to the states after 64q samples.
        double stA = mAA, stB = mBA, stBB = mBB; // after 64q samples from SA = 1 (A, B) and SB = 1
        for (int q = kStep; q < len; q += kStep)
        {
            for (int r = 0; r < kStep && q + r < len; ++r)
            {
                g[q + r] = stA * g[r] + stB * pb[r];
                pb[q + r] = stBB * pb[r];
            }
            const double nA = mAA * stA, nB = mBA * stA + mBB * stB;
            stA = nA;
            stB = nB;
            stBB *= mBB;
        }
        if (len % kStep == 0)
        {
            // The states after the whole chunk.
            endAA = stA;
            endBA = stB;
            endBB = stBB;
            return;
        }
        // Otherwise the loop went past the chunk's end: the states after its last sample come
        // from that sample's outputs, yA = a2^(len - 1) SA for the first section, g and pb for
        // the second.
        double aLast = 1.0;
        for (int j = 1; j < len; ++j)
            aLast *= a[2];
        endAA = a[2] * aLast;
        endBA = b[1] * aLast + b[2] * g[len - 1];
        endBB = b[2] * pb[len - 1];
    }

    bool matches(const double* ca, const double* cb, int len) const
    {
        return length == len && std::equal(ca, ca + 3, a) && std::equal(cb, cb + 3, b);
    }
};

inline __attribute__((always_inline)) void transpose4(ZELVec4& v0, ZELVec4& v1, ZELVec4& v2, ZELVec4& v3)
{
    const ZELVec4 t0 = ZELVEC_SHUFFLE2(v0, v1, 0, 4, 2, 6), t1 = ZELVEC_SHUFFLE2(v0, v1, 1, 5, 3, 7);
    const ZELVec4 t2 = ZELVEC_SHUFFLE2(v2, v3, 0, 4, 2, 6), t3 = ZELVEC_SHUFFLE2(v2, v3, 1, 5, 3, 7);
    v0 = ZELVEC_SHUFFLE2(t0, t2, 0, 1, 4, 5);
    v1 = ZELVEC_SHUFFLE2(t1, t3, 0, 1, 4, 5);
    v2 = ZELVEC_SHUFFLE2(t0, t2, 2, 3, 6, 7);
    v3 = ZELVEC_SHUFFLE2(t1, t3, 2, 3, 6, 7);
}

// Every chunk from zero states; the chunks' end states into endA and endB. The sections run in
// direct form (y = c0 x + c1 x' + c2 y', the primes one sample earlier), which computes the
// same outputs with one dependent operation per sample and section; the end states are the
// transposed form's, c1 x' + c2 y'. Two groups of four chunks run side by side.
ZEL_MULTI_TARGET void cascadeChunks(const double* a, const double* b, const double* in, double* out, int len,
                                    double* endA, double* endB)
{
    constexpr int kGroups = kChains / 4, kSide = 2;
    const ZELVec4 a0 = zelvec::splat(a[0]), a1 = zelvec::splat(a[1]), a2 = zelvec::splat(a[2]);
    const ZELVec4 b0 = zelvec::splat(b[0]), b1 = zelvec::splat(b[1]), b2 = zelvec::splat(b[2]);
    const size_t stride = (size_t) len;
    for (int q0 = 0; q0 < kGroups; q0 += kSide)
    {
        ZELVec4 xp[kSide], yAp[kSide], yBp[kSide];
        for (int g = 0; g < kSide; ++g)
            xp[g] = yAp[g] = yBp[g] = zelvec::splat(0.0);
        for (int i = 0; i < len; i += 4)
        {
            // Four samples of four chunks per group; after the transpose v[g][t] holds sample
            // i + t of each chunk of group g.
            ZELVec4 v[kSide][4];
#pragma GCC unroll 2
            for (int g = 0; g < kSide; ++g)
            {
                const double* src = in + (size_t) (4 * (q0 + g)) * stride + i;
                for (int l = 0; l < 4; ++l)
                    v[g][l] = zelvec::load(src + (size_t) l * stride);
                transpose4(v[g][0], v[g][1], v[g][2], v[g][3]);
            }
#pragma GCC unroll 4
            for (int t = 0; t < 4; ++t)
            {
#pragma GCC unroll 2
                for (int g = 0; g < kSide; ++g)
                {
                    const ZELVec4 x = v[g][t];
                    const ZELVec4 yA = a2 * yAp[g] + (a0 * x + a1 * xp[g]);
                    const ZELVec4 yB = b2 * yBp[g] + (b0 * yA + b1 * yAp[g]);
                    xp[g] = x;
                    yAp[g] = yA;
                    yBp[g] = yB;
                    v[g][t] = yB;
                }
            }
#pragma GCC unroll 2
            for (int g = 0; g < kSide; ++g)
            {
                transpose4(v[g][0], v[g][1], v[g][2], v[g][3]);
                double* dst = out + (size_t) (4 * (q0 + g)) * stride + i;
                for (int l = 0; l < 4; ++l)
                    zelvec::store(dst + (size_t) l * stride, v[g][l]);
            }
        }
        for (int g = 0; g < kSide; ++g)
        {
            zelvec::store(endA + 4 * (q0 + g), a1 * xp[g] + a2 * yAp[g]);
            zelvec::store(endB + 4 * (q0 + g), b1 * yAp[g] + b2 * yBp[g]);
        }
    }
}

// y[j] += sa g[j] + sb pb[j] over one chunk.
ZEL_MULTI_TARGET void addStartResponse(double* y, const double* g, const double* pb, double sa, double sb, int len)
{
    const ZELVec4 va = zelvec::splat(sa), vb = zelvec::splat(sb);
    for (int j = 0; j < len; j += 4)
        zelvec::store(y + j, zelvec::load(y + j) + va * zelvec::load(g + j) + vb * zelvec::load(pb + j));
}

void cascadeFilter(const double* a, const double* b, const double* in, double* out, int n)
{
    // Chunks of a multiple of 4 samples, at most kMaxChain; the samples after the last chunk
    // (fewer than 4 kChains when n is below kChains kMaxChain) run one by one from the state
    // the chunks end in.
    const int len = std::min(n / kChains / 4 * 4, kMaxChain);
    if (len < kStep)
    {
        cascadeRun(a, b, in, out, n);
        return;
    }
    thread_local std::unique_ptr<CASCADE_TABLES> cache;
    if (cache == nullptr)
        cache = std::make_unique<CASCADE_TABLES>();
    CASCADE_TABLES& t = *cache;
    if (! t.matches(a, b, len))
        t.build(a, b, len);

    double endA[kChains], endB[kChains];
    cascadeChunks(a, b, in, out, len, endA, endB);
    double startA = endA[0], startB = endB[0];
    for (int k = 1; k < kChains; ++k)
    {
        addStartResponse(out + (size_t) k * (size_t) len, t.g, t.pb, startA, startB, len);
        const double nextA = endA[k] + t.endAA * startA;
        const double nextB = endB[k] + t.endBA * startA + t.endBB * startB;
        startA = nextA;
        startB = nextB;
    }
    const int done = kChains * len;
    if (done < n)
        cascadeRun(a, b, in + done, out + done, n - done, startA, startB);
}

constexpr double kIdentity[3] = { 1.0, 0.0, 0.0 };
} // namespace

void IR_iirFilt(const TONMIRA_IIRFILTER* filter, const double* in, double* out, int n)
{
    // The second section passes its input through exactly (y = 1 x + 0, state 0).
    cascadeFilter(filter->coeffs[0], kIdentity, in, out, n);
}

void IR_iirFiltCascade(const TONMIRA_IIRFILTER* first, const TONMIRA_IIRFILTER* second, const double* in,
                       double* out, int n)
{
    cascadeFilter(first->coeffs[0], second->coeffs[0], in, out, n);
}

//==============================================================================
namespace
{
// The sum of x[i]^2 over n values, in eight running sums (two vectors of four) added at the end:
// a single running sum would wait on each addition before the next.
ZEL_MULTI_TARGET double sumOfSquares(const double* x, int n)
{
    ZELVec4 s0 = zelvec::splat(0.0), s1 = s0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const ZELVec4 a = zelvec::load(x + i), b = zelvec::load(x + i + 4);
        s0 = s0 + a * a;
        s1 = s1 + b * b;
    }
    const ZELVec4 s = s0 + s1;
    double energy = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i)
        energy += x[i] * x[i];
    return energy;
}
} // namespace

double ir_normalize(double* x, int n)
{
    if (x == nullptr)
        return 0.0;
    const double energy = sumOfSquares(x, n);
    if (energy == 0.0)
        return energy;
    const double scale = 1.0 / std::sqrt(energy);
    for (int i = 0; i < n; ++i)
        x[i] *= scale;
    return energy;
}

bool ir_min_phase(double* x, double amount, int n)
{
    return ir_min_phase_into(x, x, amount, n);
}

bool ir_min_phase_into(const double* in, double* x, double amount, int n)
{
    if (in == nullptr || x == nullptr || n != kN)
        return false;

    MinPhaseWork& w = minPhaseWork();
    // The packed transform straight from the samples: even samples real, odd imaginary.
    fft_double_interleaved(kHalf, in, w.binsRe, w.binsIm);

    // The smoothing uses only the magnitude of the minimum-phase spectrum, which is that of the
    // input's spectrum: it starts from the magnitude itself, and the cepstrum is built once, from
    // the smoothed magnitude.
    if (amount > 0.0)
    {
        // The half spectrum itself, as the smoothing runs along it.
        halfSpectrumMagnitude(w.binsRe, w.binsIm, w.re, w.im);
        ir_smooth(amount, n);
    }
    else
    {
        plainMinimumPhase(w);
        fft_double(kHalf, 0, w.packRe, w.packIm, w.binsRe, w.binsIm);
        fft_real_unpack(kHalf, w.binsRe, w.binsIm, 1.0 / kHalf, -1.0 / kHalf, x);
        return true;
    }

    fft_double(kHalf, 0, w.binsRe, w.binsIm, w.packRe, w.packIm);
    fft_real_unpack(kHalf, w.packRe, w.packIm, 1.0 / kHalf, -1.0 / kHalf, x);
    return true;
}

void ir_smooth(double amount, int n)
{
    if (n != kN)
        return;
    MinPhaseWork& w = minPhaseWork();
    double* re = w.re;
    double* im = w.im;
    double* f = w.forward;
    double* alpha = w.alpha;
    const int h = n / 2;

    if (w.alphaLength != n || w.alphaAmount != amount)
    {
        const double s = std::sqrt(amount / 10.0 * 0.9);
        const double c = 1.0 / std::pow(10.0, 3.0 * s);
        const double halfPlusOne = static_cast<double>(n) / 2.0 + 1.0;
        for (int k = 0; k <= h; ++k)
            alpha[k] = std::pow(2.7182818, -c * halfPlusOne / (k + 1));
        w.alphaAmount = amount;
        w.alphaLength = n;
    }

    double* mag = re;
    for (int k = 0; k <= h; ++k)
        mag[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);

    double y = mag[0];
    for (int k = 0; k <= h; ++k)
    {
        y = alpha[k] * y + (1.0 - alpha[k]) * mag[k];
        f[k] = y;
    }
    double z = 0.0;
    for (int k = h; k >= 0; --k)
    {
        z = alpha[k] * z + (1.0 - alpha[k]) * mag[k];
        f[k] = 0.5 * f[k] + 0.5 * z;
    }

    // Log magnitude of bins 0..h, its cepstrum folded over quefrencies 0..h, and the exponential
    // of that cepstrum's spectrum.
    for (int k = 0; k <= kHalf; ++k)
        re[k] = f[k] == 0.0 ? kMagnitudeFloor : f[k];
    logInPlace(re, kHalf + 1);
    double g1 = 0.0;
    logCosineTwist(re, w.packRe, g1);
    fft_double_interleaved(kHalf / 2, w.packRe, w.binsRe, w.binsIm);
    foldedCepstrumPacked(w.binsRe, w.binsIm, g1, w.packRe, w.packIm);
    fft_double(kHalf, 0, w.packRe, w.packIm, w.binsRe, w.binsIm);
    expPacked(w.binsRe, w.binsIm);
}

void ir_auto_trim(double* x, int n)
{
    if (x == nullptr || n < 1)
        return;
    n = std::min(n, kN);

    double peak = 0.0;
    int p = 0;
    for (int i = 0; i < n; ++i)
    {
        if (std::abs(x[i]) > peak)
        {
            peak = std::abs(x[i]);
            p = i;
        }
    }
    const double thr = 0.01 * peak;
    if (std::abs(x[0]) > thr)
        return;

    // Only samples before the first one above the threshold may start the trimmed IR.
    int onset = p;
    for (int i = 0; i < p; ++i)
    {
        if (std::abs(x[i]) > thr)
        {
            onset = i;
            break;
        }
    }

    int t = -1;
    double best = 0.0;
    for (int i = 0; i < onset; ++i)
    {
        const double gap = thr - std::abs(x[i]);
        if (t < 0 || gap < best)
        {
            best = gap;
            t = i;
        }
    }
    if (t <= 0)
        return;
    std::memmove(x, x + t, static_cast<size_t>(kN - t) * sizeof(double));
    std::fill(x + kN - t, x + kN, 0.0);
}

//==============================================================================
bool normalizeGraphData(int n, const double* in, float* out, float lo, float hi)
{
    float max = 0.0f, min = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto v = static_cast<float>(in[i]);
        if (v > max)
            max = v;
        if (v < min)
            min = v;
    }
    if (max == 0.0f && min == 0.0f)
    {
        std::fill(out, out + std::max(n, 0), 0.0f);
        return true;
    }
    const float top = 1.1f * std::max(std::abs(max), std::abs(min));
    const float bottom = -top;
    bool ok = true;
    for (int i = 0; i < n; ++i)
    {
        const auto v = static_cast<float>(in[i]);
        out[i] = (hi - lo) * (v - bottom) / (top - bottom) + lo;
        if (std::isnan(out[i]))
            ok = false;
    }
    return ok;
}

bool normalizeFrequencyGraphData(int n, const double* in, float* out, float lo, float hi)
{
    float max = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto v = static_cast<float>(in[i]);
        if (v > max)
            max = v;
    }
    if (max == 0.0f)
    {
        std::fill(out, out + std::max(n, 0), -1.0f);
        return true;
    }
    const float top = max + 6.0f;
    const float bottom = top - 40.0f;
    bool ok = true;
    for (int i = 0; i < n; ++i)
    {
        const auto v = static_cast<float>(in[i]);
        float y = (hi - lo) * (std::max(v, bottom) - bottom) / (top - bottom) + lo;
        if (std::isnan(v) || std::isnan(y))
        {
            y = std::numeric_limits<float>::quiet_NaN();
            ok = false;
        }
        out[i] = y;
    }
    return ok;
}

//==============================================================================
const double* IR_getFadeWindow()
{
    struct Window
    {
        double w[IR_FADE_LENGTH];
        Window()
        {
            for (int i = 0; i < IR_FADE_LENGTH; ++i)
                w[i] = 0.5 + 0.5 * std::cos(i * kPi / 64.0);
        }
    };
    static const Window window;
    return window.w;
}

void windowIrData(double* x, int n)
{
    if (x == nullptr)
        return;
    const int m = std::clamp(n, 0, IR_DSP_IMPORT_LENGTH);
    fadeAt(x, m);
    std::fill(x + m, x + kN, 0.0);
}

void windowIrData(const double* src, double* dst, int n)
{
    if (src == nullptr || dst == nullptr)
        return;
    const int count = std::clamp(n, 0, kN);
    std::copy(src, src + count, dst);
    windowIrData(dst, n);
}

bool refIrFFT(double* x, int n, double* re, double* im)
{
    if (x == nullptr || re == nullptr || im == nullptr)
        return false;
    std::fill(re, re + kN, 0.0);
    std::fill(im, im + kN, 0.0);
    if (n < kN)
        fadeAt(x, std::max(n, 0));
    return fft_double(kN, 0, x, nullptr, re, im);
}

//==============================================================================
const double* kaiser_window()
{
    static const KaiserTable table;
    return table.taps;
}
