/*
 * Drives the processor's processing pass by hand, with no background thread, against the device
 * emulator. Each case queues requests through enqueue or LinkTest_MakeRequest and calls step to
 * send one and drain the input. Then it either lets the emulator answer or silences it and injects
 * replies itself. It then checks each request's state, lock, expected count and received count.
 * Time moves only through clock.advance, so the 3000 ms time-out and the port-check schedule can
 * be hit to the millisecond. The model id is a process-wide global that SetUp sets to 3 and
 * TearDown restores, and table-driven cases time out each request before queueing the next, so
 * that request has the link to itself.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The processing step run by the test itself, the thread stopped: every case is exact in
// time (the clock is the test's) and in order.
class ZELMidiProcessingTest : public ::testing::Test
{
protected:
    // Sets the model before opening so requests and replies carry model 3, and marks both
    // connections up directly. Without the output flag, a request is ended unsent (see
    // WithoutAnOutputARequestTimesOutAtOnceUnsent).
    void SetUp() override
    {
        ZELSysexMsg::g_deviceId = 3;
        ASSERT_TRUE(proc.openMidiIn(juce::String("VANTOR MIDI")));
        ASSERT_TRUE(proc.openMidiOut(juce::String("VANTOR MIDI")));
        proc.SetInputConnectionState(true);
        proc.SetOutputConnectionState(true);
    }
    // g_deviceId is shared by every test in the process, so each case must leave it at MODEL_NONE
    // for the next.
    void TearDown() override { ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE; }

    // EXPECT rather than ASSERT, so a refused enqueue still hands back the request and the test
    // fails later on its state instead of here.
    std::shared_ptr<ZELMidiMessage> enqueue(uint8_t fn, const std::vector<uint8_t>& payload = {}, int expected = 1)
    {
        auto r = LinkTest_MakeRequest(3, fn, payload, expected);
        EXPECT_TRUE(proc.EnqueueOutgoingMessage(r));
        return r;
    }
    // One request is in flight at a time, so answered requests take two passes each: one to send,
    // one to drain the reply. Three requests need six passes, two need four.
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            proc.executeMidiProcessing();
    }
    // The device stays silent; the test answers by hand.
    void silence() { emu.addFault({ DeviceEmulator::Fault::Kind::Drop }); }
    // Frames a well-formed model-3 message and feeds it to the input as if the device sent it
    // unprompted. It is seen only by the next step.
    void deviceSends(uint8_t fn, const std::vector<uint8_t>& payload) { emu.sendUnasked(DeviceEmulator::frame(3, fn, payload)); }

    // Members are destroyed in reverse order, so proc goes before emu and clock.
    ManualClock clock;
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
};

TEST_F(ZELMidiProcessingTest, RequestsGoOutFirstInFirstOutOneAtATime)
{
    // Holds back the device's reply to 0x08. It becomes due after 500 ms of test clock and reaches
    // the input only when deliverDue is called.
    emu.addFault({ DeviceEmulator::Fault::Kind::Late, 0x08, 1, 0, 500 });
    auto a = enqueue(0x08);
    auto b = enqueue(0x47);
    auto c = enqueue(0x0F);
    // Enqueueing alone marks the request pending and locked, before any pass runs.
    EXPECT_EQ(a->GetMessageState(), eZELMsgPending);
    EXPECT_TRUE(a->IsMessageLocked());
    // Twenty passes with no reply must not send b or c: the queue advances only when the request
    // in flight ends.
    step(20);
    EXPECT_EQ(emu.receivedCount(), 1) << "nothing else goes out while the first waits for its reply";
    EXPECT_EQ(a->GetMessageState(), eZELMsgPending);

    clock.advance(500);
    emu.deliverDue();
    // Six passes cover draining a's reply, then sending and draining b and c.
    step(6);
    for (auto& r : { a, b, c })
    {
        EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
        EXPECT_FALSE(r->IsMessageLocked());
        EXPECT_EQ(r->getReceivedMessageCount(), 1);
    }
    const auto sent = emu.received();
    ASSERT_EQ(sent.size(), 3u);
    // Byte 5 of every frame is the function byte; byte 4 holds the model, 0x03 here.
    EXPECT_EQ(sent[0].getRawData()[5], 0x08);
    EXPECT_EQ(sent[1].getRawData()[5], 0x47);
    EXPECT_EQ(sent[2].getRawData()[5], 0x0F);
    // A request with no payload has eight bytes. The checksum is the XOR of the six bytes before
    // it masked to seven bits, as withChecksum computes below: F0^00^7D^51^03^08 = D7, and D7 & 7F
    // = 57.
    EXPECT_EQ(LinkTest_Bytes(sent[0]), (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x08, 0x57, 0xF7 }));
}

TEST_F(ZELMidiProcessingTest, RepliesAreMatchedToTheRequestInFlightByFunction)
{
    struct Case
    {
        uint8_t sent;
        uint8_t received;
        std::vector<uint8_t> payload;
        bool counts;
        // For 0x40 requests, the rows show that which reply counts depends on this first byte.
        // With 5, 0x67 and 0x69 count but 0x7C does not; with 4, 0x7C counts but 0x69 does not.
        std::vector<uint8_t> sentPayload = {}; // a capture request's operation
    };
    // Where received differs from sent, a row pins which reply functions answer which request. A
    // 0x64 STATUS counts only when its first payload byte names the function in flight: { 0x3E,
    // 0x00 } answers 0x3E but not 0x08.
    const std::vector<Case> cases {
        { 0x08, 0x08, { 20, 4, 0, 0, 0, 0 }, true },
        { 0x08, 0x64, { 0x3E, 0x00 }, false }, // a STATUS for another request
        { 0x3E, 0x64, { 0x3E, 0x00 }, true },
        { 0x00, 0x64, { 0x00, 0x00 }, true },
        { 0x02, 0x02, { 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0 }, true },
        { 0x2E, 0x02, { 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0 }, true },
        { 0x3B, 0x07, { 1 }, true },
        { 0x0E, 0x29, { 2 }, true },
        { 0x2B, 0x2C, { 1 }, true },
        { 0x12, 0x33, {}, true },
        { 0x40, 0x67, { 1, 0, 0x40 }, true, { 5, 0 } },
        { 0x40, 0x69, { 0, 0, 0, 0, 0 }, true, { 5, 0 } },
        { 0x40, 0x7C, { 0, 0, 0, 0, 0 }, true, { 4, 0 } },
        // Capture steps are answered only by what they ask for: a dump by its own kind of
        // dump, every other step by its STATUS alone.
        { 0x40, 0x7C, { 0, 0, 0, 0, 0 }, false, { 5, 0 } },
        { 0x40, 0x69, { 0, 0, 0, 0, 0 }, false, { 4, 0 } },
        { 0x40, 0x7B, { 32, 0 }, false, { 6, 0 } },
        { 0x40, 0x7C, { 0, 0, 0, 0, 0 }, false, { 1, 0 } },
        { 0x40, 0x64, { 0x40, 0x00 }, true, { 6, 0 } },
        { 0x19, 0x7B, { 32, 0 }, true },
        { 0x46, 0x78, { 0 }, true },
        { 0x43, 0x62, { 0 }, true },
        { 0x1F, 0x75, { 0 }, true },
        { 0x08, 0x47, { 0, 0, 0, 0, 0, 0, 0, 0 }, false },
        { 0x08, 0x00, {}, false },
        { 0x08, 0x0D, { 1, 2, 3 }, false },
        { 0x10, 0x10, { 1 }, false }, // tempo is never a reply
        { 0x21, 0x21, {}, false },
        { 0x7B, 0x7B, { 32, 0 }, false }, // a dump message answers only with a STATUS
    };
    // A Drop fault with no function keeps the emulator quiet for every request, so only the
    // hand-sent message can count.
    silence();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sent " << std::hex << int(c.sent) << " received " << int(c.received));
        // Expecting 5 keeps the request pending after one reply, so its count reads exactly 0 or 1
        // whatever the case.
        auto r = enqueue(c.sent, c.sentPayload, 5);
        step(); // sent
        deviceSends(c.received, c.payload);
        step(); // drained
        EXPECT_EQ(r->getReceivedMessageCount(), c.counts ? 1 : 0);
        // 3001 ms, because exactly 3000 is not yet a time-out (see
        // SilenceTimesOutAfter3000MsAndTheNextRequestGoesOut).
        clock.advance(3001);
        step(); // timed out: make way for the next case
        // Even counted cases end timed out here: one reply of five never completes them.
        EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
    }
}

TEST_F(ZELMidiProcessingTest, GarbledAndShortMessagesAnswerNothing)
{
    silence();
    auto r = enqueue(0x08, {}, 5);
    step();
    auto good = DeviceEmulator::frame(3, 0x08, { 20, 4, 0, 0, 0, 0 });
    std::vector<uint8_t> bad = LinkTest_Bytes(good);
    // Flips the low bit of the checksum, the byte just before F7, so only the checksum is wrong.
    bad[bad.size() - 2] ^= 0x01;
    emu.sendUnasked(juce::MidiMessage(bad.data(), static_cast<int>(bad.size())));
    // Header and F7 alone, with no model, function or checksum.
    const uint8_t shortOne[] = { 0xF0, 0x00, 0x7D, 0x51, 0xF7 };
    emu.sendUnasked(juce::MidiMessage(shortOne, 5));
    emu.sendUnasked(juce::MidiMessage::noteOn(1, 60, 0.5f));
    step();
    // None of the three counts, and the request is still waiting, as the good frame below shows.
    EXPECT_EQ(r->getReceivedMessageCount(), 0);
    emu.sendUnasked(good);
    step();
    EXPECT_EQ(r->getReceivedMessageCount(), 1);
}

// Only the device family's messages, from the model a request was sent to, answer it:
// another maker's SysEx is dropped even with the awaited function byte and a checksum byte
// that the family's rule accepts, and even where no checksum is tested.
TEST_F(ZELMidiProcessingTest, OnlyTheFamilysMessagesFromTheRequestsModelAnswer)
{
    struct Case
    {
        const char* what;
        uint8_t sent;
        std::vector<uint8_t> reply; // the whole message
        bool counts;
    };
    // Appends the XOR of all bytes so far masked to 0x7F, then F7. This is the same rule the
    // family's frames pass, so a foreign message built with it can be refused only by its header.
    const auto withChecksum = [](std::vector<uint8_t> bytes) {
        uint8_t sum = 0;
        for (auto b : bytes)
            sum ^= b;
        bytes.push_back(sum & 0x7F);
        bytes.push_back(0xF7);
        return bytes;
    };
    const std::vector<Case> cases {
        { "the family's version reply", 0x08, LinkTest_Bytes(DeviceEmulator::frame(3, 0x08, { 20, 4, 0, 0, 0, 0 })), true },
        { "another maker, a fitting checksum", 0x08, withChecksum({ 0xF0, 0x41, 0x10, 0x42, 0x03, 0x08, 20, 4, 0, 0, 0, 0 }), false },
        { "another maker's states, which carry no checksum", 0x0E, { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x0E, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 }, false },
        { "the family's states", 0x0E, { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x0E, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 }, true },
        { "states without their F7", 0x0E, { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x0E, 0x01, 0x02, 0x03, 0x04, 0x05 }, false },
        { "the version of another model", 0x08, LinkTest_Bytes(DeviceEmulator::frame(6, 0x08, { 20, 4, 0, 0, 0, 0 })), false },
        { "a STATUS of another model", 0x3E, LinkTest_Bytes(DeviceEmulator::frame(8, 0x64, { 0x3E, 0 })), false },
    };
    // The same send, inject, drain and time-out cycle as the function table above, one request per
    // case.
    silence();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto r = enqueue(c.sent, {}, 5);
        step();
        emu.sendUnasked(juce::MidiMessage(c.reply.data(), static_cast<int>(c.reply.size())));
        step();
        EXPECT_EQ(r->getReceivedMessageCount(), c.counts ? 1 : 0);
        clock.advance(3001);
        step();
    }

    // The who-am-I goes to every model, and the one that answers says which it is.
    auto who = LinkTest_MakeRequest(ZELSysexMsg::MODEL_BROADCAST, 0x00);
    // Unlike the model-3 requests above, which refused model 8's STATUS, a broadcast request
    // accepts a reply from model 8.
    proc.EnqueueOutgoingMessage(who);
    step();
    emu.sendUnasked(DeviceEmulator::frame(8, 0x64, { 0x00, 0 }));
    step();
    EXPECT_EQ(who->GetMessageState(), eZELMsgComplete);
}

// A STATUS refusing a request ends it at once, however many replies it was waiting for.
TEST_F(ZELMidiProcessingTest, ARefusalEndsTheRequestAtOnce)
{
    silence();
    auto names = enqueue(0x12, { 0x7F, 0x7F }, 3);
    step();
    // A STATUS with 0x03 after the function ends the request complete, with one reply of three.
    deviceSends(0x64, { 0x12, 0x03 });
    step();
    EXPECT_EQ(names->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(names->getReceivedMessageCount(), 1);

    auto dump = enqueue(0x40, { 4, 0 }, 67);
    step();
    // The same STATUS with 0x00 leaves the dump pending, since 67 replies were expected.
    deviceSends(0x64, { 0x40, 0x00 }); // accepted: the dump follows
    step();
    EXPECT_EQ(dump->GetMessageState(), eZELMsgPending);
    // Times the dump out so no request is left in flight.
    clock.advance(3001);
    step();
}

TEST_F(ZELMidiProcessingTest, EffectStatesWithoutChecksumCountAndCompleteWithTheScene)
{
    // The emulator answers 0x0E with a states message and then a scene message. step(2) sends the
    // request, then drains both replies in one pass.
    emu.setEffectStates({ 0x6C000003u, 0x6D000001u, 0x01000002u }, 2);
    auto r = enqueue(0x0E, {}, 2);
    step(2);
    ASSERT_EQ(r->GetMessageState(), eZELMsgComplete);
    juce::MidiMessage states, scene;
    ASSERT_TRUE(r->getReceivedMessage(states, 0));
    ASSERT_TRUE(r->getReceivedMessage(scene, 1));
    // 22 = six header bytes (F0, three family bytes, model, function), fifteen data bytes and F7,
    // with no checksum before F7.
    EXPECT_EQ(states.getRawDataSize(), 22); // three words, no checksum byte
    // 0x29 is the scene reply that the function table counts for a 0x0E request.
    EXPECT_EQ(scene.getRawData()[5], 0x29);
}

TEST_F(ZELMidiProcessingTest, AnnouncedReplyCountsAdjustTheRequestAndAreCapped)
{
    struct Case
    {
        const char* label;
        uint8_t model;
        uint8_t sent;
        uint8_t received;
        std::vector<uint8_t> payload;
        int expected;
    };
    // Counts read from payload bytes with byte 1 low and seven bits each: { 0, 100, 0 } gives 100
    // names, so 1 announcement + 100 + 1 end = 102; { 0, 0x7F, 0x7F } gives 127 + 127·128 = 16383,
    // which is capped. Three bytes 0x7F give 2^21-1, and 0x40 + 0x02·128 = 320.
    const std::vector<Case> cases {
        { "cab names, 100 announced", 3, 0x12, 0x32, { 0, 100, 0 }, 102 },
        { "parameter dump, 0 announced", 3, 0x01, 0x32, { 0, 0, 0 }, 2 },
        { "16383 names announced: capped", 3, 0x12, 0x32, { 0, 0x7F, 0x7F }, ZELMidiProcessing::MAX_EXPECTED_REPLIES },
        { "system data of 640", 3, 0x43, 0x61, { 0x00, 0x05, 0x00 }, 12 },
        { "system data of 2^21-1: capped", 3, 0x43, 0x61, { 0x7F, 0x7F, 0x7F }, ZELMidiProcessing::MAX_EXPECTED_REPLIES },
        { "effect start of 320", 3, 0x1F, 0x74, { 0, 0, 0x40, 0x02, 0 }, 8 },
        { "patch plus two cab dumps, model 3", 3, 0x46, 0x46, { 0x05, 0 }, 1 + 34 + 132 },
        { "patch plus four cab dumps, model 6", 6, 0x46, 0x46, { 0x1F, 0 }, 1 + 66 + 264 },
        { "status for all parameters", 3, 0x1F, 0x64, { 0x1F, 0 }, 1 },
    };
    silence();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Both the global model and the emulator's model follow the case, which the model-6 row
        // needs.
        ZELSysexMsg::g_deviceId = c.model;
        emu.setModel(c.model);
        auto r = LinkTest_MakeRequest(c.model, c.sent, {}, 3);
        proc.EnqueueOutgoingMessage(r);
        step();
        emu.sendUnasked(DeviceEmulator::frame(c.model, c.received, c.payload));
        step();
        // The request started expecting 3. The announcement replaces that count, and the
        // announcement itself is the one reply received.
        EXPECT_EQ(r->getExpectedResponseCount(), c.expected);
        EXPECT_EQ(r->getReceivedMessageCount(), 1);
        clock.advance(3001);
        step();
    }
}

TEST_F(ZELMidiProcessingTest, AllCabNamesCompleteWithTheEndAsTheLastReply)
{
    emu.setUserCabCount(96); // 4 factory cabs + 96 user cabs = 100 names
    auto r = enqueue(0x12, { 0x7F, 0x7F }, 3);
    // One pass sends the request and the next drains all 102 replies as a single batch.
    step(2);
    ASSERT_EQ(r->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(r->getExpectedResponseCount(), 102);
    ASSERT_EQ(r->getReceivedMessageCount(), 102);
    juce::MidiMessage last;
    // Index 101 is the 102nd reply: the end message 0x33 after 100 names.
    r->getReceivedMessage(last, 101);
    EXPECT_EQ(last.getRawData()[5], 0x33);
}

TEST_F(ZELMidiProcessingTest, MoreOrFewerItemsThanAnnouncedNeverEndWithTheEnd)
{
    // one item too many: the request fills up before the end arrives
    emu.addFault({ DeviceEmulator::Fault::Kind::ItemDelta, 0x12, 1, 0, 1 });
    auto more = enqueue(0x12, { 0x7F, 0x7F }, 3);
    step(2);
    ASSERT_EQ(more->GetMessageState(), eZELMsgComplete);
    // The counts imply twenty announced names, 1 + 20 + 1 = 22. With one extra item, the 22nd
    // reply is the twentieth-first name and the end arrives after completion.
    ASSERT_EQ(more->getReceivedMessageCount(), 22);
    juce::MidiMessage last;
    more->getReceivedMessage(last, 21);
    EXPECT_EQ(last.getRawData()[5], 0x12) << "the last counted reply is an item, not the end";

    // one too few: the request never fills up and times out
    emu.addFault({ DeviceEmulator::Fault::Kind::ItemDelta, 0x12, 2, 0, -1 });
    auto fewer = enqueue(0x12, { 0x7F, 0x7F }, 3);
    step(3);
    // One item short: 1 + 19 + end = 21 of 22, so even the end message cannot complete it.
    EXPECT_EQ(fewer->getReceivedMessageCount(), 21);
    EXPECT_EQ(fewer->GetMessageState(), eZELMsgPending);
    clock.advance(3001);
    step();
    EXPECT_EQ(fewer->GetMessageState(), eZELMsgTimedOut);
}

TEST_F(ZELMidiProcessingTest, ALoweredExpectedCountStillCompletes)
{
    silence();
    auto r = enqueue(0x1F, {}, 1);
    step();
    // Per the announced-count table, this raises the expected count from 1 to 8.
    deviceSends(0x74, { 0, 0, 0x40, 0x02, 0 }); // announces 8 replies
    deviceSends(0x75, { 0 });
    deviceSends(0x75, { 0 });
    deviceSends(0x76, { 0 });
    step();
    EXPECT_EQ(r->getReceivedMessageCount(), 4);
    EXPECT_EQ(r->GetMessageState(), eZELMsgPending);
    // The STATUS lowers the expected count to 1 while 5 are already in, so completion needs
    // received at least expected, not equal.
    deviceSends(0x64, { 0x1F, 0 }); // the device cuts it short: 1 expected, 5 received
    deviceSends(0x75, { 0 });        // in the same batch, after the request is complete
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(r->getReceivedMessageCount(), 5) << "the reply that completes it is the last one counted";
}

TEST_F(ZELMidiProcessingTest, ARequestExpectingNothingCompletesAtTheNextStep)
{
    silence();
    // Expecting zero replies: the first pass sends it, and the next pass finds it complete without
    // any input.
    auto r = enqueue(0x3E, { 2 }, 0);
    step();
    EXPECT_EQ(emu.receivedCount(), 1);
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
}

TEST_F(ZELMidiProcessingTest, SilenceTimesOutAfter3000MsAndTheNextRequestGoesOut)
{
    // Only 0x08 is dropped, so b is answered normally once it goes out.
    emu.addFault({ DeviceEmulator::Fault::Kind::Drop, 0x08 });
    auto a = enqueue(0x08);
    auto b = enqueue(0x47);
    step();
    clock.advance(3000);
    // Exactly 3000 ms after sending is still within the limit, and no other request leaves
    // meanwhile.
    step(3);
    EXPECT_EQ(a->GetMessageState(), eZELMsgPending);
    EXPECT_EQ(emu.receivedCount(), 1);
    clock.advance(1);
    step();
    EXPECT_EQ(a->GetMessageState(), eZELMsgTimedOut);
    EXPECT_FALSE(a->IsMessageLocked());
    // The pass that times a out also sends b, so the link is never idle for a whole pass.
    EXPECT_EQ(emu.receivedCount(), 2) << "the next request leaves in the same step";
    step();
    EXPECT_EQ(b->GetMessageState(), eZELMsgComplete);
}

// The loop sleeps between its passes until a message or a request wakes it, or until its own
// next duty: the port check once more than 1000 ms have passed since the last one, the time-out
// of the request in flight once more than its 3000 ms have passed since it was sent or last
// answered, and at once for a request whose replies are all in.
TEST_F(ZELMidiProcessingTest, TheLoopSleepsUntilThePortCheckOrTheTimeOutFallsDue)
{
    silence();
    clock.advance(1);
    proc.executeConnectionState(); // 1001 ms after the clock's origin: the first check
    // Right after a check, the next one is due 1001 ms away, because the check needs more than
    // 1000 ms to have passed.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 1001u);
    clock.advance(400);
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 601u);

    auto r = enqueue(0x12, { 0x7F, 0x7F }, 3);
    step(); // sent now, 400 ms after the check
    // The request's time-out, 3001 ms off, is later than the check 601 ms off, and the smaller
    // wins.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 601u) << "the port check comes first";
    clock.advance(700);
    proc.executeConnectionState(); // 1100 ms after the last: checked
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 1001u);
    clock.advance(900);
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 101u);
    clock.advance(100); // 1700 ms after the send, 1000 after the check
    deviceSends(0x32, { 0, 1, 0 });
    step(); // a reply renews the request's 3000 ms
    // The reply puts the request's due time 3001 ms away, and the check is 1 ms away.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 1u) << "1000 ms since the check is not yet more";
    clock.advance(1);
    proc.executeConnectionState();
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 1001u);
    clock.advance(1001);
    proc.executeConnectionState();
    // 1002 ms after the reply, the time-out is 1999 ms off, so the check's 1001 still wins.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 1001u);
    clock.advance(1001);
    proc.executeConnectionState();
    // Now 2003 ms after the reply: 3001 - 2003 = 998, which is less than the check's 1001.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 998u) << "3001 ms after the last reply";
    clock.advance(998);
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 0u);
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);

    auto nothingExpected = enqueue(0x3E, { 2 }, 0);
    step();
    // A request whose replies are all in, here zero of zero, makes the next pass due at once.
    EXPECT_EQ(proc.millisecondsUntilDue(clock.nowMs()), 0u) << "complete: released by the next pass";
    step();
    EXPECT_EQ(nothingExpected->GetMessageState(), eZELMsgComplete);
}

TEST_F(ZELMidiProcessingTest, TimeOutsAreWrapSafeAndAClockReadingZeroStillCounts)
{
    emu.addFault({ DeviceEmulator::Fault::Kind::Drop });
    // Elapsed time is an unsigned difference. From 0xFFFFFFFF, 3000 ms later the clock reads 2999,
    // and 2999 - 0xFFFFFFFF wraps to 3000. A start of 0 checks that a send time of zero is still
    // timed.
    for (uint32_t start : { 0xFFFFF000u, 0u, 0xFFFFFFFFu })
    {
        SCOPED_TRACE(start);
        clock.set(start);
        auto r = enqueue(0x08);
        step();
        clock.advance(3000);
        step();
        EXPECT_EQ(r->GetMessageState(), eZELMsgPending);
        clock.advance(1);
        step();
        EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
    }
}

TEST_F(ZELMidiProcessingTest, RepliesTwoSecondsApartKeepALongRequestAlive)
{
    silence();
    auto r = enqueue(0x12, { 0x7F, 0x7F }, 3);
    step();
    clock.advance(2000);
    // 65 names announced: 1 + 65 + end = 67. The gap of 2000 ms stays under the 3000 ms limit,
    // which each reply renews.
    deviceSends(0x32, { 0, 65, 0 }); // 67 replies in all
    step();
    for (int i = 0; i < 65; ++i)
    {
        clock.advance(2000);
        std::vector<uint8_t> p { static_cast<uint8_t>(i), 0 };
        // Item payload: index, 0, then padding with 'A' to 34 bytes.
        p.resize(2 + 32, 'A');
        deviceSends(0x12, p);
        step();
        ASSERT_EQ(r->GetMessageState(), eZELMsgPending) << i;
    }
    clock.advance(2000);
    deviceSends(0x33, {});
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(r->getReceivedMessageCount(), 67);
}

TEST_F(ZELMidiProcessingTest, ABadChecksumReplyIsDroppedAndTheRequestTimesOut)
{
    emu.addFault({ DeviceEmulator::Fault::Kind::BadChecksum, 0x08 });
    auto r = enqueue(0x08);
    step(3);
    // The request is not sent again after its reply is dropped.
    EXPECT_EQ(emu.receivedCount(), 1);
    EXPECT_EQ(r->getReceivedMessageCount(), 0);
    clock.advance(3001);
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
}

TEST_F(ZELMidiProcessingTest, DuplicatedRepliesInOneBatchCountOnce)
{
    // The reply to 0x08 arrives twice in one batch. The copy after completion counts neither for a
    // nor for b.
    emu.addFault({ DeviceEmulator::Fault::Kind::Duplicate, 0x08 });
    auto a = enqueue(0x08);
    auto b = enqueue(0x47);
    step(4);
    EXPECT_EQ(a->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(a->getReceivedMessageCount(), 1);
    EXPECT_EQ(b->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(b->getReceivedMessageCount(), 1);
}

TEST_F(ZELMidiProcessingTest, WithoutAnOutputARequestTimesOutAtOnceUnsent)
{
    // With the output marked down, the first pass ends the request without sending it.
    proc.SetOutputConnectionState(false);
    auto r = enqueue(0x08);
    step();
    EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
    EXPECT_EQ(emu.receivedCount(), 0);
}

TEST_F(ZELMidiProcessingTest, ClosingEndsQueuedAndInFlightRequestsAsTimedOut)
{
    emu.addFault({ DeviceEmulator::Fault::Kind::Drop, 0x08 });
    auto done = enqueue(0x47);
    step(2);
    ASSERT_EQ(done->GetMessageState(), eZELMsgComplete);
    auto inFlight = enqueue(0x08);
    auto queued = enqueue(0x0F);
    step();
    // Closing ends the in-flight and the queued request and unlocks both, but leaves the completed
    // one as it was.
    EXPECT_TRUE(proc.closeMidi());
    for (auto& r : { inFlight, queued })
    {
        EXPECT_EQ(r->GetMessageState(), eZELMsgTimedOut);
        EXPECT_FALSE(r->IsMessageLocked());
    }
    EXPECT_EQ(done->GetMessageState(), eZELMsgComplete);
    // Nothing is left open, so a second close reports false.
    EXPECT_FALSE(proc.closeMidi());
}

TEST_F(ZELMidiProcessingTest, AnOwnerMayLetGoOfARequestTheThreadStillHolds)
{
    // Each 0x08 reply comes 100 ms late, so the clock steps below decide when each one arrives.
    emu.addFault({ DeviceEmulator::Fault::Kind::Late, 0x08, 0, 0, 100 });
    auto r = enqueue(0x08);
    std::weak_ptr<ZELMidiMessage> watch = r;
    auto queued = enqueue(0x08);
    std::weak_ptr<ZELMidiMessage> watchQueued = queued;
    step();
    r.reset();
    queued.reset();
    // The owner's reference is gone, yet the processor keeps the request in flight alive.
    EXPECT_FALSE(watch.expired()) << "in flight: the thread keeps it";
    clock.advance(100);
    emu.deliverDue();
    step(4);
    clock.advance(100);
    emu.deliverDue();
    step(4);
    // Once each request ends, the processor drops its last reference, whether the request was in
    // flight or queued.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watchQueued.expired());
    EXPECT_EQ(emu.receivedCount(), 2);
}

TEST_F(ZELMidiProcessingTest, UnaskedMessagesWithoutARequestAreDropped)
{
    emu.setChatter(true);
    // A reply with nothing in flight is dropped, not kept for the next 0x08 request.
    deviceSends(0x08, { 1, 2, 0, 0, 0, 0 });
    step();
    auto r = enqueue(0x08);
    step(2);
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
    EXPECT_EQ(r->getReceivedMessageCount(), 1) << "neither the stale reply nor the tuner counts";
    juce::MidiMessage reply;
    r->getReceivedMessage(reply, 0);
    // Byte 6 is the first payload byte. 20 is what the emulator itself reports, as in the version
    // frames above.
    EXPECT_EQ(reply.getRawData()[6], 20) << "the device's own version, not the stale one";
}

TEST(ZELMidiProcessingStartTest, StartingNeedsAnOpenPort)
{
    DeviceEmulator emu;
    ZELMidiProcessing proc;
    // No port was opened, so the thread is refused and never runs.
    EXPECT_FALSE(proc.startProcessing(true, true));
    EXPECT_FALSE(proc.IsProccessRunning());
    bool in = true, out = true;
    // Both out-parameters are overwritten with the current flags, here false.
    proc.QueryMidiConnections(in, out);
    EXPECT_FALSE(in);
    EXPECT_FALSE(out);
    EXPECT_FALSE(proc.QueryMidiConnections());
    // Both ports count only together.
    proc.SetInputConnectionState(true);
    EXPECT_FALSE(proc.QueryMidiConnections());
    proc.SetOutputConnectionState(true);
    EXPECT_TRUE(proc.QueryMidiConnections());
    proc.SetInputConnectionState(false);
    EXPECT_FALSE(proc.QueryMidiConnections());
    proc.SetOutputConnectionState(false);
    // A null request is refused, and with nothing open closeMidi reports false.
    EXPECT_FALSE(proc.EnqueueOutgoingMessage(nullptr));
    EXPECT_FALSE(proc.closeMidi());
}

// Run in a child process: once deleted, the process never makes another singleton.
TEST(ZELMidiProcessingStartTest, SingletonIsMadeOnceAndNotAgainAfterDeletion)
{
    // The threadsafe style runs the child by re-executing the binary, so the singleton deleted
    // there leaves the parent's untouched. std::_Exit ends the child without running atexit
    // handlers. Code 0 requires two equal non-null instances, null after deletion, and a second
    // deleteInstance that returns normally.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* first = ZELMidiProcessing::getInstance();
            const bool same = first != nullptr && ZELMidiProcessing::getInstance() == first;
            ZELMidiProcessing::deleteInstance();
            const bool gone = ZELMidiProcessing::getInstance() == nullptr;
            ZELMidiProcessing::deleteInstance();
            std::_Exit(same && gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
