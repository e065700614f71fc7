#include "TonmiraSeriesConvolver.h"

#include "FFT/fft_double.h"
#include "FFT/fft_real_bins.h"
#include "ZELMultiTarget.h"
#include "ZELVec4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kN = TonmiraSeriesConvolver::kLength;
constexpr double kPi = 3.14159265358979323846;

bool isSilent(const double* x)
{
    for (int i = 0; i < kN; ++i)
        if (x[i] != 0.0)
            return false;
    return true;
}
} // namespace

// Arrays in the arena, in the order handed out: 8 slot inputs, 8 staging inputs, 4 transform
// scratch, the half-bin rotation (2), 4 more transform scratch, 8 kept pair products, 4 level
// products, 8 slot spectra and 4 node spectra (4 arrays each).
constexpr int kArenaArrays = 8 + 8 + 4 + 2 + 4 + 8 + 4 + 4 * (8 + 4);

TonmiraSeriesConvolver::TonmiraSeriesConvolver() : arena(kArenaArrays, kN)
{
    // Arrays that one transform reads and writes together come next to each other, so that
    // they start in different cache sets. The arena has ZELFftArena::kSlots (32) starting
    // places; the half-bin rotation, which every twisted transform reads, sits where no input
    // or output of a twisted transform starts (slot inputs and staging 0-15, its own 20-21,
    // the twisted outputs in scratch 24-25, pair products 26-31 and 0-1, level products 2-5).
    for (auto& a : slotSpectrumInput)
        a = arena.take();
    for (auto& a : staging)
        a = arena.take();
    for (int k = 0; k < 4; ++k)
        fftScratch[k] = arena.take();
    halfBinRe = arena.take();
    halfBinIm = arena.take();
    for (int k = 4; k < 8; ++k)
        fftScratch[k] = arena.take();
    for (auto& a : pairMemoTime)
        a = arena.take();
    for (auto& a : levelTimes)
        a = arena.take();
    for (auto& sp : slotSpectra)
        sp = takeSpectrum();
    for (auto& sp : nodeSpectra)
        sp = takeSpectrum();

    // e^(i pi n / 16384), in the sign of the transform's forward direction (positive).
    for (int n = 0; n < kN; ++n)
    {
        halfBinRe[n] = std::cos(kPi * n / kN);
        halfBinIm[n] = std::sin(kPi * n / kN);
    }
}

TonmiraSeriesConvolver::SPECTRUM TonmiraSeriesConvolver::takeSpectrum()
{
    SPECTRUM sp;
    sp.evenRe = arena.take();
    sp.evenIm = arena.take();
    sp.oddRe = arena.take();
    sp.oddIm = arena.take();
    return sp;
}

void TonmiraSeriesConvolver::reset()
{
    for (auto& valid : slotSpectrumValid)
        valid = false;
    for (auto& g : slotGeneration)
        g = 0;
    for (auto& m : pairMemo)
        m = PAIR_MEMO();
    memoClock = 0;
}

void TonmiraSeriesConvolver::convolve(const double* const* inputs, const int* slots, int count, double* out)
{
    if (count <= 0 || out == nullptr)
        return;
    // A convolution with silence is silence. The transforms would leave their rounding
    // residue instead, which normalised to unit energy would pass for an IR.
    for (int k = 0; k < count; ++k)
        if (isSilent(inputs[k]))
        {
            std::fill(out, out + kN, 0.0);
            return;
        }
    if (count == 1)
    {
        if (inputs[0] != out)
            std::copy(inputs[0], inputs[0] + kN, out);
        return;
    }
    convolveTree(inputs, slots, std::min(count, (int) kMaxInputs), out);
}

// The series mix works on 32768-point spectra of real signals of 16384 samples, which is
// enough for one linear convolution of two of them. For a signal that is zero from 16384 on,
// the even bins of its 32768-point spectrum are the 16384-point transform of the signal and
// the odd bins the 16384-point transform of the signal times e^(i pi n / 16384), so no
// 32768-point transform is ever needed. Two real signals share each transform as its real and
// imaginary parts.
//
// A real signal's spectrum is Hermitian, so only half of it is kept: even bins E[k] = X[2k]
// for k = 0..8192 (E[16384 - k] is the conjugate of E[k]) and odd bins O[k] = X[2k + 1] for
// k = 0..8191 (O[16383 - k] is the conjugate of O[k]). "Mirror" below is that partner index:
// 16384 - k for the even bins, 16383 - k for the odd ones.

namespace
{
constexpr int kHalf = kN / 2;

// Bins kept of each half: 0..8192 even, 0..8191 odd.
constexpr int keptBins(int odd)
{
    return odd != 0 ? kHalf : kHalf + 1;
}

// The loops below run over bins k and their mirrors m - k four at a time: lanes k..k+3 read
// forwards, their mirrors m-k-3..m-k read backwards. The last bins, which do not fill a group,
// go through the same code one at a time (T = double).
#define SERIES_INLINE inline __attribute__((always_inline))
#define SERIES_INLINE_LAMBDA __attribute__((always_inline))

struct FOUR_LANES
{
    using T = ZELVec4;
    static SERIES_INLINE ZELVec4 at(const double* p, int k) { return zelvec::load(p + k); }
    static SERIES_INLINE ZELVec4 mirrorAt(const double* p, int m) { return zelvec::reverse(zelvec::load(p + m - 3)); }
    static SERIES_INLINE void put(double* p, int k, ZELVec4 v) { zelvec::store(p + k, v); }
    static SERIES_INLINE void putMirror(double* p, int m, ZELVec4 v) { zelvec::store(p + m - 3, zelvec::reverse(v)); }
    // Entries 2k.. and 2k+1.. of p, four of each.
    static SERIES_INLINE void atPairs(const double* p, int k, ZELVec4& even, ZELVec4& odd)
    {
        zelvec::deinterleave(zelvec::load(p + 2 * k), zelvec::load(p + 2 * k + 4), even, odd);
    }
    static SERIES_INLINE void putPairs(double* p, int k, ZELVec4 even, ZELVec4 odd)
    {
        ZELVec4 a, b;
        zelvec::interleave(even, odd, a, b);
        zelvec::store(p + 2 * k, a);
        zelvec::store(p + 2 * k + 4, b);
    }
};

struct ONE_LANE
{
    using T = double;
    static SERIES_INLINE double at(const double* p, int k) { return p[k]; }
    static SERIES_INLINE double mirrorAt(const double* p, int m) { return p[m]; }
    static SERIES_INLINE void put(double* p, int k, double v) { p[k] = v; }
    static SERIES_INLINE void putMirror(double* p, int m, double v) { p[m] = v; }
    static SERIES_INLINE void atPairs(const double* p, int k, double& even, double& odd)
    {
        even = p[2 * k];
        odd = p[2 * k + 1];
    }
    static SERIES_INLINE void putPairs(double* p, int k, double even, double odd)
    {
        p[2 * k] = even;
        p[2 * k + 1] = odd;
    }
};

// Runs body(k, lanes) over k = first..end-1, four at a time while a group fits; lanes is
// FOUR_LANES or ONE_LANE.
template <typename Body>
SERIES_INLINE void forBins(int first, int end, Body body)
{
    int k = first;
    for (; k + 4 <= end; k += 4)
        body(k, FOUR_LANES {});
    for (int r = 0; r < 3 && k < end; ++r, ++k)
        body(k, ONE_LANE {});
}

// From Z = A + iB (one half of the bins, full length), the kept bins of A and of B (b may be
// null): A = (Z[k] + conj Z[m]) / 2, B = (Z[k] - conj Z[m]) / 2i with m the mirror of k.
ZEL_MULTI_TARGET void separatePacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
                                     double* __restrict aRe, double* __restrict aIm, double* __restrict bRe,
                                     double* __restrict bIm)
{
    const int mirror = odd != 0 ? kN - 1 : kN;
    int k = 0;
    if (odd == 0)
    {
        // Bin 0 is its own mirror.
        aRe[0] = zRe[0];
        aIm[0] = 0.0;
        if (bRe != nullptr)
        {
            bRe[0] = zIm[0];
            bIm[0] = 0.0;
        }
        k = 1;
    }
    const int end = keptBins(odd);
    if (bRe == nullptr)
    {
        forBins(k, end, [&](int j, auto lanes) SERIES_INLINE_LAMBDA {
            using L = decltype(lanes);
            L::put(aRe, j, 0.5 * (L::at(zRe, j) + L::mirrorAt(zRe, mirror - j)));
            L::put(aIm, j, 0.5 * (L::at(zIm, j) - L::mirrorAt(zIm, mirror - j)));
        });
        return;
    }
    forBins(k, end, [&](int j, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        const auto r = L::at(zRe, j), i = L::at(zIm, j);
        const auto mr = L::mirrorAt(zRe, mirror - j), mi = L::mirrorAt(zIm, mirror - j);
        L::put(aRe, j, 0.5 * (r + mr));
        L::put(aIm, j, 0.5 * (i - mi));
        L::put(bRe, j, 0.5 * (i + mi));
        L::put(bIm, j, -0.5 * (r - mr));
    });
}

// The kept bins of A B from Z = A + iB (A, B real signals): with Zc[k] = conj Z[m],
// A B = (Z^2 - Zc^2) / 4i.
ZEL_MULTI_TARGET void productFromPacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
                                        double* __restrict pRe, double* __restrict pIm)
{
    const int mirror = odd != 0 ? kN - 1 : kN;
    const int end = keptBins(odd);
    int k = 0;
    if (odd == 0)
    {
        // Bin 0 is its own mirror: Z^2 - conj(Z)^2 = 4i zr zi.
        pRe[0] = zRe[0] * zIm[0];
        pIm[0] = 0.0;
        k = 1;
    }
    forBins(k, end, [&](int j, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        const auto zr = L::at(zRe, j), zi = L::at(zIm, j);
        const auto cr = L::mirrorAt(zRe, mirror - j), ci = -L::mirrorAt(zIm, mirror - j);
        const auto qr = (zr * zr - zi * zi) - (cr * cr - ci * ci);
        const auto qi = 2.0 * (zr * zi - cr * ci);
        L::put(pRe, j, 0.25 * qi);
        L::put(pIm, j, -0.25 * qr);
    });
}

// One group of conjugateSum: U = P Q (or P), V = R S (or R, or 0).
// (The lanes' own type, not one deduced from the arguments: a deduced vector type would lose
// the lanes' 8-byte alignment.)
template <bool HasQ, bool HasR, bool HasS, typename L, typename T = typename L::T>
inline __attribute__((always_inline)) void sumAt(int k, const double* __restrict pRe, const double* __restrict pIm,
                                                 const double* __restrict qRe, const double* __restrict qIm,
                                                 const double* __restrict rRe, const double* __restrict rIm,
                                                 const double* __restrict sRe, const double* __restrict sIm,
                                                 typename L::T& ur, typename L::T& ui, typename L::T& vr,
                                                 typename L::T& vi)
{
    const T pr = L::at(pRe, k), pi = L::at(pIm, k);
    ur = pr;
    ui = pi;
    if (HasQ)
    {
        const T qr = L::at(qRe, k), qi = L::at(qIm, k);
        ur = pr * qr - pi * qi;
        ui = pr * qi + pi * qr;
    }
    vr = T {};
    vi = T {};
    if (HasR)
    {
        const T rr = L::at(rRe, k), ri = L::at(rIm, k);
        vr = rr;
        vi = ri;
        if (HasS)
        {
            const T sr = L::at(sRe, k), si = L::at(sIm, k);
            vr = rr * sr - ri * si;
            vi = rr * si + ri * sr;
        }
    }
}

template <bool HasQ, bool HasR, bool HasS>
inline __attribute__((always_inline)) void conjugateSumImpl(int odd, const double* __restrict pRe,
                                                            const double* __restrict pIm, const double* __restrict qRe,
                                                            const double* __restrict qIm, const double* __restrict rRe,
                                                            const double* __restrict rIm, const double* __restrict sRe,
                                                            const double* __restrict sIm, double* __restrict yRe,
                                                            double* __restrict yIm)
{
    // The even half's bins 0 and 8192 are their own mirrors; the odd half has none.
    int first = 0;
    const int last = kHalf;
    if (odd == 0)
    {
        for (int k : { 0, kHalf })
        {
            double ur, ui, vr, vi;
            sumAt<HasQ, HasR, HasS, ONE_LANE>(k, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, ur, ui, vr, vi);
            yRe[k] = ur - vi;
            yIm[k] = -(ui + vr);
        }
        first = 1;
    }
    const int mirror = odd != 0 ? kN - 1 : kN;
    forBins(first, last, [&](int k, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        typename L::T ur, ui, vr, vi;
        sumAt<HasQ, HasR, HasS, L>(k, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, ur, ui, vr, vi);
        L::put(yRe, k, ur - vi);
        L::put(yIm, k, -(ui + vr));
        L::putMirror(yRe, mirror - k, ur + vi);
        L::putMirror(yIm, mirror - k, ui - vr);
    });
}

// The conjugate of Y = U + iV over one half of the bins (full length), U = P Q and V = R S
// from their kept bins (a null Q: U = P; a null R: V = 0; a null S: V = R). U and V are
// spectra of real signals, so bin m, the mirror of k, holds conj U[k] + i conj V[k].
// yRe := Re Y, yIm := -Im Y.
ZEL_MULTI_TARGET void conjugateSum(int odd, const double* pRe, const double* pIm, const double* qRe,
                                   const double* qIm, const double* rRe, const double* rIm, const double* sRe,
                                   const double* sIm, double* yRe, double* yIm)
{
    if (qRe != nullptr && rRe != nullptr && sRe != nullptr)
        conjugateSumImpl<true, true, true>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
    else if (qRe != nullptr && rRe == nullptr)
        conjugateSumImpl<true, false, false>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
    else if (qRe == nullptr && rRe != nullptr && sRe == nullptr)
        conjugateSumImpl<false, true, false>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
    else if (qRe == nullptr && rRe == nullptr)
        conjugateSumImpl<false, false, false>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
    else if (qRe != nullptr)
        conjugateSumImpl<true, true, false>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
    else
        conjugateSumImpl<false, true, true>(odd, pRe, pIm, qRe, qIm, rRe, rIm, sRe, sIm, yRe, yIm);
}

// out1[n] = scale (e[n] + w[n] o[n]) real part, out2 the same of the imaginary parts, negated
// (see inversePair).
ZEL_MULTI_TARGET void combineHalves(const double* __restrict eRe, const double* __restrict eIm,
                                    const double* __restrict oRe, const double* __restrict oIm,
                                    const double* __restrict wRe, const double* __restrict wIm, double scale,
                                    double* __restrict out1, double* __restrict out2)
{
    for (int n = 0; n < kN; ++n)
        out1[n] = scale * (eRe[n] + wRe[n] * oRe[n] - wIm[n] * oIm[n]);
    if (out2 != nullptr)
        for (int n = 0; n < kN; ++n)
            out2[n] = -scale * (eIm[n] + wRe[n] * oIm[n] + wIm[n] * oRe[n]);
}
// The conjugate of the packed 16384-point transform Z whose inverse gives the real signal y of
// the 32768-point spectrum X = P Q (a null Q: X = P) two samples at a time: z[j] = y[2j] +
// i y[2j + 1]. Bin k of Z pairs X[k] with X[16384 - k]: Z[k] = (X[k] + conj X[16384 - k]) / 2 +
// i W^-k (X[k] - conj X[16384 - k]) / 2 with W = e^(i pi / 16384) (wRe, wIm). X[2p] is the even
// half's bin p and X[2p + 1] the odd half's, so X[16384 - 2p] is even bin 8192 - p and
// X[16384 - 2p - 1] odd bin 8191 - p.
template <typename L, bool HasQ>
SERIES_INLINE void packedBinPair(int p, const double* __restrict aRe, const double* __restrict aIm,
                                 const double* __restrict bRe, const double* __restrict bIm, int mirror, typename L::T ck,
                                 typename L::T sk, typename L::T& zr, typename L::T& zi)
{
    using T = typename L::T;
    T xr = L::at(aRe, p), xi = L::at(aIm, p);
    T mr = L::mirrorAt(aRe, mirror - p), mi = L::mirrorAt(aIm, mirror - p);
    if (HasQ)
    {
        const T qr = L::at(bRe, p), qi = L::at(bIm, p);
        const T nr = L::mirrorAt(bRe, mirror - p), ni = L::mirrorAt(bIm, mirror - p);
        const T pr = xr * qr - xi * qi, pi = xr * qi + xi * qr;
        const T pmr = mr * nr - mi * ni, pmi = mr * ni + mi * nr;
        xr = pr;
        xi = pi;
        mr = pmr;
        mi = pmi;
    }
    const auto z = fftreal::separateBins<true>(xr, xi, mr, mi, ck, sk);
    zr = z.lr;
    zi = -z.li; // conjugated
}

template <bool HasQ>
SERIES_INLINE void packedFromHalvesImpl(const double* __restrict peRe, const double* __restrict peIm,
                                        const double* __restrict poRe, const double* __restrict poIm,
                                        const double* __restrict qeRe, const double* __restrict qeIm,
                                        const double* __restrict qoRe, const double* __restrict qoIm,
                                        const double* __restrict wRe, const double* __restrict wIm,
                                        double* __restrict zRe, double* __restrict zIm)
{
    // Even bins of Z (k = 2p) from the even half, odd bins (k = 2p + 1) from the odd half.
    forBins(0, kHalf, [&](int p, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        using T = typename L::T;
        T ce, se, co, so;
        L::atPairs(wRe, p, ce, co);
        L::atPairs(wIm, p, se, so);
        T er, ei, orr, oi;
        packedBinPair<L, HasQ>(p, peRe, peIm, qeRe, qeIm, kHalf, ce, se, er, ei);
        packedBinPair<L, HasQ>(p, poRe, poIm, qoRe, qoIm, kHalf - 1, co, so, orr, oi);
        L::putPairs(zRe, p, er, orr);
        L::putPairs(zIm, p, ei, oi);
    });
}

ZEL_MULTI_TARGET void packedFromHalves(const double* peRe, const double* peIm, const double* poRe, const double* poIm,
                                       const double* qeRe, const double* qeIm, const double* qoRe, const double* qoIm,
                                       const double* wRe, const double* wIm, double* zRe, double* zIm)
{
    if (qeRe != nullptr)
        packedFromHalvesImpl<true>(peRe, peIm, poRe, poIm, qeRe, qeIm, qoRe, qoIm, wRe, wIm, zRe, zIm);
    else
        packedFromHalvesImpl<false>(peRe, peIm, poRe, poIm, qeRe, qeIm, qoRe, qoIm, wRe, wIm, zRe, zIm);
}
} // namespace

// Spectra of a and b (b may be null: zeros) into toA and toB.
void TonmiraSeriesConvolver::forwardPair(const double* a, const double* b, const SPECTRUM& toA, const SPECTRUM* toB)
{
    // Out of place: the transform's own reordering is cheaper than an in-place one. The odd
    // bins are the transform of the input times e^(i pi n / 16384), the product taken as the
    // transform reads its input.
    double* eRe = fftScratch[4];
    double* eIm = fftScratch[5];
    double* oRe = fftScratch[6];
    double* oIm = fftScratch[7];
    fft_double(kN, 0, a, b, eRe, eIm);
    fft_double_twisted(kN, a, b, halfBinRe, halfBinIm, oRe, oIm);

    separatePacked(eRe, eIm, 0, toA.evenRe, toA.evenIm, toB != nullptr ? toB->evenRe : nullptr,
                   toB != nullptr ? toB->evenIm : nullptr);
    separatePacked(oRe, oIm, 1, toA.oddRe, toA.oddIm, toB != nullptr ? toB->oddRe : nullptr,
                   toB != nullptr ? toB->oddIm : nullptr);
}

// The first 16384 samples of the linear convolutions whose spectra are p1 q1 and p2 q2 (a null
// q: p is the product itself; a null p2: one convolution only), by one transform pair of
// Y = P1 Q1 + i P2 Q2. The inverse runs as the forward transform of conj Y, conjugated back
// and scaled in the last pass.
void TonmiraSeriesConvolver::inversePair(const SPECTRUM& p1, const SPECTRUM* q1, const SPECTRUM* p2,
                                         const SPECTRUM* q2, double* out1, double* out2)
{
    if (p2 == nullptr)
    {
        // One convolution: one transform of its signal packed two samples at a time.
        packedFromHalves(p1.evenRe, p1.evenIm, p1.oddRe, p1.oddIm, q1 != nullptr ? q1->evenRe : nullptr,
                         q1 != nullptr ? q1->evenIm : nullptr, q1 != nullptr ? q1->oddRe : nullptr,
                         q1 != nullptr ? q1->oddIm : nullptr, halfBinRe, halfBinIm, fftScratch[0], fftScratch[1]);
        fft_double(kN, 0, fftScratch[0], fftScratch[1], fftScratch[4], fftScratch[5]);
        // The first 16384 samples of the convolution.
        fft_real_unpack(kHalf, fftScratch[4], fftScratch[5], 1.0 / kN, -1.0 / kN, out1);
        return;
    }
    conjugateSum(0, p1.evenRe, p1.evenIm, q1 != nullptr ? q1->evenRe : nullptr, q1 != nullptr ? q1->evenIm : nullptr,
                 p2 != nullptr ? p2->evenRe : nullptr, p2 != nullptr ? p2->evenIm : nullptr,
                 q2 != nullptr ? q2->evenRe : nullptr, q2 != nullptr ? q2->evenIm : nullptr, fftScratch[0],
                 fftScratch[1]);
    conjugateSum(1, p1.oddRe, p1.oddIm, q1 != nullptr ? q1->oddRe : nullptr, q1 != nullptr ? q1->oddIm : nullptr,
                 p2 != nullptr ? p2->oddRe : nullptr, p2 != nullptr ? p2->oddIm : nullptr,
                 q2 != nullptr ? q2->oddRe : nullptr, q2 != nullptr ? q2->oddIm : nullptr, fftScratch[2],
                 fftScratch[3]);
    fft_double(kN, 0, fftScratch[0], fftScratch[1], fftScratch[4], fftScratch[5]);
    fft_double(kN, 0, fftScratch[2], fftScratch[3], fftScratch[6], fftScratch[7]);

    // With e = conj(E) / 16384 and o = conj(O) / 16384 the inverses of the even and odd
    // bins: y[n] = (e[n] + e^(-i pi n / 16384) o[n]) / 2 for n < 16384.
    combineHalves(fftScratch[4], fftScratch[5], fftScratch[6], fftScratch[7], halfBinRe, halfBinIm, 0.5 / kN, out1,
                  p2 != nullptr ? out2 : nullptr);
}

// The spectrum of a * b (a and b real, 16384 samples) straight from the transform of a + i b.
void TonmiraSeriesConvolver::forwardProduct(const double* a, const double* b, const SPECTRUM& product)
{
    fft_double(kN, 0, a, b, fftScratch[4], fftScratch[5]);
    fft_double_twisted(kN, a, b, halfBinRe, halfBinIm, fftScratch[6], fftScratch[7]);
    productFromPacked(fftScratch[4], fftScratch[5], 0, product.evenRe, product.evenIm);
    productFromPacked(fftScratch[6], fftScratch[7], 1, product.oddRe, product.oddIm);
}

// Convolves the inputs into out, keeping the first 16384 samples. Later samples of a
// convolution never feed its earlier ones, so cutting each partial product to 16384 samples
// gives exactly the first 16384 samples of the whole chain; the partial products pair up as
// a tree. Each slot's spectrum is kept until its IR changes, so a mixer change transforms no
// slot again.
void TonmiraSeriesConvolver::convolveTree(const double* const* inputs, const int* slots, int slotsCount, double* out)
{
    int count = slotsCount;
    auto slotInput = [&](int slot) { return slotSpectrumInput[slot]; };
    // The products of the later levels. A level reads all its inputs before it writes, and
    // an input it passes on unpaired lies past the products it writes.
    auto levelTime = [&](int j) { return levelTimes[j]; };

    // Spectra of the slots whose IR changed, two per transform pair.
    int stale[kMaxInputs] = {};
    int staleCount = 0;
    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[k];
        const double* w = inputs[k];
        // Bitwise: the same bits give the same spectrum.
        if (slotSpectrumValid[slot] && std::memcmp(w, slotInput(slot), sizeof(double) * (size_t) kN) == 0)
            continue;
        // A staging array changes places with the kept one; any other input is copied.
        if (w == staging[k])
            std::swap(staging[k], slotSpectrumInput[slot]);
        else
            std::copy(w, w + kN, slotInput(slot));
        stale[staleCount++] = slot;
    }
    for (int i = 0; i < staleCount; i += 2)
    {
        const bool two = i + 1 < staleCount;
        forwardPair(slotInput(stale[i]), two ? slotInput(stale[i + 1]) : nullptr, slotSpectra[stale[i]],
                    two ? &slotSpectra[stale[i + 1]] : nullptr);
        slotSpectrumValid[stale[i]] = true;
        ++slotGeneration[stale[i]];
        if (two)
        {
            slotSpectrumValid[stale[i + 1]] = true;
            ++slotGeneration[stale[i + 1]];
        }
    }

    // First level: the products of neighbouring slots, from their kept spectra, back to
    // 16384 samples two per transform pair. A product of two slots whose spectra have not
    // changed since it was made is kept too. An unpaired slot passes as its IR.
    const double* times[kMaxInputs] = {};
    const int products = count / 2;
    bool entryTaken[kPairMemoEntries] = {};
    int missed[kMaxInputs / 2] = {}, missedEntry[kMaxInputs / 2] = {};
    int misses = 0;
    for (int j = 0; j < products; ++j)
    {
        const int a = slots[2 * j], b = slots[2 * j + 1];
        int hit = -1;
        for (int e = 0; e < kPairMemoEntries && hit < 0; ++e)
            if (pairMemo[e].slotA == a && pairMemo[e].slotB == b && pairMemo[e].generationA == slotGeneration[a]
                && pairMemo[e].generationB == slotGeneration[b])
                hit = e;
        if (hit >= 0)
        {
            entryTaken[hit] = true;
            times[j] = pairMemoTime[hit];
        }
        else
        {
            missed[misses++] = j;
        }
    }
    // Missed products go to entries no product of this pass uses, oldest first.
    for (int i = 0; i < misses; ++i)
    {
        int entry = -1;
        for (int e = 0; e < kPairMemoEntries; ++e)
            if (!entryTaken[e] && (entry < 0 || pairMemo[e].lastUse < pairMemo[entry].lastUse))
                entry = e;
        entryTaken[entry] = true;
        missedEntry[i] = entry;
        const int j = missed[i];
        pairMemo[entry] = { slots[2 * j], slots[2 * j + 1], slotGeneration[slots[2 * j]],
                            slotGeneration[slots[2 * j + 1]], 0 };
        times[j] = pairMemoTime[entry];
    }
    for (int i = 0; i < misses; i += 2)
    {
        const bool two = i + 1 < misses;
        const int j1 = missed[i], j2 = two ? missed[i + 1] : 0;
        inversePair(slotSpectra[slots[2 * j1]], &slotSpectra[slots[2 * j1 + 1]],
                    two ? &slotSpectra[slots[2 * j2]] : nullptr, two ? &slotSpectra[slots[2 * j2 + 1]] : nullptr,
                    pairMemoTime[missedEntry[i]], two ? pairMemoTime[missedEntry[i + 1]] : nullptr);
    }
    ++memoClock;
    for (int e = 0; e < kPairMemoEntries; ++e)
        if (entryTaken[e])
            pairMemo[e].lastUse = memoClock;
    count = products;
    if ((slotsCount & 1) != 0)
        times[count++] = slotInput(slots[slotsCount - 1]);

    // Further levels: each pair's product spectrum from one transform pair, then back to
    // 16384 samples two per transform pair.
    while (count > 1)
    {
        const int levelProducts = count / 2;
        for (int j = 0; j < levelProducts; ++j)
            forwardProduct(times[2 * j], times[2 * j + 1], nodeSpectra[j]);
        const double* passed = (count & 1) != 0 ? times[count - 1] : nullptr;
        // The last product of all goes straight to out.
        const bool last = levelProducts == 1 && passed == nullptr;
        for (int j = 0; j < levelProducts; j += 2)
        {
            const bool two = j + 1 < levelProducts;
            inversePair(nodeSpectra[j], nullptr, two ? &nodeSpectra[j + 1] : nullptr, nullptr,
                        last ? out : levelTime(j), two ? levelTime(j + 1) : nullptr);
        }
        for (int j = 0; j < levelProducts; ++j)
            times[j] = last ? out : levelTime(j);
        count = levelProducts;
        if (passed != nullptr)
            times[count++] = passed;
    }
    if (times[0] != out)
        std::copy(times[0], times[0] + kN, out);
}
