#pragma once

#include "DeviceEmulator.h"
#include "TestSeams.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexHelper.h"
#include "ZELSysexMsg.h"

#include <memory>
#include <vector>

// A request as the communicator makes one: the message framed by the system's own builder
// for the model, a 3000 ms time-out and the expected reply count.
inline std::shared_ptr<ZELMidiMessage> LinkTest_MakeRequest(uint8_t model, uint8_t function,
                                                           const std::vector<uint8_t>& payload = {},
                                                           int expected = 1)
{
    juce::MidiMessage m;
    CreateSysExMessage(&m, function, payload.empty() ? nullptr : payload.data(),
                       static_cast<uint32_t>(payload.size()), model);
    auto r = std::make_shared<ZELMidiMessage>(m, ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    r->setExpectedResponseCount(expected);
    return r;
}

inline std::vector<uint8_t> LinkTest_Bytes(const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

// Words of a test IR that differ from message to message and use all 32 bits.
inline std::vector<uint32_t> LinkTest_Words(uint32_t seed)
{
    std::vector<uint32_t> w(DeviceEmulator::kDumpWords);
    uint32_t x = seed * 2654435761u + 1u;
    for (auto& v : w)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = x;
    }
    return w;
}
