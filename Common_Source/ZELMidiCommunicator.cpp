/*
 * Keeps at most one open MIDI input and one open output, chosen by index or by the first port
 * whose name contains a text, from the port lists of ZELMidiPorts_Get. portLock guards both ports
 * and their names. Incoming messages come through the callback, collect in a buffer under
 * receivedLock, and are drained with GetAllRcvdMessages, typically after the optional listener
 * signals them. Opening a port first closes the one held, so a failed open leaves none open.
 */
#include "ZELMidiCommunicator.h"

void ZELMidiInputCallback::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (mgr != nullptr)
        mgr->EnqueueIncomingMessage(message);
}

ZELMidiCommunicator::ZELMidiCommunicator() { callback.SetMgr(this); }

ZELMidiCommunicator::~ZELMidiCommunicator()
{
    closeMidiIn();
    closeMidiOut();
}

bool ZELMidiCommunicator::openMidiIn(const juce::String& text)
{
    const juce::ScopedLock sl(portLock);
    const auto names = ZELMidiPorts_Get().getInputNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains(text) && openInLocked(i))
            return true;
    return false;
}

bool ZELMidiCommunicator::openMidiOut(const juce::String& text)
{
    const juce::ScopedLock sl(portLock);
    const auto names = ZELMidiPorts_Get().getOutputNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains(text) && openOutLocked(i))
            return true;
    return false;
}

bool ZELMidiCommunicator::openMidiIn(int index)
{
    const juce::ScopedLock sl(portLock);
    return openInLocked(index);
}

bool ZELMidiCommunicator::openMidiOut(int index)
{
    const juce::ScopedLock sl(portLock);
    return openOutLocked(index);
}

bool ZELMidiCommunicator::openInLocked(int index)
{
    closeInLocked();
    auto& ports = ZELMidiPorts_Get();
    const auto names = ports.getInputNames();
    // The index is checked against the names fetched now, so an out-of-range index fails after the
    // held port was closed.
    if (!juce::isPositiveAndBelow(index, names.size()))
        return false;
    auto port = ports.openInput(index, &callback);
    if (port == nullptr)
        return false;
    port->start();
    midiIn = std::move(port);
    inName = names[index];
    return true;
}

bool ZELMidiCommunicator::openOutLocked(int index)
{
    closeOutLocked();
    auto& ports = ZELMidiPorts_Get();
    const auto names = ports.getOutputNames();
    if (!juce::isPositiveAndBelow(index, names.size()))
        return false;
    auto port = ports.openOutput(index);
    if (port == nullptr)
        return false;
    midiOut = std::move(port);
    outName = names[index];
    return true;
}

bool ZELMidiCommunicator::closeMidiIn()
{
    const juce::ScopedLock sl(portLock);
    return closeInLocked();
}

bool ZELMidiCommunicator::closeMidiOut()
{
    const juce::ScopedLock sl(portLock);
    return closeOutLocked();
}

bool ZELMidiCommunicator::closeInLocked()
{
    if (midiIn == nullptr)
        return false;
    // Stopped before it is destroyed, so the input stops delivering to the callback before the
    // port goes.
    midiIn->stop();
    midiIn.reset();
    inName.clear();
    return true;
}

bool ZELMidiCommunicator::closeOutLocked()
{
    if (midiOut == nullptr)
        return false;
    midiOut.reset();
    outName.clear();
    return true;
}

bool ZELMidiCommunicator::GetMidiInDevice(juce::String& name) const
{
    const juce::ScopedLock sl(portLock);
    if (midiIn == nullptr)
        return false;
    name = inName;
    return true;
}

bool ZELMidiCommunicator::GetMidiOutDevice(juce::String& name) const
{
    const juce::ScopedLock sl(portLock);
    if (midiOut == nullptr)
        return false;
    name = outName;
    return true;
}

bool ZELMidiCommunicator::IsValidInputDevice() const
{
    const juce::ScopedLock sl(portLock);
    // A port missing from the system's current list counts as invalid even while its object is
    // still held.
    return midiIn != nullptr && ZELMidiPorts_Get().getInputNames().contains(inName);
}

bool ZELMidiCommunicator::IsValidOutputDevice() const
{
    const juce::ScopedLock sl(portLock);
    return midiOut != nullptr && ZELMidiPorts_Get().getOutputNames().contains(outName);
}

bool ZELMidiCommunicator::EnqueueIncomingMessage(const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl(receivedLock);
        received.addEvent(message, 0);
    }
    // The listener runs after receivedLock is released, on the thread that delivered the message.
    if (receivedListener != nullptr)
        receivedListener();
    return true;
}

bool ZELMidiCommunicator::GetAllRcvdMessages(juce::MidiBuffer& out)
{
    const juce::ScopedLock sl(receivedLock);
    if (!received.isEmpty())
    {
        // Pending events all carry time 0, so they are appended at out's last event time (at 120
        // when out already ends at 120) and keep their order after the events already there; the
        // pending buffer is then emptied.
        out.addEvents(received, 0, -1, out.isEmpty() ? 0 : out.getLastEventTime());
        received.clear();
    }
    return true;
}

void ZELMidiCommunicator::sendOutgoingMessage(const juce::MidiMessage* message)
{
    const juce::ScopedLock sl(portLock);
    // Sending under portLock means the output cannot be closed or replaced mid-send; without an
    // open output the message is dropped.
    if (message != nullptr && midiOut != nullptr)
        midiOut->sendMessageNow(*message);
}
