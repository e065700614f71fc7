#include "AudioProcessors/CabinetAudioProcessor.h"
#include "ZELAudioDeviceManager.h"

#include <gtest/gtest.h>

// Live Mode on whatever audio hardware the machine has: with none, opening fails with a
// message and nothing plays; with a device, it opens at 48 kHz when the device offers it.
TEST(ZELAudioDeviceManagerTest, LiveDeviceOpensOrFailsCleanly)
{
    ZELAudioDeviceManager manager;
    CabinetAudioProcessor processor;
    ZELLiveAudioPath live(manager);

    const auto error = live.start(&processor);
    if (error.isNotEmpty())
    {
        EXPECT_FALSE(live.isRunning());
        EXPECT_EQ(manager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ(manager.getOpenSampleRate(), 0.0);
    }
    else
    {
        EXPECT_TRUE(live.isRunning());
        auto* device = manager.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr);
        if (device->getAvailableSampleRates().contains(48000.0))
        {
            EXPECT_EQ(manager.getOpenSampleRate(), 48000.0);
        }
    }

    live.stop();
    EXPECT_FALSE(live.isRunning());
    EXPECT_EQ(live.start(nullptr), "No audio processor to play.");

    // The processor works whether or not a device plays it.
    const double ir[3] = { 1.0, 0.5, 0.25 };
    processor.LoadCabIr(ir, 3);
    EXPECT_EQ(processor.getFilter().getActiveTapCount(), 3);
}
