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
// input and output. The smoothing works on the half spectrum (re, im, bins 0..kHalf) and keeps
// its coefficients for the last amount and length used.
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
    // The power (squared magnitude) of every bin of the spectrum, in the order the packed bin
    // maps visit them.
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

// The bin maps of the transform: the log magnitude of a bin (a zero power taken as the floor;
// the bin becomes real), which also keeps the bin's power; and the bin of that power's square
// root, the magnitude, with the phase given by the bin's imaginary part. The real part that the
// second map is given is the log magnitude again, to rounding: its exponential would only give
// back the magnitude that is kept. (The square root is taken in the second map, whose sine and
// cosine leave the divider free, rather than next to the first map's logarithm, which needs it.)
struct LOG_MAGNITUDE
{
    double* power;
    inline __attribute__((always_inline)) void operator()(ZELVec4& re, ZELVec4& im, unsigned group) const
    {
        ZELVec4 p = re * re + im * im;
        p = zelvec::select(p == 0.0, zelvec::splat(kPowerFloor), p);
        zelvec::store(power + 4 * group, p);
        re = 0.5 * zelvec::log(p);
        im = zelvec::splat(0.0);
    }
};

struct POLAR
{
    const double* power;
    inline __attribute__((always_inline)) void operator()(ZELVec4& re, ZELVec4& im, unsigned group) const
    {
        const ZELVec4 m = zelvec::sqrt(zelvec::load(power + 4 * group));
        ZELVec4 s, c;
        zelvec::sincos(im, s, c);
        re = m * c;
        im = m * s;
    }
};

// (re, im), the packed transform of a real signal, := the conjugate packed transform of the
// signal whose spectrum is the log magnitude of its spectrum (FFT/fft_real_bins.h); the
// powers go to power in visiting order.
ZEL_MULTI_TARGET void logMagnitudePacked(double* re, double* im, double* power)
{
    fftreal::mapPacked16384(re, im, LOG_MAGNITUDE { power });
}

// The same with each bin replaced by the kept magnitude (the square root of the kept power) at
// the bin's phase (its imaginary part).
ZEL_MULTI_TARGET void polarPacked(double* re, double* im, const double* power)
{
    fftreal::mapPacked16384(re, im, POLAR { power });
}

struct COMPLEX_EXP
{
    inline __attribute__((always_inline)) void operator()(ZELVec4& re, ZELVec4& im, unsigned) const
    {
        const ZELVec4 m = zelvec::exp(re);
        ZELVec4 s, c;
        zelvec::sincos(im, s, c);
        re = m * c;
        im = m * s;
    }
};

// The same with the complex exponential of each bin.
ZEL_MULTI_TARGET void expPacked(double* re, double* im)
{
    fftreal::mapPacked16384(re, im, COMPLEX_EXP());
}

// Bins 0..kHalf of a real signal's spectrum (re, im) from its packed transform (zRe, zIm).
void separateHalfSpectrum(const double* zRe, const double* zIm, double* re, double* im)
{
    constexpr int m = kHalf, h = m / 2;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    re[0] = zRe[0] + zIm[0];
    im[0] = 0.0;
    re[m] = zRe[0] - zIm[0];
    im[m] = 0.0;
    re[h] = zRe[h];
    im[h] = zIm[h];
    for (int k = 1; k < h; ++k)
    {
        const auto x = fftreal::separateBins<false, double>(zRe[k], zIm[k], zRe[m - k], zIm[m - k], t.c[k], t.s[k]);
        re[k] = x.lr;
        im[k] = x.li;
        re[m - k] = x.hr;
        im[m - k] = x.hi;
    }
}

// The conjugate packed transform of the real signal whose spectrum has the real bins
// re[0..kHalf] (the way back of the separating step, with zero imaginary parts).
void packedFromRealHalf(const double* re, double* outRe, double* outIm)
{
    constexpr int m = kHalf, h = m / 2;
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    outRe[0] = 0.5 * (re[0] + re[m]);
    outIm[0] = -(0.5 * (re[0] - re[m]));
    outRe[h] = re[h];
    outIm[h] = 0.0;
    for (int k = 1; k < h; ++k)
    {
        const auto z = fftreal::separateBins<true, double>(re[k], 0.0, re[m - k], 0.0, t.c[k], t.s[k]);
        outRe[k] = z.lr;
        outIm[k] = -z.li;
        outRe[m - k] = z.hr;
        outIm[m - k] = -z.hi;
    }
}

// The real cepstrum, packed, from m times its conjugate (the forward transform of a conjugate
// packed transform), folded onto the positive quefrencies up to foldEnd (even) with the
// weights 1, 2, ..., 2, 1 and zero beyond. The weights and 1/m are powers of two: exact.
void foldCepstrumPacked(double* re, double* im, int foldEnd)
{
    const int jEnd = foldEnd / 2;
    constexpr double twice = 2.0 / kHalf, once = 1.0 / kHalf;
    re[0] *= once;
    im[0] *= -twice;
    for (int j = 1; j < jEnd; ++j)
    {
        re[j] *= twice;
        im[j] *= -twice;
    }
    re[jEnd] *= once; // quefrency foldEnd
    im[jEnd] = 0.0;
    std::fill(re + jEnd + 1, re + kHalf, 0.0);
    std::fill(im + jEnd + 1, im + kHalf, 0.0);
}

// Turns the log magnitude, given as the conjugate packed transform in (binsRe, binsIm), into the
// minimum-phase spectrum: the real cepstrum, folded onto the positive quefrencies up to foldEnd,
// transformed and exponentiated (with foldEnd = kHalf, the magnitude that logMagnitudePacked kept
// in w.power as the power, at the phase found). Leaves the conjugate packed transform of the
// minimum-phase signal in (binsRe, binsIm).
void minimumPhaseFromLogMagnitude(MinPhaseWork& w, int foldEnd)
{
    fft_double(kHalf, 0, w.binsRe, w.binsIm, w.packRe, w.packIm);
    foldCepstrumPacked(w.packRe, w.packIm, foldEnd);
    fft_double(kHalf, 0, w.packRe, w.packIm, w.binsRe, w.binsIm);
    // Folded up to the middle, the cepstrum keeps the magnitude and only the phase is new; a
    // shorter fold smooths the magnitude too, which then comes from the exponential.
    if (foldEnd == kHalf)
        polarPacked(w.binsRe, w.binsIm, w.power);
    else
        expPacked(w.binsRe, w.binsIm);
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

void ir_normalize(double* x, int n)
{
    if (x == nullptr)
        return;
    const double energy = sumOfSquares(x, n);
    if (energy == 0.0)
        return;
    const double scale = 1.0 / std::sqrt(energy);
    for (int i = 0; i < n; ++i)
        x[i] *= scale;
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
        separateHalfSpectrum(w.binsRe, w.binsIm, w.re, w.im);
        for (int k = 0; k <= kHalf; ++k)
        {
            double p = w.re[k] * w.re[k] + w.im[k] * w.im[k];
            if (p == 0.0)
                p = kPowerFloor;
            w.re[k] = std::sqrt(p);
            w.im[k] = 0.0;
        }
        ir_smooth(amount, n);
    }
    else
    {
        logMagnitudePacked(w.binsRe, w.binsIm, w.power);
        minimumPhaseFromLogMagnitude(w, kHalf);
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

    // Log magnitude of bins 0..h; the cepstrum is then folded with the weights taken at every
    // second index, which also shortens it.
    for (int k = 0; k <= kHalf; ++k)
        re[k] = f[k] == 0.0 ? kMagnitudeFloor : f[k];
    logInPlace(re, kHalf + 1);
    packedFromRealHalf(re, w.binsRe, w.binsIm);
    minimumPhaseFromLogMagnitude(w, kN / 4);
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
