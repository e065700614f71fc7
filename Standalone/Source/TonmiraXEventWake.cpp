// The framework's X11 declarations (the display it owns, its Xlib entry points) come with its
// headers only when asked for, before anything else includes them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TonmiraXEventWake.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

// A window of this application: the message goes to the client that made it.
::Window anyOwnWindow()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i))
            if (auto handle = (::Window)(juce::pointer_sized_uint) peer->getNativeHandle(); handle != 0)
                return handle;
    return 0;
}
} // namespace

TonmiraXEventWake::TonmiraXEventWake() { startTimer(kIntervalMs); }

TonmiraXEventWake::~TonmiraXEventWake() { stopTimer(); }

bool TonmiraXEventWake::wakeIfEventsWait()
{
    // The display is opened with the first window.
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what already sits in the queue: this reads nothing from the socket itself.
    if (x->xEventsQueued(display, QueuedAlready) == 0)
        return false;
    if (wakeAtom == 0)
        wakeAtom = x->xInternAtom(display, "TONMIRA_WAKE", False);
    const auto window = anyOwnWindow();
    if (window == 0)
        return false;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = window;
    wake.xclient.message_type = (Atom) wakeAtom;
    wake.xclient.format = 32;
    x->xSendEvent(display, window, False, NoEventMask, &wake);
    x->xFlush(display);
    return true;
}

#else

TonmiraXEventWake::TonmiraXEventWake() {}
TonmiraXEventWake::~TonmiraXEventWake() {}
bool TonmiraXEventWake::wakeIfEventsWait() { return false; }

#endif
