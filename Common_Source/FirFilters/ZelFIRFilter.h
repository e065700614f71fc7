#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The live FIR filter: a double-precision FIR with one delay line per channel (two channels)
// that carries its state from block to block, without added latency.
//
// How it filters: the taps are cut into partitions of kPartition taps; every kPartition input
// samples (a chunk) the chunk, followed by as many zeros, is transformed once, and the
// products of the partitions' spectra with those of the chunks they meet give the output
// (uniformly partitioned convolution, overlap and add). The part a chunk's output takes from
// the next chunk's transform is the second half of that transform's inverse, which is the
// first half of the inverse of the spectrum times (-1)^k: folded into the kept spectra (the
// partitions' spectra combined with their neighbours'), one inverse transform per chunk gives
// its output. A call that hands over a whole chunk gets its output straight from the sum of
// products. A chunk that arrives in several calls gets everything the earlier chunks give
// once, from the sum of products without the chunk itself, and what the chunk's own samples
// give directly, sample by sample, as they come in: output i of a chunk needs only the first
// i + 1 taps. Either way each output is the direct convolution's to rounding.
//
// Threading: the engine (or any non-audio thread) loads coefficients; the audio callback
// filters. The audio side never allocates and never waits: taps and their spectra live in two
// preallocated sets, the writer fills the set the audio thread is not reading and publishes it
// with one atomic store; the audio thread picks up the published set at its next call. Writers
// are serialised among themselves by a lock that the audio thread never takes.
class ZelFIRFilter
{
public:
    // Taps used of a loaded IR by default (42.7 ms at 48 kHz).
    static constexpr int kDefaultTaps = 2048;
    // Most taps the filter can run: the default duration at up to 192 kHz.
    static constexpr int kMaxTaps = 8192;
    // Taps per partition, and samples per chunk.
    static constexpr int kPartition = 256;
    static constexpr int kMaxPartitions = kMaxTaps / kPartition;

    ZelFIRFilter();
    ~ZelFIRFilter();

    // Sets every stored coefficient to 0; the taps in force keep filtering until the
    // next SetCoefficientsCount.
    void ClearIrCoefficients();

    // Stores n samples of an IR as the coefficients, then puts the first
    // min(n, maxActive) of them in force (SetCoefficientsCount). A null IR does nothing.
    // Not for the audio thread.
    void LoadIrCoefficients(const double* ir, int n, int maxActive = kDefaultTaps);

    // Puts the first min(n, stored count, kMaxTaps) stored coefficients in force; when the
    // count changes the delay lines are cleared at the audio thread's next block, otherwise
    // they carry over. n of 0 or less changes nothing. Returns the active tap count.
    // Not for the audio thread.
    int SetCoefficientsCount(int n);

    int getActiveTapCount() const noexcept { return activeTaps; }
    int getStoredCoefficientCount() const noexcept { return storedCount; }

    void Enable(bool shouldBeEnabled) noexcept { enabled.store(shouldBeEnabled); }
    bool isEnabled() const noexcept { return enabled.load(); }

    // Audio thread: filters channel 0 or 1 of the buffer in place. Nothing happens while the
    // filter is disabled, before any taps are in force, or for another channel.
    void process(juce::AudioBuffer<float>& buffer, int channel) noexcept;
    void process(float* samples, int numSamples, int channel) noexcept;

    // Audio thread, same rules: filters doubles in place.
    void process(double* samples, int numSamples, int channel) noexcept;

private:
    // The real transforms of 2 kPartition points: their scratch, and the kPartition + 1 bins
    // they keep.
    static constexpr int kBins = kPartition + 1;
    struct TRANSFORM_SCRATCH
    {
        double* time = nullptr; // 2 kPartition
        double* workRe = nullptr;
        double* workIm = nullptr;
    };

    // Spectra kept per tap set and per channel: the combined spectra of the partitions (one
    // more than there are partitions), and a ring of the newest chunks' spectra as long.
    static constexpr int kSpectra = kMaxPartitions + 1;

    struct TAP_SET
    {
        double* head = nullptr;      // the first partition's taps in reverse order
        double* spectraRe = nullptr; // the combined spectra (see the .cpp), one after another
        double* spectraIm = nullptr;
        int count = 0, partitions = 0, headTaps = 0;
        uint32_t delayEpoch = 0;     // changes whenever the tap count changes
        uint32_t generation = 0;     // changes with every set of taps published
    };

    struct CHANNEL_STATE
    {
        double* line = nullptr;      // zeros, then the chunk being filled (and slack)
        double* spectraRe = nullptr; // the spectra of the newest chunks, a ring of kSpectra kept twice
        double* spectraIm = nullptr;
        double* accRe = nullptr;     // a sum of products, kBins
        double* accIm = nullptr;
        double* tail = nullptr;      // what the chunks before give to the chunk being filled
        double* out = nullptr;       // one run of direct outputs
        TRANSFORM_SCRATCH scratch;
        int newest = 0;              // ring slot of the newest chunk's spectrum
        int filled = 0;              // samples of the chunk being filled
        bool tailReady = false;
        uint32_t tailGeneration = 0; // the taps the tail was made with
        uint32_t seenEpoch = 0;      // the set's epoch the history was kept for
    };

    int acquireTapSet() noexcept;
    void releaseTapSet() noexcept { audioInUse.store(-1); }
    void resetChannel(CHANNEL_STATE& ch) noexcept;
    void pushChunkSpectrum(CHANNEL_STATE& ch) noexcept;
    void sumProducts(const TAP_SET& taps, CHANNEL_STATE& ch, int first) noexcept;
    void wholeChunk(const TAP_SET& taps, CHANNEL_STATE& ch, double* outputs) noexcept;
    void partOfChunk(const TAP_SET& taps, CHANNEL_STATE& ch, int n, double* outputs) noexcept;
    template <typename Sample>
    void processSamples(Sample* samples, int numSamples, int channel) noexcept;

    std::atomic<bool> enabled { true };

    // Writer side (under writerLock).
    juce::CriticalSection writerLock;
    double* coefficients = nullptr;
    int storedCount = 0;
    int activeTaps = 0;
    uint32_t epoch = 0;
    uint32_t generation = 0;
    TRANSFORM_SCRATCH writerScratch;
    double* writerRe = nullptr;
    double* writerIm = nullptr;

    TAP_SET sets[2];
    std::atomic<int> published { -1 };  // the set in force, -1 before the first
    std::atomic<int> audioInUse { -1 }; // the set the audio thread reads, -1 between blocks

    CHANNEL_STATE channels[2];

    using Kernel = void (*)(const double* reversedTaps, int taps, const double* input, double* out, int n);
    Kernel kernel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelFIRFilter)
};
