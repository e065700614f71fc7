// The main window's heartbeat running on its own timer: it ticks while it has work and stops
// when it has none, and new work wakes it. Time is the test's clock, moved on as the test runs
// the message loop; the device is the emulator behind the MIDI ports.

#include "DeviceEmulator.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

namespace
{
struct HeartbeatRig
{
    HeartbeatRig()
    {
        emu.setThreadedDelivery(true);
        window = std::make_unique<MainAppWindow>();
        central = window->getCentralComponent();
        comm = central->getTonmiraCommunicator();
        midi = ZELMidiProcessing::getInstance();
    }
    ~HeartbeatRig()
    {
        window.reset();
        emu.setThreadedDelivery(false);
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    // Runs the message loop, the clock moving on 10 ms at a time, until the condition holds.
    bool runUntil(const std::function<bool()>& done, int steps = 3000)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (done())
                return true;
            clock.advance(10);
            if (midi->IsProccessRunning())
                midi->waitForLoopPasses(1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return done();
    }
    // Runs the loop (clock moving) for a while and tells whether the heartbeat ticked meanwhile.
    bool ticksWithin(int steps)
    {
        const int before = window->getTickCount();
        for (int i = 0; i < steps && window->getTickCount() == before; ++i)
        {
            clock.advance(10);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return window->getTickCount() != before;
    }
    bool beating() const { return window->isTimerRunning(); }

    ShellTestRig shell;
    ManualClock clock;
    DeviceEmulator emu { 3 };
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog* central = nullptr;
    TonmiraCommunicator* comm = nullptr;
    ZELMidiProcessing* midi = nullptr;
};
} // namespace

TEST(MainAppWindowHeartbeatTest, TheHeartbeatStopsWithNothingToDoAndWakesForWork)
{
    HeartbeatRig r;
    // Nothing asked for: the first tick finds nothing to do.
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_EQ(r.window->millisecondsToNextTick(r.clock.nowMs()), 0);
    EXPECT_FALSE(r.ticksWithin(50));

    // A device asked for: the ports are tried, the device identified and verified, its cab names
    // read; then the heartbeat stops again, with the device connected.
    ASSERT_TRUE(r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor));
    EXPECT_GT(r.window->millisecondsToNextTick(r.clock.nowMs()), 0) << "a device is asked for";
    ASSERT_TRUE(r.runUntil([&] { return r.central->isDeviceVerified() && !r.comm->hasWorkPending(); }));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_TRUE(r.comm->isDeviceConnected());
    EXPECT_FALSE(r.ticksWithin(50));

    // An operation started from anywhere wakes it, and it stops once the operation has ended.
    ASSERT_TRUE(r.comm->refreshCabNames());
    EXPECT_TRUE(r.ticksWithin(5));
    ASSERT_TRUE(r.runUntil([&] { return !r.comm->hasWorkPending() && !r.beating(); }));

    // The end of a mix is told to the heartbeat: it ticks once (the buttons it keeps) and stops.
    r.central->getTonmiraProcessing()->requestLiveMix();
    EXPECT_TRUE(r.ticksWithin(500));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));

    // The device unplugged: the MIDI thread's port check wakes the heartbeat, which tells of the
    // lost link once it has tried the ports again, and then stops.
    r.emu.setPresent(false);
    r.clock.advance(1001);
    r.midi->waitForLoopPasses(2);
    EXPECT_TRUE(r.ticksWithin(50)) << "the lost link woke the heartbeat";
    ASSERT_TRUE(r.runUntil([&] { return !r.shell.alerts.taken().empty(); }));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_EQ(r.comm->getRequestedDevice(), ZELSysexMsg::MODEL_NONE);
}

// While a device is asked for and its ports are not there, the heartbeat ticks only as the next
// attempt to open them falls due, once a second.
TEST(MainAppWindowHeartbeatTest, BetweenAttemptsToOpenThePortsTheHeartbeatWaitsForTheNext)
{
    HeartbeatRig r;
    r.emu.setPresent(false);
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    r.window->holdHeartbeat(); // the test ticks from here on
    r.comm->setRequestedDevice(3);
    ZELSysexMsg::g_deviceId = 3;
    const auto attempt = r.clock.nowMs();
    ASSERT_TRUE(r.window->openMidiConnenctions() == false);
    struct Case
    {
        uint32_t after;
        int expected;
    };
    for (const Case c : { Case { 0, 1001 }, Case { 300, 701 }, Case { 995, 10 }, Case { 1000, 10 }, Case { 1001, 10 },
                          Case { 5000, 10 } })
        EXPECT_EQ(r.window->millisecondsToNextTick(attempt + c.after), c.expected) << c.after;
    r.comm->setRequestedDevice(ZELSysexMsg::MODEL_NONE);
    EXPECT_EQ(r.window->millisecondsToNextTick(attempt + 300), 0) << "nothing asked for any more";
}
