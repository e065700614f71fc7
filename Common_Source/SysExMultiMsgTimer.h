#pragma once

#include "SysexStreamParser.h"
#include "ZELMidiMessage.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Where a streamer's requests go to be carried out: the MIDI processing thread
// (ZELMidiProcessing), which owns the streamer and tells it whenever it lets go of a request
// (SysExMultiMsgTimer::requestReleased). Called with the streamer's request lock held.
class ZELMidiRequestQueue
{
public:
    // True while the output port is connected.
    virtual bool QueryOutputMidiConnection() const = 0;
    // Locks the request and queues it to be sent; false for none.
    virtual bool EnqueueOutgoingMessage(std::shared_ptr<ZELMidiMessage> request) = 0;

protected:
    ~ZELMidiRequestQueue() = default;
};

enum SYSEX_TIMER_STATE
{
    eSysexTimerIdle = 0,
    eSysexTimerRunning = 1,
    eSysexTimerPaused = 2,
    eSysexTimerCancelled = 3,
    eSysexTimerComplete = 4,
    eSysexTimerDeviceError = 5,
    eSysexTimerOutputDisconnected = 6,
    eSysexTimerTimeOut = 7,
};

// Sends a blob of concatenated SysEx messages (an IR dump) to the device one message at a
// time: each message is one request whose single reply must be the device's STATUS echoing
// its function byte with result 0 before the next one goes out. The stream stops at the
// first device error, time-out or loss of the output port. It ends complete only when every
// message of the blob has been acknowledged.
//
// Threading: driven by a timer on the message thread; the requests are carried out by the MIDI
// processing thread (its ZELMidiRequestQueue), which may still hold one after the stream has
// stopped, so the stream shares ownership of its request with that thread. When that thread lets
// go of a request (requestReleased, the one method it calls), a running stream also takes its
// step at once on the message thread, through an async update: the next message leaves as soon
// as the acknowledgement is in, not at whichever tick happens to follow it, so the transfer's
// pace is that of the acknowledgements and the MIDI thread's loop and does not shift with
// whatever else the message thread does between ticks. stateLock guards the state, intervalLock
// the interval, requestLock the request, the counts and the device error; the state lock is
// never taken while the request lock is held.
class SysExMultiMsgTimer : public juce::Timer, private juce::AsyncUpdater
{
public:
    static constexpr uint32_t REQUEST_TIME_OUT_MS = 3000;
    static constexpr uint32_t MAX_INTERVAL_MS = 1000;
    // GetDeviceError when a message completed without a STATUS acknowledging it.
    static constexpr uint32_t NO_ACKNOWLEDGEMENT = 0x100;

    SysExMultiMsgTimer();
    ~SysExMultiMsgTimer() override;

    // Where the requests go; null for nowhere (a running stream then waits).
    void SetMidiProcessing(ZELMidiRequestQueue* owner);

    // Takes a copy of the blob, framed for the model. Refused while running or paused, for
    // null bytes, and for a blob that does not split into whole messages of that model from
    // its first byte to its last (an empty blob among them).
    bool SetSysexStream(const uint8_t* bytes, uint32_t size, uint8_t model);

    // Starts from the first message. Refused while running or paused and when no blob is loaded.
    bool StartMessageStream(int intervalMs);
    bool CancelMessageStream();
    bool PauseMessageStream(bool pause);
    bool SetTimeInterval(uint32_t intervalMs);

    SYSEX_TIMER_STATE GetTimerState() const;
    void SetTimerState(SYSEX_TIMER_STATE newState);

    // The result byte of the failing acknowledgement (0 while none).
    uint32_t GetDeviceError() const;
    // Messages of the current blob acknowledged so far, and how many it holds.
    uint32_t GetAcknowledgedCount() const;
    uint32_t GetMessageCount() const;

    // Lets go of the request in flight (the MIDI processing thread keeps it while it needs it).
    void DeleteSentMessages();

    // One streaming step.
    void timerCallback() override;

    // Called by the MIDI processing thread whenever it lets go of a request (answered or timed
    // out): a running stream takes its next step soon after, on the message thread.
    void requestReleased();

    // Told on the message thread after each step in which a message was acknowledged or the
    // stream ended: what shows the transfer's progress follows the stream itself, whatever else
    // the message thread does meanwhile. Set and cleared on the message thread; null for none.
    void setProgressListener(std::function<void()> listener) { progressListener = std::move(listener); }

private:
    void handleAsyncUpdate() override { timerCallback(); }
    bool isRunningOrPaused() const { return state == eSysexTimerRunning || state == eSysexTimerPaused; }
    void stopWith(SYSEX_TIMER_STATE endState);
    SYSEX_TIMER_STATE step(); // running, or the state the stream ends in

    ZELMidiRequestQueue* owner = nullptr;
    SysexStreamParser parser;
    bool loaded = false;

    juce::CriticalSection stateLock;
    SYSEX_TIMER_STATE state = eSysexTimerIdle;

    juce::CriticalSection intervalLock;
    uint32_t interval = 0;

    juce::CriticalSection requestLock;
    std::shared_ptr<ZELMidiMessage> request;
    uint32_t deviceError = 0;
    uint32_t acknowledged = 0;
    uint32_t requestTimeOut = REQUEST_TIME_OUT_MS;

    std::function<void()> progressListener;

    JUCE_DECLARE_NON_COPYABLE(SysExMultiMsgTimer)
};
