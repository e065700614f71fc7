#include "TonmiraEngineDsp.h"

#include "FFT/fft_double.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace TonmiraEngineDsp
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
}

bool fft(unsigned n, int inverse, const double* re, const double* im, double* outRe, double* outIm)
{
    return fft_double(n, inverse, re, im, outRe, outIm);
}

void normalize(double* x, int n)
{
    double e = 0.0;
    for (int i = 0; i < n; ++i)
        e += x[i] * x[i];
    if (e == 0.0)
        return;
    const double g = 1.0 / std::sqrt(e);
    for (int i = 0; i < n; ++i)
        x[i] *= g;
}

bool minPhase(double* x, double, int)
{
    return x != nullptr;
}

void autoTrim(double*, int) {}

void firstOrderCut(int type, double hz, const double* in, double* out, int n)
{
    const double k = std::tan(kPi * hz / 48000.0);
    double b0 = 1.0, b1 = 0.0, a0 = 1.0, a1 = 0.0;
    if (type == 1)
    {
        b0 = k;
        b1 = k;
        a0 = k + 1.0;
        a1 = k - 1.0;
    }
    else if (type == 2)
    {
        b0 = 1.0;
        b1 = -1.0;
        a0 = k + 1.0;
        a1 = k - 1.0;
    }
    const double c0 = b0 / a0, c1 = b1 / a0, c2 = -a1 / a0;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double v = in[i];
        const double y = c0 * v + s;
        s = c1 * v + c2 * y;
        out[i] = y;
    }
}

bool normalizeGraphData(int n, const double* in, float* out, float lo, float hi)
{
    float mx = 0.0f, mn = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        mx = std::max(mx, (float) in[i]);
        mn = std::min(mn, (float) in[i]);
    }
    bool ok = true;
    if (mx == 0.0f && mn == 0.0f)
    {
        std::fill(out, out + n, 0.0f);
        return true;
    }
    const float top = 1.1f * std::max(std::abs(mx), std::abs(mn));
    const float bottom = -top;
    for (int i = 0; i < n; ++i)
    {
        out[i] = (hi - lo) * ((float) in[i] - bottom) / (top - bottom) + lo;
        ok = ok && !std::isnan(out[i]);
    }
    return ok;
}

bool normalizeFrequencyGraphData(int n, const double* in, float* out, float lo, float hi)
{
    float mx = 0.0f;
    for (int i = 0; i < n; ++i)
        mx = std::max(mx, (float) in[i]);
    if (mx == 0.0f)
    {
        std::fill(out, out + n, -1.0f);
        return true;
    }
    const float top = mx + 6.0f, bottom = top - 40.0f;
    bool ok = true;
    for (int i = 0; i < n; ++i)
    {
        out[i] = (hi - lo) * ((float) in[i] - bottom) / (top - bottom) + lo;
        ok = ok && !std::isnan(out[i]);
    }
    return ok;
}

const double* kaiserTable()
{
    static double table[kKaiserTaps];
    static std::once_flag once;
    std::call_once(once, [] {
        auto i0 = [](double v) {
            double sum = 1.0, term = 1.0;
            for (int k = 1; k < 200; ++k)
            {
                term *= (v / (2.0 * k)) * (v / (2.0 * k));
                sum += term;
            }
            return sum;
        };
        const double fc = 7.0 / 120.0, beta = 13.0;
        double total = 0.0;
        for (int n = 0; n < kKaiserTaps; ++n)
        {
            const int m = n - 512;
            const double s = m == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * m) / (kPi * m);
            const double r = n / 512.0 - 1.0;
            table[n] = s * i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0(beta);
            total += table[n];
        }
        for (double& t : table)
            t /= total;
    });
    return table;
}
bool packUintToSysex(const uint32_t* words, int type, uint16_t userCab,
                     const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
                     uint8_t* out)
{
    return IR_PackUintToSysex(words, type, userCab, version, sysinfo, out);
}

// Not in the tree yet: the communicator. Until it is, nothing is sent.

void deviceRecords(TonmiraCommunicator*, ZELSysexMsg::PAYLOAD_QUERY_VERSION&, ZELSysexMsg::PAYLOAD_GET_SYSINFO&) {}

void sendIr(TonmiraCommunicator*, const uint8_t*, int) {}
} // namespace TonmiraEngineDsp
