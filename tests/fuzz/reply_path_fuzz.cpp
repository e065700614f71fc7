// The reply path end to end: one device operation runs against the device emulator while
// fault rules bend what the device sends and further bytes arrive on the MIDI input; every
// reply goes through the MIDI thread's matching, the communicator's handlers, the preset
// value cache and the grid. Nothing may crash, every operation must end, and none may end
// as complete unless the device did what it was asked (the emulator's own record says so).
//
// Input: [operation] [model] [mode] [rule count] then 7 bytes per rule, then any number of
// [tick] [length] [bytes...] messages sent on the input at that tick of the operation.
// With the mode's low bit set, the messages go in as they are and only crashes count:
// a message the device family's rules accept cannot be told from the device's own.
// Otherwise each message is first made one that no request may take (another maker's, a
// broken checksum), and the success oracle holds.

#include <FuzzSupport.h>
#include "CommunicatorOperations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
using Fault = DeviceEmulator::Fault;

using fuzz::check;

// Faults a careful receiver can see: lost, repeated, late, refused, garbled (the checksum
// no longer fits), stray or foreign messages and names of another cab. A reply whose content
// changed while its checksum still fits is indistinguishable from the device's own.
constexpr Fault::Kind kKinds[] = {
    Fault::Kind::BadChecksum, Fault::Kind::Drop,        Fault::Kind::Late,        Fault::Kind::Duplicate,
    Fault::Kind::StatusResult, Fault::Kind::ItemDelta,  Fault::Kind::Vanish,      Fault::Kind::DropReply,
    Fault::Kind::Interleave,  Fault::Kind::RepeatLater, Fault::Kind::IndexDelta,  Fault::Kind::Refuse,
    Fault::Kind::Stray,
};
constexpr int kFunctions[] = { -1,   0x00, 0x08, 0x47, 0x42, 0x3E, 0x40, 0x3F,
                               0x12, 0x0E, 0x14, 0x20, 0x01, 0x0F, 0x02, 0x35 };
// A stray message is one of a dump or a list end: never a request's own answer.
constexpr uint8_t kStrayFunctions[] = { 0x7A, 0x7B, 0x7C, 0x67, 0x68, 0x69, 0x33 };

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool empty() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

Fault ruleFrom(Input& in)
{
    Fault f;
    f.kind = kKinds[in.next() % std::size(kKinds)];
    f.function = kFunctions[in.next() % std::size(kFunctions)];
    f.occurrence = in.next() % 6;
    const uint8_t dump = in.next();
    f.dumpMessage = dump < 128 ? 0 : 1 + dump % 66;
    f.value = static_cast<int8_t>(in.next());
    f.reply = in.next() % 40;
    f.once = (in.next() & 1) != 0;
    if (f.kind == Fault::Kind::Stray)
        f.value = kStrayFunctions[static_cast<uint8_t>(f.value) % std::size(kStrayFunctions)];
    if (f.kind == Fault::Kind::Late)
        f.value = static_cast<uint8_t>(f.value) * 40; // up to about 10 s of the clock
    if (f.kind == Fault::Kind::ItemDelta && f.value == 0)
        f.value = 1;
    return f;
}

// A message no request can take: another maker's header, or the family's with a checksum
// that does not fit (for the messages without a checksum, another maker's header).
juce::MidiMessage unacceptable(std::vector<uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] != 0xF0)
        bytes.insert(bytes.begin(), 0xF0);
    if (bytes.size() >= 8 && bytes[1] == 0x00 && bytes[2] == 0x7D && bytes[3] == 0x51)
    {
        const uint8_t fn = bytes[5];
        if (fn == 0x0D || fn == 0x0E || fn == 0x10)
            bytes[1] = 0x41;
        else
        {
            uint8_t sum = 0;
            for (size_t i = 0; i + 2 < bytes.size(); ++i)
                sum ^= bytes[i];
            bytes[bytes.size() - 2] = static_cast<uint8_t>((sum & 0x7F) ^ 0x01);
        }
    }
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

struct Injection
{
    int tick;
    juce::MidiMessage message;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto ops = operations();
    static const uint8_t models[] = { 3, 6, 7, 8 };

    Input in { data, size };
    const auto& op = ops[in.next() % ops.size()];
    const uint8_t model = models[in.next() % 4];
    const bool raw = (in.next() & 1) != 0;
    const int ruleCount = in.next() % 4;

    CommunicatorRig rig(model);
    fillDevice(rig.emu);
    if (op.needsVerifiedDevice && ! verifyDevice(rig, op))
        return 0;

    for (int i = 0; i < ruleCount && ! in.empty(); ++i)
        rig.emu.addFault(ruleFrom(in));
    std::vector<Injection> injections;
    while (! in.empty() && injections.size() < 64)
    {
        const int tick = in.next();
        const size_t length = std::min<size_t>(in.next(), in.size - in.at);
        std::vector<uint8_t> bytes(length);
        std::copy_n(in.data + in.at, length, bytes.begin());
        in.at += length;
        if (bytes.empty())
            continue;
        if (raw)
            injections.push_back({ tick, juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size())) });
        else
            injections.push_back({ tick, unacceptable(bytes) });
    }

    if (! op.start(rig))
        return 0;
    const auto& state = rig.comm->getOperation(op.priority);
    for (int tick = 0; tick < 4000 && state.IsEnabled(); ++tick)
    {
        for (const auto& injection : injections)
            if (injection.tick == tick)
                rig.emu.sendUnasked(injection.message);
        rig.tick();
        rig.clock.advance(250);
    }
    // Every operation ends: time-outs bound each of its steps.
    check(! state.IsEnabled());
    // The streamer's timer runs on the framework's timer thread, which nothing else here
    // would shut down before the process exits.
    juce::DeletedAtShutdown::deleteAll();

    const bool complete = state.GetExitCode() == eSMExitComplete
                          && (op.priority != kOpSendIR || rig.comm->getSendIROutcome() == eSendIRComplete);
    // App Disconnect passes over a step the device leaves unanswered, by design.
    const bool passedOver = op.priority == kOpAppDisconnect;
    if (! raw && complete && ! passedOver)
        check(op.deviceDidIt(rig));
    return 0;
}
