#pragma once

#include <juce_events/juce_events.h>

// Keeps X events from waiting unseen in the display's queue.
//
// On X11 the framework's message loop sleeps in poll() on the display's socket, and takes events
// from Xlib's queue only when that socket turns readable. A call that waits for the server's
// reply outside that loop's own handler (the window property that Component::isShowing reads,
// the check for finished shared-memory paints in the repaint timer) reads whatever events
// arrived meanwhile from the socket into the queue; the loop then sleeps past them until the
// server sends something more. During a drag from another program the pointer belongs to that
// program, so nothing more may come: its drop, or the files it sends, then wait unanswered and
// the other program waits for the drop's end.
//
// Every kIntervalMs this looks at the queue; when events wait there, it sends one of the
// application's windows a message the framework ignores, which makes the socket readable, and
// the loop takes the whole queue. Does nothing while there is no X display.
class TonmiraXEventWake : private juce::Timer
{
public:
    static constexpr int kIntervalMs = 20;

    TonmiraXEventWake();
    ~TonmiraXEventWake() override;

    // The check, also run by the timer: true when events waited and the loop was woken.
    bool wakeIfEventsWait();

private:
    void timerCallback() override { wakeIfEventsWait(); }

    unsigned long wakeAtom = 0;

    JUCE_DECLARE_NON_COPYABLE(TonmiraXEventWake)
};
