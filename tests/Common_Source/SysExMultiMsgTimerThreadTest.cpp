#include "LinkTestSupport.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Fault = DeviceEmulator::Fault;
}

// The streamer stepped on the test's (message) thread while the MIDI processing thread and
// the device's input thread run for real.
class SysExMultiMsgTimerThreadTest : public ::testing::Test
{
protected:
    void connect(uint8_t model, int userCabs)
    {
        ZELSysexMsg::g_deviceId = model;
        emu.setModel(model);
        emu.setUserCabCount(userCabs);
        emu.setThreadedDelivery(true);
        const auto text = juce::String(model == 8 ? "Brevik MIDI" : "VANTOR MIDI");
        ASSERT_TRUE(proc.openMidiIn(text));
        ASSERT_TRUE(proc.openMidiOut(text));
        ASSERT_TRUE(proc.startProcessing(true, true));
    }
    void TearDown() override
    {
        proc.closeMidi();
        emu.setThreadedDelivery(false);
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }
    bool load(const juce::MemoryBlock& blob, uint8_t model)
    {
        return proc.streamer.SetSysexStream(static_cast<const uint8_t*>(blob.getData()),
                                            static_cast<uint32_t>(blob.getSize()), model);
    }
    // Timer ticks, each followed by a loop pass of the thread, until the stream stops or
    // the predicate holds.
    template <typename Pred>
    void runUntil(Pred pred, int maxTicks = 20000)
    {
        for (int i = 0; i < maxTicks && proc.streamer.GetTimerState() == eSysexTimerRunning && !pred(); ++i)
        {
            proc.streamer.timerCallback();
            ASSERT_TRUE(proc.waitForLoopPasses(1));
        }
    }
    void run() { runUntil([] { return false; }); }

    ManualClock clock;
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
};

TEST_F(SysExMultiMsgTimerThreadTest, AWholeDumpLandsWithEveryThreadRunning)
{
    connect(7, 512);
    const auto words = LinkTest_Words(77);
    const auto blob = DeviceEmulator::buildDump(7, 514, words);
    ASSERT_TRUE(load(blob, 7));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    run();
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerComplete);
    EXPECT_EQ(proc.streamer.GetAcknowledgedCount(), 66u);
    const auto dump = emu.storedDump(514);
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(dump->words, words);
}

TEST_F(SysExMultiMsgTimerThreadTest, UnpluggedBetweenMessagesTheStreamEndsDisconnected)
{
    connect(3, 100);
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 1, LinkTest_Words(1)), 3));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    runUntil([&] { return proc.streamer.GetAcknowledgedCount() >= 20; });
    ASSERT_TRUE(proc.streamer.PauseMessageStream(true));
    // let the message in flight finish: hand over the reply the device may still hold (its
    // delivery thread can lag under load), let the thread match it, then pull the plug and
    // let the port check see it
    emu.setThreadedDelivery(false);
    emu.deliverDue();
    ASSERT_TRUE(proc.waitForLoopPasses(5));
    emu.setPresent(false);
    clock.advance(1001);
    ASSERT_TRUE(proc.waitForLoopPasses(3));
    ASSERT_FALSE(proc.QueryOutputMidiConnection());
    ASSERT_TRUE(proc.streamer.PauseMessageStream(false));
    run();
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerOutputDisconnected);
    EXPECT_FALSE(emu.storedDump(1).has_value());
}

TEST_F(SysExMultiMsgTimerThreadTest, UnpluggedWithAMessageInFlightTheStreamTimesOut)
{
    connect(6, 512);
    emu.addFault({ Fault::Kind::Vanish, -1, 0, 33 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(6, 2, LinkTest_Words(2)), 6));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    runUntil([&] { return !emu.isPresent(); });
    clock.advance(1001);
    runUntil([&] { return !proc.QueryOutputMidiConnection(); });
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerRunning);
    clock.advance(2000);
    run();
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(proc.streamer.GetAcknowledgedCount(), 32u);
    EXPECT_EQ(emu.receivedCount(), 33);
}

TEST_F(SysExMultiMsgTimerThreadTest, DestroyingTheLinkMidStreamIsSafe)
{
    connect(3, 100);
    emu.addFault({ Fault::Kind::Late, -1, 0, 5, 100 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 1, LinkTest_Words(3)), 3));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    runUntil([&] { return emu.receivedCount() == 5; });
    // TearDown closes the ports with message 5 in flight; the streamer still holds it
}

// With the streamer's own timer held after its first step, the stream still runs to its end:
// each request the MIDI thread lets go of moves the stream on at once, so a message never
// waits for the next tick of the timer once its acknowledgement is in.
TEST_F(SysExMultiMsgTimerThreadTest, EachAcknowledgementSendsTheNextMessageWithoutATick)
{
    connect(8, 512);
    const auto words = LinkTest_Words(81);
    ASSERT_TRUE(load(DeviceEmulator::buildDump(8, 513, words), 8));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    proc.streamer.stopTimer();
    proc.streamer.timerCallback();
    ASSERT_TRUE(pumpMessagesUntil([&] { return proc.streamer.GetTimerState() != eSysexTimerRunning; }));
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerComplete);
    EXPECT_EQ(proc.streamer.GetAcknowledgedCount(), 66u);
    EXPECT_EQ(emu.receivedCount(), 66);
    const auto dump = emu.storedDump(513);
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(dump->words, words);
}

// The same with the 10th acknowledgement lost: the stream waits for it for the whole time-out,
// and the request's time-out ends it as a time-out without a tick.
TEST_F(SysExMultiMsgTimerThreadTest, AnUnansweredMessageEndsTheStreamAtItsTimeOutWithoutATick)
{
    connect(3, 100);
    emu.addFault({ Fault::Kind::Drop, -1, 0, 10 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 7, LinkTest_Words(2)), 3));
    ASSERT_TRUE(proc.streamer.StartMessageStream(1));
    proc.streamer.stopTimer();
    proc.streamer.timerCallback();
    ASSERT_TRUE(pumpMessagesUntil([&] { return emu.receivedCount() == 10; }));
    clock.advance(3000);
    ASSERT_TRUE(proc.waitForLoopPasses(3));
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerRunning) << "3000 ms after the send";
    clock.advance(1);
    ASSERT_TRUE(pumpMessagesUntil([&] { return proc.streamer.GetTimerState() != eSysexTimerRunning; }));
    EXPECT_EQ(proc.streamer.GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(proc.streamer.GetAcknowledgedCount(), 9u);
    EXPECT_EQ(emu.receivedCount(), 10);
    EXPECT_FALSE(emu.storedDump(7).has_value());
}
