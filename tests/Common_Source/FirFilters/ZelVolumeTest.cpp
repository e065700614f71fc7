/*
 * Checks a volume stage that maps a level to a gain through fixed taper tables, one row per taper.
 * The tables are matched against closed forms, levels are looked up as table entries, inputs
 * outside the table are clamped or ignored, and processing scales one channel of a buffer while
 * enabled.
 */
#include "FirFilters/ZelVolume.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

namespace
{
// The tapers as closed forms: scale * (10^(steepness * i / 255) - 1), row 0 linear.
double taper(int row, int i)
{
    // Per-row scale and steepness for the closed form; row 0 ignores them.
    static const double shape[6][2] = { { 0, 0 }, { 0.2163, 0.75 }, { 0.0665, 1.205 },
                                        { 0.0327, 1.5 }, { 0.0127, 1.9 }, { 0.0028, 2.55 } };
    // Entry 255 sits at t = 1, so entries past 255 exceed one.
    const double t = i / 255.0;
    return row == 0 ? t : shape[row][0] * (std::pow(10.0, shape[row][1] * t) - 1.0);
}
} // namespace

TEST(ZelVolumeTest, TablesFollowTheirTapers)
{
    for (int row = 0; row < ZelVolume::kTaperRows; ++row)
    {
        EXPECT_EQ(ZelVolume::tableEntry((ZelVolume::TAPER) row, 0), 0.0f) << row;
        for (int i = 0; i < ZelVolume::kTaperEntries; ++i)
            ASSERT_NEAR(ZelVolume::tableEntry((ZelVolume::TAPER) row, i), taper(row, i), 2e-6 * (1 + taper(row, i)))
                << row << " " << i;
    }
    EXPECT_EQ(ZelVolume::tableEntry(ZelVolume::eTaperLinear, 255), 1.0f);

    const float entry255[] = { 1.0f, 1.00004f, 0.99966f, 1.00137f, 0.99610f, 0.99068f };
    for (int row = 0; row < 6; ++row)
        EXPECT_NEAR(ZelVolume::tableEntry((ZelVolume::TAPER) row, 255), entry255[row], 1e-5) << row;
    // The table runs past 255: entry 259 of taper 1 is about 1.0334.
    EXPECT_NEAR(ZelVolume::tableEntry(ZelVolume::eTaper1, 259), 1.0334f, 1e-4);
}

TEST(ZelVolumeTest, LevelIsATableLookUp)
{
    ZelVolume v;
    EXPECT_EQ(v.getLevel(), 1.0f);
    v.setTaper(ZelVolume::eTaper1);

    struct CASE
    {
        float value, gain;
    };
    // The level picks entry value * 255 truncated: 0.9 gives 229.5, so entry 229, about 0.80367.
    for (auto c : { CASE { 1.0f, 1.00004f }, CASE { 0.9f, 0.80367f }, CASE { 0.5f, 0.29489f }, CASE { 0.0f, 0.0f } })
    {
        v.setLevel(c.value);
        EXPECT_NEAR(v.getLevel(), c.gain, 2e-5) << c.value;
    }

    v.setTaper(ZelVolume::eTaperLinear);
    v.setLevel(0.5f);
    // 0.5 * 255 = 127.5 truncates to entry 127, so the linear gain is 127/255.
    EXPECT_NEAR(v.getLevel(), 127.0 / 255.0, 1e-6);
}

// Values from outside (a parameter a host sets, a damaged setting) are held to the table;
// one that is not a number leaves the level as it was. Under the sanitizers a cast of such a
// value, or a row outside the table, is itself the fault.
TEST(ZelVolumeTest, ValuesOutsideTheTableAreHeldToItsEnds)
{
    ZelVolume v;
    v.setTaper(ZelVolume::eTaper1);
    struct CASE
    {
        float value;
        int entry;
    };
    // Values above one land on the last entry, 259, and negatives on entry 0.
    for (auto c : { CASE { 1e30f, 259 }, CASE { std::numeric_limits<float>::max(), 259 }, CASE { 1.5f, 259 },
                    CASE { -0.5f, 0 }, CASE { -1e30f, 0 } })
    {
        v.setLevel(c.value);
        EXPECT_EQ(v.getLevel(), ZelVolume::tableEntry(ZelVolume::eTaper1, c.entry)) << c.value;
    }

    v.setLevel(0.9f);
    const float before = v.getLevel();
    // NaN and both infinities leave the level at its last value.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        v.setLevel(bad);
        EXPECT_EQ(v.getLevel(), before);
    }

    // Taper indices are clamped to the first and last rows.
    v.setTaper(77);
    EXPECT_EQ(v.getTaper(), ZelVolume::eTaper5);
    v.setTaper(-3);
    EXPECT_EQ(v.getTaper(), ZelVolume::eTaperLinear);
    v.setLevel(1.0f);
    EXPECT_EQ(v.getLevel(), 1.0f);
}

// Only the channel passed to process is scaled, and nothing is scaled while disabled.
TEST(ZelVolumeTest, ScalesTheChannelWhileEnabled)
{
    ZelVolume v;
    v.setTaper(ZelVolume::eTaper1);
    v.setLevel(0.9f);
    juce::AudioBuffer<float> b(2, 8);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            b.setSample(c, i, 1.0f);

    v.process(b, 0);
    EXPECT_NEAR(b.getSample(0, 3), 0.80367f, 2e-5);
    EXPECT_EQ(b.getSample(1, 3), 1.0f);

    v.Enable(false);
    v.process(b, 1);
    EXPECT_EQ(b.getSample(1, 3), 1.0f);
}
