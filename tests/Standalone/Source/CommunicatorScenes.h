#pragma once

// Scenes shared by the communicator's tests: dumps laid out by hand, test words, a device
// connected and verified, a preset with two cab blocks.

#include "CommunicatorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

inline const char* kTimeOutPrefix = "Tonmira 3 was unable to complete the following communication request: ";

// A cab IR dump framed by the emulator's own code.
inline std::vector<uint8_t> makeDump(uint8_t model, uint32_t cab, const std::vector<uint32_t>& words)
{
    const auto blob = DeviceEmulator::buildDump(model, cab, words);
    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    return { bytes, bytes + blob.getSize() };
}

inline std::vector<uint32_t> wordsFrom(uint32_t seed, size_t count = 2048)
{
    std::vector<uint32_t> w(count);
    for (size_t i = 0; i < count; ++i)
        w[i] = seed * 2654435761u + static_cast<uint32_t>(i) * 40503u;
    return w;
}

// The CABNAME indexes the device was asked for, in order.
inline std::vector<uint32_t> cabNameRequests(const DeviceEmulator& emu)
{
    std::vector<uint32_t> out;
    for (const auto& m : emu.received())
        if (m.getRawDataSize() >= 10 && m.getRawData()[5] == 0x12)
            out.push_back(DeviceEmulator::getU(m.getRawData() + 6, 2));
    return out;
}

// The capture name of the last SET_IRCAP_NAME the device was sent, without its padding.
inline juce::String lastCaptureName(const DeviceEmulator& emu)
{
    juce::String name;
    for (const auto& m : emu.received())
        if (m.getRawDataSize() == 41 && m.getRawData()[5] == 0x3F)
            name = juce::String(juce::CharPointer_ASCII(reinterpret_cast<const char*>(m.getRawData() + 8)), 31);
    return name.trimEnd();
}

inline juce::StringArray trimmed(juce::StringArray names)
{
    for (auto& n : names)
        n = n.trimEnd();
    return names;
}

inline std::vector<uint8_t> functionsReceived(const DeviceEmulator& emu)
{
    std::vector<uint8_t> out;
    for (const auto& m : emu.received())
        if (m.getRawDataSize() >= 6)
            out.push_back(m.getRawData()[5]);
    return out;
}

inline void connectAndQuery(CommunicatorRig& rig)
{
    ASSERT_TRUE(rig.comm->whoAmI());
    ASSERT_TRUE(rig.finish(kOpWhoAmI));
    ASSERT_TRUE(rig.comm->queryDevice());
    ASSERT_TRUE(rig.finish(kOpQueryDevice));
    ASSERT_TRUE(rig.comm->isModelSet());
    rig.takeCodes();
}

inline std::vector<DeviceEmulator::CabEntry> factoryCabs(int n)
{
    std::vector<DeviceEmulator::CabEntry> cabs;
    for (int i = 0; i < n; ++i)
        cabs.push_back({ "FACTORY CAB " + juce::String(i + 1), 0x80 });
    return cabs;
}

inline void setUpPreset(DeviceEmulator& emu)
{
    emu.setGrid({ { 108, 1 }, { 201, 0 }, { 109, 2 } });
    // Effect 108 runs in X (flag 0x02), effect 109 in Y.
    emu.setEffectStates({ (108u << 24) | 0x03u, (109u << 24) | 0x01u }, 3);
    emu.setParams(108, { { 0, 5, "5" }, { 12, 1, "STEREO" }, { 2, 30, "30" } });
    emu.setParams(109, { { 0, 12, "12" }, { 12, 0, "Mono" } });
    emu.setPatchNumber(131); // sent as 1 and 3
    emu.setConfigValue(0x2FE, 1);
    emu.setPresetName("CRUNCH LEAD");
}
