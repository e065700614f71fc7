#include "ZELModalLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cerrno>
#include <poll.h>
#include <vector>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
// One turn: waits until a registered descriptor is ready, then calls each ready one's callback
// from a list of its own. A callback unregistered by an earlier one of the same turn is skipped
// by the framework's lookup.
void runOneTurn()
{
    const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<pollfd> polled;
    polled.reserve(fds.size());
    for (const int fd : fds)
        polled.push_back({ fd, POLLIN, 0 });
    // Every change a box waits for comes through a descriptor (the X connection, the message
    // queue that a quit or another thread's post writes to); the timeout only bounds a turn.
    const int ready = ::poll(polled.data(), static_cast<nfds_t>(polled.size()), 1000);
    if (ready <= 0)
        return;
    for (const auto& p : polled)
        if (p.revents != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(p.fd);
}
#endif

// Runs the loop until done; keyboard focus then goes back to the component that had it before
// the box, if it still can take it.
bool runUntil(const std::function<bool()>& done, juce::WeakReference<juce::Component> focusBefore)
{
    auto* messages = juce::MessageManager::getInstance();
    jassert(messages->isThisTheMessageThread());
    bool finished = false;
    while (!(finished = done()))
    {
        if (messages->hasStopMessageBeenSent())
            break;
#if JUCE_LINUX || JUCE_BSD
        runOneTurn();
#else
        if (!messages->runDispatchLoopUntil(20))
            break;
#endif
    }
    if (auto* focus = focusBefore.get();
        focus != nullptr && focus->isShowing() && !focus->isCurrentlyBlockedByAnotherModalComponent())
        focus->grabKeyboardFocus();
    return finished;
}
} // namespace

bool ZELModalLoop_RunUntil(const std::function<bool()>& done)
{
    return runUntil(done, juce::Component::getCurrentlyFocusedComponent());
}

int ZELModalLoop_Run(juce::Component& component)
{
    // The callback may come after this returns (a quit ended the loop first): it shares the
    // outcome rather than pointing into this frame.
    struct Outcome
    {
        bool finished = false;
        int result = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    juce::WeakReference<juce::Component> focusBefore(juce::Component::getCurrentlyFocusedComponent());
    component.enterModalState(true, juce::ModalCallbackFunction::create([outcome](int result) {
                                  outcome->result = result;
                                  outcome->finished = true;
                              }),
                              false);
    runUntil([&outcome] { return outcome->finished; }, focusBefore);
    return outcome->finished ? outcome->result : 0;
}
