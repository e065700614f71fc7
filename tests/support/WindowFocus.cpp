// JUCE's own X connection is reached through its window system, declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowFocus.h"

#include "MessagePump.h"

#include <sys/ioctl.h>

namespace
{
// Whether the connection holds events that JUCE has not handled, read into Xlib's queue or
// still unread on the socket. JUCE's message loop wakes only on bytes arriving on the socket,
// not for events Xlib has read into its queue while waiting for a reply, so while there are
// such events an event sent to the window itself is asked for: its arrival wakes the loop,
// which then handles all of them.
bool xEventsWaiting(::Display* display, ::Window window)
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    int unread = 0;
    if (ioctl(ConnectionNumber(display), FIONREAD, &unread) != 0)
        unread = 0;
    const bool queued = XEventsQueued(display, QueuedAlready) > 0;
    if (queued && unread == 0)
    {
        XEvent wake {};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = window;
        wake.xclient.message_type = XInternAtom(display, "TONMIRA_TEST_WAKE", False);
        wake.xclient.format = 32;
        XSendEvent(display, window, False, NoEventMask, &wake);
        XFlush(display);
    }
    return queued || unread > 0;
}
} // namespace

bool settleWindowFocus(juce::Component& window, int timeoutMs)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstance();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;

    // The focus asked for as a window manager gives it to a window it has just shown.
    if (!pumpMessagesUntil(
            [peer] {
                peer->grabFocus();
                return peer->isFocused();
            },
            timeoutMs))
        return false;

    // Every event the server has made so far (the focus event among them) reaches the
    // connection, and the window handles them.
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync(display, False);
    }
    const auto handle = (::Window) peer->getNativeHandle();
    return pumpMessagesUntil([display, handle] { return !xEventsWaiting(display, handle); }, timeoutMs);
}
