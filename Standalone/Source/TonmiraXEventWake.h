#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Keeps X events from waiting unseen in the display's queue, and tells when X traffic arrives.
//
// On X11 the framework's message loop sleeps in poll() on the display's socket, and takes events
// from Xlib's queue only when that socket turns readable. A call that waits for the server's
// reply outside that loop's own handler (the window property that Component::isShowing reads,
// the check for finished shared-memory paints) reads whatever events arrived meanwhile from the
// socket into the queue; the loop then sleeps past them until the server sends something more.
// During a drag from another program the pointer belongs to that program, so nothing more may
// come: its drop, or the files it sends, then wait unanswered and the other program waits for
// the drop's end.
//
// Xlib calls a function of ours after every request it makes; when events then wait in the
// queue, that makes the message loop run the framework's handler for them on its next turn. So
// nothing is polled: the check costs nothing while the program makes no requests, and an event
// waits no longer than the call that read it. A read that is no request (the check for finished
// shared-memory paints looks into the socket for their completion events) tells nobody: whoever
// makes it calls takeWaitingEvents() afterwards (the windows' frames do, TonmiraWindowFrames).
// Does nothing while there is no X display.
//
// Threading: Xlib calls our function after each request on the thread that made it; it reads the
// queue's length and writes to the event counter (an atomic descriptor), nothing more. The counter
// and the connection are read, and the traffic listener called, on the message thread.
class TonmiraXEventWake
{
public:
    // Opens the framework's X display when it is not open yet.
    TonmiraXEventWake();
    ~TonmiraXEventWake();

    // Hands every event waiting in the queue to the framework's handler now; true when some
    // waited.
    bool wakeIfEventsWait();

    // The same, and when events waited the traffic listener hears of them: for a caller that
    // may have read events from the connection without a request (a check for finished paints).
    void takeWaitingEvents();

    // Called on the message thread each time data from the X server arrives on the connection
    // or events are found waiting in the queue (an expose, a move of the pointer): the windows'
    // frames start from it (TonmiraWindowFrames).
    void setTrafficListener(std::function<void()> listener) { onTraffic = std::move(listener); }

private:
    void trafficArrived();

    int displayFd = -1; // the framework's X connection
    int trafficFd = -1; // a second descriptor of that connection, never read: it tells of traffic
    int queuedFd = -1;  // an event counter: Xlib left events in the queue
    std::function<void()> onTraffic;

    JUCE_DECLARE_NON_COPYABLE(TonmiraXEventWake)
};
