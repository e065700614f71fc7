// The framework's X11 declarations come with its headers only when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "FramePaintCheck.h"

#include <poll.h>

bool readIntoQueueAsAPaintCheck(juce::ComponentPeer& peer, bool& readIntoQueue)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto handle = (::Window)(juce::pointer_sized_uint) peer.getNativeHandle();
    auto* x11 = juce::X11Symbols::getInstance();
    pollfd fd { x11->xConnectionNumber(display), POLLIN, 0 };
    // Poll returns 0 on time-out and -1 on error, and both count as nothing having come.
    if (::poll(&fd, 1, 2000) != 1)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent none;
    x11->xCheckTypedWindowEvent(display, handle, ColormapNotify, &none);
    // QueuedAlready counts without reading from the connection, so this sees only what the check
    // above moved into the queue.
    readIntoQueue = x11->xEventsQueued(display, QueuedAlready) > 0;
    return true;
}
