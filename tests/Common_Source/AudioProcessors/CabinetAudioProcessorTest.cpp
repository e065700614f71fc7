#include "AudioProcessors/CabinetAudioProcessor.h"

#include "CountingAllocator.h"
#include "RandomSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::AudioBuffer<float> impulseBuffer(int channels, int n)
{
    juce::AudioBuffer<float> b(channels, n);
    b.clear();
    for (int c = 0; c < channels; ++c)
        b.setSample(c, 0, 1.0f);
    return b;
}

struct LiveProcessor : public ::testing::Test
{
    void SetUp() override
    {
        p.setPlayConfigDetails(2, 2, 48000.0, 512);
        p.prepareToPlay(48000.0, 512);
    }

    void run(juce::AudioBuffer<float>& b)
    {
        juce::MidiBuffer midi;
        p.processBlock(b, midi);
    }

    CabinetAudioProcessor p;
};
} // namespace

TEST_F(LiveProcessor, DescribesItself)
{
    EXPECT_EQ(p.getName(), "ZEL Cabinet Processor");
    EXPECT_EQ(p.getNumParameters(), 2);
    EXPECT_EQ(p.getParameterName(0), "Cabinet Enable");
    EXPECT_EQ(p.getParameterName(1), "Volume Level");
    EXPECT_EQ(p.getParameterName(2), "");
    EXPECT_EQ(p.getParameter(0), 1.0f);
    EXPECT_EQ(p.getParameter(1), 1.0f);
    EXPECT_EQ(p.getParameter(5), 0.0f);
    EXPECT_EQ(p.getParameterText(0), "On");
    EXPECT_EQ(p.getInputChannelName(0), "1");
    EXPECT_EQ(p.getOutputChannelName(1), "2");
    EXPECT_TRUE(p.isInputChannelStereoPair(0));
    EXPECT_FALSE(p.silenceInProducesSilenceOut());
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.hasEditor());
    EXPECT_EQ(p.createEditor(), nullptr);
    EXPECT_EQ(p.getNumPrograms(), 0);
    EXPECT_EQ(p.getProgramName(0), "");

    // Starts with the filter off and the gain at entry 255 of taper 1.
    EXPECT_FALSE(p.getFilter().isEnabled());
    EXPECT_NEAR(p.getVolume().getLevel(), 1.00004f, 1e-5);

    p.setParameter(1, 0.8037f / 0.8037f * 0.9f);
    EXPECT_EQ(p.getParameterText(1), "0.00 : 0.80 ");
    p.setParameter(0, 0.0f);
    EXPECT_EQ(p.getParameterText(0), "Off");
    EXPECT_EQ(p.getParameterText(7), "");
}

TEST_F(LiveProcessor, LiveModeStates)
{
    const auto ir = randomSignal(16384, 1, 0.1);
    juce::AudioBuffer<float> b;

    // Start-up: "Volume Level" 0 silences the dry input.
    p.setParameter(1, 0.0f);
    b = impulseBuffer(2, 64);
    run(b);
    EXPECT_EQ(b.getMagnitude(0, 64), 0.0f);

    // Live Mode on before any mix: dry input at 0.80367.
    p.setParameter(1, 0.9f);
    b = impulseBuffer(2, 64);
    run(b);
    EXPECT_NEAR(b.getSample(0, 0), 0.80367f, 2e-5);

    // A mix: filtered and scaled.
    p.LoadCabIr(ir.data(), 16384);
    p.setParameter(1, 0.9f);
    p.setParameter(0, 1.0f);
    EXPECT_EQ(p.getFilter().getActiveTapCount(), 2048);
    b = impulseBuffer(2, 4096);
    run(b);
    for (int i : { 0, 1, 100, 2047 })
        EXPECT_NEAR(b.getSample(1, i), ir[(size_t) i] * 0.80367, 1e-5) << i;
    EXPECT_EQ(b.getSample(0, 2048), 0.0f);

    // Any value but 0 enables both stages.
    p.setParameter(0, 0.5f);
    EXPECT_TRUE(p.getFilter().isEnabled());
    EXPECT_TRUE(p.getVolume().isEnabled());

    // No valid mix: dry at unity.
    p.setParameter(0, 0.0f);
    b = impulseBuffer(2, 64);
    run(b);
    EXPECT_EQ(b.getSample(0, 0), 1.0f);
    EXPECT_EQ(b.getSample(0, 1), 0.0f);
}

TEST_F(LiveProcessor, ExtraChannels)
{
    p.setParameter(1, 0.5f); // gain 0.29489
    struct CASE
    {
        int inputs;
        float channel2;
    };
    for (auto c : { CASE { 2, 0.0f }, CASE { 4, 0.29489f } })
    {
        p.setPlayConfigDetails(c.inputs, 4, 48000.0, 64);
        auto b = impulseBuffer(4, 64);
        run(b);
        EXPECT_NEAR(b.getSample(0, 0), 0.29489f, 2e-5) << c.inputs;
        EXPECT_NEAR(b.getSample(2, 0), c.channel2, 2e-5) << c.inputs;
        EXPECT_NEAR(b.getSample(3, 0), c.channel2, 2e-5) << c.inputs;
    }
}

TEST_F(LiveProcessor, BlocksAllocateNothing)
{
    if (!AllocationCounter::isActive())
        GTEST_SKIP() << "the heap belongs to the sanitizer in this build";

    const auto ir = randomSignal(16384, 2, 0.1);
    p.LoadCabIr(ir.data(), 16384);
    p.setParameter(0, 1.0f);
    juce::AudioBuffer<float> small(2, 512), large(2, 4096);
    small.clear();
    large.clear();
    juce::MidiBuffer midi;

    AllocationCounter counter;
    p.processBlock(small, midi);
    p.processBlock(small, midi);
    p.processBlock(large, midi);
    p.processBlock(small, midi);
    EXPECT_EQ(counter.count(), 0u);
}

// A cab made at 48 kHz keeps its pitch and timing on a device at another rate: its impulse
// response there is the same continuous response sampled at the device's rate, scaled by
// 48000 / rate so the gain stays the same. The cab is a tone burst at 1 kHz centred on 10 ms.
TEST(LiveProcessorRateTest, TapsFollowTheDeviceRate)
{
    auto burst = [](double t) {
        const double g = (t - 0.010) / 0.002;
        return 0.5 * std::exp(-g * g) * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * t);
    };
    std::vector<double> ir(16384, 0.0);
    for (int n = 0; n < 2048; ++n)
        ir[(size_t) n] = burst(n / 48000.0);

    struct CASE
    {
        double rate;
        bool loadFirst; // the mix arrives before the device opens, or after
        int taps;
    };
    for (auto c : { CASE { 48000.0, false, 2048 }, CASE { 44100.0, false, 1882 }, CASE { 96000.0, true, 4096 },
                    CASE { 88200.0, false, 3763 }, CASE { 32000.0, true, 1365 } })
    {
        CabinetAudioProcessor p;
        p.setPlayConfigDetails(2, 2, c.rate, 512);
        if (c.loadFirst)
            p.LoadCabIr(ir.data(), 16384);
        p.prepareToPlay(c.rate, 512);
        if (!c.loadFirst)
            p.LoadCabIr(ir.data(), 16384);
        p.setParameter(0, 1.0f);
        EXPECT_EQ(p.getFilter().getActiveTapCount(), c.taps) << c.rate;

        const int n = (int) (0.030 * c.rate);
        auto b = impulseBuffer(2, n);
        juce::MidiBuffer midi;
        p.processBlock(b, midi);

        const double gain = 1.00004 * 48000.0 / c.rate;
        double err = 0.0;
        for (int m = 0; m < n; ++m)
            err = std::max(err, std::abs(b.getSample(1, m) - gain * burst(m / c.rate)));
        EXPECT_LT(err, 1e-4 * gain) << c.rate;
    }
}

// Without a converter the taps are used as they are, whatever the device's rate.
TEST(LiveProcessorRateTest, EmptyConverterUsesTheTapsAsTheyAre)
{
    CabinetAudioProcessor p;
    p.setTapRateConverter({});
    p.setPlayConfigDetails(2, 2, 44100.0, 512);
    p.prepareToPlay(44100.0, 512);
    const auto ir = randomSignal(16384, 3, 0.1);
    p.LoadCabIr(ir.data(), 16384);
    p.setParameter(0, 1.0f);
    EXPECT_EQ(p.getFilter().getActiveTapCount(), 2048);
    auto b = impulseBuffer(2, 2048);
    juce::MidiBuffer midi;
    p.processBlock(b, midi);
    for (int i : { 0, 7, 2047 })
        EXPECT_NEAR(b.getSample(0, i), ir[(size_t) i] * 1.00004, 1e-6) << i;
}
