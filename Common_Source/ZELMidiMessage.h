#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

enum eZELMsgState
{
    eZELMsgPending = 0,
    eZELMsgComplete = 1,
    eZELMsgTimedOut = 2,
};

// One device request: the message sent, the replies received so far and how many are
// expected.
//
// Threading: the owner (communicator or streamer, on the message thread) creates it, hands it
// to the MIDI processing thread, polls GetMessageState and lets go of it once it is no longer
// locked; the processing thread sends it, counts its replies and times it out. Every field is
// guarded (by one of four locks, or atomic) so that both threads may touch the request at the
// same time. Lock order: replies before time or state; time before state.
class ZELMidiMessage
{
public:
    static constexpr uint32_t DEFAULT_TIMEOUT_MS = 3000;

    ZELMidiMessage(const juce::MidiMessage& message, uint32_t timeOutMs);
    explicit ZELMidiMessage(uint32_t timeOutMs);
    ~ZELMidiMessage() = default;

    ZELMidiMessage(const ZELMidiMessage&) = delete;
    ZELMidiMessage& operator=(const ZELMidiMessage&) = delete;

    // Set before the request is enqueued; read by the processing thread afterwards.
    void setMidiMessage(const juce::MidiMessage& message);
    const juce::MidiMessage& getMidiMessage() const { return sentMessage; }

    // Function byte (byte 5) of the sent message; 0 when it is not SysEx or shorter than 6 bytes.
    uint8_t getSentMessageOpcode() const;

    // A negative count is taken as 0.
    void setExpectedResponseCount(int count) { expectedCount.store(static_cast<uint32_t>(count > 0 ? count : 0)); }
    int getExpectedResponseCount() const { return static_cast<int>(expectedCount.load()); }

    void setUserData(uint32_t data) { userData.store(data); }
    uint32_t getUserData() const { return userData.load(); }

    uint32_t getTimeOut() const { return timeOutMs; }

    // Notes the clock's current reading as the time of sending or of the last reply.
    void setTimestamp();
    uint32_t getTimestamp() const;

    // True (and the state becomes timed out) when the request is sent, not complete, and
    // more than its time-out has passed since the time stamp.
    bool isTimedOut();

    // Counts a reply. Ignored once complete. True when this reply brings the count to at
    // least the expected count, which completes the request; otherwise the time stamp is
    // renewed and the result is false.
    bool receivedMessage(const juce::MidiMessage& reply);

    int getReceivedMessageCount() const;
    bool getReceivedMessage(juce::MidiMessage& out, int index) const;

    eZELMsgState GetInternalMessageState() const;
    void SetMessageState(eZELMsgState newState);

    // The state an owner polls: pending while the processing thread holds the request.
    eZELMsgState GetMessageState() const;

    bool IsMessageLocked() const;
    void SetMessageLock(bool shouldBeLocked);

private:
    juce::CriticalSection stateLock;
    eZELMsgState state = eZELMsgPending;

    juce::CriticalSection queueLock;
    bool locked = false;

    juce::MidiMessage sentMessage;

    std::vector<juce::MidiMessage> replies;
    juce::CriticalSection repliesLock;

    juce::CriticalSection timeLock;
    uint32_t timeStamp = 0;
    bool sent = false; // a time stamp has been set (the clock may read 0)

    uint32_t timeOutMs;
    std::atomic<uint32_t> expectedCount { 1 };
    std::atomic<uint32_t> userData { 0 };
};
