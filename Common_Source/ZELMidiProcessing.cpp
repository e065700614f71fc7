/*
 * Runs the device-request loop. Requests queued by EnqueueOutgoingMessage wait in outgoing until
 * executeMidiProcessing sends the front one and keeps it as inFlight. Each pass drains received
 * SysEx from the communicator, filters it through ProcessSysex and counts it onto that request,
 * which is released when complete or timed out. executeConnectionState runs at most once per
 * PORT_CHECK_INTERVAL_MS: it sets the connection flags from port validity, tells the link listener
 * of changes and reopens a lost port by its remembered name. Each pass bumps loopPasses and
 * signals passDone for waitForLoopPasses, and millisecondsUntilDue sets how long an idle loop
 * sleeps.
 */
#include "ZELMidiProcessing.h"

#include "ZELClock.h"
#include "ZELSysexHelper.h"
#include "ZELSysexMsg.h"
#include "ZELUtilities.h"

#include <algorithm>

ZELMidiProcessing* ZELMidiProcessing::g_instance = nullptr;
juce::CriticalSection ZELMidiProcessing::g_singletonLock;
bool ZELMidiProcessing::g_creating = false;
bool ZELMidiProcessing::g_createdOnce = false;

namespace
{
// Which request a received function byte answers, by the request's sent function byte and,
// for CONTROL_IRCAP, its operation: only the dump operations are answered by dump messages,
// each by the dump it asked for; every other capture step by its STATUS alone.
bool answersRequest(uint8_t received, uint8_t sent, uint8_t sentOperation)
{
    // Each group of received function bytes lists the sent function bytes it may answer; a
    // received byte that is not listed answers nothing.
    switch (received)
    {
    case 0x01: case 0x08: case 0x0E: case 0x0F: case 0x11: case 0x12: case 0x13: case 0x14:
    case 0x15: case 0x16: case 0x17: case 0x18: case 0x1A: case 0x1C: case 0x20: case 0x23:
    case 0x28: case 0x2A: case 0x2F: case 0x30: case 0x31: case 0x35: case 0x36: case 0x38:
    case 0x39: case 0x3A: case 0x44: case 0x45: case 0x47: case 0x48: case 0x46:
        // These bytes answer only a request that was sent with the same function byte.
        return sent == received;
    case 0x02: return sent == 0x02 || sent == 0x2E;
    case 0x07: return sent == 0x07 || sent == 0x3B;
    case 0x29: return sent == 0x29 || sent == 0x0E;
    case 0x2C: return sent == 0x2C || sent == 0x2B;
    case 0x32: case 0x33: return sent == 0x12 || sent == 0x2B || sent == 0x01;
    case 0x61: case 0x62: case 0x63: return sent == 0x43;
    // These bytes answer a capture control only when its operation asked for the raw dump.
    case 0x67: case 0x68: case 0x69:
        return sent == SYSEX_CONTROL_IRCAP && sentOperation == ZELSysexMsg::IRCAP_DUMP_RAW;
    case 0x74: case 0x75: case 0x76: return sent == 0x1F;
    case 0x77: case 0x78: case 0x79: return sent == 0x03 || sent == 0x46 || sent == 0x1C;
    case 0x7A: case 0x7B: case 0x7C:
        return sent == 0x19 || sent == 0x44 || sent == 0x46
               || (sent == SYSEX_CONTROL_IRCAP && sentOperation == ZELSysexMsg::IRCAP_DUMP_CAB);
    default: return false;
    }
}

// A message of the device family: F0 00 7D 51 first, F7 last.
bool isFamilyMessage(const uint8_t* data, int size)
{
    // Seven bytes cover the start byte, the three maker bytes, byte 4 (model), byte 5 (function)
    // and the end byte; the size test comes first so that no index reads past the data.
    return size >= 7 && data[0] == SYSEX_START && data[1] == SYSEX_MANUFACTURER_ID[0]
           && data[2] == SYSEX_MANUFACTURER_ID[1] && data[3] == SYSEX_MANUFACTURER_ID[2] && data[size - 1] == SYSEX_END;
}

// The messages of a preset dump: 34 for a Vantor and for models 5 and 10 (two older models of
// the family, which the application does not connect to and has no names for), 66 for a
// Corvane, a Stellix, a Brevik and any other.
int patchMessageCount(uint8_t model)
{
    switch (model)
    {
    case ZELSysexMsg::MODEL_VANTOR: case 5: case 10: return 34;
    default: return 66;
    }
}

int capped(int64_t count)
{
    // Keeps a count announced by device bytes within 0..MAX_EXPECTED_REPLIES; for example, 5000
    // becomes 4096 and -3 becomes 0.
    return static_cast<int>(std::clamp<int64_t>(count, 0, ZELMidiProcessing::MAX_EXPECTED_REPLIES));
}
} // namespace

// ---- singleton -------------------------------------------------------------------------

ZELMidiProcessing* ZELMidiProcessing::getInstance()
{
    {
        const juce::ScopedLock sl(g_singletonLock);
        // g_creating makes a concurrent caller get null while the first caller is still building
        // the instance, and g_createdOnce prevents recreation after deleteInstance.
        if (g_instance != nullptr || g_creating || g_createdOnce)
            return g_instance;
        g_creating = true;
    }
    // The object is built outside the lock, and other callers see g_creating meanwhile.
    auto* made = new ZELMidiProcessing();
    const juce::ScopedLock sl(g_singletonLock);
    g_instance = made;
    g_createdOnce = true;
    g_creating = false;
    return g_instance;
}

void ZELMidiProcessing::deleteInstance()
{
    ZELMidiProcessing* old = nullptr;
    {
        const juce::ScopedLock sl(g_singletonLock);
        old = g_instance;
        g_instance = nullptr;
    }
    // Deleted outside the lock, so other callers are not held while the destructor waits up to
    // STOP_WAIT_MS for the thread to stop.
    delete old;
}

void ZELMidiProcessing::clearSingletonInstance()
{
    const juce::ScopedLock sl(g_singletonLock);
    // Clears the pointer only when it refers to this object, so destroying a separate instance
    // leaves the singleton alone.
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- life ------------------------------------------------------------------------------

ZELMidiProcessing::ZELMidiProcessing() : juce::Thread("ZELMidiProcessing")
{
    streamer.SetMidiProcessing(this);
    // A message from the device wakes the loop at once.
    ports.setReceivedListener([this] { notify(); });
}

ZELMidiProcessing::~ZELMidiProcessing()
{
    // The thread is stopped first so that no pass runs while the streamer is cancelled and the
    // ports close; requests are ended last, once the thread that moves them has stopped.
    stopProcessing();
    clearSingletonInstance();
    streamer.CancelMessageStream();
    streamer.SetMidiProcessing(nullptr);
    ports.closeMidiIn();
    ports.closeMidiOut();
    endOutstandingRequests();
}

// ---- ports -----------------------------------------------------------------------------

bool ZELMidiProcessing::openMidiIn(const juce::String& text) { return ports.openMidiIn(text); }
bool ZELMidiProcessing::openMidiOut(const juce::String& text) { return ports.openMidiOut(text); }
bool ZELMidiProcessing::closeMidiIn() { return ports.closeMidiIn(); }
bool ZELMidiProcessing::closeMidiOut() { return ports.closeMidiOut(); }

bool ZELMidiProcessing::startProcessing(bool readInput, bool readOutput)
{
    juce::String in, out;
    // A side not asked for counts as closed and keeps its remembered name. A side asked for but
    // not open gets an empty name, so executeConnectionState will not reopen it.
    const bool inOpen = readInput && ports.GetMidiInDevice(in);
    const bool outOpen = readOutput && ports.GetMidiOutDevice(out);
    {
        const juce::ScopedLock sl(connectionLock);
        if (readInput)
            inputName = in;
        if (readOutput)
            outputName = out;
        // With neither port open, the flags and the thread stay as they were and the listener is
        // not told.
        if (!inOpen && !outOpen)
            return false;
        inputConnected = inOpen;
        outputConnected = outOpen;
    }
    startThread();
    tellLinkListener();
    return true;
}

void ZELMidiProcessing::stopProcessing()
{
    // The flags are cleared only after run() has been waited for, so a pass still under way does
    // not set them again afterwards.
    stopThread(STOP_WAIT_MS);
    {
        const juce::ScopedLock sl(connectionLock);
        inputConnected = false;
        outputConnected = false;
    }
    tellLinkListener();
}

void ZELMidiProcessing::tellLinkListener()
{
    const juce::ScopedLock sl(linkListenerLock);
    if (linkListener != nullptr)
        linkListener();
}

bool ZELMidiProcessing::closeMidi()
{
    stopProcessing();
    const bool in = ports.closeMidiIn();
    const bool out = ports.closeMidiOut();
    // Ended after the thread has stopped, so no pass can move a queued request into flight after
    // it has been marked timed out.
    endOutstandingRequests();
    return in || out;
}

void ZELMidiProcessing::endOutstandingRequests()
{
    std::deque<Request> ending;
    {
        const juce::ScopedLock sl(flightLock);
        // The in-flight request is taken under flightLock and the queue under outgoingLock, one
        // lock at a time; states are then set with no loop lock held.
        if (inFlight != nullptr)
            ending.push_back(std::move(inFlight));
        inFlight.reset();
    }
    {
        const juce::ScopedLock sl(outgoingLock);
        ending.insert(ending.end(), outgoing.begin(), outgoing.end());
        outgoing.clear();
    }
    for (auto& r : ending)
    {
        // A request that already completed keeps its result, and each request is unlocked so that
        // its owner's GetMessageState shows the final state.
        if (r->GetInternalMessageState() != eZELMsgComplete)
            r->SetMessageState(eZELMsgTimedOut);
        r->SetMessageLock(false);
    }
}

void ZELMidiProcessing::QueryMidiConnections(bool& input, bool& output) const
{
    const juce::ScopedLock sl(connectionLock);
    input = inputConnected;
    output = outputConnected;
}

bool ZELMidiProcessing::QueryMidiConnections() const
{
    const juce::ScopedLock sl(connectionLock);
    return inputConnected && outputConnected;
}

bool ZELMidiProcessing::QueryInputMidiConnection() const
{
    const juce::ScopedLock sl(connectionLock);
    return inputConnected;
}

bool ZELMidiProcessing::QueryOutputMidiConnection() const
{
    const juce::ScopedLock sl(connectionLock);
    return outputConnected;
}

void ZELMidiProcessing::SetInputConnectionState(bool connected)
{
    const juce::ScopedLock sl(connectionLock);
    inputConnected = connected;
}

void ZELMidiProcessing::SetOutputConnectionState(bool connected)
{
    const juce::ScopedLock sl(connectionLock);
    outputConnected = connected;
}

bool ZELMidiProcessing::EnqueueOutgoingMessage(Request request)
{
    if (request == nullptr)
        return false;
    {
        const juce::ScopedLock sl(outgoingLock);
        // Locked before it is visible in the queue, so a polling owner sees pending until the loop
        // releases it.
        request->SetMessageLock(true);
        outgoing.push_back(std::move(request));
    }
    // Wakes a sleeping loop so that the request goes out on the next pass instead of at the next
    // due time.
    notify();
    return true;
}

void ZELMidiProcessing::setLinkListener(std::function<void()> listener)
{
    const juce::ScopedLock sl(linkListenerLock);
    linkListener = std::move(listener);
}

// ---- the loop --------------------------------------------------------------------------

void ZELMidiProcessing::run()
{
    while (!threadShouldExit())
    {
        executeMidiProcessing();
        executeConnectionState();
        // The count rises only after both halves are done, so waitForLoopPasses counts only
        // finished passes.
        loopPasses.fetch_add(1);
        passDone.signal();
        // While a request is queued or in flight the loop keeps its 1 ms pace, which paces a
        // transfer together with the device's acknowledgements (a message that arrives waits
        // for the next pass). Otherwise it sleeps until something arrives or is queued
        // (notify), or the loop's own next duty.
        bool busy = false;
        {
            const juce::ScopedLock sl(flightLock);
            busy = inFlight != nullptr;
        }
        if (!busy)
        {
            const juce::ScopedLock sl(outgoingLock);
            busy = !outgoing.empty();
        }
        if (busy)
            juce::Thread::sleep(1);
        else
        {
            auto& clock = ZELClock_Get();
            const auto now = clock.nowMs();
            // At least 1 ms, so a due time of 0 still yields; notify ends the sleep early.
            clock.sleep(*this, now, juce::jmax<uint32_t>(1, millisecondsUntilDue(now)));
        }
    }
}

uint32_t ZELMidiProcessing::millisecondsUntilDue(uint32_t now)
{
    // The port check runs once more than PORT_CHECK_INTERVAL_MS have passed.
    const auto sinceCheck = ZELClock_Elapsed(lastPortCheck, now);
    // With the last check at 10000 and now at 10400, due is 1000 + 1 - 400 = 601, which lands at
    // 11001, the first reading at which more than 1000 have passed.
    uint32_t due = sinceCheck > PORT_CHECK_INTERVAL_MS ? 0 : PORT_CHECK_INTERVAL_MS + 1 - sinceCheck;

    Request current;
    {
        const juce::ScopedLock sl(flightLock);
        current = inFlight;
    }
    // A request times out once more than its time-out has passed since it was sent or last
    // answered.
    if (current != nullptr && current->getReceivedMessageCount() >= current->getExpectedResponseCount())
        return 0; // complete (a request expecting nothing among them): released by the next pass
    // With a 3000 ms time-out, a stamp of 5000 and now at 6000, the request gives 2001, and the
    // smaller of the two dues wins.
    if (current != nullptr && current->GetInternalMessageState() == eZELMsgPending)
    {
        const auto since = ZELClock_Elapsed(current->getTimestamp(), now);
        const auto timeOut = current->getTimeOut();
        due = juce::jmin(due, since > timeOut ? 0u : timeOut + 1 - since);
    }
    return due;
}

bool ZELMidiProcessing::waitForLoopPasses(int passes, int timeoutMs)
{
    const auto target = loopPasses.load() + static_cast<uint64_t>(passes);
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (loopPasses.load() < target)
    {
        // Taken as a signed difference, so a counter that passes the deadline reads as zero or
        // negative.
        const auto left = static_cast<int32_t>(deadline - juce::Time::getMillisecondCounter());
        if (left <= 0)
            return false;
        // notify wakes a loop sleeping until its due time, and each wait is capped at 50 ms so
        // that the pass count is checked again even if a signal was missed.
        notify();
        passDone.wait(juce::jmin(left, 50));
    }
    return true;
}

void ZELMidiProcessing::executeMidiProcessing()
{
    Request current;
    {
        const juce::ScopedLock sl(flightLock);
        // A shared copy keeps the request alive through the pass even if endOutstandingRequests
        // clears inFlight meanwhile.
        current = inFlight;
    }

    juce::MidiBuffer received;
    ports.GetAllRcvdMessages(received);
    // Only messages whose first byte is F0 reach ProcessSysex; everything else received is
    // dropped.
    for (const auto meta : received)
        if (meta.numBytes > 0 && meta.data[0] == 0xF0)
            ProcessSysex(meta.data, meta.numBytes, current.get());

    if (current != nullptr)
    {
        // Complete once at least the expected number of replies is in: the expected count
        // may be lowered below the count already received.
        if (current->getReceivedMessageCount() >= current->getExpectedResponseCount()
            && current->GetInternalMessageState() != eZELMsgTimedOut)
            current->SetMessageState(eZELMsgComplete);
        // isTimedOut also sets the timed-out state when it reports true.
        if (current->GetInternalMessageState() == eZELMsgComplete || current->isTimedOut())
        {
            {
                const juce::ScopedLock sl(flightLock);
                inFlight.reset();
            }
            // Unlocked only after inFlight is cleared, so the loop no longer holds the request
            // when its owner sees the final state; the streamer is then told that a request was
            // released.
            current->SetMessageLock(false);
            streamer.requestReleased();
        }
        else
            return; // one request on the wire at a time
    }

    Request next;
    {
        const juce::ScopedLock sl(outgoingLock);
        if (outgoingPaused || outgoing.empty())
            return;
        next = std::move(outgoing.front());
        outgoing.pop_front();
    }

    // Without an output, the request ends at once as timed out instead of waiting in flight for
    // replies that cannot come.
    if (QueryOutputMidiConnection())
    {
        // Stamped and put in flight before sending, so a reply handled in a later pass finds the
        // request and the time-out counts from here.
        next->setTimestamp();
        {
            const juce::ScopedLock sl(flightLock);
            inFlight = next;
        }
        ports.sendOutgoingMessage(&next->getMidiMessage());
    }
    else
    {
        next->SetMessageState(eZELMsgTimedOut);
        next->SetMessageLock(false);
        streamer.requestReleased();
    }
}

void ZELMidiProcessing::ProcessSysex(const uint8_t* data, int size, ZELMidiMessage* current)
{
    // Only the device family's own messages can be replies: another maker's SysEx is
    // dropped before anything reads its function byte.
    if (size <= 5 || !isFamilyMessage(data, size))
        return;
    const uint8_t fn = data[5];
    // Tuner, state-query and tempo messages skip the checksum test. Every other message must
    // carry, at its second-to-last byte, the checksum of all bytes before it.
    if (fn != SYSEX_TUNER && fn != SYSEX_QUERY_STATES && fn != SYSEX_TEMPO
        && CalculateChecksum(data, static_cast<size_t>(size - 2)) != data[size - 2])
        return; // a garbled message answers nothing

    // With nothing in flight, a message that passed the checks has no effect.
    if (current == nullptr)
        return;
    const auto& sentMessage = current->getMidiMessage();
    if (SysExHelper_Size(sentMessage) < SYSEX_HEADER_SIZE)
        return;
    const uint8_t sent = current->getSentMessageOpcode();
    // A reply comes from the model the request was sent to; any model answers the broadcast.
    const uint8_t sentModel = SysExHelper_Bytes(sentMessage)[4];
    if (sentModel != ZELSysexMsg::MODEL_BROADCAST && data[4] != sentModel)
        return;
    // The first payload byte of the sent message serves as its operation; it is 0 when the message
    // ends before that byte.
    const uint8_t sentOperation =
        SysExHelper_Size(sentMessage) > SYSEX_PAYLOAD_START ? SysExHelper_Bytes(sentMessage)[SYSEX_PAYLOAD_START] : 0;
    const juce::MidiMessage message(data, size);
    const auto u = [data, size](uint32_t index, uint32_t count) {
        return DecodeIntegerFromBytes(data, static_cast<size_t>(size), index, count);
    };

    bool answers = false;
    int expected = -1;
    switch (fn)
    {
    case SYSEX_MULTIMSG_START:
        answers = answersRequest(fn, sent, sentOperation);
        if (answers)
        {
            ZELSysexMsg::PAYLOAD_MUTLIMSG_START start;
            // The announced item count plus 2 becomes the expected total: 10 items expect 12
            // replies in all, counting this one.
            if (ZELSysexMsg::Parse_Sysex_Multimsg_Start(&message, &start))
                expected = capped(static_cast<int64_t>(start.itemCount) + 2);
        }
        break;
    case SYSEX_STATUS_MSG:
    {
        ZELSysexMsg::PAYLOAD_STATUSMSG status;
        // A status answers only when its function byte equals the sent one; it does not go through
        // answersRequest.
        answers = ZELSysexMsg::Parse_Sysex_Status_Msg(&message, &status) && status.function == sent;
        // One status completes a get-all-params request. Otherwise, a non-zero result sets the
        // expected count to one more than received, so with 4 replies already in, this fifth reply
        // completes the request.
        if (answers && sent == SYSEX_GET_ALL_PARAMS)
            expected = 1;
        else if (answers && status.result != 0)
            expected = current->getReceivedMessageCount() + 1; // a refusal ends the request at once
        break;
    }
    case 0x61:
        answers = answersRequest(fn, sent, sentOperation);
        // The value decoded from three bytes at byte 6, shifted right by 6, plus 2: a decoded 640
        // gives 10 + 2 = 12.
        if (answers)
            expected = capped(static_cast<int64_t>(u(6, 3) >> 6) + 2);
        break;
    case 0x74:
        // The value decoded from two bytes at byte 8, shifted right by 6, plus 3: a decoded 128
        // gives 2 + 3 = 5.
        answers = answersRequest(fn, sent, sentOperation);
        if (answers)
            expected = capped(static_cast<int64_t>(u(8, 2) >> 6) + 3);
        break;
    case 0x46:
        answers = answersRequest(fn, sent, sentOperation);
        if (answers)
        {
            // Counts the set bits among the low four of byte 6, and each adds 66 messages. For
            // example, bits 0101 with a 66-message preset dump give 1 + 66 + 132 = 199.
            const auto bits = u(6, 1) & 0x0F;
            int dumps = 0;
            for (int b = 0; b < 4; ++b)
                dumps += static_cast<int>((bits >> b) & 1u);
            expected = capped(1 + patchMessageCount(sentModel) + 66 * dumps);
        }
        break;
    default:
        answers = answersRequest(fn, sent, sentOperation);
        break;
    }
    if (!answers)
        return;
    // Set before the reply is counted, so receivedMessage compares against the new total, and a
    // count lowered below the replies already in completes the request at once.
    if (expected >= 0)
        current->setExpectedResponseCount(expected);
    current->receivedMessage(message);
}

void ZELMidiProcessing::executeConnectionState()
{
    const auto now = ZELClock_Get().nowMs();
    // Runs only once more than the interval has passed since the last check; lastPortCheck starts
    // at 0.
    if (ZELClock_Elapsed(lastPortCheck, now) <= PORT_CHECK_INTERVAL_MS)
        return;

    const bool inValid = ports.IsValidInputDevice();
    const bool outValid = ports.IsValidOutputDevice();
    juce::String inName, outName;
    bool changed = false;
    {
        const juce::ScopedLock sl(connectionLock);
        // The flags follow validity on every check, but the listener is told only on a change,
        // after connectionLock is released.
        changed = inputConnected != inValid || outputConnected != outValid;
        inputConnected = inValid;
        outputConnected = outValid;
        inName = inputName;
        outName = outputName;
    }
    if (changed)
        tellLinkListener();
    // Only a side with a remembered name is reopened, by substring match on that name. The attempt
    // repeats each interval until the port is valid again, and the flag turns true at the
    // following check, not now.
    if (inName.isNotEmpty() && !inValid)
    {
        ports.closeMidiIn();
        ports.openMidiIn(inName);
    }
    if (outName.isNotEmpty() && !outValid)
    {
        ports.closeMidiOut();
        ports.openMidiOut(outName);
    }
    // The time read at the start is kept, so slow reopen calls do not push the next check later.
    lastPortCheck = now;
}
