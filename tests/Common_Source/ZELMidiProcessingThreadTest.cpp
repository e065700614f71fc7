#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using Fault = DeviceEmulator::Fault;
}

// The MIDI processing thread running for real, the device answering from its own input
// thread. Time is the test's clock; the test waits only on events (loop passes, messages
// received), each bounded.
class ZELMidiProcessingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZELSysexMsg::g_deviceId = 3;
        emu.setThreadedDelivery(true);
        ASSERT_TRUE(proc.openMidiIn(juce::String("VANTOR MIDI")));
        ASSERT_TRUE(proc.openMidiOut(juce::String("VANTOR MIDI")));
        ASSERT_TRUE(proc.startProcessing(true, true));
        ASSERT_TRUE(proc.IsProccessRunning());
    }
    void TearDown() override
    {
        proc.closeMidi();
        emu.setThreadedDelivery(false);
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    std::shared_ptr<ZELMidiMessage> enqueue(uint8_t fn, const std::vector<uint8_t>& payload = {}, int expected = 1)
    {
        auto r = LinkTest_MakeRequest(3, fn, payload, expected);
        EXPECT_TRUE(proc.EnqueueOutgoingMessage(r));
        return r;
    }
    // Waits until the request is no longer pending; false when the loop stalls.
    bool waitDone(const std::shared_ptr<ZELMidiMessage>& r, int maxPasses = 5000)
    {
        for (int i = 0; i < maxPasses; ++i)
        {
            if (r->GetMessageState() != eZELMsgPending)
                return true;
            if (!proc.waitForLoopPasses(1))
                return false;
        }
        return r->GetMessageState() != eZELMsgPending;
    }
    // Lets the device's input thread hand over what is due, then the loop collect it.
    void settle(int passes = 3)
    {
        emu.deliverDue();
        ASSERT_TRUE(proc.waitForLoopPasses(passes));
    }

    ManualClock clock;
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
};

TEST_F(ZELMidiProcessingThreadTest, RequestsGoOutFirstInFirstOutWithOneInFlight)
{
    emu.addFault({ Fault::Kind::Late, 0x08, 1, 0, 200 });
    const std::vector<uint8_t> fns { 0x08, 0x47, 0x0F, 0x12, 0x3E, 0x14 };
    std::vector<std::shared_ptr<ZELMidiMessage>> requests;
    for (auto fn : fns)
        requests.push_back(enqueue(fn, fn == 0x12 ? std::vector<uint8_t> { 2, 0 } : fn == 0x3E ? std::vector<uint8_t> { 2 } : std::vector<uint8_t> {}));
    ASSERT_TRUE(emu.waitForReceived(1));
    settle(20);
    EXPECT_EQ(emu.receivedCount(), 1);
    EXPECT_EQ(requests[0]->GetMessageState(), eZELMsgPending);

    clock.advance(200);
    for (auto& r : requests)
    {
        ASSERT_TRUE(waitDone(r));
        EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
        EXPECT_EQ(r->getReceivedMessageCount(), 1);
    }
    const auto sent = emu.received();
    ASSERT_EQ(sent.size(), fns.size());
    for (size_t i = 0; i < fns.size(); ++i)
        EXPECT_EQ(sent[i].getRawData()[5], fns[i]) << i;
    EXPECT_EQ(emu.getMuteValue(), 2);
}

TEST_F(ZELMidiProcessingThreadTest, SilenceTimesOutAt3000MsOfClockAndNotBefore)
{
    emu.addFault({ Fault::Kind::Drop, 0x08 });
    auto r = enqueue(0x08);
    ASSERT_TRUE(emu.waitForReceived(1));
    clock.advance(3000);
    settle();
    EXPECT_EQ(r->GetMessageState(), eZELMsgPending);
    clock.advance(1);
    ASSERT_TRUE(waitDone(r));
    EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
}

TEST_F(ZELMidiProcessingThreadTest, ABadChecksumReplyIsDropped)
{
    emu.addFault({ Fault::Kind::BadChecksum, 0x08, 1 });
    auto bad = enqueue(0x08);
    ASSERT_TRUE(emu.waitForReceived(1));
    settle();
    EXPECT_EQ(bad->getReceivedMessageCount(), 0);
    clock.advance(3001);
    ASSERT_TRUE(waitDone(bad));
    EXPECT_EQ(bad->GetMessageState(), eZELMsgTimedOut);
    auto good = enqueue(0x08);
    ASSERT_TRUE(waitDone(good));
    EXPECT_EQ(good->GetMessageState(), eZELMsgComplete);
}

TEST_F(ZELMidiProcessingThreadTest, RepliesTwoSecondsApartNeverTimeOut)
{
    emu.addFault({ Fault::Kind::Drop, 0x12 });
    auto r = enqueue(0x12, { 0x7F, 0x7F }, 3);
    ASSERT_TRUE(emu.waitForReceived(1));
    settle();
    const auto send = [&](uint8_t fn, std::vector<uint8_t> p) {
        clock.advance(2000);
        emu.sendUnasked(DeviceEmulator::frame(3, fn, p));
        settle();
    };
    send(0x32, { 0, 65, 0 });
    for (int i = 0; i < 65; ++i)
    {
        std::vector<uint8_t> p { static_cast<uint8_t>(i), 0 };
        p.resize(34, 'B');
        send(0x12, p);
        ASSERT_EQ(r->GetMessageState(), eZELMsgPending) << i;
    }
    send(0x33, {});
    ASSERT_TRUE(waitDone(r));
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(r->getReceivedMessageCount(), 67);
}

TEST_F(ZELMidiProcessingThreadTest, ALostPortIsReopenedByNameAfterAReplug)
{
    emu.setPresent(false);
    clock.advance(1001);
    settle();
    bool in = true, out = true;
    proc.QueryMidiConnections(in, out);
    EXPECT_FALSE(in);
    EXPECT_FALSE(out);
    auto lost = enqueue(0x08);
    ASSERT_TRUE(waitDone(lost));
    EXPECT_EQ(lost->GetMessageState(), eZELMsgTimedOut);
    EXPECT_EQ(emu.receivedCount(), 0);

    // still gone a second later: tried again, nothing opens
    clock.advance(1001);
    settle();
    EXPECT_EQ(emu.openInputCount(), 0);

    emu.setPresent(true);
    clock.advance(1001);
    settle();
    EXPECT_EQ(emu.openInputCount(), 1) << "reopened by its remembered name";
    clock.advance(1001);
    settle();
    proc.QueryMidiConnections(in, out);
    EXPECT_TRUE(in);
    EXPECT_TRUE(out);
    auto back = enqueue(0x08);
    ASSERT_TRUE(waitDone(back));
    EXPECT_EQ(back->GetMessageState(), eZELMsgComplete);
}

TEST_F(ZELMidiProcessingThreadTest, PortsAreNotCheckedMoreThanOnceASecond)
{
    clock.advance(1001);
    settle(); // a check with the device present
    emu.setPresent(false);
    clock.advance(1000);
    settle();
    EXPECT_TRUE(proc.QueryOutputMidiConnection());
    clock.advance(1);
    settle();
    EXPECT_FALSE(proc.QueryOutputMidiConnection());
}

TEST_F(ZELMidiProcessingThreadTest, RequestsWaitWhileTheThreadIsStopped)
{
    emu.addFault({ Fault::Kind::Drop, 0x47, 1 });
    auto inFlight = enqueue(0x47);
    ASSERT_TRUE(emu.waitForReceived(1));
    proc.stopProcessing();
    EXPECT_FALSE(proc.IsProccessRunning());
    EXPECT_FALSE(proc.QueryOutputMidiConnection());
    auto queued = enqueue(0x08);
    clock.advance(5000);
    EXPECT_EQ(inFlight->GetMessageState(), eZELMsgPending);
    EXPECT_EQ(queued->GetMessageState(), eZELMsgPending);

    ASSERT_TRUE(proc.startProcessing(true, true));
    ASSERT_TRUE(waitDone(inFlight));
    EXPECT_EQ(inFlight->GetMessageState(), eZELMsgTimedOut);
    ASSERT_TRUE(waitDone(queued));
    EXPECT_EQ(queued->GetMessageState(), eZELMsgComplete);
}

TEST_F(ZELMidiProcessingThreadTest, ClosingWhileRunningEndsEveryRequest)
{
    emu.addFault({ Fault::Kind::Drop });
    std::vector<std::shared_ptr<ZELMidiMessage>> requests;
    for (int i = 0; i < 3; ++i)
        requests.push_back(enqueue(0x08));
    ASSERT_TRUE(emu.waitForReceived(1));
    EXPECT_TRUE(proc.closeMidi());
    EXPECT_FALSE(proc.IsProccessRunning());
    for (auto& r : requests)
    {
        EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
        EXPECT_FALSE(r->IsMessageLocked());
    }
}

TEST_F(ZELMidiProcessingThreadTest, ManyOwnersEnqueueAndLetGoAtOnce)
{
    std::vector<std::thread> owners;
    std::vector<std::weak_ptr<ZELMidiMessage>> watched[4];
    for (int t = 0; t < 4; ++t)
        owners.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
            {
                auto r = LinkTest_MakeRequest(3, 0x42);
                watched[t].push_back(r);
                proc.EnqueueOutgoingMessage(r);
                // half are dropped by their owner at once, the others polled
                if (i % 2 == 0)
                    r->GetMessageState();
            }
        });
    for (auto& o : owners)
        o.join();
    ASSERT_TRUE(emu.waitForReceived(100));
    for (int i = 0; i < 100 && emu.getDisconnectCount() < 100; ++i)
        settle(1);
    settle();
    EXPECT_EQ(emu.getDisconnectCount(), 100);
    for (auto& list : watched)
        for (auto& w : list)
            EXPECT_TRUE(w.expired()) << "the thread let go of every request";
}

// The shell opens and closes the ports while the loop sends, checks and reopens them and
// other owners keep queueing: every request still ends, complete or timed out, and the link
// works once the ports are left open.
TEST_F(ZELMidiProcessingThreadTest, PortsOpenAndCloseWhileTheLoopSends)
{
    std::atomic<bool> done { false };
    std::vector<std::shared_ptr<ZELMidiMessage>> requests;
    std::thread owner([&] {
        for (int i = 0; i < 200 && !done.load(); ++i)
        {
            auto r = LinkTest_MakeRequest(3, 0x42);
            proc.EnqueueOutgoingMessage(r);
            requests.push_back(r);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 100; ++i)
    {
        proc.closeMidiOut();
        proc.openMidiOut(juce::String("VANTOR MIDI"));
        if (i % 4 == 0)
        {
            proc.closeMidiIn();
            proc.openMidiIn(juce::String("VANTOR MIDI"));
        }
        clock.advance(1001); // the loop's port check runs between the changes
        proc.waitForLoopPasses(1);
    }
    done = true;
    owner.join();

    // What is still queued goes out now; what lost its reply times out.
    const auto pending = [&requests] {
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r->GetMessageState() == eZELMsgPending; });
    };
    for (int i = 0; i < 5000 && pending(); ++i)
    {
        if (i % 10 == 9)
            clock.advance(3001);
        ASSERT_TRUE(proc.waitForLoopPasses(1));
    }
    for (const auto& r : requests)
        EXPECT_NE(r->GetMessageState(), eZELMsgPending);

    clock.advance(1001);
    ASSERT_TRUE(proc.waitForLoopPasses(2));
    auto last = enqueue(0x08);
    ASSERT_TRUE(waitDone(last));
    EXPECT_EQ(last->GetMessageState(), eZELMsgComplete);
}

// The loop sleeps while it has nothing to do, and what comes for it wakes it at once: nothing
// here wakes the thread for the test (no loop passes are waited for). The test sees the thread
// asleep on its clock, does one thing, and sees the effect at the device's port or in the
// connection flags; the clock moves only where the test says so.
TEST_F(ZELMidiProcessingThreadTest, WhatComesForTheSleepingThreadWakesIt)
{
    std::atomic<int> linkChanges { 0 };
    juce::WaitableEvent linkChanged;
    proc.setLinkListener([&] {
        ++linkChanges;
        linkChanged.signal();
    });
    const juce::ScopeGuard forget { [this] { proc.setLinkListener(nullptr); } };

    // A request queued goes out before the clock has moved at all (a request that waited for the
    // loop's own next duty would wait for the port check, a second later), and is answered.
    ASSERT_TRUE(clock.waitUntilAsleep(proc));
    const auto queuedAt = clock.nowMs();
    auto r = enqueue(0x08);
    ASSERT_TRUE(emu.waitForReceived(1)) << "the request waits for the sleeping thread";
    EXPECT_EQ(clock.nowMs(), queuedAt);
    ASSERT_TRUE(clock.waitUntilAsleep(proc));
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);

    // The port check wakes it when it falls due, and not a millisecond before: a first check
    // with the device there, which puts the next one a second away, then one that finds it gone.
    clock.advance(proc.millisecondsUntilDue(clock.nowMs()));
    ASSERT_TRUE(clock.waitUntilAsleep(proc));
    const auto due = proc.millisecondsUntilDue(clock.nowMs());
    ASSERT_EQ(due, ZELMidiProcessing::PORT_CHECK_INTERVAL_MS + 1);
    EXPECT_EQ(linkChanges.load(), 0);
    emu.setPresent(false);
    clock.advance(due - 1);
    EXPECT_TRUE(clock.waitUntilAsleep(proc, 0)) << "woken before its port check was due";
    EXPECT_EQ(linkChanges.load(), 0);
    clock.advance(1);
    ASSERT_TRUE(linkChanged.wait(5000)) << "the port check did not run";
    EXPECT_FALSE(proc.QueryOutputMidiConnection());
}
