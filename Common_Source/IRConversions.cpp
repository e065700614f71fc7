/*
 * Turns a double IR into a device sysex dump. The IR is windowed, then either reshaped into the
 * Quelvar layout or faded for a standard device IR, converted to words, enciphered for Quelvar,
 * and packed. In the Quelvar layout the first 1024 samples are kept and a low-passed,
 * eight-times-decimated residual follows them. A separate path corrects an IR by dividing its
 * spectrum by a reference spectrum with a floor, then normalising it.
 */
#include "IRConversions.h"

#include "FFT/fft_double.h"
#include "IRCipher.h"
#include "IRUtilities.h"
#include "IRUtilitiesDsp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kN = IRConversions::kIrLength;
constexpr int kQuelvarHead = 1024;
constexpr int kQuelvarDecimation = 8;
constexpr int kQuelvarKept = 1016;

// Reference bins weaker than this, relative to the strongest, are not boosted further
// (-60 dB): a reference with nulls in its spectrum gives a bounded correction.
constexpr double kReferenceFloor = 1e-6;

bool allFinite(const double* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}
} // namespace

namespace IRConversions
{
bool exportIr(const double* ir, int format, int type, uint16_t userCabSlot,
              const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
              const juce::String& name, std::vector<uint8_t>& dump, std::vector<double>* faded)
{
    if (ir == nullptr)
        return false;
    // The caller must supply at least kN samples. `faded` gets the windowed copy before any
    // format-specific step.
    std::vector<double> samples(ir, ir + kN);
    windowIrData(samples.data(), 8192);
    if (faded != nullptr)
        *faded = samples;
    if (format == eOutputFormatQuelvar)
        calcQuelvarData(samples.data());
    else
        IR_FadeForDeviceIr(samples.data(), kN);
    return packDump(samples.data(), name, format, type, userCabSlot, version, sysinfo, dump);
}

bool packDump(const double* samples, const juce::String& name, int format, int type, uint16_t userCabSlot,
              const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
              std::vector<uint8_t>& dump)
{
    // On a failed conversion this returns before `dump` is touched.
    uint32_t words[IR_DEVICE_IR_WORDS] = {};
    if (!IR_ConvertFloatingPtToUint(samples, name, words))
        return false;
    if (format == eOutputFormatQuelvar)
        IR_Encrypt_Uint_Buffer(words);
    // The dump is resized to its full size and zeroed first, so bytes the packer does not write
    // stay 0.
    dump.assign((size_t) IR_DUMP_MAX_BYTES, 0);
    return IR_PackUintToSysex(words, type, userCabSlot, version, sysinfo, dump.data());
}

void directConvolve(const double* in, int n, double* out)
{
    const double* k = kaiser_window();
    const int outputs = n + KAISER_WINDOW_TAPS - 1;
    for (int i = 0; i < outputs; ++i)
    {
        double acc = 0.0;
        // `first` keeps the window index i - j below KAISER_WINDOW_TAPS.
        const int first = std::max(0, i - (KAISER_WINDOW_TAPS - 1));
        for (int j = first; j <= i; ++j)
            acc += in[j] * k[i - j];
        out[i] = acc;
    }
}

bool calcQuelvarData(double* x)
{
    if (x == nullptr)
        return false;
    const double* k = kaiser_window();

    // The residual after the faded head: 0 before 960, fading in to 1024, then the IR.
    std::vector<double> residual((size_t) kN + KAISER_WINDOW_TAPS, 0.0);
    const double* w = IR_getFadeWindow();
    for (int i = 0; i < IR_FADE_LENGTH; ++i)
    {
        // The fade region ends at 1023. The residual there is x(1 - w), the part the fade removes
        // from the head.
        const int n = kQuelvarHead - IR_FADE_LENGTH + i;
        residual[(size_t) n] = x[n] - x[n] * w[i];
    }
    std::copy(x + kQuelvarHead, x + kN, residual.begin() + kQuelvarHead);

    // Only the kept outputs of the low-passed residual: centred sample 8j, j = 8..1023,
    // that is convolution output 8j + 512.
    double kept[kQuelvarKept];
    for (int i = 0; i < kQuelvarKept; ++i)
    {
        // For example, i = 0 is j = 8, so c = 64 + (KAISER_WINDOW_TAPS - 1) / 2.
        const int c = kQuelvarDecimation * (i + kQuelvarDecimation) + (KAISER_WINDOW_TAPS - 1) / 2;
        const int first = std::max(0, c - (KAISER_WINDOW_TAPS - 1));
        // Taps are limited to input indices 0 to kN - 1 with window index c - m in range, so the
        // residual's extra trailing entries are never read.
        const int last = std::min(c, kN - 1);
        double acc = 0.0;
        for (int m = first; m <= last; ++m)
            acc += residual[(size_t) m] * k[c - m];
        kept[i] = acc;
    }

    // Samples 0 to 1023 of x are left as they were. The kept values fill 1024 to 2039, and
    // everything after them is zero.
    std::fill(x + kQuelvarHead, x + kN, 0.0);
    std::copy(kept, kept + kQuelvarKept, x + kQuelvarHead);
    return true;
}

bool applyReferenceIr(double* x, const double* rRe, const double* rIm)
{
    std::vector<double> xr(kN), xi(kN);
    if (!fft_double(kN, 0, x, nullptr, xr.data(), xi.data()))
        return false;

    double peak = 0.0;
    for (int k = 0; k < kN; ++k)
        peak = std::max(peak, rRe[k] * rRe[k] + rIm[k] * rIm[k]);
    // The negated test also rejects a NaN peak. x is only overwritten after every check has
    // passed.
    if (!(peak > 0.0) || !std::isfinite(peak))
        return false;

    // Y = X conj(R) / (|R|^2 + floor): 1 / R wherever the reference is well above the floor.
    const double floor = kReferenceFloor * peak;
    for (int k = 0; k < kN; ++k)
    {
        // A bin with |R|^2 = peak gives about 1 / R. A bin with |R|^2 equal to the floor gives
        // half of 1 / |R| in magnitude. A zero bin gives 0.
        const double d = rRe[k] * rRe[k] + rIm[k] * rIm[k] + floor;
        const double invRe = rRe[k] / d, invIm = -rIm[k] / d;
        const double yr = invRe * xr[(size_t) k] - invIm * xi[(size_t) k];
        const double yi = invRe * xi[(size_t) k] + invIm * xr[(size_t) k];
        xr[(size_t) k] = yr;
        xi[(size_t) k] = yi;
    }

    std::vector<double> yr(kN), yi(kN);
    if (!fft_double(kN, 1, xr.data(), xi.data(), yr.data(), yi.data()) || !allFinite(yr.data(), kN))
        return false;
    std::copy(yr.begin(), yr.end(), x);
    return true;
}

bool correctByReference(double* x, const double* rRe, const double* rIm)
{
    if (!applyReferenceIr(x, rRe, rIm))
        return false;
    // Normalisation only runs after a successful correction; on failure x is unchanged.
    ir_normalize(x, kN);
    return true;
}
} // namespace IRConversions
