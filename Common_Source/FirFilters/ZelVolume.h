#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The output gain stage of Live Mode: a gain taken from one of six taper tables.
//
// Threading: the message thread and the engine set the level, the taper and the enabled flag
// (through the Live Mode processor); the audio callback reads them at each block (process). Each
// is a single atomic value: the audio side never waits.
class ZelVolume
{
public:
    // Row of the taper table: 0 linear, 1 to 5 ever steeper exponential tapers.
    enum TAPER
    {
        eTaperLinear = 0,
        eTaper1 = 1,
        eTaper2 = 2,
        eTaper3 = 3,
        eTaper4 = 4,
        eTaper5 = 5,
    };

    static constexpr int kTaperRows = 6;
    static constexpr int kTaperEntries = 260;

    ZelVolume();

    // Selects the row (a TAPER); a number outside 0 to 5 is held to the nearest row.
    void setTaper(int row) noexcept;
    TAPER getTaper() const noexcept { return (TAPER) taper.load(); }

    // level := table[taper][(int) (v * 255)]; v lies in 0 to 1.0196 (entries 0 to 259).
    // Values outside that range are held to its ends; a value that is not finite is ignored.
    void setLevel(float v) noexcept;
    float getLevel() const noexcept { return level.load(); }

    void Enable(bool shouldBeEnabled) noexcept { enabled.store(shouldBeEnabled); }
    bool isEnabled() const noexcept { return enabled.load(); }

    // Audio thread: multiplies the whole channel by the level while enabled.
    void process(juce::AudioBuffer<float>& buffer, int channel) noexcept;

    // One entry of the taper tables.
    static float tableEntry(TAPER row, int index) noexcept;

private:
    static void InitializeTable();

    std::atomic<bool> enabled { true };
    std::atomic<float> level { 1.0f };
    std::atomic<int> taper { eTaperLinear };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelVolume)
};
