#pragma once

#include "ZELSysexHelper.h"

#include <atomic>
#include <cstdint>

// The device protocol's message catalogue: the connected model, the payload records and
// (further down) the static builders and parsers of every message the system uses.
class ZELSysexMsg
{
public:
    ZELSysexMsg() = delete;

    // Model bytes.
    static constexpr uint8_t MODEL_VANTOR = 3;
    static constexpr uint8_t MODEL_CORVANE = 6;
    static constexpr uint8_t MODEL_STELLIX = 7;
    static constexpr uint8_t MODEL_BREVIK = 8;
    static constexpr uint8_t MODEL_BROADCAST = 127; // who-am-I only
    static constexpr uint8_t MODEL_NONE = 254;

    // The model of the connected device (MODEL_NONE when there is none). Read by the MIDI
    // processing thread while the message thread changes it, hence atomic. Builders take
    // the model they frame for as an argument and never change this value.
    static std::atomic<uint8_t> g_deviceId;
    static uint8_t ConnectedModel() { return g_deviceId.load(std::memory_order_acquire); }

    // The two numberings of a device's cab slots. They differ by the number of factory
    // cabs, so each has a type of its own and one cannot be passed for the other.
    //
    // CAB_NUMBER: the slot number that an IR dump start message and an IR capture name
    // carry: user cab slots from 0, then the four scratchpads.
    struct CAB_NUMBER
    {
        constexpr CAB_NUMBER() = default;
        constexpr explicit CAB_NUMBER(uint32_t v) : value(v) {}
        constexpr bool operator==(CAB_NUMBER other) const { return value == other.value; }
        constexpr bool operator!=(CAB_NUMBER other) const { return value != other.value; }
        uint32_t value = 0;
    };

    // CAB_INDEX: the position in the device's cab-name list (factory cabs first, then user
    // cabs, then the scratchpads), as the CABNAME request and reply carry it.
    struct CAB_INDEX
    {
        constexpr CAB_INDEX() = default;
        constexpr explicit CAB_INDEX(uint32_t v) : value(v) {}
        constexpr bool operator==(CAB_INDEX other) const { return value == other.value; }
        constexpr bool operator!=(CAB_INDEX other) const { return value != other.value; }
        uint32_t value = 0;
    };

    // QUERY_VERSION reply.
    struct PAYLOAD_QUERY_VERSION
    {
        uint32_t majorVersion = 0;
        uint32_t minorVersion = 0;
        uint32_t furtherValues[4] = {};
        float version = 0.0f; // major + minor / 100
        uint8_t model = 0;    // byte 4 of the reply
    };

    // GET_SYSINFO reply: four device values; value 2 is the number of user cab slots.
    struct PAYLOAD_GET_SYSINFO
    {
        static constexpr int USER_CAB_COUNT = 2;
        uint16_t values[4] = {};
    };
};
