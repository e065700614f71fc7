// The framework's X11 declarations (its window system and display) come with its headers only
// when asked for, before anything else includes them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TonmiraWindowFrames.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if JUCE_LINUX || JUCE_BSD
#include <malloc.h>

// The table of virtual functions of the framework's frame timer class (a weak reference: null
// where the framework has no such class).
extern "C" const void* const _ZTVN4juce18LinuxComponentPeer18LinuxVBlankManagerE[] __attribute__((weak));
#endif

namespace
{
TonmiraWindowFrames* g_frames = nullptr; // message thread only

// Milliseconds to the first frame after a quiet spell: the change is painted at once.
constexpr int kFirstFrameMs = 1;
// While frames run, a change asked between two frames is painted as soon as this long has passed
// since the last frame, rather than at the next tick: a change that follows another (a value
// typed, then the plot it changes) shows at once, and a stream of changes (a drag) paints at
// most this often.
constexpr int kMinFrameSpacingMs = 4;

// Once the message thread is done with the frame it runs now (the framework paints right after
// the frame's listeners): the display's output buffer is flushed when the frame painted, so that
// its pixels reach the server at once, and then the owner's frame-end listener runs.
bool g_frameEndPosted = false;  // message thread only
bool g_flushAtFrameEnd = false; // message thread only

void flushDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        system != nullptr && system->getDisplay() != nullptr)
    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xFlush(system->getDisplay());
    }
#endif
}
} // namespace

// Stands in as the cached image of a window's top-level component, where every repaint asked of
// the window passes; it paints as the component would without it.
struct TonmiraWindowFrames::Hook : juce::CachedComponentImage
{
    explicit Hook(juce::Component& c) : component(c) {}
    void paint(juce::Graphics& g) override
    {
        const juce::ScopedValueSetter<bool> during(painting, true);
        component.paintEntireComponent(g, false);
    }
    bool invalidateAll() override { return asked(); }
    bool invalidate(const juce::Rectangle<int>&) override { return asked(); }
    void releaseResources() override {}

    bool asked()
    {
        if (g_frames != nullptr)
            g_frames->repaintAsked(component);
        return true; // the repaint goes on to the window as before
    }

    juce::Component& component;
    // A repaint asked while the window paints (by a component's own paint) waits for the next
    // tick.
    bool painting = false;
};

// One window: its frame timer, and what its frames have painted.
struct TonmiraWindowFrames::Window : juce::ComponentPeer::VBlankListener
{
    Window(juce::ComponentPeer& p, juce::Timer* t) : peer(&p), id(p.getUniqueID()), frames(t)
    {
        if (frames != nullptr)
            interval = frames->getTimerInterval();
        auto& c = p.getComponent();
        component = &c;
        // A window put on the desktop again still has the hook of its last time there.
        if (auto* earlier = dynamic_cast<Hook*>(c.getCachedComponentImage()))
            hook = earlier;
        else if (frames != nullptr && interval > 0 && c.getCachedComponentImage() == nullptr)
        {
            hook = new Hook(c);
            c.setCachedComponentImage(hook); // owned by the component from here on
        }
        p.addVBlankListener(this);
    }

    // The window still exists (the same one: the framework numbers its windows).
    bool alive() const { return juce::ComponentPeer::isValidPeer(peer) && peer->getUniqueID() == id; }

    // Another cached image may have taken the hook's place; the window's frames then keep
    // running as the framework runs them.
    bool hooked() const { return hook != nullptr && component != nullptr && component->getCachedComponentImage() == hook; }

    void detach()
    {
        if (!alive())
            return;
        peer->removeVBlankListener(this);
        if (quiet && frames != nullptr)
            frames->startTimer(interval);
        quiet = false;
        if (hooked())
            component->setCachedComponentImage(nullptr);
    }

    // Something changed: the frames run until it has been painted. A component's repaint
    // (firstFrameAtOnce) is painted at once, whether the frames were stopped or run.
    void wake(bool firstFrameAtOnce)
    {
        changed = true;
        if (frames == nullptr)
            return;
        if (quiet)
        {
            quiet = false;
            fastFrame = firstFrameAtOnce;
            frames->startTimer(firstFrameAtOnce ? kFirstFrameMs : interval);
            return;
        }
        if (!firstFrameAtOnce || fastFrame || (hook != nullptr && hook->painting))
            return;
        // The frames run: the next frame comes as soon as frames may follow each other, unless
        // the next tick comes sooner.
        const auto sinceLastFrame = static_cast<int>(juce::Time::getMillisecondCounter() - lastFrameMs);
        const int wait = juce::jmax(kFirstFrameMs, kMinFrameSpacingMs - sinceLastFrame);
        if (wait >= frames->getTimerInterval() - sinceLastFrame)
            return;
        fastFrame = true;
        frames->startTimer(wait);
    }

    // Called at each frame, right before the framework paints what changed.
    void onVBlank() override
    {
        if (frames == nullptr || interval <= 0)
            return;
        lastFrameMs = juce::Time::getMillisecondCounter();
        if (fastFrame)
        {
            fastFrame = false;
            frames->startTimer(interval);
        }
        // The frame before painted every change asked until then, and nothing was asked since:
        // all is on screen.
        const bool allPainted = paintsEverything && !changed;
        // The framework paints right after this call and hands the pixels to Xlib, which keeps
        // them in its output buffer until something flushes it: with nothing else to send, that
        // is the next frame's check for finished paints, a whole frame later. That check, made
        // right after this call as well, reads whatever events have arrived on the connection
        // into Xlib's queue; it is no request, so Xlib tells nobody, and an event read there (a
        // typed Return) would wait for the next X traffic, a third of a second or more. The
        // frame's end flushes the paint and hands such events on.
        frameEnds(changed && paintsPending() == 0);
        // This frame's paint, right after this call, takes every change asked so far, unless the
        // window's last paint has not reached the screen yet.
        paintsEverything = paintsPending() == 0;
        changed = false;
        if (allPainted && hooked())
        {
            frames->stopTimer();
            quiet = true;
        }
    }

    int paintsPending() const
    {
#if JUCE_LINUX || JUCE_BSD
        if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
            return system->getNumPaintsPendingForWindow((::Window)(juce::pointer_sized_uint) peer->getNativeHandle());
#endif
        return 0;
    }

    juce::ComponentPeer* peer;
    juce::uint32 id;
    juce::Timer* frames;
    int interval = 0;
    juce::Component::SafePointer<juce::Component> component;
    Hook* hook = nullptr;
    bool quiet = false;
    bool changed = true;
    bool paintsEverything = false;
    bool fastFrame = false;
    juce::uint32 lastFrameMs = 0;
};

TonmiraWindowFrames::TonmiraWindowFrames()
{
    jassert(g_frames == nullptr);
    g_frames = this;
    takeInNewWindows();
}

TonmiraWindowFrames::~TonmiraWindowFrames()
{
    g_frames = nullptr;
    for (auto& w : windows)
        w->detach();
}

juce::Timer* TonmiraWindowFrames::findFrameTimer(juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    if (_ZTVN4juce18LinuxComponentPeer18LinuxVBlankManagerE == nullptr)
        return nullptr;
    // An object's first word points two entries into its class's table (past the offset and the
    // type information). The window's peer is an allocation of its own that begins with the
    // framework's peer class; its frame timer is one of its members.
    const void* const identity = &_ZTVN4juce18LinuxComponentPeer18LinuxVBlankManagerE[2];
    auto* base = reinterpret_cast<char*>(&peer);
    const auto size = ::malloc_usable_size(&peer);
    for (size_t offset = 0; offset + sizeof(void*) <= size; offset += alignof(void*))
    {
        const void* word = nullptr;
        std::memcpy(&word, base + offset, sizeof(word));
        if (word == identity)
            return reinterpret_cast<juce::Timer*>(base + offset);
    }
#else
    juce::ignoreUnused(peer);
#endif
    return nullptr;
}

void TonmiraWindowFrames::takeInNewWindows()
{
    // Installing a hook may ask for a repaint, which would come back here.
    if (takingIn)
        return;
    const juce::ScopedValueSetter<bool> guard(takingIn, true);
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const auto& w) { return !w->alive(); }),
                  windows.end());
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer != nullptr && find(peer) == nullptr)
            windows.push_back(std::make_unique<Window>(*peer, findFrameTimer(*peer)));
}

TonmiraWindowFrames::Window* TonmiraWindowFrames::find(const juce::ComponentPeer* peer) const
{
    for (auto& w : windows)
        if (w->peer == peer && w->alive())
            return w.get();
    return nullptr;
}

void TonmiraWindowFrames::frameEnds(bool flush)
{
    g_flushAtFrameEnd = g_flushAtFrameEnd || flush;
    if (g_frameEndPosted)
        return;
    g_frameEndPosted = true;
    juce::MessageManager::callAsync([] {
        g_frameEndPosted = false;
        if (std::exchange(g_flushAtFrameEnd, false))
            flushDisplay();
        if (g_frames != nullptr && g_frames->frameEndListener != nullptr)
            g_frames->frameEndListener();
    });
}

void TonmiraWindowFrames::wake()
{
    takeInNewWindows();
    for (auto& w : windows)
        w->wake(false);
}

void TonmiraWindowFrames::repaintAsked(juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return;
    auto* w = find(peer);
    if (w == nullptr)
    {
        takeInNewWindows();
        w = find(peer);
    }
    if (w != nullptr)
        w->wake(true);
}

bool TonmiraWindowFrames::isManaged(const juce::ComponentPeer& peer) const
{
    auto* w = find(&peer);
    return w != nullptr && w->frames != nullptr && w->hooked();
}

bool TonmiraWindowFrames::isQuiet(const juce::ComponentPeer& peer) const
{
    auto* w = find(&peer);
    return w != nullptr && w->quiet;
}
