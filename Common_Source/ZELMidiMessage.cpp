/*
 * Implements a device request whose fields each sit behind their own lock, so the owner and the
 * processing thread may touch it at the same time. receivedMessage stores a reply and then either
 * completes the request or renews the time stamp, and isTimedOut measures from that stamp and
 * switches the state to timed out. GetMessageState reports pending while the queue flag is set, so
 * an owner sees a final state only once the processing thread has let go.
 */
#include "ZELMidiMessage.h"

#include "ZELClock.h"

ZELMidiMessage::ZELMidiMessage(const juce::MidiMessage& message, uint32_t timeOut)
    : sentMessage(message), timeOutMs(timeOut)
{
}

ZELMidiMessage::ZELMidiMessage(uint32_t timeOut) : timeOutMs(timeOut) {}

void ZELMidiMessage::setMidiMessage(const juce::MidiMessage& message) { sentMessage = message; }

uint8_t ZELMidiMessage::getSentMessageOpcode() const
{
    if (!sentMessage.isSysEx() || sentMessage.getRawDataSize() < 6)
        return 0;
    return sentMessage.getRawData()[5];
}

void ZELMidiMessage::setTimestamp()
{
    const juce::ScopedLock sl(timeLock);
    timeStamp = ZELClock_Get().nowMs();
    // The flag lets isTimedOut skip a request that has never been stamped.
    sent = true;
}

uint32_t ZELMidiMessage::getTimestamp() const
{
    const juce::ScopedLock sl(timeLock);
    return timeStamp;
}

bool ZELMidiMessage::isTimedOut()
{
    if (GetInternalMessageState() == eZELMsgComplete)
        return false;
    const juce::ScopedLock sl(timeLock);
    if (!sent)
        return false;
    // With a 3000 ms time-out and a stamp of 1000, the request is still live at 4000 and times out
    // at 4001.
    if (ZELClock_Elapsed(timeStamp, ZELClock_Get().nowMs()) <= timeOutMs)
        return false;
    SetMessageState(eZELMsgTimedOut);
    return true;
}

bool ZELMidiMessage::receivedMessage(const juce::MidiMessage& reply)
{
    const juce::ScopedLock sl(repliesLock);
    // A reply that arrives after completion is neither stored nor counted.
    if (GetInternalMessageState() == eZELMsgComplete)
        return false;
    replies.push_back(reply);
    // At least the expected count: the processing thread may have lowered it below the
    // number already received (a reply that announces a shorter answer).
    if (replies.size() >= static_cast<size_t>(expectedCount.load()))
    {
        SetMessageState(eZELMsgComplete);
        return true;
    }
    // The time-out therefore measures silence since the last reply, so a long dump times out only
    // on a gap between replies.
    setTimestamp();
    return false;
}

int ZELMidiMessage::getReceivedMessageCount() const
{
    const juce::ScopedLock sl(repliesLock);
    return static_cast<int>(replies.size());
}

bool ZELMidiMessage::getReceivedMessage(juce::MidiMessage& out, int index) const
{
    const juce::ScopedLock sl(repliesLock);
    if (index < 0 || static_cast<size_t>(index) >= replies.size())
        return false;
    out = replies[static_cast<size_t>(index)];
    return true;
}

eZELMsgState ZELMidiMessage::GetInternalMessageState() const
{
    const juce::ScopedLock sl(stateLock);
    return state;
}

void ZELMidiMessage::SetMessageState(eZELMsgState newState)
{
    const juce::ScopedLock sl(stateLock);
    state = newState;
}

eZELMsgState ZELMidiMessage::GetMessageState() const
{
    if (IsMessageLocked())
        return eZELMsgPending;
    return GetInternalMessageState();
}

bool ZELMidiMessage::IsMessageLocked() const
{
    const juce::ScopedLock sl(queueLock);
    return locked;
}

void ZELMidiMessage::SetMessageLock(bool shouldBeLocked)
{
    const juce::ScopedLock sl(queueLock);
    locked = shouldBeLocked;
}
