#include "ZelVolume.h"

#include <cmath>
#include <mutex>

namespace
{
float g_taperTable[ZelVolume::kTaperRows][ZelVolume::kTaperEntries];
std::once_flag g_taperTableBuilt;

// Scale and steepness of the exponential rows 1 to 5: scale * (10^(steepness * t) - 1).
const float g_taperShape[ZelVolume::kTaperRows][2] = {
    { 0.0f, 0.0f }, { 0.2163f, 0.75f }, { 0.0665f, 1.205f }, { 0.0327f, 1.5f }, { 0.0127f, 1.9f }, { 0.0028f, 2.55f },
};
} // namespace

void ZelVolume::InitializeTable()
{
    std::call_once(g_taperTableBuilt, [] {
        for (int i = 0; i < kTaperEntries; ++i)
        {
            const float t = (float) i * 0.003921569f;
            g_taperTable[0][i] = t;
            for (int row = 1; row < kTaperRows; ++row)
                g_taperTable[row][i] =
                    g_taperShape[row][0] * (std::pow(10.0f, g_taperShape[row][1] * t) - 1.0f);
        }
        g_taperTable[0][255] = 1.0f;
    });
}

ZelVolume::ZelVolume()
{
    InitializeTable();
}

float ZelVolume::tableEntry(TAPER row, int index) noexcept
{
    InitializeTable();
    const int r = juce::jlimit(0, kTaperRows - 1, (int) row);
    return g_taperTable[r][juce::jlimit(0, kTaperEntries - 1, index)];
}

void ZelVolume::setLevel(float v) noexcept
{
    // Held to the table before the cast: a value that is not a number, or one too large for
    // an int, has no entry.
    if (! std::isfinite(v))
        return;
    const float position = juce::jlimit(0.0f, (float) (kTaperEntries - 1), v * 255.0f);
    level.store(g_taperTable[taper.load()][(int) position]);
}

void ZelVolume::setTaper(int row) noexcept
{
    // Held to the rows before it is stored, so that the level's look-up stays in the table.
    taper.store(juce::jlimit(0, kTaperRows - 1, row));
}

void ZelVolume::process(juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (!enabled.load() || channel < 0 || channel >= buffer.getNumChannels())
        return;
    buffer.applyGain(channel, 0, buffer.getNumSamples(), level.load());
}
