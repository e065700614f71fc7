#pragma once

#include "ZELMidiPorts.h"

#include <functional>
#include <memory>

class ZELMidiCommunicator;

// The MIDI input callback that feeds the communicator's buffer of received messages.
class ZELMidiInputCallback : public juce::MidiInputCallback
{
public:
    ZELMidiInputCallback() = default;
    ~ZELMidiInputCallback() override = default;

    void SetMgr(ZELMidiCommunicator* owner) { mgr = owner; }

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    // Only complete messages are collected.
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    ZELMidiCommunicator* mgr = nullptr;
};

// The one MIDI input and the one MIDI output through which the system talks to a device,
// and the collection of what the input receives.
//
// Threading: opening, closing, the validity tests, the names and sending are serialised by a
// port lock of their own, so the message thread (port set-up, shutdown) and the MIDI processing
// thread (port recovery, sending) may call them at the same time. The received-message buffer
// has its own lock, which is all the MIDI input thread ever takes (EnqueueIncomingMessage); the
// processing thread drains it (GetAllRcvdMessages).
class ZELMidiCommunicator
{
public:
    ZELMidiCommunicator();
    ~ZELMidiCommunicator();

    // Opens the first port whose name contains the text (case-sensitive); a refused port is
    // passed over for the next matching one. When no name matches, the open port stays.
    bool openMidiIn(const juce::String& text);
    bool openMidiOut(const juce::String& text);

    // Closes the open port first, then opens the port at the index of the current list.
    bool openMidiIn(int index);
    bool openMidiOut(int index);

    // True when a port was open.
    bool closeMidiIn();
    bool closeMidiOut();

    // The remembered name of the open port; false (name untouched) when none is open.
    bool GetMidiInDevice(juce::String& name) const;
    bool GetMidiOutDevice(juce::String& name) const;

    // Whether the open port's remembered name is still in the current port list.
    bool IsValidInputDevice() const;
    bool IsValidOutputDevice() const;

    // Called on the MIDI input thread: keeps a copy of the message, then tells the listener.
    bool EnqueueIncomingMessage(const juce::MidiMessage& message);

    // Told (on the MIDI input thread) each time a message has been kept. Set it before a port
    // opens.
    void setReceivedListener(std::function<void()> listener) { receivedListener = std::move(listener); }

    // Moves every received message, in order, to the end of the out buffer.
    bool GetAllRcvdMessages(juce::MidiBuffer& out);

    // Sends at once through the open output; nothing without one.
    void sendOutgoingMessage(const juce::MidiMessage* message);

private:
    bool openInLocked(int index);
    bool openOutLocked(int index);
    bool closeInLocked();
    bool closeOutLocked();

    std::unique_ptr<ZELMidiInputPort> midiIn;
    ZELMidiInputCallback callback;
    juce::MidiBuffer received;
    juce::CriticalSection receivedLock;
    std::function<void()> receivedListener;
    std::unique_ptr<ZELMidiOutputPort> midiOut;
    juce::String inName;
    juce::String outName;
    juce::CriticalSection portLock;

    JUCE_DECLARE_NON_COPYABLE(ZELMidiCommunicator)
};
