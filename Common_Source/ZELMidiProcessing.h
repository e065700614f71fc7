#pragma once

#include "SysExMultiMsgTimer.h"
#include "ZELAudioDeviceManager.h"
#include "ZELMidiCommunicator.h"
#include "ZELMidiMessage.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// The background thread that carries out every device request: one request in flight at a
// time, taken first in first out from a locked queue; every received message checked (the
// device family's header, its checksum) and matched to the request in flight, which only a
// message from the model the request was sent to can answer; the request completed when
// its expected number of replies has arrived, or at once when the device refuses it, and
// timed out when the device stays silent; the two ports checked once a second and a lost
// one reopened by its remembered name.
//
// Requests are shared: the owner keeps its handle and polls it, the thread keeps one while
// the request is queued or in flight, so an owner may let go of a request at any time.
// Closing the ports ends every request still queued or in flight as timed out.
//
// The thread sleeps while there is nothing to do: it wakes when a message arrives, when a
// request is queued, when the request in flight is due to time out and when the next port
// check is due (times of the clock, ZELClock, which the sleep is measured on), so a request
// still goes out within a pass of being queued or answered.
// Whoever needs to know of a change in the connection flags sets a listener; it is called on
// the thread after the check that changed them.
//
// Threading: the message thread opens and closes the ports, starts and stops the thread and
// queues requests (the communicator and the streamer); the processing thread runs run(), which
// sends, matches replies, times out and checks the ports; the MIDI input thread only stores what
// arrives in the port layer (ZELMidiCommunicator) and wakes this thread. outgoingLock guards the
// queue, flightLock the request in flight, connectionLock the connection flags and port names,
// linkListenerLock the listener; a request guards its own fields (ZELMidiMessage).
class ZELMidiProcessing : public juce::Thread, public ZELMidiRequestQueue
{
public:
    using Request = std::shared_ptr<ZELMidiMessage>;

    static constexpr uint32_t PORT_CHECK_INTERVAL_MS = 1000;
    static constexpr int STOP_WAIT_MS = 5000;
    // Upper bound of the reply count that a reply may announce (a multi-message start, a
    // system data start, an effect start): far above any reply the system asks for (259
    // messages of a raw capture dump, a few hundred cab names).
    static constexpr int MAX_EXPECTED_REPLIES = 4096;

    // The process-wide instance: made on the first call; none while it is being made or
    // once it has been deleted.
    static ZELMidiProcessing* getInstance();
    static void deleteInstance();
    void clearSingletonInstance();

    // A processing object of its own (the singleton is one of these).
    ZELMidiProcessing();
    ~ZELMidiProcessing() override;

    bool openMidiIn(const juce::String& text);
    bool openMidiOut(const juce::String& text);
    bool closeMidiIn();
    bool closeMidiOut();

    // Reads the names of the open ports anew and starts the thread when one of them is open.
    bool startProcessing(bool readInput, bool readOutput);
    void stopProcessing();
    // Stops the thread, closes both ports and ends every queued or in-flight request as
    // timed out (a request already complete stays complete). True when a port was open.
    bool closeMidi();
    bool IsProccessRunning() const { return isThreadRunning(); }

    void QueryMidiConnections(bool& input, bool& output) const;
    // True when both ports are connected (the two flags read together).
    bool QueryMidiConnections() const;
    bool QueryInputMidiConnection() const;
    bool QueryOutputMidiConnection() const override;
    void SetInputConnectionState(bool connected);
    void SetOutputConnectionState(bool connected);

    // Locks the request and queues it; false for none.
    bool EnqueueOutgoingMessage(Request request) override;
    bool IsOutgoingPaused() const { return outgoingPaused; }

    void run() override;

    // The two halves of one pass of the loop. The thread runs them; a test may run them
    // itself while the thread is stopped.
    void executeMidiProcessing();
    void executeConnectionState();
    // Wakes the running loop for `passes` more passes and waits for them, at most timeoutMs
    // of real time; false when they did not complete.
    bool waitForLoopPasses(int passes, int timeoutMs = 5000);

    // Milliseconds of the clock from `now` until the loop has something to do of its own: the
    // request in flight may time out, or a port check falls due. Messages and queued requests
    // wake it sooner.
    uint32_t millisecondsUntilDue(uint32_t now);

    // Told whenever the connection flags change: on the processing thread when a port check
    // changes one, on the caller's thread when processing starts or stops. It may be set or
    // cleared at any time; once cleared it is no longer running or called.
    void setLinkListener(std::function<void()> listener);

    // The multi-message streamer and the Live Mode audio device manager, reached directly
    // by their users.
    SysExMultiMsgTimer streamer;
    ZELAudioDeviceManager audioDeviceManager;

private:
    void ProcessSysex(const uint8_t* data, int size, ZELMidiMessage* current);
    void endOutstandingRequests();
    void tellLinkListener();

    ZELMidiCommunicator ports;

    juce::CriticalSection flightLock; // the in-flight request: the thread, and close after it stopped
    Request inFlight;

    std::deque<Request> outgoing;
    juce::CriticalSection outgoingLock;

    mutable juce::CriticalSection connectionLock;
    bool inputConnected = false;
    bool outputConnected = false;
    juce::String inputName;
    juce::String outputName;

    uint32_t lastPortCheck = 0;
    bool outgoingPaused = false;

    std::atomic<uint64_t> loopPasses { 0 };
    juce::WaitableEvent passDone;
    std::function<void()> linkListener;
    juce::CriticalSection linkListenerLock;

    static ZELMidiProcessing* g_instance;
    static juce::CriticalSection g_singletonLock;
    static bool g_creating;
    static bool g_createdOnce;

    JUCE_DECLARE_NON_COPYABLE(ZELMidiProcessing)
};
