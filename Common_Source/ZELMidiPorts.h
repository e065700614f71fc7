#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The operating system's MIDI ports, as the port layer (ZELMidiCommunicator) needs them:
// the lists of input and output port names, opening one port by its position in a list
// (or being refused), sending a message, and receiving messages through a callback.
// The application uses the framework's MIDI classes; tests install a device emulator.

// An open input port. Messages reach the callback given at opening, on a thread of the
// port's own, between start() and stop(). Deleting the port stops it; once stop() or the
// destructor has returned, the callback is not running and will not be called again.
class ZELMidiInputPort
{
public:
    virtual ~ZELMidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// An open output port.
class ZELMidiOutputPort
{
public:
    virtual ~ZELMidiOutputPort() = default;
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
};

// Threading: the port layer asks for ports and sends on the message thread and the MIDI
// processing thread, one at a time under its port lock; input arrives on the port's own thread.
// The provider in force is held in an atomic pointer.
class ZELMidiPorts
{
public:
    virtual ~ZELMidiPorts() = default;

    // Port names in the operating system's order; the index of a name is its position.
    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;

    // Opens the port at the index of the current list; null for an index outside the list
    // or a port that does not open. The callback must outlive the port.
    virtual std::unique_ptr<ZELMidiInputPort> openInput(int index, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<ZELMidiOutputPort> openOutput(int index) = 0;
};

// The ports in force: the framework's unless a test installed others.
ZELMidiPorts& ZELMidiPorts_Get();

// Installs a port provider (null restores the framework's). Set it before any port layer
// uses it; it must outlive every port opened through it.
void ZELMidiPorts_Set(ZELMidiPorts* ports);
