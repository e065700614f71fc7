/*
 * Drives the SysEx multi-message streamer against a device emulator, stepping the streamer's timer
 * and the MIDI processing by hand under a manual clock. Each send, acknowledgement and timeout
 * therefore happens at a known tick and millisecond. A test connects a model, loads a dump blob
 * framed for it, starts the stream and ticks it to an end state. It then checks the state, the
 * acknowledged count, what the emulator received and whether the emulator stored the dump. Faults
 * injected into the emulator produce device errors, lost, late, duplicated or resized
 * acknowledgements and a vanishing device. The remaining tests cover blob validation and the rules
 * for start, pause, cancel and interval.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Fault = DeviceEmulator::Fault;

// One row per model: the user cab count given to the emulator, the cab the dump addresses, and the
// expected size of the framed blob.
struct ModelCase
{
    uint8_t model;
    int userCabs;
    uint32_t cab;
    size_t blobSize;
};
// The model 3 blob is one byte shorter than the others, and every blob holds 66 messages.
const ModelCase kModels[] = {
    { 3, 100, 99, 10904 },   // the last user cab of a Vantor
    { 6, 512, 515, 10905 },  // the fourth scratchpad: a cab number above 7 bits
    { 7, 512, 200, 10905 },
    { 8, 1024, 1027, 10905 },
};
} // namespace

// The streamer's timer step and the MIDI processing step run by the test in turn, as the
// message thread and the MIDI processing thread would: exact in time and order.
class SysExMultiMsgTimerTest : public ::testing::Test
{
protected:
    // Sets the global device id the message code reads and configures the emulator. It then opens
    // input and output by a port name that depends on the model and marks both as connected. Tests
    // that connect again call proc.closeMidi first.
    void connect(uint8_t model, int userCabs)
    {
        ZELSysexMsg::g_deviceId = model;
        emu.setModel(model);
        emu.setUserCabCount(userCabs);
        const auto text = juce::String(model == 8 ? "Brevik MIDI" : "VANTOR MIDI");
        ASSERT_TRUE(proc.openMidiIn(text));
        ASSERT_TRUE(proc.openMidiOut(text));
        proc.SetInputConnectionState(true);
        proc.SetOutputConnectionState(true);
    }
    // Restores the global device id so it does not carry into the next test.
    void TearDown() override { ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE; }

    bool load(const juce::MemoryBlock& blob, uint8_t model)
    {
        return streamer().SetSysexStream(static_cast<const uint8_t*>(blob.getData()), static_cast<uint32_t>(blob.getSize()), model);
    }
    SysExMultiMsgTimer& streamer() { return proc.streamer; }

    // One tick of the streamer, then two passes of the MIDI processing step (send, then
    // collect the acknowledgement).
    void tick()
    {
        streamer().timerCallback();
        proc.executeMidiProcessing();
        proc.executeMidiProcessing();
    }
    // Ticks until the stream leaves the running state or the predicate holds.
    template <typename Pred>
    void runUntil(Pred pred, int maxTicks = 1000)
    {
        // The cap matters because a stream waiting on an acknowledgement stays running while the
        // clock stands still. In that case run() spends all 1000 ticks without moving time.
        for (int i = 0; i < maxTicks && streamer().GetTimerState() == eSysexTimerRunning && !pred(); ++i)
            tick();
    }
    void run() { runUntil([] { return false; }); }

    // Time moves only through clock.advance, so timeouts fire only where a test advances the
    // clock.
    ManualClock clock;
    // The emulator starts as model 3, and connect() changes the model for each test.
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
};

TEST_F(SysExMultiMsgTimerTest, EveryMessageOfADumpLandsByteExactInTheAddressedSlot)
{
    // The fixture is reused for every model, with the ports closed and reopened before each row.
    for (const auto& c : kModels)
    {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model));
        proc.closeMidi();
        connect(c.model, c.userCabs);
        const auto words = LinkTest_Words(c.model);
        const auto blob = DeviceEmulator::buildDump(c.model, c.cab, words);
        ASSERT_EQ(blob.getSize(), c.blobSize);
        ASSERT_TRUE(load(blob, c.model));
        EXPECT_EQ(streamer().GetMessageCount(), 66u);
        ASSERT_TRUE(streamer().StartMessageStream(1));
        EXPECT_EQ(streamer().GetTimerState(), eSysexTimerRunning);
        run();

        EXPECT_EQ(streamer().GetTimerState(), eSysexTimerComplete);
        EXPECT_EQ(streamer().GetAcknowledgedCount(), 66u);
        EXPECT_EQ(streamer().GetDeviceError(), 0u);
        const auto dump = emu.storedDump(c.cab);
        ASSERT_TRUE(dump.has_value());
        EXPECT_EQ(dump->words, words);
        juce::MemoryBlock landed;
        // Joining the raw bytes of the received messages must rebuild the blob exactly, so the
        // streamer neither splits, merges nor alters a message.
        for (const auto& m : dump->messages)
            landed.append(m.getRawData(), static_cast<size_t>(m.getRawDataSize()));
        EXPECT_EQ(dump->messages.size(), 66u);
        EXPECT_TRUE(landed == blob) << "the device received the blob byte for byte";
    }
}

TEST_F(SysExMultiMsgTimerTest, ADeviceErrorAtMessage30StopsTheStream)
{
    connect(3, 100);
    // The emulator answers message 30 with result 3. The streamer stops on that error with 29
    // messages acknowledged, never sends message 31, and sends nothing on later ticks.
    emu.addFault({ Fault::Kind::StatusResult, -1, 0, 30, 3 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 7, LinkTest_Words(1)), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerDeviceError);
    EXPECT_EQ(streamer().GetDeviceError(), 3u);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 29u);
    EXPECT_EQ(emu.receivedCount(), 30) << "the 31st message is never sent";
    EXPECT_FALSE(emu.storedDump(7).has_value());
    tick();
    EXPECT_EQ(emu.receivedCount(), 30);
}

TEST_F(SysExMultiMsgTimerTest, AMissingAcknowledgementAtMessage10TimesOutAfter3000Ms)
{
    connect(3, 100);
    // Message 10 gets no answer. With the clock still, run() spends all its ticks waiting.
    emu.addFault({ Fault::Kind::Drop, -1, 0, 10 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 7, LinkTest_Words(2)), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerRunning) << "waiting for the 10th acknowledgement";
    EXPECT_EQ(emu.receivedCount(), 10);
    // After 3000 ms there is still no timeout; at 3001 there is, and the test allows two ticks for
    // the expiry to show in the state.
    clock.advance(3000);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerRunning);
    clock.advance(1);
    tick();
    tick();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 9u);
    EXPECT_EQ(emu.receivedCount(), 10);
    EXPECT_FALSE(emu.storedDump(7).has_value());
}

TEST_F(SysExMultiMsgTimerTest, ALateAcknowledgementIsATimeOutNeverComplete)
{
    connect(3, 100);
    // The acknowledgement of message 66 is held back 3001 ms. Once the request has timed out, the
    // late answer must not make the stream complete, so 65 stay acknowledged.
    emu.addFault({ Fault::Kind::Late, -1, 0, 66, 3001 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 7, LinkTest_Words(3)), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(emu.receivedCount(), 66);
    clock.advance(3001);
    tick();
    emu.deliverDue(); // after the request has timed out
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 65u);
}

TEST_F(SysExMultiMsgTimerTest, UnpluggingMidTransferEndsAsAFailureWithItsCause)
{
    const auto blob = DeviceEmulator::buildDump(3, 7, LinkTest_Words(4));

    // unplugged while message 21 waits for its acknowledgement: that request times out
    connect(3, 100);
    // Message 21 makes the device vanish without answering. Marking the output disconnected does
    // not end the stream while the request waits; only the 3001 ms timeout does.
    emu.addFault({ Fault::Kind::Vanish, -1, 0, 21, 0, true });
    ASSERT_TRUE(load(blob, 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    ASSERT_EQ(emu.receivedCount(), 21);
    proc.SetOutputConnectionState(false); // what the port check concludes
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerRunning);
    clock.advance(3001);
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 20u);

    // unplugged between two messages: the next one finds no output
    emu.setPresent(true);
    proc.closeMidi();
    // No load is called, so StartMessageStream restarts the blob still loaded from the first run
    // and sends it from its first message.
    connect(3, 100);
    const int before = emu.receivedCount();
    ASSERT_TRUE(streamer().StartMessageStream(1));
    runUntil([&] { return emu.receivedCount() == before + 21; }); // message 21 has been answered
    // With the device gone between messages, the next send finds the output down. The stream ends
    // as OutputDisconnected with 21 acknowledgements and no dump stored.
    emu.setPresent(false);
    proc.SetOutputConnectionState(false);
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerOutputDisconnected);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 21u);
    EXPECT_EQ(emu.storedDumpCount(), 0);
}

TEST_F(SysExMultiMsgTimerTest, TheDeviceVanishingOnAMessageIsATimeOut)
{
    connect(8, 512);
    // The same vanishing on model 8 at message 40 ends in a timeout with 39 acknowledged.
    emu.addFault({ Fault::Kind::Vanish, -1, 0, 40 });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(8, 3, LinkTest_Words(5)), 8));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_FALSE(emu.isPresent());
    clock.advance(3001);
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerTimeOut);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 39u);
}

TEST_F(SysExMultiMsgTimerTest, OnlyBlobsOfWholeMessagesAreAccepted)
{
    connect(3, 100);
    const auto dump = DeviceEmulator::buildDump(3, 7, LinkTest_Words(6));
    const auto* bytes = static_cast<const uint8_t*>(dump.getData());
    const uint8_t empty[1] = { 0 };
    // A null pointer, an empty blob, the wrong model, a missing leading byte, a missing final F7
    // and bytes before the first message are each refused.
    EXPECT_FALSE(streamer().SetSysexStream(nullptr, 10, 3));
    EXPECT_FALSE(streamer().SetSysexStream(empty, 0, 3)) << "an empty blob holds no message";
    EXPECT_FALSE(load(dump, 6)) << "framed for another model";
    EXPECT_FALSE(streamer().SetSysexStream(bytes + 1, static_cast<uint32_t>(dump.getSize() - 1), 3))
        << "a leading byte missing";
    EXPECT_FALSE(streamer().SetSysexStream(bytes, static_cast<uint32_t>(dump.getSize() - 1), 3))
        << "the last F7 missing";
    juce::MemoryBlock withJunk(dump);
    const uint8_t junk[] = { 0x01, 0x02 };
    withJunk.insert(junk, 2, 0);
    EXPECT_FALSE(load(withJunk, 3)) << "bytes before the first message";
    // None of the refused blobs left anything loaded, so starting fails and the state stays idle.
    EXPECT_FALSE(streamer().StartMessageStream(1)) << "nothing loaded";
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerIdle);

    const auto one = DeviceEmulator::frame(3, 0x3E, { 2 });
    // A single framed message is a complete blob on its own.
    EXPECT_TRUE(streamer().SetSysexStream(one.getRawData(), static_cast<uint32_t>(one.getRawDataSize()), 3));
    EXPECT_EQ(streamer().GetMessageCount(), 1u);
}

TEST_F(SysExMultiMsgTimerTest, ACompletedRequestWithoutAnAcknowledgementIsNotDelivered)
{
    connect(3, 100);
    // a blob holding a version query: the device answers it with its version, not a STATUS
    const auto query = DeviceEmulator::frame(3, 0x08, {});
    // The request completes with a version reply that carries no acknowledgement, so the stream
    // ends as a device error with NO_ACKNOWLEDGEMENT rather than a timeout.
    ASSERT_TRUE(streamer().SetSysexStream(query.getRawData(), static_cast<uint32_t>(query.getRawDataSize()), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerDeviceError);
    EXPECT_EQ(streamer().GetDeviceError(), SysExMultiMsgTimer::NO_ACKNOWLEDGEMENT);
    EXPECT_EQ(streamer().GetAcknowledgedCount(), 0u);
}

TEST_F(SysExMultiMsgTimerTest, StartCancelPauseAndIntervalFollowTheStateRules)
{
    connect(3, 100);
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 7, LinkTest_Words(7)), 3));
    // Loaded but not started: cancel and pause are refused.
    EXPECT_FALSE(streamer().CancelMessageStream()) << "nothing runs";
    EXPECT_FALSE(streamer().PauseMessageStream(true));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    // While running, a second start and a new load are refused.
    EXPECT_FALSE(streamer().StartMessageStream(1));
    EXPECT_FALSE(load(DeviceEmulator::buildDump(3, 8, LinkTest_Words(8)), 3)) << "refused while running";
    // An interval of 2000 is refused, as is the current interval of 1, while 5 is accepted without
    // leaving the running state.
    EXPECT_FALSE(streamer().SetTimeInterval(2000));
    EXPECT_FALSE(streamer().SetTimeInterval(1)) << "the current interval";
    EXPECT_TRUE(streamer().SetTimeInterval(5));
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerRunning);

    runUntil([&] { return emu.receivedCount() == 5; });
    // Pausing after the fifth message is accepted only once, blocks new loads, and holds back
    // sends until the stream is resumed.
    EXPECT_TRUE(streamer().PauseMessageStream(true));
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerPaused);
    EXPECT_FALSE(streamer().PauseMessageStream(true));
    EXPECT_FALSE(load(DeviceEmulator::buildDump(3, 8, LinkTest_Words(8)), 3)) << "refused while paused";
    tick();
    EXPECT_EQ(emu.receivedCount(), 5) << "a paused stream sends nothing";
    EXPECT_TRUE(streamer().PauseMessageStream(false));
    tick();
    EXPECT_EQ(emu.receivedCount(), 6);

    // Cancelling is accepted once, and afterwards a tick sends nothing.
    EXPECT_TRUE(streamer().CancelMessageStream());
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerCancelled);
    EXPECT_FALSE(streamer().CancelMessageStream());
    tick();
    EXPECT_EQ(emu.receivedCount(), 6);

    // after a cancel a new blob is accepted and streams from its start
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 8, LinkTest_Words(8)), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerComplete);
    EXPECT_FALSE(streamer().CancelMessageStream()) << "complete stays complete";
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerComplete);
    // Only the completed dump for cab 8 is stored; the cancelled one for cab 7 never is.
    EXPECT_TRUE(emu.storedDump(8).has_value());
    EXPECT_FALSE(emu.storedDump(7).has_value());
}

TEST_F(SysExMultiMsgTimerTest, RestartingRightAfterACancelKeepsTheRequestInFlightAlive)
{
    connect(3, 100);
    // The answer to message 3 comes 50 ms late. The restart releases the request the MIDI thread
    // still holds, but that request keeps the wire until its answer arrives, and only then does
    // the new stream run to completion.
    emu.addFault({ Fault::Kind::Late, -1, 0, 3, 50, true });
    ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 9, LinkTest_Words(9)), 3));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    runUntil([&] { return emu.receivedCount() == 3; });
    ASSERT_TRUE(streamer().CancelMessageStream());
    ASSERT_TRUE(streamer().StartMessageStream(1)); // lets go of the request the thread holds
    tick();
    EXPECT_EQ(emu.receivedCount(), 3) << "the old request still occupies the wire";
    clock.advance(50);
    emu.deliverDue();
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerComplete);
    EXPECT_TRUE(emu.storedDump(9).has_value());
}

TEST_F(SysExMultiMsgTimerTest, DuplicatedAcknowledgementsInOneBatchDoNotSkipAMessage)
{
    connect(6, 512);
    // Every acknowledgement arrives twice in one batch. The extra copy must not count for the next
    // message, so all 66 messages are sent and the dump arrives whole.
    emu.addFault({ Fault::Kind::Duplicate });
    const auto words = LinkTest_Words(10);
    ASSERT_TRUE(load(DeviceEmulator::buildDump(6, 300, words), 6));
    ASSERT_TRUE(streamer().StartMessageStream(1));
    run();
    EXPECT_EQ(streamer().GetTimerState(), eSysexTimerComplete);
    EXPECT_EQ(emu.receivedCount(), 66);
    ASSERT_TRUE(emu.storedDump(300).has_value());
    EXPECT_EQ(emu.storedDump(300)->words, words);
}

TEST_F(SysExMultiMsgTimerTest, AnAcknowledgementOfTheWrongLengthIsJudgedByWhatItHolds)
{
    struct Case
    {
        int delta;
        SYSEX_TIMER_STATE end;
    };
    // one byte short: the checksum byte stands where the result belongs (a failure);
    // two short: nothing echoes message 5, which is never acknowledged;
    // longer: the echoed function and the result are still where they belong
    for (const auto& c : { Case { -1, eSysexTimerDeviceError }, Case { -2, eSysexTimerTimeOut },
                           Case { 3, eSysexTimerComplete } })
    {
        SCOPED_TRACE(c.delta);
        // Each case starts clean, with the ports reopened and earlier faults removed, since the
        // fixture is shared across iterations.
        proc.closeMidi();
        emu.clearFaults();
        connect(3, 100);
        // The acknowledgement of message 5 is resized by delta bytes. Advancing 3001 ms between
        // the two runs lets the case two bytes short time out, while the other cases have already
        // ended.
        emu.addFault({ Fault::Kind::LengthDelta, -1, 0, 5, c.delta, true });
        ASSERT_TRUE(load(DeviceEmulator::buildDump(3, 11, LinkTest_Words(11)), 3));
        ASSERT_TRUE(streamer().StartMessageStream(1));
        run();
        clock.advance(3001);
        run();
        EXPECT_EQ(streamer().GetTimerState(), c.end);
    }
}
