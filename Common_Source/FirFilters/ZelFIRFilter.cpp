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
// The delay line: kLead zeros, which the direct kernel reads for the taps that reach back
// before the chunk, then the chunk and slack for the kernel's padded outputs.
constexpr int kLead = kOutputsPerPass;
constexpr int kLineLength = kLead + kP + kOutputsPerPass;
// Spectra (kP + 1 bins) lie this many values apart, so each starts on a 32-byte boundary.
constexpr int kBinStride = kP + 4;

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

// acc := the sum over m < count of h_m x_m, over n complex bins, with h_m at h + m stride and
// x_m at x - m stride; each bin's sum is kept in registers across the products.
ZEL_MULTI_TARGET void sumOfProducts(const double* hRe, const double* hIm, const double* xRe, const double* xIm,
                                    int count, double* accRe, double* accIm, int n)
{
    int b = 0;
    for (; b + 4 <= n; b += 4)
    {
        V4 sr = {}, si = {};
        for (int m = 0; m < count; ++m)
        {
            const std::ptrdiff_t hOff = (std::ptrdiff_t) m * kBinStride + b, xOff = b - (std::ptrdiff_t) m * kBinStride;
            V4 hr, hi, xr, xi;
            std::memcpy(&hr, hRe + hOff, sizeof(V4));
            std::memcpy(&hi, hIm + hOff, sizeof(V4));
            std::memcpy(&xr, xRe + xOff, sizeof(V4));
            std::memcpy(&xi, xIm + xOff, sizeof(V4));
            sr += hr * xr - hi * xi;
            si += hr * xi + hi * xr;
        }
        std::memcpy(accRe + b, &sr, sizeof(V4));
        std::memcpy(accIm + b, &si, sizeof(V4));
    }
    for (; b < n; ++b)
    {
        double sr = 0.0, si = 0.0;
        for (int m = 0; m < count; ++m)
        {
            const std::ptrdiff_t hOff = (std::ptrdiff_t) m * kBinStride + b, xOff = b - (std::ptrdiff_t) m * kBinStride;
            sr += hRe[hOff] * xRe[xOff] - hIm[hOff] * xIm[xOff];
            si += hRe[hOff] * xIm[xOff] + hIm[hOff] * xRe[xOff];
        }
        accRe[b] = sr;
        accIm[b] = si;
    }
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
        s.spectraRe = allocDoubles(kSpectra * kBinStride);
        s.spectraIm = allocDoubles(kSpectra * kBinStride);
    }
    for (auto& ch : channels)
    {
        ch.line = allocDoubles(kLineLength);
        ch.spectraRe = allocDoubles(2 * kSpectra * kBinStride);
        ch.spectraIm = allocDoubles(2 * kSpectra * kBinStride);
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
        fft_real_forward_split(2 * kP, t, s.spectraRe + k * kBinStride, s.spectraIm + k * kBinStride, writerScratch.workRe,
                               writerScratch.workIm);
    }
    // With H_k partition k's spectrum and Z_j chunk j's (the chunk, then zeros), chunk c's
    // output is the first half of the inverse of A_c = sum H_k Z_(c-k) plus the second half of
    // that of A_(c-1); the second half of an inverse is the first half of the inverse of the
    // spectrum times (-1)^b. So it is the first half of the inverse of
    // sum over m = 0..P of G_m Z_(c-m), with G_m = H_m + (-1)^b H_(m-1) (H_(-1) = H_P = 0),
    // made here in place from the last down.
    for (int m = s.partitions; m >= 1; --m)
    {
        double* gRe = s.spectraRe + m * kBinStride;
        double* gIm = s.spectraIm + m * kBinStride;
        const double* hRe = s.spectraRe + (m - 1) * kBinStride;
        const double* hIm = s.spectraIm + (m - 1) * kBinStride;
        const bool last = m == s.partitions;
        for (int b = 0; b < kBins; ++b)
        {
            const double sign = (b & 1) != 0 ? -1.0 : 1.0;
            gRe[b] = (last ? 0.0 : gRe[b]) + sign * hRe[b];
            gIm[b] = (last ? 0.0 : gIm[b]) + sign * hIm[b];
        }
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
    std::fill(ch.line, ch.line + kLineLength, 0.0);
    std::fill(ch.spectraRe, ch.spectraRe + 2 * kSpectra * kBinStride, 0.0);
    std::fill(ch.spectraIm, ch.spectraIm + 2 * kSpectra * kBinStride, 0.0);
    ch.newest = 0;
    ch.filled = 0;
    ch.tailReady = false;
}

// The spectrum of the chunk just completed, followed by zeros, into the next ring slot. The
// ring is kept twice over, slot k also at k + kSpectra, so that the newest chunks, newest
// first, lie at falling places without a wrap.
void ZelFIRFilter::pushChunkSpectrum(CHANNEL_STATE& ch) noexcept
{
    ch.newest = (ch.newest + 1) % kSpectra;
    double* t = ch.scratch.time;
    std::copy(ch.line + kLead, ch.line + kLead + kP, t);
    std::fill(t + kP, t + 2 * kP, 0.0);
    double* re = ch.spectraRe + ch.newest * kBinStride;
    double* im = ch.spectraIm + ch.newest * kBinStride;
    fft_real_forward_split(2 * kP, t, re, im, ch.scratch.workRe, ch.scratch.workIm);
    std::copy(re, re + kBins, re + kSpectra * kBinStride);
    std::copy(im, im + kBins, im + kSpectra * kBinStride);
}

// acc := the sum over m from `first` to P of the combined spectrum G_m times the spectrum
// m - first chunks before the newest; then its inverse transform, whose first half is the
// chunk's output (or, from first = 1, all but what the chunk's own samples give).
void ZelFIRFilter::sumProducts(const TAP_SET& taps, CHANNEL_STATE& ch, int first) noexcept
{
    const std::ptrdiff_t g = (std::ptrdiff_t) first * kBinStride;
    const std::ptrdiff_t x = (std::ptrdiff_t) (ch.newest + kSpectra) * kBinStride;
    sumOfProducts(taps.spectraRe + g, taps.spectraIm + g, ch.spectraRe + x, ch.spectraIm + x,
                  taps.partitions + 1 - first, ch.accRe, ch.accIm, kBins);
    fft_real_inverse_split(2 * kP, ch.accRe, ch.accIm, ch.scratch.time, ch.scratch.workRe, ch.scratch.workIm);
}

// A whole chunk handed over at once (it fills the line's chunk): its outputs from the spectra.
void ZelFIRFilter::wholeChunk(const TAP_SET& taps, CHANNEL_STATE& ch, double* outputs) noexcept
{
    pushChunkSpectrum(ch);
    sumProducts(taps, ch, 0);
    std::copy(ch.scratch.time, ch.scratch.time + kP, outputs);
    ch.tailReady = false;
}

// n samples of the chunk being filled (placed at its `filled`): what the chunks before give,
// from the spectra, and what the chunk's own samples give, directly. Output i of the chunk
// takes taps 0..i of the first partition; each pass of the kernel takes the taps its last
// output needs, the others reading the zeros before the chunk for the rest.
void ZelFIRFilter::partOfChunk(const TAP_SET& taps, CHANNEL_STATE& ch, int n, double* outputs) noexcept
{
    if (!ch.tailReady)
    {
        sumProducts(taps, ch, 1);
        std::copy(ch.scratch.time, ch.scratch.time + kP, ch.tail);
        ch.tailReady = true;
        ch.tailGeneration = taps.generation;
    }

    const double* chunk = ch.line + kLead;
    for (int done = 0; done < n; done += kOutputsPerPass)
    {
        const int p = ch.filled + done;
        const int t = std::min(p + kOutputsPerPass, taps.headTaps);
        kernel(taps.head + taps.headTaps - t, t, chunk + p - (t - 1), ch.out + done, kOutputsPerPass);
    }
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
            double* in = ch.line + kLead + ch.filled;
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
