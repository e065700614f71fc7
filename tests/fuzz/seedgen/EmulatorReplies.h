/*
 * Builds the device emulator with a fixed state, sends each of a fixed list of requests through a
 * communicator's MIDI ports, and stores whatever has arrived on the input by then against that
 * request's name. recordReplies returns the entries in the order the requests are listed. recorded
 * looks an entry up by name, and joined concatenates byte runs so that seed writers can put a
 * model byte or other prefix before the replies. words supplies repeatable sample words for the
 * capture.
 */
#pragma once

// What the device emulator sends back to each request the system makes, recorded as it
// arrives on the MIDI input: the material the seed writers of the device-link fuzz targets
// lay out for their targets.

#include "DeviceEmulator.h"
#include "FuzzSupport.h"
#include "TestSeams.h"
#include "ZELMidiCommunicator.h"
#include "ZELSysexMsg.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace seedgen
{
using Bytes = std::vector<uint8_t>;

struct Recorded
{
    std::string name;
    Bytes request;
    Bytes replies; // every reply, back to back
};

inline Bytes bytesOf(const juce::MidiMessage& m) { return { m.getRawData(), m.getRawData() + m.getRawDataSize() }; }

// Each word is the seed's word plus 40503 times its index, wrapping modulo 2^32; seed 0 gives 0,
// 40503, 81006.
inline std::vector<uint32_t> words(uint32_t seed, size_t count)
{
    std::vector<uint32_t> w(count);
    for (size_t i = 0; i < count; ++i)
        w[i] = seed * 2654435761u + static_cast<uint32_t>(i) * 40503u;
    return w;
}

// A Corvane with a few cabs, a preset with two cab blocks and a capture, asked everything
// the device operations ask.
inline std::vector<Recorded> recordReplies()
{
    using M = ZELSysexMsg;
    const uint8_t model = M::MODEL_CORVANE;
    ManualClock clock;
    DeviceEmulator emu(model);
    emu.setFirmware(20, 0);
    emu.setUserCabCount(6);
    emu.setGrid({ { 108, 1 }, { 201, 0 }, { 109, 2 } });
    // Each state word carries the effect id in its top eight bits and flag bits in the low ones,
    // so 108 gets 0x03 and 109 gets 0x01.
    emu.setEffectStates({ (108u << 24) | 0x03u, (109u << 24) | 0x01u }, 3);
    emu.setParams(108, { { 0, 5, "5" }, { 12, 1, "STEREO" }, { 2, 30, "30" } });
    emu.setPatchNumber(131);
    emu.setConfigValue(M::PAYLOAD_GET_CONFIG::DISPLAY_OFFSET_ID, 1);
    emu.setPresetName("CRUNCH LEAD");
    // Fixed seeds make the capture words, and so every capture reply, the same on every run.
    emu.setCaptureData(words(31, 2048), words(37, 8192));
    ZELMidiCommunicator ports;
    ports.openMidiIn(juce::String("VANTOR MIDI"));
    ports.openMidiOut(juce::String("VANTOR MIDI"));

    // Builds into a default-constructed message and returns it whatever the builder reports.
    const auto message = [](const std::function<bool(juce::MidiMessage*)>& build) {
        juce::MidiMessage m;
        build(&m);
        return m;
    };
    // The request wrapper gets the default time-out; only the MIDI message it holds is kept.
    const auto request = [](const std::function<bool(ZELMidiMessage*)>& build) {
        ZELMidiMessage r(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
        build(&r);
        return r.getMidiMessage();
    };
    // Returns a builder for one capture operation, so the three capture requests share the payload
    // setup.
    const auto capture = [model](uint8_t operation) {
        return [operation, model](ZELMidiMessage* r) {
            M::PAYLOAD_CONTROL_IRCAP payload;
            payload.operation = operation;
            return M::Create_Sysex_Control_IR_Cap(r, &payload, model);
        };
    };
    // all asks for every cab's name; one asks for index 11, recorded as scratchpad_name.
    M::PAYLOAD_GET_CABNAME all, one;
    all.cabIndex = M::CAB_INDEX(M::PAYLOAD_GET_CABNAME::ALL_CABS);
    one.cabIndex = M::CAB_INDEX(11);
    M::PAYLOAD_PARAM_SET_OUT set;
    set.effectId = 108;
    set.paramId = 2;
    set.value = 12;
    M::PAYLOAD_MUTE mute;

    // The order here is the order of sending and of the returned entries.
    const std::vector<std::pair<std::string, juce::MidiMessage>> requests {
        { "who_am_i", message([](juce::MidiMessage* m) { return M::Create_Sysex_WhoAmI(m); }) },
        { "version", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Query_Version(m, model); }) },
        { "system_info", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Get_SysInfo(m, model); }) },
        { "all_cab_names", request([&](ZELMidiMessage* r) { return M::Create_Sysex_Cabname(r, &all, model); }) },
        { "scratchpad_name", request([&](ZELMidiMessage* r) { return M::Create_Sysex_Cabname(r, &one, model); }) },
        { "effect_states", request([model](ZELMidiMessage* r) { return M::Create_Sysex_Query_States(r, model); }) },
        { "grid", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Get_Grid(m, model); }) },
        { "parameter_dump", request([model](ZELMidiMessage* r) { return M::Create_Sysex_Param_Dump(r, 108, model); }) },
        { "preset_name", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Query_Name(m, model); }) },
        { "patch_number", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Patchnum(m, model); }) },
        { "display_offset", message([model](juce::MidiMessage* m) { return M::Create_Sysex_Get_Display_Offset(m, model); }) },
        { "parameter_set", message([&](juce::MidiMessage* m) { return M::Create_Sysex_Param_Set(m, &set, model); }) },
        { "mute", message([&](juce::MidiMessage* m) { return M::Create_Sysex_Mute(m, &mute, model); }) },
        { "capture_test", request(capture(M::IRCAP_TEST)) },
        { "capture_dump_cab", request(capture(M::IRCAP_DUMP_CAB)) },
        { "capture_dump_raw", request(capture(M::IRCAP_DUMP_RAW)) },
    };
    std::vector<Recorded> out;
    for (const auto& [name, m] : requests)
    {
        ports.sendOutgoingMessage(&m);
        juce::MidiBuffer buffer;
        // Everything collected after this send goes into this request's entry, with no check that
        // it answers it.
        ports.GetAllRcvdMessages(buffer);
        Recorded r { name, bytesOf(m), {} };
        // Replies go back to back with nothing between them; each SysEx message's own F0 and F7
        // bytes mark its bounds.
        for (const auto meta : buffer)
            r.replies.insert(r.replies.end(), meta.data, meta.data + meta.numBytes);
        out.push_back(std::move(r));
    }
    return out;
}

inline const Recorded& recorded(const std::vector<Recorded>& all, const std::string& name)
{
    for (const auto& r : all)
        if (r.name == name)
            return r;
    // An unknown name yields the first entry, so all must not be empty.
    return all.front();
}

using SeedFolder = fuzz::SeedFolder;

// Parts are appended in order; { {0x07}, {0xF0, 0xF7} } gives 07 F0 F7.
inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace seedgen
