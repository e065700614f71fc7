#include "IRUtilitiesDsp.h"

#include "FFT/fft_double.h"
#include "FFT/fft_real.h"

#include <algorithm>
#include <cmath>
#include <complex>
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
// first call and reused. Every signal in the transform is real, so its spectra are Hermitian and
// only bins 0..kHalf are kept (re, im); the real transforms go through fft_real_forward and
// fft_real_inverse. The smoothing coefficients are kept for the last amount and length used.
struct MinPhaseWork
{
    std::unique_ptr<double[]> time, re, im, scratch, mirror, forward, alpha;
    double alphaAmount = 0.0;
    int alphaLength = -1;

    MinPhaseWork()
        : time(new double[kN]), re(new double[kHalf + 1]), im(new double[kHalf + 1]), scratch(new double[kN]),
          mirror(new double[kN]), forward(new double[kHalf + 1]), alpha(new double[kHalf + 1])
    {
    }
};

MinPhaseWork& minPhaseWork()
{
    thread_local MinPhaseWork work;
    return work;
}

// (re, im) := e^(re + i im) over the half spectrum.
void expComplex(double* re, double* im)
{
    for (int k = 0; k <= kHalf; ++k)
    {
        const std::complex<double> v = std::polar(std::exp(re[k]), im[k]);
        re[k] = v.real();
        im[k] = v.imag();
    }
}

// Turns the real, even log magnitude in (re, 0) into the minimum-phase spectrum with that log
// magnitude: its real cepstrum, folded onto the positive quefrencies up to foldEnd with the
// weights 1, 2, ..., 2, 1, transformed and exponentiated.
void minimumPhaseFromLogMagnitude(MinPhaseWork& w, int foldEnd)
{
    double* re = w.re.get();
    double* im = w.im.get();
    double* cep = w.time.get();
    std::fill(im, im + kHalf + 1, 0.0);
    fft_real_inverse(kN, re, im, cep, w.scratch.get());
    for (int k = 1; k < foldEnd; ++k)
        cep[k] *= 2.0;
    std::fill(cep + foldEnd + 1, cep + kN, 0.0);
    fft_real_forward(kN, cep, re, im, w.scratch.get());
    expComplex(re, im);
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

void IR_iirFilt(const TONMIRA_IIRFILTER* filter, const double* in, double* out, int n)
{
    const double c0 = filter->coeffs[0][0], c1 = filter->coeffs[0][1], c2 = filter->coeffs[0][2];
    double s = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = c0 * x + s;
        s = c1 * x + c2 * y;
        out[i] = y;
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
    double* time = w.time.get();
    double* re = w.re.get();
    double* im = w.im.get();
    std::copy(x, x + n, time);
    std::fill(time + n, time + kN, 0.0);
    fft_real_forward(kN, time, re, im, w.scratch.get());

    // The smoothing uses only the magnitude of the minimum-phase spectrum, which is that of the
    // input's spectrum: it starts from the magnitude itself, and the cepstrum is built once, from
    // the smoothed magnitude.
    const bool smooth = amount > 0.0;
    for (int k = 0; k <= kHalf; ++k)
    {
        double p = re[k] * re[k] + im[k] * im[k];
        if (p == 0.0)
            p = kPowerFloor;
        re[k] = smooth ? std::sqrt(p) : 0.5 * std::log(p);
        im[k] = 0.0;
    }
    if (smooth)
        ir_smooth(amount, n);
    else
        minimumPhaseFromLogMagnitude(w, kHalf);

    fft_real_inverse(kN, re, im, time, w.scratch.get());
    std::copy(time, time + n, x);
    return true;
}

void ir_smooth(double amount, int n)
{
    if (n != kN)
        return;
    MinPhaseWork& w = minPhaseWork();
    double* re = w.re.get();
    double* im = w.im.get();
    double* f = w.forward.get();
    double* alpha = w.alpha.get();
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
        re[k] = std::log(f[k] == 0.0 ? kMagnitudeFloor : f[k]);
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
