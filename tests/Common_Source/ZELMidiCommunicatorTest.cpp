/*
 * Tests ZELMidiCommunicator against DeviceEmulator's ports: opening by name or by index, what the
 * name getters and validity checks report once the device goes away, closing, and how received
 * messages are collected and handed over in a buffer. sysex and bytesOf convert between byte lists
 * and messages so that results compare as plain vectors. Two thread tests run opening, closing,
 * sending and draining at once and check that each message handed over is whole, arrives once and
 * keeps its order. One test instead runs on the port lists that ZELMidiPorts_Get gives after
 * ZELMidiPorts_Set(nullptr).
 */
#include "LinkTestSupport.h"
#include "ZELMidiCommunicator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The list is copied into a vector because MidiMessage is built from a pointer and a length; every
// caller passes a full frame from 0xF0 to 0xF7.
juce::MidiMessage sysex(std::initializer_list<uint8_t> bytes)
{
    std::vector<uint8_t> b(bytes);
    return juce::MidiMessage(b.data(), static_cast<int>(b.size()));
}

// Flattens each event of the buffer to its raw bytes, in the buffer's order, so that whole batches
// can be compared with EXPECT_EQ.
std::vector<std::vector<uint8_t>> bytesOf(const juce::MidiBuffer& buffer)
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto meta : buffer)
        out.emplace_back(meta.data, meta.data + meta.numBytes);
    return out;
}
} // namespace

TEST(ZELMidiCommunicatorTest, OpensTheFirstMatchingPortThatOpens)
{
    struct Case
    {
        const char* label;
        bool firstRefuses;
        const char* expected;
    };
    // When the first matching port refuses to open, the communicator moves on to the next port
    // whose name contains the search text instead of failing; "Other MIDI", listed ahead of both,
    // does not match and must be skipped.
    for (const auto& c : { Case { "first opens", false, "VANTOR MIDI In 1" }, Case { "first refuses", true, "VANTOR MIDI In 2" } })
    {
        SCOPED_TRACE(c.label);
        DeviceEmulator emu;
        // Keeps the emulator's own ports out of the list, so the only ports listed are the three
        // added here.
        emu.setPresent(false);
        emu.addInputPort("Other MIDI", false);
        emu.addInputPort("VANTOR MIDI In 1", c.firstRefuses);
        emu.addInputPort("VANTOR MIDI In 2", false);
        ZELMidiCommunicator ports;
        // The search text matches any name that contains it, such as both the "In 1" and the "In
        // 2" port.
        ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
        juce::String name;
        ASSERT_TRUE(ports.GetMidiInDevice(name));
        EXPECT_EQ(name, c.expected);
    }
}

TEST(ZELMidiCommunicatorTest, NameMatchIsCaseSensitiveAndANonMatchKeepsTheOpenPort)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    // The lowercase search finds nothing, so matching is case-sensitive; since nothing was opened,
    // GetMidiInDevice then reports false.
    EXPECT_FALSE(ports.openMidiIn(juce::String("vantor midi")));
    EXPECT_FALSE(ports.openMidiOut(juce::String("vantor midi")));
    juce::String name;
    EXPECT_FALSE(ports.GetMidiInDevice(name));

    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    // A name that no port has returns false but leaves the input that is already open in place, as
    // the next lines confirm.
    EXPECT_FALSE(ports.openMidiIn(juce::String("Brevik MIDI")));
    ASSERT_TRUE(ports.GetMidiInDevice(name));
    EXPECT_EQ(name, "VANTOR MIDI In");
    ASSERT_TRUE(ports.GetMidiOutDevice(name));
    EXPECT_EQ(name, "VANTOR MIDI Out");
}

TEST(ZELMidiCommunicatorTest, ARefusedMatchingPortLeavesThePortClosed)
{
    DeviceEmulator emu;
    // The second argument marks this port as one that refuses to open, as in the first test.
    emu.addInputPort("Broken MIDI", true);
    ZELMidiCommunicator ports;
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    // A matching port that refuses closes the previous input first: afterwards no input is open at
    // all and the name out-parameter is left untouched.
    EXPECT_FALSE(ports.openMidiIn(juce::String("Broken MIDI")));
    juce::String name = "unchanged";
    EXPECT_FALSE(ports.GetMidiInDevice(name));
    EXPECT_EQ(name, "unchanged");
    // A count of 0 at the emulator shows that the earlier port was really closed there and not
    // only forgotten.
    EXPECT_EQ(emu.openInputCount(), 0);
}

TEST(ZELMidiCommunicatorTest, OpenByIndexRefusesIndexesOutsideTheList)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    // Only index 0 opens, so the emulator lists a single port in each direction; -1, 1 and 1000
    // all fall outside that list.
    for (int index : { -1, 1, 1000 })
    {
        EXPECT_FALSE(ports.openMidiIn(index)) << index;
        EXPECT_FALSE(ports.openMidiOut(index)) << index;
    }
    EXPECT_TRUE(ports.openMidiIn(0));
    EXPECT_TRUE(ports.openMidiOut(0));
}

TEST(ZELMidiCommunicatorTest, UnpluggedPortIsInvalidButKeepsItsName)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    EXPECT_FALSE(ports.IsValidInputDevice());
    EXPECT_FALSE(ports.IsValidOutputDevice());
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    EXPECT_TRUE(ports.IsValidInputDevice());
    EXPECT_TRUE(ports.IsValidOutputDevice());

    // Unplugging makes both validity checks false, while the communicator still reports the name
    // of the input it had opened.
    emu.setPresent(false);
    EXPECT_FALSE(ports.IsValidInputDevice());
    EXPECT_FALSE(ports.IsValidOutputDevice());
    juce::String name;
    EXPECT_TRUE(ports.GetMidiInDevice(name));
    EXPECT_EQ(name, "VANTOR MIDI In");

    // back under the same name: the names are listed again, the old ports stay dead
    emu.setPresent(true);
    EXPECT_TRUE(ports.IsValidInputDevice());
    // A null message is accepted and sends nothing.
    ports.sendOutgoingMessage(nullptr);
    const auto query = DeviceEmulator::frame(3, 0x08, {});
    // The old output stays dead even though its name is listed again, so this query never reaches
    // the emulator; only reopening by name restores sending.
    ports.sendOutgoingMessage(&query);
    EXPECT_EQ(emu.receivedCount(), 0);
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    ports.sendOutgoingMessage(&query);
    EXPECT_EQ(emu.receivedCount(), 1);
}

TEST(ZELMidiCommunicatorTest, CloseReportsWhetherAPortWasOpen)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    EXPECT_TRUE(ports.closeMidiOut());
    EXPECT_FALSE(ports.closeMidiOut());
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    EXPECT_TRUE(ports.closeMidiIn());
    EXPECT_FALSE(ports.closeMidiIn());
    EXPECT_EQ(emu.openInputCount(), 0);
    juce::String name;
    EXPECT_FALSE(ports.GetMidiOutDevice(name));
}

TEST(ZELMidiCommunicatorTest, ReceivedMessagesAreHandedOverInOrderInOneBatch)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    juce::MidiBuffer out;
    out.addEvent(sysex({ 0xF0, 0x01, 0xF7 }), 0);
    // With nothing received the call still returns true and adds nothing, and the event already in
    // the buffer is kept, so a hand-over appends rather than replaces.
    EXPECT_TRUE(ports.GetAllRcvdMessages(out));
    ASSERT_EQ(bytesOf(out).size(), 1u) << "an empty hand-over leaves the out buffer as it was";

    // nothing arrives before the input is open
    emu.sendUnasked(sysex({ 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x0D, 0x01, 0x02, 0x03, 0x00, 0xF7 }));
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    emu.sendUnasked(sysex({ 0xF0, 0x11, 0xF7 }));
    emu.sendUnasked(sysex({ 0xF0, 0x22, 0x33, 0xF7 }));
    // The event that was already there stays first and the two received frames follow in arrival
    // order; the frame sent before the input opened is absent.
    EXPECT_TRUE(ports.GetAllRcvdMessages(out));
    const std::vector<std::vector<uint8_t>> expected { { 0xF0, 0x01, 0xF7 }, { 0xF0, 0x11, 0xF7 }, { 0xF0, 0x22, 0x33, 0xF7 } };
    EXPECT_EQ(bytesOf(out), expected);

    juce::MidiBuffer again;
    // The previous hand-over emptied the communicator's store, so a second call finds nothing.
    EXPECT_TRUE(ports.GetAllRcvdMessages(again));
    EXPECT_TRUE(again.isEmpty());
}

TEST(ZELMidiCommunicatorTest, PartialSysexIsNotCollected)
{
    DeviceEmulator emu;
    ZELMidiCommunicator ports;
    // Drives the input callback directly; SetMgr binds it to the communicator that collects what
    // it receives.
    ZELMidiInputCallback cb;
    cb.SetMgr(&ports);
    const uint8_t part[] = { 0xF0, 0x00, 0x7D };
    // The partial chunk is dropped; only complete messages reach the store.
    cb.handlePartialSysexMessage(nullptr, part, 3, 0.0);
    cb.handleIncomingMidiMessage(nullptr, sysex({ 0xF0, 0x44, 0xF7 }));
    juce::MidiBuffer out;
    ports.GetAllRcvdMessages(out);
    EXPECT_EQ(bytesOf(out), (std::vector<std::vector<uint8_t>> { { 0xF0, 0x44, 0xF7 } }));
    ZELMidiInputCallback unbound;
    unbound.handleIncomingMidiMessage(nullptr, sysex({ 0xF0, 0x45, 0xF7 })); // no owner: nothing happens
}

// The framework's own ports on a machine without a MIDI service: nothing is listed,
// nothing opens, nothing crashes or hangs.
TEST(ZELMidiCommunicatorTest, FrameworkPortsWithoutAMidiServiceOpenNothing)
{
    ZELMidiPorts_Set(nullptr);
    ZELMidiCommunicator ports;
    // No DeviceEmulator exists in this test, so the names come from whatever ports
    // ZELMidiPorts_Get lists on this machine.
    const auto inputs = ZELMidiPorts_Get().getInputNames();
    const auto outputs = ZELMidiPorts_Get().getOutputNames();
    for (const auto& n : inputs)
        EXPECT_FALSE(n.contains("VANTOR MIDI")) << n;
    for (const auto& n : outputs)
        EXPECT_FALSE(n.contains("VANTOR MIDI")) << n;
    EXPECT_FALSE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    EXPECT_FALSE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    // An index equal to the list's size is one past its end, so it must be refused even when the
    // list is empty and the size is 0.
    EXPECT_FALSE(ports.openMidiIn(inputs.size()));
    EXPECT_FALSE(ports.openMidiOut(outputs.size()));
    EXPECT_FALSE(ports.IsValidInputDevice());
    const auto m = DeviceEmulator::frame(3, 0x08, {});
    // Sending with no output open has to return without effect.
    ports.sendOutgoingMessage(&m);
}

// The input thread fills the buffer while another thread drains it and a third opens and
// closes the ports: every message that arrived while the input was open is handed over
// once and in order, and nothing races.
TEST(ZELMidiCommunicatorThreadTest, InputThreadDrainAndPortChangesRunTogether)
{
    DeviceEmulator emu;
    // With threaded delivery on, unasked messages reach the communicator from the emulator's own
    // thread while the drainer is reading.
    emu.setThreadedDelivery(true);
    ZELMidiCommunicator ports;
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));

    std::atomic<bool> done { false };
    // seen is written only by the drainer until that thread is joined, and only by the main thread
    // after that.
    std::vector<int> seen;
    std::thread drainer([&] {
        while (!done.load())
        {
            juce::MidiBuffer buffer;
            ports.GetAllRcvdMessages(buffer);
            for (const auto meta : buffer)
                if (meta.numBytes == 4)
                    seen.push_back(meta.data[1] * 128 + meta.data[2]);
            std::this_thread::yield();
        }
    });
    std::thread toggler([&] {
        for (int i = 0; i < 50; ++i)
        {
            // Only the output is reopened, checked and sent to, so the input stays open throughout
            // and no unasked message is missed.
            ports.openMidiOut(juce::String("VANTOR MIDI"));
            ports.IsValidOutputDevice();
            juce::String name;
            ports.GetMidiOutDevice(name);
            const auto m = DeviceEmulator::frame(3, 0x42, {});
            ports.sendOutgoingMessage(&m);
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        const uint8_t b[] = { 0xF0, static_cast<uint8_t>(i / 128), static_cast<uint8_t>(i % 128), 0xF7 };
        emu.sendUnasked(juce::MidiMessage(b, 4));
    }
    toggler.join();
    // all 50 disconnects answered; wait until their STATUS replies and the unasked messages are through
    ASSERT_TRUE(emu.waitForReceived(50));
    // Turning threaded delivery off and calling deliverDue pushes out whatever is still queued, so
    // the final hand-over below sees every message.
    emu.setThreadedDelivery(false);
    emu.deliverDue();
    done = true;
    drainer.join();
    juce::MidiBuffer rest;
    // Picks up whatever arrived after the drainer's last pass.
    ports.GetAllRcvdMessages(rest);
    for (const auto meta : rest)
        if (meta.numBytes == 4)
            seen.push_back(meta.data[1] * 128 + meta.data[2]);
    ASSERT_EQ(seen.size(), 2000u);
    // A matching count and order mean that each message was handed over exactly once, in the order
    // it was sent.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
}

// One thread opens and closes both ports over and over (the shell's port set-up and
// shutdown), another sends and asks after the ports (the MIDI processing thread), a third
// drains what arrives, while the device answers from its own input thread: nothing races,
// every message handed over is whole, and the ports work as before once the storm is over.
TEST(ZELMidiCommunicatorThreadTest, OpenCloseAndSendRunTogether)
{
    DeviceEmulator emu;
    emu.setThreadedDelivery(true);
    ZELMidiCommunicator ports;
    const auto request = DeviceEmulator::frame(3, 0x42, {});
    const auto answer = DeviceEmulator::frame(3, 0x64, { 0x42, 0x00 });

    std::atomic<bool> done { false };
    std::atomic<bool> sendingDone { false };
    std::atomic<int> sent { 0 };
    std::vector<std::vector<uint8_t>> handedOver;
    std::thread opener([&] {
        // The opener runs at least 200 rounds and keeps going until the sender is done, so every
        // send overlaps with port changes. The input closes in every third round and the output in
        // every second: round 0 closes both, round 1 neither, round 2 the output and round 3 the
        // input.
        for (int i = 0; i < 200 || ! sendingDone.load(); ++i)
        {
            ports.openMidiIn(juce::String("VANTOR MIDI"));
            ports.openMidiOut(juce::String("VANTOR MIDI"));
            if (i % 3 == 0)
                ports.closeMidiIn();
            if (i % 2 == 0)
                ports.closeMidiOut();
        }
    });
    std::thread sender([&] {
        for (int i = 0; i < 300; ++i)
        {
            ports.sendOutgoingMessage(&request);
            juce::String name;
            ports.GetMidiInDevice(name);
            ports.GetMidiOutDevice(name);
            ports.IsValidInputDevice();
            ports.IsValidOutputDevice();
            // sent counts the rounds the sender completed; it must reach 300, so no call blocked
            // for good.
            sent.fetch_add(1);
            std::this_thread::yield();
        }
        sendingDone = true;
    });
    std::thread drainer([&] {
        while (!done.load())
        {
            juce::MidiBuffer buffer;
            ports.GetAllRcvdMessages(buffer);
            for (const auto meta : buffer)
                handedOver.emplace_back(meta.data, meta.data + meta.numBytes);
            std::this_thread::yield();
        }
    });
    sender.join();
    opener.join();
    done = true;
    drainer.join();

    for (const auto& m : handedOver)
        ASSERT_EQ(m, LinkTest_Bytes(answer));
    EXPECT_EQ(sent.load(), 300);

    // Afterwards: both ports open, one request, its one answer.
    ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
    ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
    emu.setThreadedDelivery(false);
    emu.deliverDue();
    // Answers left over from the storm are drained first, so that reply holds only the answer to
    // the one request below.
    juce::MidiBuffer stale;
    ports.GetAllRcvdMessages(stale);
    const int before = emu.receivedCount();
    ports.sendOutgoingMessage(&request);
    EXPECT_EQ(emu.receivedCount(), before + 1);
    juce::MidiBuffer reply;
    ports.GetAllRcvdMessages(reply);
    ASSERT_EQ(reply.getNumEvents(), 1);
    // A single input held open at the emulator means every input that was opened during the storm
    // and then replaced or closed was released.
    EXPECT_EQ(emu.openInputCount(), 1) << "every port closed on the way was let go of";
}
