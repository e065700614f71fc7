#pragma once

// The separating step of the real-input transforms (fft_real.h), for code that works on the
// packed half-size transform itself and fuses its own bin-by-bin work into the step.
//
// With n = 2m real samples x packed as z[j] = x[2j] + i x[2j + 1] and Z the m-point
// fft_double of z, the bins X[k] of the n-point transform pair up: (X[k], X[m - k]) follow
// from (Z[k], Z[m - k]) and back, with W^k = e^(+2 pi i k / n). A pointwise map of the half
// spectrum that keeps it the spectrum of a real signal (the same map on every bin, real on real
// bins) can therefore run straight on Z: separate a pair, map both bins, join them again. The
// result is the packed transform of the mapped signal, ready for the next half-size transform,
// with no pass of its own for separating, mapping and joining.
//
// Everything here is inline so that it builds for the instruction set of the calling function
// (ZEL_MULTI_TARGET); the bin maps are functors with an always-inlined operator() on four lanes.

#include "ZELVec4.h"

struct FFT_REAL_TWIDDLES
{
    // cos and sin of 2 pi k / 16384 for k = 0..4096; a size n below 16384 takes every
    // (16384 / n)-th entry.
    static constexpr unsigned kSize = 16384;
    static constexpr unsigned kLength = kSize / 4 + 1;
    double c[kLength], s[kLength];
};

/** The table, built once per process on first use (thread-safe). */
const FFT_REAL_TWIDDLES& fft_real_twiddles();

/** The samples of a packed signal: out[2j] := reScale re[j], out[2j + 1] := imScale im[j] for
    j < m. With reScale = 1/M and imScale = -1/M, M the transform's size, it reads the signal
    from the forward transform of a conjugate packed transform (the inverse transform as a
    forward one). */
void fft_real_unpack(unsigned m, const double* re, const double* im, double reScale, double imScale, double* out);

namespace fftreal
{
template <typename T>
struct BIN_PAIR
{
    T lr, li, hr, hi;
};

// (Z[k], Z[m - k]) -> (X[k], X[m - k]) when Inverse is false, and back when it is true; the way
// back carries a factor 1/2, so that the m-point inverse transform after it (1/m) scales the
// whole inverse by 1/n. (ck, sk) is W^k.
template <bool Inverse, typename T>
inline __attribute__((always_inline)) BIN_PAIR<T> separateBins(T lr, T li, T hr, T hi, T ck, T sk)
{
    if (! Inverse)
    {
        const T er = 0.5 * (lr + hr), ei = 0.5 * (li - hi);
        const T orr = 0.5 * (li + hi), oi = 0.5 * (hr - lr);
        const T tr = ck * orr - sk * oi, ti = ck * oi + sk * orr;
        return { er + tr, ei + ti, er - tr, ti - ei };
    }
    const T er = 0.5 * (lr + hr), ei = 0.5 * (li - hi);
    const T dr = lr - hr, di = li + hi;
    const T orr = 0.5 * (dr * ck + di * sk), oi = 0.5 * (di * ck - dr * sk);
    return { er - oi, ei + orr, er + oi, orr - ei };
}

// Maps the half spectrum of the real signal whose packed m-point transform is (re, im), m = 8192
// (n = 16384), and leaves in (re, im) the conjugate of the packed transform the inverse
// real-input transform of the mapped spectrum would take: running the forward fft_double over
// it and conjugating the result gives m times the packed mapped signal (the inverse transform
// as a forward one; the caller conjugates and scales by 1/m as it reads the result).
//
// op(re, im, group) maps four bins in place (ZELVec4 references); it must map a real bin to a
// real bin. group counts the groups of four bins in the order they are visited, which is the
// same on every call.

template <typename Op>
inline __attribute__((always_inline)) void mapPacked16384(double* re, double* im, Op op)
{
    constexpr unsigned m = 8192, h = m / 2;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();

    // Bins 0 and m (from Z[0]) and m/2 (Z[m/2] itself), mapped together in one group.
    {
        const double z0r = re[0], z0i = im[0];
        ZELVec4 xr { z0r + z0i, z0r - z0i, re[h], 1.0 };
        ZELVec4 xi { 0.0, 0.0, im[h], 0.0 };
        op(xr, xi, 0u);
        re[0] = 0.5 * (xr[0] + xr[1]);
        im[0] = -(0.5 * (xr[0] - xr[1]));
        re[h] = xr[2];
        im[h] = -xi[2];
    }

    // Pairs (k, m - k) for 0 < k < m/2, four at a time; the last three pairs through a group
    // padded with bins that repeat the group's first.
    unsigned group = 1;
    for (unsigned k = 1; k < h; k += 4, group += 2)
    {
        const unsigned count = k + 4 <= h ? 4 : h - k;
        ZELVec4 lr, li, hr, hi, ck, sk;
        if (count == 4)
        {
            const unsigned j = m - k - 3; // bins m - k - 3 .. m - k
            lr = zelvec::load(re + k);
            li = zelvec::load(im + k);
            hr = zelvec::reverse(zelvec::load(re + j));
            hi = zelvec::reverse(zelvec::load(im + j));
            ck = zelvec::load(t.c + k);
            sk = zelvec::load(t.s + k);
        }
        else
        {
            // Lane by lane: each vector is whole before its lanes are set.
            lr = li = hr = hi = ck = sk = zelvec::splat(0.0);
            for (unsigned l = 0; l < 4; ++l)
            {
                const unsigned q = k + (l < count ? l : 0);
                lr[l] = re[q];
                li[l] = im[q];
                hr[l] = re[m - q];
                hi[l] = im[m - q];
                ck[l] = t.c[q];
                sk[l] = t.s[q];
            }
        }
        auto x = separateBins<false>(lr, li, hr, hi, ck, sk);
        op(x.lr, x.li, group);
        op(x.hr, x.hi, group + 1);
        const auto z = separateBins<true>(x.lr, x.li, x.hr, x.hi, ck, sk);
        if (count == 4)
        {
            const unsigned j = m - k - 3;
            zelvec::store(re + k, z.lr);
            zelvec::store(im + k, -z.li);
            zelvec::store(re + j, zelvec::reverse(z.hr));
            zelvec::store(im + j, -zelvec::reverse(z.hi));
        }
        else
        {
            for (unsigned l = 0; l < count; ++l)
            {
                re[k + l] = z.lr[l];
                im[k + l] = -z.li[l];
                re[m - k - l] = z.hr[l];
                im[m - k - l] = -z.hi[l];
            }
        }
    }
}

} // namespace fftreal
