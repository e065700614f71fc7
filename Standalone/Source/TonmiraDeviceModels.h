#pragma once

#include "ZELSysexMsg.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// What the application knows of each device model it talks to, in one table: the name the menus
// and the device label show, the name of its MIDI ports, whether it is offered in a device
// label's menu, whether its firmware is checked against the oldest one the application works
// with, and whether its output can be muted (the quit releases the mute). The models are the
// numbers the device gives in its replies (ZELSysexMsg::MODEL_...).
namespace TonmiraDeviceModels
{
struct Model
{
    uint8_t number;
    const char* name;
    const char* portName;
    bool inDeviceMenu;
    bool firmwareChecked;
    bool outputMute;
};

inline constexpr Model kModels[] = {
    { ZELSysexMsg::MODEL_VANTOR, "Vantor", "VANTOR MIDI", true, true, true },
    { ZELSysexMsg::MODEL_CORVANE, "Corvane", "VANTOR MIDI", true, true, true },
    { ZELSysexMsg::MODEL_STELLIX, "Stellix", "VANTOR MIDI", true, true, true },
    { ZELSysexMsg::MODEL_BREVIK, "Brevik", "Brevik MIDI", false, false, false },
};

// The model's row, or null for a number that is no device the application talks to (the
// "none" and broadcast numbers among them).
inline const Model* find(int model)
{
    for (const auto& m : kModels)
        if (m.number == model)
            return &m;
    return nullptr;
}

inline bool isDeviceModel(int model) { return find(model) != nullptr; }
// Empty for a number that is no model.
inline juce::String nameOf(int model) { return find(model) != nullptr ? juce::String(find(model)->name) : juce::String(); }
inline juce::String portNameOf(int model)
{
    return find(model) != nullptr ? juce::String(find(model)->portName) : juce::String();
}
inline bool hasOutputMute(int model) { return find(model) != nullptr && find(model)->outputMute; }
inline bool isFirmwareChecked(int model) { return find(model) != nullptr && find(model)->firmwareChecked; }
// How many scratchpads a device of that version has: four for a Brevik or firmware above 15,
// else one.
inline int scratchpadCountOf(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version)
{
    return version.model == ZELSysexMsg::MODEL_BREVIK || version.majorVersion > 15 ? 4 : 1;
}

// What the user is told when the device asked for is not on the line, or another model answered.
inline constexpr const char* kNotFoundText = "The requested device could not be found.";
} // namespace TonmiraDeviceModels
