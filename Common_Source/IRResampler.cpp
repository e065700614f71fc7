#include "IRResampler.h"

#include "ZELMultiTarget.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr int kCentre = RESAMPLER_TAPS / 2; // 32

// Output at step <= 1 (the input no faster than the output): the kernel spans 64 input samples
// and the fractional position is taken at the table's phase below it.
double interpolateAtInputRate(const double* input, int numInput, double pos, const INTERP_TABLE& table)
{
    int ip = static_cast<int>(pos);
    int ph = RESAMPLER_PHASES - static_cast<int>((pos - ip) * RESAMPLER_PHASES);
    if (ph >= RESAMPLER_PHASES)
    {
        ip -= 1;
        ph = 0;
    }
    // Tap k reads input ip - 31 + k; taps outside the input are left out.
    const int first = ip - (kCentre - 1);
    const int kStart = std::max(0, -first);
    const int kEnd = std::min(RESAMPLER_TAPS, numInput - first);
    const double* row = table.coeffs[ph];
    double sum = 0.0;
    for (int k = kStart; k < kEnd; ++k)
        sum += input[first + k] * row[k];
    return sum;
}

// Output at step > 1 (the input faster than the output): the kernel is stretched by step, so it
// spans 64 output samples (64 x step input samples) and its cut-off follows the output's band.
// Each weight is read between the two nearest phases of the table. The weights are normalised
// by their sum over the whole kernel, so a constant input stays constant; inputs outside the
// input are silence.
ZEL_MULTI_TARGET double interpolateAtOutputRate(const double* input, int numInput, double pos,
                                                double step, const INTERP_TABLE& table)
{
    constexpr unsigned kTableEnd = RESAMPLER_TAPS * RESAMPLER_PHASES; // positions in 1/2048 taps
    const double halfSpan = kCentre * step;
    const auto mFirst = static_cast<int>(std::ceil(pos - halfSpan));
    const auto mEnd = static_cast<int>(std::ceil(pos + halfSpan));
    const double advance = RESAMPLER_PHASES / step; // table position gained per input sample
    const double start = (kCentre - (pos - mFirst) / step) * RESAMPLER_PHASES;
    const double* flat = &table.coeffs[0][0];

    // The weights first (into a buffer when the kernel fits it), then the sums, which the
    // compiler can run several lanes wide.
    constexpr int kMaxBuffered = 1024; // kernels of up to 1024 input samples (inputs up to 768 kHz)
    double weights[kMaxBuffered];
    const int count = mEnd - mFirst;
    const bool buffered = count <= kMaxBuffered;

    double acc = 0.0, weightSum = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const double scaled = start + j * advance;
        double wgt = 0.0;
        if (scaled >= 0.0 && scaled < kTableEnd)
        {
            const auto whole = static_cast<unsigned>(scaled);
            const double frac = scaled - whole;
            const unsigned k = whole / RESAMPLER_PHASES;
            const unsigned p = whole % RESAMPLER_PHASES;
            // The next phase; past the last one it is phase 0 of the next tap, past the last
            // tap of all it is 0.
            const double a = flat[p * RESAMPLER_TAPS + k];
            double b = 0.0;
            if (p + 1 < RESAMPLER_PHASES)
                b = flat[(p + 1) * RESAMPLER_TAPS + k];
            else if (k + 1 < RESAMPLER_TAPS)
                b = flat[k + 1];
            wgt = a + (b - a) * frac;
        }
        if (buffered)
        {
            weights[j] = wgt;
        }
        else
        {
            const int m = mFirst + j;
            weightSum += wgt;
            if (m >= 0 && m < numInput)
                acc += input[m] * wgt;
        }
    }
    if (buffered)
    {
        for (int j = 0; j < count; ++j)
            weightSum += weights[j];
        const int jFirst = std::max(0, -mFirst);
        const int jEnd = std::min(count, numInput - mFirst);
        for (int j = jFirst; j < jEnd; ++j)
            acc += input[mFirst + j] * weights[j];
    }
    return weightSum != 0.0 ? acc / weightSum : 0.0;
}
} // namespace

void calc_interpcoeffs(double cutoff, int windowType, INTERP_TABLE& table)
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    switch (windowType)
    {
        case eResamplerWindowHann:
            a0 = 0.5;
            a1 = 0.5;
            break;
        case eResamplerWindowHamming:
            a0 = static_cast<double>(0.54f);
            a1 = static_cast<double>(0.46f);
            break;
        case eResamplerWindowBlackman:
            a0 = static_cast<double>(0.42f);
            a1 = static_cast<double>(0.5f);
            a2 = static_cast<double>(0.08f);
            break;
        default:
            break;
    }

    for (int p = 0; p < RESAMPLER_PHASES; ++p)
    {
        const double f = static_cast<double>(p) / RESAMPLER_PHASES;
        double* row = table.coeffs[p];
        double sum = 0.0;
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
        {
            const double t = k + f;
            const double w = a0 - a1 * std::cos(2.0 * kPi * t * 0.015625) + a2 * std::cos(4.0 * kPi * t * 0.015625);
            const double x = cutoff * (32.0 - t) + 1e-18;
            row[k] = x == 0.0 ? w : w * std::sin(kPi * x) / (kPi * x);
            sum += row[k];
        }
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
            row[k] = sum != 0.0 ? row[k] / sum : 0.0;
    }
}

double resample_shiftForRate(double rate)
{
    return 1.0 - rate / RESAMPLER_OUTPUT_RATE;
}

int resample_inputFramesNeeded(double shift, int numOutput)
{
    const double step = 1.0 - shift;
    if (! (step > 0.0) || numOutput <= 0)
        return 0;
    const double last = (numOutput - 1) * step + kCentre * std::max(1.0, step);
    return static_cast<int>(std::floor(last)) + 1;
}

bool resample(const double* input, int numInput, double* output, int numOutput, double shift,
              const INTERP_TABLE& table)
{
    const double step = 1.0 - shift;
    if (input == nullptr || output == nullptr || numInput < 0 || numOutput < 0 || ! (step > 0.0)
        || ! std::isfinite(step))
        return false;

    double pos = 0.0;
    for (int i = 0; i < numOutput; ++i)
    {
        output[i] = step <= 1.0 ? interpolateAtInputRate(input, numInput, pos, table)
                                : interpolateAtOutputRate(input, numInput, pos, step, table);
        pos += step;
    }
    return true;
}

bool resample(const double* input, double* output, double shift, int n, const INTERP_TABLE& table)
{
    return resample(input, n, output, n, shift, table);
}
