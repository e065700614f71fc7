#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The live FIR filter: a double-precision direct-form FIR with one delay line per channel
// (two channels) that carries its state from block to block.
//
// Threads: the engine (or any non-audio thread) loads coefficients; the audio callback
// filters. The audio side never allocates and never waits: taps live in two preallocated
// sets, the writer fills the set the audio thread is not reading and publishes it with one
// atomic store; the audio thread picks up the published set at its next call. Writers are
// serialised among themselves by a lock that the audio thread never takes.
class ZelFIRFilter
{
public:
    // Taps used of a loaded IR by default (42.7 ms at 48 kHz).
    static constexpr int kDefaultTaps = 2048;
    // Most taps the filter can run: the default duration at up to 192 kHz.
    static constexpr int kMaxTaps = 8192;
    // Samples converted and filtered per inner step; longer blocks are filtered in steps.
    static constexpr int kStepSamples = 1024;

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
    struct TAP_SET
    {
        double* reversed = nullptr; // the taps in reverse order, kMaxTaps capacity
        int count = 0;
        uint32_t delayEpoch = 0;    // changes whenever the tap count changes
    };

    struct CHANNEL_STATE
    {
        double* line = nullptr;     // history (kMaxTaps - 1) followed by one step of input
        double* out = nullptr;      // one step of output
        uint32_t seenEpoch = 0;     // the set's epoch the history was kept for
    };

    int acquireTapSet() noexcept;
    void releaseTapSet() noexcept { audioInUse.store(-1); }
    void filterStep(const TAP_SET& taps, CHANNEL_STATE& ch, int n) noexcept;
    template <typename Sample>
    void processSamples(Sample* samples, int numSamples, int channel) noexcept;

    std::atomic<bool> enabled { true };

    // Writer side (under writerLock).
    juce::CriticalSection writerLock;
    double* coefficients = nullptr;
    int storedCount = 0;
    int activeTaps = 0;
    uint32_t epoch = 0;

    TAP_SET sets[2];
    std::atomic<int> published { -1 };  // the set in force, -1 before the first
    std::atomic<int> audioInUse { -1 }; // the set the audio thread reads, -1 between blocks

    CHANNEL_STATE channels[2];

    using Kernel = void (*)(const double* reversedTaps, int taps, const double* input, double* out, int n);
    Kernel kernel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelFIRFilter)
};
