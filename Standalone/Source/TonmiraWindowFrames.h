#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Paints each window of the application only while it has something to paint.
//
// On X11 the framework paints a window's changed regions from a timer of the window's own at
// the display's refresh rate (100 Hz where the display gives none, as Xvfb), and runs that
// timer for as long as the window lives, changed or not: a few hundred wake-ups a second for a
// window that shows nothing new. This stops a window's frame timer once every change has been
// painted and nothing new came for a frame, and starts it again when a component of the window
// asks to be repainted (the first frame after a quiet spell comes at once, not a frame later)
// or when X traffic arrives, which is how exposes and newly mapped windows are seen (the
// owner calls wake()). A component's repaint asked while the frames run does not wait for the
// next tick either: the next frame comes at once, a few milliseconds after the last one at the
// soonest. Windows are taken in as they appear.
//
// The frame timer is the framework's own and no interface names it; it is found inside the
// window's peer by the identity of its class. Where it is not found (another version of the
// framework), or where a window already has a cached image of its own, that window is left to
// the framework as it was.
class TonmiraWindowFrames
{
public:
    TonmiraWindowFrames();
    ~TonmiraWindowFrames();

    // X traffic arrived: windows not known yet are taken in, and every window's frames run until
    // what the traffic changed has been painted.
    void wake();

    // Runs on the message thread after each frame of a window, once the framework has painted
    // it: the owner takes there what the frame may have read from the X connection without
    // telling anyone (TonmiraXEventWake::takeWaitingEvents).
    void setFrameEndListener(std::function<void()> listener) { frameEndListener = std::move(listener); }

    // For tests: whether the window's frames are managed here, and whether they are stopped.
    bool isManaged(const juce::ComponentPeer& peer) const;
    bool isQuiet(const juce::ComponentPeer& peer) const;

    // The framework's frame timer of a window, or null where it cannot be found.
    static juce::Timer* findFrameTimer(juce::ComponentPeer& peer);

private:
    struct Window;
    struct Hook;

    void takeInNewWindows();
    Window* find(const juce::ComponentPeer* peer) const;
    void repaintAsked(juce::Component& topLevel);
    // Posts the end of the frame running now (once for any number of windows); flush: the
    // frame paints, and its pixels go out then.
    static void frameEnds(bool flush);

    std::vector<std::unique_ptr<Window>> windows;
    bool takingIn = false;
    std::function<void()> frameEndListener;

    JUCE_DECLARE_NON_COPYABLE(TonmiraWindowFrames)
};
