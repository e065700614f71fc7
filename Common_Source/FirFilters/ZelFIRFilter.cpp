#include "ZelFIRFilter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace
{
constexpr std::size_t kAlign = 64;
constexpr int kHistory = ZelFIRFilter::kMaxTaps - 1;
constexpr int kOutputsPerPass = 16; // outputs computed together by the kernel

double* allocDoubles(int count)
{
    auto* p = static_cast<double*>(::operator new(sizeof(double) * (std::size_t) count, std::align_val_t(kAlign)));
    std::fill(p, p + count, 0.0);
    return p;
}

void freeDoubles(double* p)
{
    if (p != nullptr)
        ::operator delete(p, std::align_val_t(kAlign));
}

typedef double V4 __attribute__((vector_size(32)));


// Direct form: out[i] = sum over j < taps of reversedTaps[j] * input[i + j], for i < n
// (n a multiple of kOutputsPerPass). Sixteen outputs run side by side so that every tap
// is one broadcast multiply-add over independent lanes: each output keeps a plain
// left-to-right double sum, with no reassociation across taps.
__attribute__((always_inline)) inline void firKernelBody(const double* r, int taps, const double* x, double* out,
                                                         int n) noexcept
{
    for (int i = 0; i < n; i += kOutputsPerPass)
    {
        const double* p = x + i;
        V4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int j = 0; j < taps; ++j)
        {
            const double c = r[j];
            const double* q = p + j;
            V4 x0, x1, x2, x3;
            std::memcpy(&x0, q, sizeof(V4));
            std::memcpy(&x1, q + 4, sizeof(V4));
            std::memcpy(&x2, q + 8, sizeof(V4));
            std::memcpy(&x3, q + 12, sizeof(V4));
            a0 += c * x0;
            a1 += c * x1;
            a2 += c * x2;
            a3 += c * x3;
        }
        std::memcpy(out + i, &a0, sizeof(V4));
        std::memcpy(out + i + 4, &a1, sizeof(V4));
        std::memcpy(out + i + 8, &a2, sizeof(V4));
        std::memcpy(out + i + 12, &a3, sizeof(V4));
    }
}

void firKernelGeneric(const double* r, int taps, const double* x, double* out, int n) noexcept
{
    firKernelBody(r, taps, x, out, n);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void firKernelAvx2(const double* r, int taps, const double* x, double* out,
                                                   int n) noexcept
{
    firKernelBody(r, taps, x, out, n);
}
#endif
} // namespace

ZelFIRFilter::ZelFIRFilter()
{
    for (auto& s : sets)
        s.reversed = allocDoubles(kMaxTaps);

    for (auto& ch : channels)
    {
        ch.line = allocDoubles(kHistory + kStepSamples);
        ch.out = allocDoubles(kStepSamples);
    }

    kernel = firKernelGeneric;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        kernel = firKernelAvx2;
#endif

    ClearIrCoefficients();
}

ZelFIRFilter::~ZelFIRFilter()
{
    for (auto& s : sets)
        freeDoubles(s.reversed);
    for (auto& ch : channels)
    {
        freeDoubles(ch.line);
        freeDoubles(ch.out);
    }
    freeDoubles(coefficients);
}

void ZelFIRFilter::ClearIrCoefficients()
{
    const juce::ScopedLock sl(writerLock);
    if (coefficients != nullptr)
        std::fill(coefficients, coefficients + storedCount, 0.0);
}

void ZelFIRFilter::LoadIrCoefficients(const double* ir, int n, int maxActive)
{
    if (ir == nullptr || n <= 0)
        return;

    {
        const juce::ScopedLock sl(writerLock);
        if (n != storedCount)
        {
            freeDoubles(coefficients);
            coefficients = allocDoubles(n);
            storedCount = n;
        }
        std::copy(ir, ir + n, coefficients);
    }

    SetCoefficientsCount(std::min(n, std::max(1, maxActive)));
}

int ZelFIRFilter::SetCoefficientsCount(int n)
{
    const juce::ScopedLock sl(writerLock);
    if (n <= 0 || coefficients == nullptr)
        return activeTaps;

    const int count = std::min({ n, storedCount, kMaxTaps });
    if (count != activeTaps)
    {
        activeTaps = count;
        ++epoch;
    }

    // Fill the set the audio thread is not reading. Once the other set is published, the
    // audio thread can hold this one only for the rest of the block it started before.
    const int current = published.load();
    const int target = current == 0 ? 1 : 0;
    while (audioInUse.load() == target)
        std::this_thread::yield();

    TAP_SET& s = sets[target];
    for (int j = 0; j < count; ++j)
        s.reversed[j] = coefficients[count - 1 - j];
    s.count = count;
    s.delayEpoch = epoch;
    published.store(target);
    return activeTaps;
}

int ZelFIRFilter::acquireTapSet() noexcept
{
    int idx = published.load();
    while (idx >= 0)
    {
        audioInUse.store(idx);
        const int again = published.load();
        if (again == idx)
            return idx;
        idx = again;
    }
    return -1;
}

void ZelFIRFilter::process(juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    process(buffer.getWritePointer(channel), buffer.getNumSamples(), channel);
}

void ZelFIRFilter::filterStep(const TAP_SET& taps, CHANNEL_STATE& ch, int n) noexcept
{
    const int t = taps.count;
    const int padded = (n + kOutputsPerPass - 1) / kOutputsPerPass * kOutputsPerPass;
    kernel(taps.reversed, t, ch.line + kHistory - (t - 1), ch.out, padded);

    // Keep the last t - 1 inputs as the history of the next step.
    std::memmove(ch.line + kHistory - (t - 1), ch.line + kHistory + n - (t - 1), sizeof(double) * (std::size_t) (t - 1));
}

template <typename Sample>
void ZelFIRFilter::processSamples(Sample* samples, int numSamples, int channel) noexcept
{
    if (!enabled.load() || channel < 0 || channel > 1 || samples == nullptr || numSamples <= 0)
        return;

    const int idx = acquireTapSet();
    if (idx < 0)
        return;

    const TAP_SET& taps = sets[idx];
    CHANNEL_STATE& ch = channels[channel];
    if (taps.count > 0)
    {
        if (ch.seenEpoch != taps.delayEpoch)
        {
            std::fill(ch.line, ch.line + kHistory, 0.0);
            ch.seenEpoch = taps.delayEpoch;
        }

        for (int done = 0; done < numSamples;)
        {
            const int n = std::min(kStepSamples, numSamples - done);
            double* in = ch.line + kHistory;
            for (int i = 0; i < n; ++i)
                in[i] = (double) samples[done + i];
            filterStep(taps, ch, n);
            for (int i = 0; i < n; ++i)
                samples[done + i] = (Sample) ch.out[i];
            done += n;
        }
    }
    releaseTapSet();
}

void ZelFIRFilter::process(float* samples, int numSamples, int channel) noexcept
{
    processSamples(samples, numSamples, channel);
}

void ZelFIRFilter::process(double* samples, int numSamples, int channel) noexcept
{
    processSamples(samples, numSamples, channel);
}
