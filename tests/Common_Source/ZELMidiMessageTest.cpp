/*
 * Tests ZELMidiMessage, a request that carries an outgoing sysex and collects replies until an
 * expected count is reached, or until more than its time-out has passed since the last reply.
 * ManualClock sets the time the message reads, so time stamps and time-outs are checked to the
 * millisecond, including across the 32-bit wrap. The lock is checked as hiding the stored state
 * from GetMessageState while it is set. A thread test lets a worker add replies while the owner
 * polls the getters.
 */
#include "SysexBytes.h"
#include "TestSeams.h"
#include "ZELMidiMessage.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// kQuery is a frame with opcode 0x08 and no payload; kReply adds six data bytes and serves as
// every reply below.
const auto kQuery = messageOf(frameByHand(3, 0x08, {}));
const auto kReply = messageOf(frameByHand(3, 0x08, { 20, 4, 0, 0, 0, 0 }));
} // namespace

TEST(ZELMidiMessageTest, NewRequestDefaults)
{
    ManualClock clock(5000);
    ZELMidiMessage request(kQuery, ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    EXPECT_EQ(request.GetMessageState(), eZELMsgPending);
    EXPECT_FALSE(request.IsMessageLocked());
    EXPECT_EQ(request.getExpectedResponseCount(), 1);
    EXPECT_EQ(request.getUserData(), 0u);
    EXPECT_EQ(request.getTimestamp(), 0u);
    EXPECT_EQ(request.getSentMessageOpcode(), 0x08);

    clock.advance(1000000);
    // setTimestamp was never called, so even a million ms later the request still reads as
    // pending.
    EXPECT_FALSE(request.isTimedOut()) << "an unsent request never times out";
    EXPECT_EQ(request.GetInternalMessageState(), eZELMsgPending);
}

TEST(ZELMidiMessageTest, OpcodeNeedsASysExOfSixBytes)
{
    ZELMidiMessage empty(3000);
    EXPECT_EQ(empty.getSentMessageOpcode(), 0);
    // Five bytes are one short of the six the opcode needs, and a note-on is not a sysex, so both
    // give 0.
    empty.setMidiMessage(messageOf({ 0xF0, 0x00, 0x7D, 0x51, 0x03 }));
    EXPECT_EQ(empty.getSentMessageOpcode(), 0);
    empty.setMidiMessage(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    EXPECT_EQ(empty.getSentMessageOpcode(), 0);
    empty.setMidiMessage(kQuery);
    EXPECT_EQ(empty.getSentMessageOpcode(), 0x08);
}

TEST(ZELMidiMessageTest, RepliesCompleteAtTheExpectedCount)
{
    ManualClock clock(100);
    ZELMidiMessage request(kQuery, 3000);
    // With two replies expected, the first leaves the request pending and the second completes it.
    request.setExpectedResponseCount(2);
    request.setTimestamp();
    EXPECT_EQ(request.getTimestamp(), 100u);

    clock.advance(2000);
    EXPECT_FALSE(request.receivedMessage(kReply));
    EXPECT_EQ(request.getTimestamp(), 2100u) << "a reply renews the time stamp";
    EXPECT_EQ(request.GetInternalMessageState(), eZELMsgPending);

    EXPECT_TRUE(request.receivedMessage(kReply));
    EXPECT_EQ(request.GetInternalMessageState(), eZELMsgComplete);
    // Once the request is complete, further messages are neither counted nor stored, so the count
    // stays at 2.
    EXPECT_FALSE(request.receivedMessage(kQuery)) << "a reply after completion is ignored";
    EXPECT_EQ(request.getReceivedMessageCount(), 2);

    juce::MidiMessage out;
    // Valid indexes run from 0 to the count minus one; 2 and -1 are refused.
    EXPECT_TRUE(request.getReceivedMessage(out, 1));
    EXPECT_EQ(bytesOf(out), bytesOf(kReply));
    EXPECT_FALSE(request.getReceivedMessage(out, 2));
    EXPECT_FALSE(request.getReceivedMessage(out, -1));

    clock.advance(100000);
    EXPECT_FALSE(request.isTimedOut()) << "a complete request does not time out";
}

TEST(ZELMidiMessageTest, ACountLoweredBelowTheRepliesCompletesAtTheNextReply)
{
    ManualClock clock(100);
    ZELMidiMessage request(kQuery, 3000);
    request.setExpectedResponseCount(8);
    request.setTimestamp();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(request.receivedMessage(kReply));

    // A reply that announces a shorter answer lowers the count below what is in.
    request.setExpectedResponseCount(1);
    EXPECT_TRUE(request.receivedMessage(kReply));
    EXPECT_EQ(request.GetInternalMessageState(), eZELMsgComplete);
    EXPECT_FALSE(request.receivedMessage(kReply)) << "nothing more is counted once complete";
    EXPECT_EQ(request.getReceivedMessageCount(), 5);

    ZELMidiMessage negative(kQuery, 3000);
    negative.setExpectedResponseCount(-1);
    // A negative count is clamped to 0.
    EXPECT_EQ(negative.getExpectedResponseCount(), 0);
}

TEST(ZELMidiMessageTest, TimesOutAfterTheTimeOutSinceTheLastReply)
{
    // 0xFFFFF000 is 4096 ms before the 32-bit counter wraps: after the third 2000 ms step the
    // clock reads 1904 while the stamp is still 96 ms short of the wrap, and the difference is
    // still 2000.
    ManualClock clock(0xFFFFF000u); // the time-out holds across the counter's wrap
    ZELMidiMessage request(kQuery, 3000);
    request.setExpectedResponseCount(67);
    request.setTimestamp();
    for (int i = 0; i < 10; ++i)
    {
        clock.advance(2000);
        EXPECT_FALSE(request.isTimedOut());
        EXPECT_FALSE(request.receivedMessage(kReply));
    }
    clock.advance(3000);
    // Each reply renewed the stamp, so only the time since the tenth reply counts: 3000 ms equals
    // the time-out and does not pass it, while 3001 ms does.
    EXPECT_FALSE(request.isTimedOut()) << "exactly the time-out is not yet past it";
    clock.advance(1);
    EXPECT_TRUE(request.isTimedOut());
    EXPECT_EQ(request.GetMessageState(), eZELMsgTimedOut);
}

TEST(ZELMidiMessageTest, TimeStampTakenAtClockZeroStillCounts)
{
    ManualClock clock(0);
    ZELMidiMessage request(kQuery, 3000);
    request.setTimestamp();
    // A stamp of 0 taken at clock 0 is still a real stamp, so 3001 ms later the request has timed
    // out.
    clock.advance(3001);
    EXPECT_TRUE(request.isTimedOut());
}

TEST(ZELMidiMessageTest, LockedRequestReadsPending)
{
    ZELMidiMessage request(kQuery, 3000);
    // The state set while the lock is on is stored, but GetMessageState reports pending until the
    // lock is released.
    request.SetMessageLock(true);
    request.SetMessageState(eZELMsgComplete);
    EXPECT_EQ(request.GetMessageState(), eZELMsgPending);
    EXPECT_EQ(request.GetInternalMessageState(), eZELMsgComplete);
    request.SetMessageLock(false);
    EXPECT_EQ(request.GetMessageState(), eZELMsgComplete);
}

TEST(ZELMidiMessageThreadTest, OwnerPollsWhileTheProcessingSideAnswers)
{
    ManualClock clock(1);
    ZELMidiMessage request(kQuery, 3000);
    request.setExpectedResponseCount(500);
    // The lock keeps the owner's loop reading pending until the worker has added all 500 replies
    // and released it, so the loop ends only after completion.
    request.SetMessageLock(true);
    request.setTimestamp();

    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
        {
            request.receivedMessage(kReply);
            request.isTimedOut();
        }
        request.SetMessageLock(false);
    });
    // The count, received message and stamp getters are read here while the worker's
    // receivedMessage writes them on the other thread.
    while (request.GetMessageState() == eZELMsgPending)
    {
        (void) request.getReceivedMessageCount();
        juce::MidiMessage m;
        (void) request.getReceivedMessage(m, 0);
        (void) request.getTimestamp();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(request.GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(request.getReceivedMessageCount(), 500);
}
