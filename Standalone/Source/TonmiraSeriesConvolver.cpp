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

// The arena hands out arrays at 32 starting places in turn (ZELFftArena::kSlots); an array's
// place is its index modulo 32. Places 0-15 hold the arrays the forward transforms read (slot
// inputs and staging, kept pair products, level products) and the scratch of the inverse
// transforms; places 16-31 the half-bin rotation (which only the join of a single inverse
// reads: the transforms take it from small tables of their own) and the packs the forward
// transforms write. A forward transform reads its inputs and writes a pack's half, at
// different places. Two arrays of the second round and sixteen of the third, at places below
// 16, are left unused.
constexpr int kArenaArrays = 92;

TonmiraSeriesConvolver::TonmiraSeriesConvolver() : arena(kArenaArrays, kN)
{
    // Places 0-31.
    for (auto& a : slotSpectrumInput)
        a = arena.take();
    for (auto& a : staging)
        a = arena.take();
    halfBinRe = arena.take();
    halfBinIm = arena.take();
    for (int p = 0; p < 3; ++p)
        packs[p] = takePack();
    fftScratch[0] = arena.take();
    fftScratch[1] = arena.take();
    // Places 0-31 again.
    for (auto& a : pairMemoTime)
        a = arena.take();
    for (auto& a : levelTimes)
        a = arena.take();
    for (int k = 2; k < 6; ++k)
        fftScratch[k] = arena.take();
    arena.take();
    arena.take();
    for (int p = 3; p < 7; ++p)
        packs[p] = takePack();
    // Places 16-31 of the third round.
    for (int k = 0; k < 16; ++k)
        arena.take();
    packs[7] = takePack();
    for (auto& pack : nodePacks)
        pack = takePack();

    // e^(i pi n / 16384), in the sign of the transform's forward direction (positive).
    for (int n = 0; n < kN; ++n)
    {
        halfBinRe[n] = std::cos(kPi * n / kN);
        halfBinIm[n] = std::sin(kPi * n / kN);
    }
}

TonmiraSeriesConvolver::PACK TonmiraSeriesConvolver::takePack()
{
    PACK pack;
    pack.eRe = arena.take();
    pack.eIm = arena.take();
    pack.oRe = arena.take();
    pack.oIm = arena.take();
    return pack;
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
// 32768-point transform is ever needed. Two real signals a and b share each transform as its
// real and imaginary parts, and the transforms are kept as they come (a pack): with Z the
// transform of a + i b and Zc[k] = conj Z[m], m the mirror of k, the spectra of a and b are
// A = (Z + Zc) / 2 and B = (Z - Zc) / 2i, bin by bin, so the passes that need A, B or A B
// take them straight from Z.
//
// A real signal's spectrum is Hermitian: of its even bins E[k] = X[2k], E[16384 - k] is the
// conjugate of E[k], and of its odd bins O[k] = X[2k + 1], O[16383 - k] is that of O[k].
// "Mirror" below is that partner index: 16384 - k (0 for bin 0) for the even bins, 16383 - k
// for the odd ones.

namespace
{
constexpr int kHalf = kN / 2;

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
    // Lane l's even value to entry e - 2l and its odd value to entry e - 2l - 1.
    static SERIES_INLINE void putPairsMirror(double* p, int e, ZELVec4 even, ZELVec4 odd)
    {
        ZELVec4 a, b;
        zelvec::interleave(even, odd, a, b);
        zelvec::store(p + e - 7, zelvec::reverse(b));
        zelvec::store(p + e - 3, zelvec::reverse(a));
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
    static SERIES_INLINE void putPairsMirror(double* p, int e, double even, double odd)
    {
        p[e] = even;
        p[e - 1] = odd;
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

// One signal of a pack over one half of the bins: the real part (x = Re Z, y = Im Z, s = 1/2)
// or the imaginary part (x = Im Z, y = Re Z, s = -1/2). Its bin k is
// ((x[k] + x[m]) / 2, s (y[k] - y[m])) with m the mirror of k.
struct HALF_FACTOR
{
    const double* x;
    const double* y;
    double s;
};

// Whether f and g are the two signals of one pack; then f is made its real part.
bool onePack(HALF_FACTOR& f, HALF_FACTOR& g)
{
    if (f.x != g.y || f.y != g.x)
        return false;
    if (f.s < 0.0)
        std::swap(f, g);
    return true;
}

// The product of two signals' bins own (lanes forwards, or backwards when Backward) whose
// mirrors are partner (read the other way). When OnePack, f is the real part and g the
// imaginary part of one pack Z, and the product is (Z^2 - Zc^2) / 4i.
template <typename L, bool Backward, bool OnePack>
SERIES_INLINE void productAt(const HALF_FACTOR& f, const HALF_FACTOR& g, int own, int partner, typename L::T& pr,
                             typename L::T& pi)
{
    using T = typename L::T;
    const auto atOwn = [&](const double* x) SERIES_INLINE_LAMBDA {
        return Backward ? L::mirrorAt(x, own) : L::at(x, own);
    };
    const auto atPartner = [&](const double* x) SERIES_INLINE_LAMBDA {
        return Backward ? L::at(x, partner) : L::mirrorAt(x, partner);
    };
    if (OnePack)
    {
        const T zr = atOwn(f.x), zi = atOwn(f.y);
        const T cr = atPartner(f.x), ci = -atPartner(f.y);
        const T qr = (zr * zr - zi * zi) - (cr * cr - ci * ci);
        const T qi = 2.0 * (zr * zi - cr * ci);
        pr = 0.25 * qi;
        pi = -0.25 * qr;
        return;
    }
    const auto bin = [&](const HALF_FACTOR& h, T& re, T& im) SERIES_INLINE_LAMBDA {
        re = 0.5 * (atOwn(h.x) + atPartner(h.x));
        im = h.s * (atOwn(h.y) - atPartner(h.y));
    };
    T ar, ai, br, bi;
    bin(f, ar, ai);
    bin(g, br, bi);
    pr = ar * br - ai * bi;
    pi = ar * bi + ai * br;
}

template <bool OnePackU, bool OnePackV>
SERIES_INLINE void conjugateSumImpl(int odd, const HALF_FACTOR& p, const HALF_FACTOR& q, const HALF_FACTOR& r,
                                    const HALF_FACTOR& s, double* __restrict yRe, double* __restrict yIm)
{
    // The even half's bins 0 and 8192 are their own mirrors; the odd half has none.
    int first = 0;
    if (odd == 0)
    {
        for (int k : { 0, kHalf })
        {
            double ur, ui, vr, vi;
            productAt<ONE_LANE, false, OnePackU>(p, q, k, k, ur, ui);
            productAt<ONE_LANE, false, OnePackV>(r, s, k, k, vr, vi);
            yRe[k] = ur - vi;
            yIm[k] = -(ui + vr);
        }
        first = 1;
    }
    const int mirror = odd != 0 ? kN - 1 : kN;
    forBins(first, kHalf, [&](int k, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        typename L::T ur, ui, vr, vi;
        productAt<L, false, OnePackU>(p, q, k, mirror - k, ur, ui);
        productAt<L, false, OnePackV>(r, s, k, mirror - k, vr, vi);
        L::put(yRe, k, ur - vi);
        L::put(yIm, k, -(ui + vr));
        L::putMirror(yRe, mirror - k, ur + vi);
        L::putMirror(yIm, mirror - k, ui - vr);
    });
}

// The conjugate of Y = U + iV over one half of the bins (full length), U = P Q and V = R S.
// U and V are spectra of real signals, so bin m, the mirror of k, holds conj U[k] +
// i conj V[k]. yRe := Re Y, yIm := -Im Y.
ZEL_MULTI_TARGET void conjugateSum(int odd, HALF_FACTOR p, HALF_FACTOR q, HALF_FACTOR r, HALF_FACTOR s, double* yRe,
                                   double* yIm)
{
    const bool u = onePack(p, q), v = onePack(r, s);
    if (u && v)
        conjugateSumImpl<true, true>(odd, p, q, r, s, yRe, yIm);
    else if (u)
        conjugateSumImpl<true, false>(odd, p, q, r, s, yRe, yIm);
    else if (v)
        conjugateSumImpl<false, true>(odd, p, q, r, s, yRe, yIm);
    else
        conjugateSumImpl<false, false>(odd, p, q, r, s, yRe, yIm);
}

// The conjugate of the packed 16384-point transform Z whose inverse gives the real signal y of
// the 32768-point spectrum X = P Q two samples at a time: z[j] = y[2j] + i y[2j + 1]. Bin k of
// Z pairs X[k] with X[16384 - k]: Z[k] = (X[k] + conj X[16384 - k]) / 2 + i W^-k (X[k] -
// conj X[16384 - k]) / 2 with W = e^(i pi / 16384) (wRe, wIm), and bin 16384 - k follows from
// the same two. X[2p] is the even half's bin p and X[2p + 1] the odd half's, so X[16384 - 2p]
// is even bin 8192 - p and X[16384 - 2p - 1] odd bin 8191 - p. (zr, zi) is bin k of Z, (hr, hi)
// bin 16384 - k.
template <typename L, bool OnePack>
SERIES_INLINE void packedBinPair(const HALF_FACTOR& p, const HALF_FACTOR& q, int bin, int binMirror, int partner,
                                 int partnerMirror, typename L::T ck, typename L::T sk, typename L::T& zr,
                                 typename L::T& zi, typename L::T& hr, typename L::T& hi)
{
    typename L::T xr, xi, mr, mi;
    productAt<L, false, OnePack>(p, q, bin, binMirror, xr, xi);
    productAt<L, true, OnePack>(p, q, partner, partnerMirror, mr, mi);
    const auto z = fftreal::separateBins<true>(xr, xi, mr, mi, ck, sk);
    // Conjugated.
    zr = z.lr;
    zi = -z.li;
    hr = z.hr;
    hi = -z.hi;
}

template <bool OnePack>
SERIES_INLINE void packedFromHalvesImpl(const HALF_FACTOR& pe, const HALF_FACTOR& qe, const HALF_FACTOR& po,
                                        const HALF_FACTOR& qo, const double* __restrict wRe,
                                        const double* __restrict wIm, double* __restrict zRe, double* __restrict zIm)
{
    // Even bins of Z (k = 2p) from the even half, odd bins (k = 2p + 1) from the odd half; bins
    // 2p and 2p + 1 with 16384 - 2p and 16383 - 2p, for p up to 4096. The even half's bins 0
    // and 8192 are their own mirrors, and bin 0 of Z its own partner.
    {
        double er, ei, orr, oi, hr, hi;
        packedBinPair<ONE_LANE, OnePack>(pe, qe, 0, 0, kHalf, kHalf, wRe[0], wIm[0], er, ei, hr, hi);
        packedBinPair<ONE_LANE, OnePack>(po, qo, 0, kN - 1, kHalf - 1, kHalf, wRe[1], wIm[1], orr, oi, hr, hi);
        ONE_LANE::putPairs(zRe, 0, er, orr);
        ONE_LANE::putPairs(zIm, 0, ei, oi);
        zRe[kN - 1] = hr;
        zIm[kN - 1] = hi;
    }
    forBins(1, kHalf / 2, [&](int p, auto lanes) SERIES_INLINE_LAMBDA {
        using L = decltype(lanes);
        using T = typename L::T;
        T ce, se, co, so;
        L::atPairs(wRe, p, ce, co);
        L::atPairs(wIm, p, se, so);
        T er, ei, orr, oi, her, hei, hor, hoi;
        packedBinPair<L, OnePack>(pe, qe, p, kN - p, kHalf - p, kHalf + p, ce, se, er, ei, her, hei);
        packedBinPair<L, OnePack>(po, qo, p, kN - 1 - p, kHalf - 1 - p, kHalf + p, co, so, orr, oi, hor, hoi);
        L::putPairs(zRe, p, er, orr);
        L::putPairs(zIm, p, ei, oi);
        L::putPairsMirror(zRe, kN - 2 * p, her, hor);
        L::putPairsMirror(zIm, kN - 2 * p, hei, hoi);
    });
    {
        // Bin 8192 of Z, from even bin 4096 and its mirror.
        const int p = kHalf / 2;
        double er, ei, hr, hi;
        packedBinPair<ONE_LANE, OnePack>(pe, qe, p, kN - p, kHalf - p, kHalf + p, wRe[2 * p], wIm[2 * p], er, ei, hr,
                                         hi);
        zRe[2 * p] = er;
        zIm[2 * p] = ei;
    }
}

// pe, qe: P and Q over the even half; po, qo over the odd half.
ZEL_MULTI_TARGET void packedFromHalves(HALF_FACTOR pe, HALF_FACTOR qe, HALF_FACTOR po, HALF_FACTOR qo,
                                       const double* wRe, const double* wIm, double* zRe, double* zIm)
{
    if (onePack(pe, qe))
    {
        onePack(po, qo);
        packedFromHalvesImpl<true>(pe, qe, po, qo, wRe, wIm, zRe, zIm);
    }
    else
    {
        packedFromHalvesImpl<false>(pe, qe, po, qo, wRe, wIm, zRe, zIm);
    }
}
} // namespace

// The transforms of a + i b (b may be null: zeros) into the pack.
void TonmiraSeriesConvolver::forwardPair(const double* a, const double* b, const PACK& to)
{
    // Out of place: the transform's own reordering is cheaper than an in-place one. The odd
    // bins are the transform of the input times e^(i pi n / 16384), the product taken as the
    // transform reads its input, the rotation from the transform's small tables.
    fft_double(kN, 0, a, b, to.eRe, to.eIm);
    fft_double_half_bin_twisted(kN, a, b, to.oRe, to.oIm);
}

namespace
{
HALF_FACTOR halfOf(const double* re, const double* im, int part)
{
    return part == 0 ? HALF_FACTOR { re, im, 0.5 } : HALF_FACTOR { im, re, -0.5 };
}
} // namespace

// The first 16384 samples of the linear convolutions whose spectra are u[0] u[1] and v[0] v[1]
// (a null v: one convolution only), by one transform pair of Y = U + iV. The inverse runs as
// the forward transform of conj Y, conjugated back and scaled in the last pass.
void TonmiraSeriesConvolver::inversePair(const FACTOR* u, const FACTOR* v, double* out1, double* out2)
{
    const auto even = [](const FACTOR& f) { return halfOf(f.pack->eRe, f.pack->eIm, f.part); };
    const auto odd = [](const FACTOR& f) { return halfOf(f.pack->oRe, f.pack->oIm, f.part); };
    if (v == nullptr)
    {
        // One convolution: one transform of its signal packed two samples at a time.
        packedFromHalves(even(u[0]), even(u[1]), odd(u[0]), odd(u[1]), halfBinRe, halfBinIm, fftScratch[0],
                         fftScratch[1]);
        fft_double(kN, 0, fftScratch[0], fftScratch[1], fftScratch[2], fftScratch[3]);
        // The first 16384 samples of the convolution.
        fft_real_unpack(kHalf, fftScratch[2], fftScratch[3], 1.0 / kN, -1.0 / kN, out1);
        return;
    }
    // Each half through the same input arrays, which stay in cache.
    conjugateSum(0, even(u[0]), even(u[1]), even(v[0]), even(v[1]), fftScratch[0], fftScratch[1]);
    fft_double(kN, 0, fftScratch[0], fftScratch[1], fftScratch[2], fftScratch[3]);
    conjugateSum(1, odd(u[0]), odd(u[1]), odd(v[0]), odd(v[1]), fftScratch[0], fftScratch[1]);

    // With e = conj(E) / 16384 and o = conj(O) / 16384 the inverses of the even and odd
    // bins: y[n] = (e[n] + e^(-i pi n / 16384) o[n]) / 2 for n < 16384, formed as the odd
    // half's last pass writes o.
    fft_double_half_bin_twist_add(kN, fftScratch[0], fftScratch[1], fftScratch[4], fftScratch[5], fftScratch[2],
                                  fftScratch[3], 0.5 / kN, out1, out2);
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
        slotSpectrumValid[slot] = false;
        stale[staleCount++] = slot;
    }
    // Each new pair goes to a pack that no kept spectrum is in: there are as many packs as
    // slots, so one is free for every slot made again.
    bool packTaken[kMaxInputs] = {};
    for (int s = 0; s < kMaxInputs; ++s)
        if (slotSpectrumValid[s])
            packTaken[slotPack[s]] = true;
    // Each pair's transforms are made just before the first product that needs them, so that
    // the product reads the pack while it is still in cache; packs no product needs now are
    // made at the end. forwardGroup[s] is the first of the pair's entries in stale, or -1.
    int forwardGroup[kMaxInputs];
    std::fill(forwardGroup, forwardGroup + kMaxInputs, -1);
    int freePack = 0;
    for (int i = 0; i < staleCount; i += 2)
    {
        while (packTaken[freePack])
            ++freePack;
        packTaken[freePack] = true;
        const bool two = i + 1 < staleCount;
        for (int h = 0; h < (two ? 2 : 1); ++h)
        {
            const int slot = stale[i + h];
            slotPack[slot] = freePack;
            slotPart[slot] = h;
            slotSpectrumValid[slot] = true;
            ++slotGeneration[slot];
            forwardGroup[slot] = i;
        }
    }
    const auto makeSpectrum = [&](int slot) {
        const int i = forwardGroup[slot];
        if (i < 0)
            return;
        const bool two = i + 1 < staleCount;
        forwardPair(slotInput(stale[i]), two ? slotInput(stale[i + 1]) : nullptr, packs[slotPack[stale[i]]]);
        for (int h = 0; h < (two ? 2 : 1); ++h)
            forwardGroup[stale[i + h]] = -1;
    };
    const auto slotFactor = [&](int slot) { return FACTOR { &packs[slotPack[slot]], slotPart[slot] }; };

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
    // The last products first: the first ones, made last, are then in cache for the next level.
    for (int i = (misses - 1) / 2 * 2; i >= 0; i -= 2)
    {
        const bool two = i + 1 < misses;
        const int j1 = missed[i], j2 = two ? missed[i + 1] : 0;
        for (int k = 0; k < (two ? 2 : 1); ++k)
            for (int h = 0; h < 2; ++h)
                makeSpectrum(slots[2 * missed[i + k] + h]);
        const FACTOR u[2] = { slotFactor(slots[2 * j1]), slotFactor(slots[2 * j1 + 1]) };
        const FACTOR v[2] = { slotFactor(slots[2 * j2]), slotFactor(slots[2 * j2 + 1]) };
        inversePair(u, two ? v : nullptr, pairMemoTime[missedEntry[i]], two ? pairMemoTime[missedEntry[i + 1]] : nullptr);
    }
    // Spectra no product of this pass needed (a slot passed on unpaired, or paired with a slot
    // whose product was kept) are kept for later passes all the same.
    for (int s = 0; s < kMaxInputs; ++s)
        makeSpectrum(s);
    ++memoClock;
    for (int e = 0; e < kPairMemoEntries; ++e)
        if (entryTaken[e])
            pairMemo[e].lastUse = memoClock;
    count = products;
    if ((slotsCount & 1) != 0)
        times[count++] = slotInput(slots[slotsCount - 1]);

    // Further levels: each pair's product spectrum from one transform pair (a pack of the two
    // partial products), then back to 16384 samples two per transform pair.
    while (count > 1)
    {
        const int levelProducts = count / 2;
        for (int j = 0; j < levelProducts; ++j)
            forwardPair(times[2 * j], times[2 * j + 1], nodePacks[j]);
        const double* passed = (count & 1) != 0 ? times[count - 1] : nullptr;
        // The last product of all goes straight to out.
        const bool last = levelProducts == 1 && passed == nullptr;
        for (int j = 0; j < levelProducts; j += 2)
        {
            const bool two = j + 1 < levelProducts;
            const PACK& second = nodePacks[two ? j + 1 : j];
            const FACTOR u[2] = { { &nodePacks[j], 0 }, { &nodePacks[j], 1 } };
            const FACTOR v[2] = { { &second, 0 }, { &second, 1 } };
            inversePair(u, two ? v : nullptr, last ? out : levelTime(j), two ? levelTime(j + 1) : nullptr);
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
