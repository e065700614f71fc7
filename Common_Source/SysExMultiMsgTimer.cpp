/*
 * Streams a loaded SysEx blob to the device one message at a time, waiting for each message's
 * STATUS acknowledgement before sending the next. SetSysexStream checks the blob and loads it.
 * StartMessageStream resets the read position, the request and the counts, then starts the timer.
 * Each timer tick, or async update, runs timerCallback, which calls step under the request lock to
 * judge the request in flight and maybe queue the next message. stopWith then moves a running
 * stream to its end state.
 */
#include "SysExMultiMsgTimer.h"

#include "ZELSysexHelper.h"
#include "ZELSysexMsg.h"

namespace
{
// True when the blob splits, for the model, into whole messages that follow each other
// from its first byte to its last.
bool splitsIntoWholeMessages(const uint8_t* bytes, uint32_t size, uint8_t model)
{
    // A separate parser does the check, so a refused blob leaves the loaded parser and its read
    // position untouched.
    SysexStreamParser probe;
    if (!probe.SetSysexStream(bytes, size, model) || probe.GetTotalNumberOfMessages() == 0)
        return false;
    uint32_t count = 0;
    uint32_t consumed = 0;
    juce::MidiMessage m;
    while (probe.GetNextMessage(m))
    {
        const auto n = static_cast<uint32_t>(m.getRawDataSize());
        // The parser cuts the last message at the blob's last byte even without an end byte, so a
        // message that does not end in F7 rejects the blob here.
        if (n < 8 || m.getRawData()[n - 1] != 0xF7)
            return false;
        consumed += n;
        ++count;
    }
    // Stray bytes before the first header are skipped by GetNextMessage, so they show up only
    // here: 3 stray bytes before one 10-byte message give consumed 10 against size 13, and the
    // blob is refused.
    return count == probe.GetTotalNumberOfMessages() && consumed == size;
}
} // namespace

SysExMultiMsgTimer::SysExMultiMsgTimer() = default;

SysExMultiMsgTimer::~SysExMultiMsgTimer()
{
    // Stopping the timer and dropping any queued async step comes before letting go of the
    // request, so no step runs on a half-destroyed object. The MIDI thread may still hold its own
    // reference to the request.
    CancelMessageStream();
    stopTimer();
    cancelPendingUpdate();
    DeleteSentMessages();
}

void SysExMultiMsgTimer::SetMidiProcessing(ZELMidiRequestQueue* o)
{
    const juce::ScopedLock sl(requestLock);
    owner = o;
}

bool SysExMultiMsgTimer::SetSysexStream(const uint8_t* bytes, uint32_t size, uint8_t model)
{
    if (bytes == nullptr)
        return false;
    const juce::ScopedLock sl(stateLock);
    if (isRunningOrPaused())
        return false;
    if (!splitsIntoWholeMessages(bytes, size, model))
        return false;
    // loaded follows the parser's result; a stream can only start once a blob has been loaded.
    loaded = parser.SetSysexStream(bytes, size, model);
    return loaded;
}

bool SysExMultiMsgTimer::StartMessageStream(int intervalMs)
{
    const juce::ScopedLock sl(stateLock);
    if (isRunningOrPaused() || !loaded)
        return false;
    {
        const juce::ScopedLock rl(requestLock);
        // A negative interval becomes 0. SetTimeInterval ignores values above MAX_INTERVAL_MS, so
        // the previous interval stays in that case.
        SetTimeInterval(static_cast<uint32_t>(juce::jmax(0, intervalMs)));
        parser.ResetStreamIndex();
        // Clearing deviceError and acknowledged here makes the completion test in step count from
        // this run's first message.
        request.reset(); // the MIDI processing thread keeps it while it still holds it
        deviceError = 0;
        acknowledged = 0;
    }
    // The state is set before the timer starts, so the first tick already sees a running stream.
    state = eSysexTimerRunning;
    const juce::ScopedLock il(intervalLock);
    // An interval of 0 runs the timer at 1 ms.
    startTimer(static_cast<int>(juce::jmax(1u, interval)));
    return true;
}

bool SysExMultiMsgTimer::CancelMessageStream()
{
    const juce::ScopedLock sl(stateLock);
    if (!isRunningOrPaused())
        return false;
    stopTimer();
    state = eSysexTimerCancelled;
    return true;
}

bool SysExMultiMsgTimer::PauseMessageStream(bool pause)
{
    const juce::ScopedLock sl(stateLock);
    const juce::ScopedLock il(intervalLock);
    // Pausing works only from running and resuming only from paused; any other state returns false
    // and leaves the timer alone.
    if (pause && state == eSysexTimerRunning)
    {
        stopTimer();
        state = eSysexTimerPaused;
        return true;
    }
    if (!pause && state == eSysexTimerPaused)
    {
        startTimer(static_cast<int>(juce::jmax(1u, interval)));
        state = eSysexTimerRunning;
        return true;
    }
    return false;
}

bool SysExMultiMsgTimer::SetTimeInterval(uint32_t ms)
{
    {
        const juce::ScopedLock il(intervalLock);
        // For example, 1500 is refused. Setting the current value again also returns false.
        if (ms > MAX_INTERVAL_MS || ms == interval)
            return false;
        interval = ms;
    }
    if (GetTimerState() == eSysexTimerRunning)
    {
        // Stopping and restarting the timer makes it pick up the new interval.
        PauseMessageStream(true);
        PauseMessageStream(false);
    }
    return true;
}

SYSEX_TIMER_STATE SysExMultiMsgTimer::GetTimerState() const
{
    const juce::ScopedLock sl(stateLock);
    return state;
}

void SysExMultiMsgTimer::SetTimerState(SYSEX_TIMER_STATE newState)
{
    const juce::ScopedLock sl(stateLock);
    state = newState;
}

uint32_t SysExMultiMsgTimer::GetDeviceError() const
{
    const juce::ScopedLock sl(requestLock);
    return deviceError;
}

uint32_t SysExMultiMsgTimer::GetAcknowledgedCount() const
{
    const juce::ScopedLock sl(requestLock);
    return acknowledged;
}

uint32_t SysExMultiMsgTimer::GetMessageCount() const
{
    const juce::ScopedLock sl(requestLock);
    return loaded ? parser.GetTotalNumberOfMessages() : 0;
}

void SysExMultiMsgTimer::DeleteSentMessages()
{
    const juce::ScopedLock sl(requestLock);
    request.reset();
}

void SysExMultiMsgTimer::stopWith(SYSEX_TIMER_STATE endState)
{
    const juce::ScopedLock sl(stateLock);
    // If the stream was cancelled or paused between step and this call, that state stands.
    if (state != eSysexTimerRunning)
        return;
    stopTimer();
    state = endState;
}

void SysExMultiMsgTimer::requestReleased()
{
    // Only a running stream schedules a step, so a request released after the stream has ended
    // starts nothing.
    if (GetTimerState() == eSysexTimerRunning)
        triggerAsyncUpdate();
}

void SysExMultiMsgTimer::timerCallback()
{
    // The state lock is never taken while the request lock is held (the other order is
    // StartMessageStream's).
    if (GetTimerState() != eSysexTimerRunning)
        return;
    const auto acknowledgedBefore = GetAcknowledgedCount();
    const auto endState = step();
    if (endState != eSysexTimerRunning)
        stopWith(endState);
    // The listener hears only of steps that acknowledged a message or ended the stream.
    const bool moved = endState != eSysexTimerRunning || GetAcknowledgedCount() != acknowledgedBefore;
    if (moved && progressListener != nullptr)
        progressListener();
}

SYSEX_TIMER_STATE SysExMultiMsgTimer::step()
{
    const juce::ScopedLock sl(requestLock);
    // With no queue set, the stream stays running and waits.
    if (owner == nullptr)
        return eSysexTimerRunning;

    bool mayGo = false;
    bool timedOut = false;
    bool failed = false;
    if (request == nullptr)
        mayGo = true;
    else
    {
        switch (request->GetMessageState())
        {
        case eZELMsgTimedOut:
            timedOut = true;
            break;
        case eZELMsgComplete:
        {
            // The message counts as delivered only with a STATUS that echoes it with result 0.
            const auto fn = request->getSentMessageOpcode();
            bool acked = false;
            // Replies that do not parse as STATUS, or that echo another function, are skipped. The
            // first one with a non-zero result stops the scan and records its result.
            for (int i = 0; i < request->getReceivedMessageCount() && !failed; ++i)
            {
                juce::MidiMessage reply;
                ZELSysexMsg::PAYLOAD_STATUSMSG status;
                if (!request->getReceivedMessage(reply, i) || !ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status)
                    || status.function != fn)
                    continue;
                if (status.result != 0)
                {
                    deviceError = status.result;
                    failed = true;
                }
                else
                    acked = true;
            }
            if (!failed && !acked)
            {
                deviceError = NO_ACKNOWLEDGEMENT;
                failed = true;
            }
            if (!failed)
            {
                // The request is released only on success; after a failure it stays, and the
                // stream ends.
                request.reset();
                ++acknowledged;
                mayGo = true;
            }
            break;
        }
        case eZELMsgPending:
        default:
            break;
        }
    }

    bool outputLost = false;
    bool exhausted = false;
    if (mayGo)
    {
        // When the output is gone, no message is taken from the parser.
        if (owner->QueryOutputMidiConnection())
        {
            juce::MidiMessage next;
            if (parser.GetNextMessage(next))
            {
                request = std::make_shared<ZELMidiMessage>(next, requestTimeOut);
                request->setExpectedResponseCount(1);
                owner->EnqueueOutgoingMessage(request);
            }
            else
                exhausted = true;
        }
        else
            outputLost = true;
    }

    // Three messages, all acknowledged, leave acknowledged 3 equal to the total and the read
    // position at the blob's end, so the stream completes. The end-of-blob check comes before the
    // failure, time-out and output-loss checks.
    if (request == nullptr && (exhausted || parser.GetStreamIndex() >= parser.GetSysexStreamSize()))
    {
        if (acknowledged == parser.GetTotalNumberOfMessages() && parser.GetStreamIndex() >= parser.GetSysexStreamSize())
            return eSysexTimerComplete;
        // the blob ran out before every message was acknowledged: never complete
        deviceError = NO_ACKNOWLEDGEMENT;
        return eSysexTimerDeviceError;
    }
    if (failed)
        return eSysexTimerDeviceError;
    if (timedOut)
        return eSysexTimerTimeOut;
    if (outputLost)
        return eSysexTimerOutputDisconnected;
    return eSysexTimerRunning;
}
