#include "IRUtilitiesDsp.h"

#include "FFT/ZELFftArena.h"
#include "FFT/fft_double.h"
#include "FFT/fft_real.h"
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
// first call and reused, placed apart in the cache (the transforms read and write four of them
// at once). Every signal in the transform is real, so its spectra are Hermitian and only bins
// 0..kHalf are kept (re, im); the real transforms go through fft_real_forward_split and
// fft_real_inverse_split. The smoothing coefficients are kept for the last amount and length
// used.
struct MinPhaseWork
{
    ZELFftArena arena { 7, kN };
    double* time = arena.take();
    double* re = arena.take();
    double* im = arena.take();
    double* workRe = arena.take();
    double* workIm = arena.take();
    double* forward = arena.take();
    double* alpha = arena.take();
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

inline __attribute__((always_inline)) ZELVec4 logMagnitude(ZELVec4 r, ZELVec4 i)
{
    ZELVec4 p = r * r + i * i;
    p = zelvec::select(p == 0.0, zelvec::splat(kPowerFloor), p);
    return 0.5 * zelvec::log(p);
}

// The log magnitude of each bin from its power (a zero power taken as the floor); the
// imaginary parts become 0.
ZEL_MULTI_TARGET void logMagnitudes(double* re, double* im, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        zelvec::store(re + k, logMagnitude(zelvec::load(re + k), zelvec::load(im + k)));
        zelvec::store(im + k, zelvec::splat(0.0));
    }
    if (k < n)
    {
        storeTail(re + k, logMagnitude(loadTail(re + k, n - k), loadTail(im + k, n - k)), n - k);
        storeTail(im + k, zelvec::splat(0.0), n - k);
    }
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

inline __attribute__((always_inline)) void expComplexGroup(ZELVec4& re, ZELVec4& im)
{
    const ZELVec4 m = zelvec::exp(re);
    ZELVec4 s, c;
    zelvec::sincos(im, s, c);
    re = m * c;
    im = m * s;
}

// (re, im) := e^(re + i im) over n values.
ZEL_MULTI_TARGET void expComplex(double* re, double* im, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        ZELVec4 r = zelvec::load(re + k), i = zelvec::load(im + k);
        expComplexGroup(r, i);
        zelvec::store(re + k, r);
        zelvec::store(im + k, i);
    }
    if (k < n)
    {
        ZELVec4 r = loadTail(re + k, n - k), i = loadTail(im + k, n - k);
        expComplexGroup(r, i);
        storeTail(re + k, r, n - k);
        storeTail(im + k, i, n - k);
    }
}

// Turns the real, even log magnitude in (re, 0) into the minimum-phase spectrum with that log
// magnitude: its real cepstrum, folded onto the positive quefrencies up to foldEnd with the
// weights 1, 2, ..., 2, 1, transformed and exponentiated.
void minimumPhaseFromLogMagnitude(MinPhaseWork& w, int foldEnd)
{
    double* re = w.re;
    double* im = w.im;
    double* cep = w.time;
    std::fill(im, im + kHalf + 1, 0.0);
    fft_real_inverse_split(kN, re, im, cep, w.workRe, w.workIm);
    for (int k = 1; k < foldEnd; ++k)
        cep[k] *= 2.0;
    std::fill(cep + foldEnd + 1, cep + kN, 0.0);
    fft_real_forward_split(kN, cep, re, im, w.workRe, w.workIm);
    expComplex(re, im, kHalf + 1);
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
// The section over one run of samples from the given state; returns the state after it.
inline double iirRun(double c0, double c1, double c2, const double* in, double* out, int n, double s)
{
    for (int i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = c0 * x + s;
        s = c1 * x + c2 * y;
        out[i] = y;
    }
    return s;
}

constexpr int kIirChains = 8;
constexpr int kIirMaxChain = IR_DSP_BUFFER_LENGTH / kIirChains;
} // namespace

// The recursion is one chain of dependent operations per sample, so a long buffer runs as eight
// chunks side by side, each from a zero state; the state each chunk should have started from
// then adds its decay c2^j s to the chunk's outputs (with no input the section's output is
// y[j] = c2^j s). The result is the sequential one's to rounding.
void IR_iirFilt(const TONMIRA_IIRFILTER* filter, const double* in, double* out, int n)
{
    const double c0 = filter->coeffs[0][0], c1 = filter->coeffs[0][1], c2 = filter->coeffs[0][2];
    if (n < 64 * kIirChains || n % kIirChains != 0 || n / kIirChains > kIirMaxChain)
    {
        iirRun(c0, c1, c2, in, out, n, 0.0);
        return;
    }

    const int len = n / kIirChains;
    double s[kIirChains] = {};
    for (int i = 0; i < len; ++i)
    {
        for (int k = 0; k < kIirChains; ++k)
        {
            const double x = in[k * len + i];
            const double y = c0 * x + s[k];
            s[k] = c1 * x + c2 * y;
            out[k * len + i] = y;
        }
    }

    // c2^j for j < len, in two levels so that no power takes more than a few dozen roundings.
    double power[kIirMaxChain];
    constexpr int kStep = 64;
    power[0] = 1.0;
    for (int j = 1; j < kStep && j < len; ++j)
        power[j] = power[j - 1] * c2;
    const double stepPower = power[kStep - 1] * c2;
    double base = 1.0;
    for (int j = kStep; j < len; j += kStep)
    {
        base *= stepPower;
        for (int b = 0; b < kStep && j + b < len; ++b)
            power[j + b] = base * power[b];
    }
    const double chainPower = power[len - 1] * c2;

    double carried = s[0];
    for (int k = 1; k < kIirChains; ++k)
    {
        double* y = out + k * len;
        for (int j = 0; j < len; ++j)
            y[j] += power[j] * carried;
        carried = s[k] + chainPower * carried;
    }
}

//==============================================================================
void ir_normalize(double* x, int n)
{
    if (x == nullptr)
        return;
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += x[i] * x[i];
    if (energy == 0.0)
        return;
    const double scale = 1.0 / std::sqrt(energy);
    for (int i = 0; i < n; ++i)
        x[i] *= scale;
}

bool ir_min_phase(double* x, double amount, int n)
{
    if (x == nullptr || n != kN)
        return false;

    MinPhaseWork& w = minPhaseWork();
    double* re = w.re;
    double* im = w.im;
    fft_real_forward_split(kN, x, re, im, w.workRe, w.workIm);

    // The smoothing uses only the magnitude of the minimum-phase spectrum, which is that of the
    // input's spectrum: it starts from the magnitude itself, and the cepstrum is built once, from
    // the smoothed magnitude.
    if (amount > 0.0)
    {
        for (int k = 0; k <= kHalf; ++k)
        {
            double p = re[k] * re[k] + im[k] * im[k];
            if (p == 0.0)
                p = kPowerFloor;
            re[k] = std::sqrt(p);
            im[k] = 0.0;
        }
        ir_smooth(amount, n);
    }
    else
    {
        logMagnitudes(re, im, kHalf + 1);
        minimumPhaseFromLogMagnitude(w, kHalf);
    }

    fft_real_inverse_split(kN, re, im, x, w.workRe, w.workIm);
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
