#pragma once

#include <juce_core/juce_core.h>

// What a panel or a tool dialog hears of the device link, through the central component
// (TonmiraDeviceListeners). Both calls come on the message thread.
class TonmiraDeviceListener
{
public:
    virtual ~TonmiraDeviceListener() = default;

    // Every change code of the communicator (TONMIRA_CODE), each once and in the order it was
    // broadcast, after the central component has acted on it (so at code 5 the device has
    // been verified or refused, and at code 31 the ports are closed). Unlike the
    // communicator's own change messages, codes that follow each other closely are not merged.
    virtual void communicatorCode(int code) { juce::ignoreUnused(code); }

    // On every tick of the main window's heartbeat (10 ms): whether the MIDI link is up (both
    // ports and the MIDI thread running, and the device's version known).
    virtual void midiLinkUpdate(bool up) { juce::ignoreUnused(up); }
};

// Where the listeners register: the central component keeps the list and the panels reach it
// through their hosts. Not owned: a listener removes itself before it goes.
class TonmiraDeviceListeners
{
public:
    virtual ~TonmiraDeviceListeners() = default;
    virtual void addDeviceListener(TonmiraDeviceListener* listener) = 0;
    virtual void removeDeviceListener(TonmiraDeviceListener* listener) = 0;
};
