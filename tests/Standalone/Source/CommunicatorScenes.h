#pragma once

// Scenes shared by the communicator's tests: what the device was asked, a device connected
// and verified.

#include "CommunicatorOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

inline const char* kTimeOutPrefix = "Tonmira 3 was unable to complete the following communication request: ";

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

// A device on firmware 20 with the given numbers of factory and user cabs (the emulator
// starts with 4 factory cabs), verified, and its cab names read when asked.
inline void connectWithCabs(CommunicatorRig& rig, int factory, int user, bool readNames)
{
    rig.emu.setFirmware(20, 0);
    rig.emu.setFactoryCabs(factoryCabs(factory));
    rig.emu.setUserCabCount(user);
    connectAndQuery(rig);
    if (readNames)
    {
        ASSERT_TRUE(rig.comm->refreshCabNames());
        ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
        rig.takeCodes();
    }
}
