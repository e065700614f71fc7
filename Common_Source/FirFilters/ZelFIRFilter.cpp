#include "ZelFIRFilter.h"

#include "FFT/fft_real.h"
#include "ZELMultiTarget.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace
{
constexpr std::size_t kAlign = 64;
constexpr int kP = ZelFIRFilter::kPartition;
constexpr int kOutputsPerPass = 32; // outputs computed together by the direct kernel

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
// (n a multiple of kOutputsPerPass). Thirty-two outputs run side by side so that every tap
// is one broadcast multiply-add over independent lanes: each output keeps a plain
// left-to-right double sum, with no reassociation across taps. Eight sums of four lanes are
// in flight at once, enough to keep both adders busy while each add waits for the one before.
__attribute__((always_inline)) inline void firKernelBody(const double* r, int taps, const double* x, double* out,
                                                         int n) noexcept
{
    constexpr int kSums = kOutputsPerPass / 4;
    for (int i = 0; i < n; i += kOutputsPerPass)
    {
        const double* p = x + i;
        V4 a[kSums] = {};
        for (int j = 0; j < taps; ++j)
        {
            const double c = r[j];
            const double* q = p + j;
            for (int v = 0; v < kSums; ++v)
            {
                V4 xv;
                std::memcpy(&xv, q + 4 * v, sizeof(V4));
                a[v] += c * xv;
            }
        }
        for (int v = 0; v < kSums; ++v)
            std::memcpy(out + i + 4 * v, &a[v], sizeof(V4));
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

// acc (+)= h x over n complex bins.
ZEL_MULTI_TARGET void multiplyAccumulate(const double* __restrict hRe, const double* __restrict hIm,
                                         const double* __restrict xRe, const double* __restrict xIm,
                                         double* __restrict accRe, double* __restrict accIm, int n, bool first)
{
    if (first)
    {
        for (int b = 0; b < n; ++b)
        {
            accRe[b] = hRe[b] * xRe[b] - hIm[b] * xIm[b];
            accIm[b] = hRe[b] * xIm[b] + hIm[b] * xRe[b];
        }
        return;
    }
    for (int b = 0; b < n; ++b)
    {
        accRe[b] += hRe[b] * xRe[b] - hIm[b] * xIm[b];
        accIm[b] += hRe[b] * xIm[b] + hIm[b] * xRe[b];
    }
}

int paddedOutputs(int n)
{
    return (n + kOutputsPerPass - 1) / kOutputsPerPass * kOutputsPerPass;
}
} // namespace

ZelFIRFilter::ZelFIRFilter()
{
    auto allocScratch = [](TRANSFORM_SCRATCH& t) {
        t.time = allocDoubles(2 * kP);
        t.workRe = allocDoubles(kP);
        t.workIm = allocDoubles(kP);
    };
    for (auto& s : sets)
    {
        s.head = allocDoubles(kP);
        s.spectraRe = allocDoubles(kMaxPartitions * kBins);
        s.spectraIm = allocDoubles(kMaxPartitions * kBins);
    }
    for (auto& ch : channels)
    {
        ch.line = allocDoubles(2 * kP + 2 * kOutputsPerPass);
        ch.spectraRe = allocDoubles(kMaxPartitions * kBins);
        ch.spectraIm = allocDoubles(kMaxPartitions * kBins);
        ch.accRe = allocDoubles(kBins);
        ch.accIm = allocDoubles(kBins);
        ch.tail = allocDoubles(kP);
        ch.out = allocDoubles(kP + kOutputsPerPass);
        allocScratch(ch.scratch);
    }
    allocScratch(writerScratch);
    writerRe = allocDoubles(kBins);
    writerIm = allocDoubles(kBins);

    kernel = firKernelGeneric;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        kernel = firKernelAvx2;
#endif

    // The transforms' tables are built on their first use: here, not on the audio thread.
    fft_real_forward_split(2 * kP, writerScratch.time, writerRe, writerIm, writerScratch.workRe, writerScratch.workIm);
    fft_real_inverse_split(2 * kP, writerRe, writerIm, writerScratch.time, writerScratch.workRe, writerScratch.workIm);

    ClearIrCoefficients();
}

ZelFIRFilter::~ZelFIRFilter()
{
    auto freeScratch = [](TRANSFORM_SCRATCH& t) {
        freeDoubles(t.time);
        freeDoubles(t.workRe);
        freeDoubles(t.workIm);
    };
    for (auto& s : sets)
    {
        freeDoubles(s.head);
        freeDoubles(s.spectraRe);
        freeDoubles(s.spectraIm);
    }
    for (auto& ch : channels)
    {
        freeDoubles(ch.line);
        freeDoubles(ch.spectraRe);
        freeDoubles(ch.spectraIm);
        freeDoubles(ch.accRe);
        freeDoubles(ch.accIm);
        freeDoubles(ch.tail);
        freeDoubles(ch.out);
        freeScratch(ch.scratch);
    }
    freeScratch(writerScratch);
    freeDoubles(writerRe);
    freeDoubles(writerIm);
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
    s.headTaps = std::min(count, kP);
    for (int j = 0; j < s.headTaps; ++j)
        s.head[j] = coefficients[s.headTaps - 1 - j];
    s.partitions = (count + kP - 1) / kP;
    for (int k = 0; k < s.partitions; ++k)
    {
        double* t = writerScratch.time;
        const int first = k * kP, taps = std::min(kP, count - first);
        std::copy(coefficients + first, coefficients + first + taps, t);
        std::fill(t + taps, t + 2 * kP, 0.0);
        fft_real_forward_split(2 * kP, t, s.spectraRe + k * kBins, s.spectraIm + k * kBins, writerScratch.workRe,
                               writerScratch.workIm);
    }
    s.count = count;
    s.delayEpoch = epoch;
    s.generation = ++generation;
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

void ZelFIRFilter::resetChannel(CHANNEL_STATE& ch) noexcept
{
    std::fill(ch.line, ch.line + 2 * kP + 2 * kOutputsPerPass, 0.0);
    std::fill(ch.spectraRe, ch.spectraRe + kMaxPartitions * kBins, 0.0);
    std::fill(ch.spectraIm, ch.spectraIm + kMaxPartitions * kBins, 0.0);
    ch.newest = 0;
    ch.filled = 0;
    ch.tailReady = false;
}

// The spectrum of the newest two chunks (the one just completed last) into the next ring
// slot; the completed chunk becomes the previous one.
void ZelFIRFilter::pushChunkSpectrum(CHANNEL_STATE& ch) noexcept
{
    ch.newest = (ch.newest + 1) % kMaxPartitions;
    fft_real_forward_split(2 * kP, ch.line, ch.spectraRe + ch.newest * kBins, ch.spectraIm + ch.newest * kBins,
                           ch.scratch.workRe, ch.scratch.workIm);
    std::copy(ch.line + kP, ch.line + 2 * kP, ch.line);
}

// acc := the sum over partitions k from firstPartition of partition k's spectrum times the
// spectrum k - firstPartition chunks before the newest; then its inverse transform, whose
// second half is the chunk's output (overlap and save).
void ZelFIRFilter::sumProducts(const TAP_SET& taps, CHANNEL_STATE& ch, int firstPartition) noexcept
{
    for (int k = firstPartition; k < taps.partitions; ++k)
    {
        const int slot = (ch.newest - (k - firstPartition) + kMaxPartitions) % kMaxPartitions;
        multiplyAccumulate(taps.spectraRe + k * kBins, taps.spectraIm + k * kBins, ch.spectraRe + slot * kBins,
                           ch.spectraIm + slot * kBins, ch.accRe, ch.accIm, kBins, k == firstPartition);
    }
    fft_real_inverse_split(2 * kP, ch.accRe, ch.accIm, ch.scratch.time, ch.scratch.workRe, ch.scratch.workIm);
}

// A whole chunk handed over at once (it fills line[kP..2 kP)): its outputs from the spectra.
void ZelFIRFilter::wholeChunk(const TAP_SET& taps, CHANNEL_STATE& ch, double* outputs) noexcept
{
    pushChunkSpectrum(ch);
    sumProducts(taps, ch, 0);
    std::copy(ch.scratch.time + kP, ch.scratch.time + 2 * kP, outputs);
    ch.tailReady = false;
}

// n samples of the chunk being filled (placed at line[kP + filled ..]): every partition but the
// first from the spectra of the chunks before, the first directly.
void ZelFIRFilter::partOfChunk(const TAP_SET& taps, CHANNEL_STATE& ch, int n, double* outputs) noexcept
{
    if (!ch.tailReady)
    {
        if (taps.partitions > 1)
        {
            sumProducts(taps, ch, 1);
            std::copy(ch.scratch.time + kP, ch.scratch.time + 2 * kP, ch.tail);
        }
        else
        {
            std::fill(ch.tail, ch.tail + kP, 0.0);
        }
        ch.tailReady = true;
        ch.tailGeneration = taps.generation;
    }

    const int h = taps.headTaps;
    kernel(taps.head, h, ch.line + kP + ch.filled - (h - 1), ch.out, paddedOutputs(n));
    for (int i = 0; i < n; ++i)
        outputs[i] = ch.tail[ch.filled + i] + ch.out[i];

    ch.filled += n;
    if (ch.filled == kP)
    {
        pushChunkSpectrum(ch);
        ch.filled = 0;
        ch.tailReady = false;
    }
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
            resetChannel(ch);
            ch.seenEpoch = taps.delayEpoch;
        }
        if (ch.tailGeneration != taps.generation)
            ch.tailReady = false; // made with other taps

        for (int done = 0; done < numSamples;)
        {
            const int n = ch.filled == 0 && numSamples - done >= kP ? kP : std::min(numSamples - done, kP - ch.filled);
            double* in = ch.line + kP + ch.filled;
            for (int i = 0; i < n; ++i)
                in[i] = (double) samples[done + i];
            // A whole chunk's outputs go where the tail is kept: no chunk is part-filled then.
            double* result = n == kP ? ch.tail : ch.out;
            if (n == kP)
                wholeChunk(taps, ch, result);
            else
                partOfChunk(taps, ch, n, result);
            for (int i = 0; i < n; ++i)
                samples[done + i] = (Sample) result[i];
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
