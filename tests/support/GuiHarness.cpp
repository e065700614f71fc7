/*
 * Builds each mouse gesture from move, press and release events that go through send(). send()
 * converts positions to the peer's coordinates, makes the modifiers current and stamps each event
 * from the driver's own clock. runPendingMessages and openLabelEditor run the message loop so that
 * posted work has been delivered before the test looks.
 */
#include "GuiHarness.h"

#include "MessagePump.h"
#include "UI/ZELEffectParam.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Apart enough that two clicks never count as a double-click; within the double-click time.
constexpr juce::int64 kStepMs = 20;
// Added to the clock before each click, double-click and drag, so separate gestures are a full
// second apart while the events within one gesture stay 20 ms apart.
constexpr juce::int64 kBetweenClicksMs = 1000;
// Far beyond any delivery on a loaded machine; a message loop that never gets there is a fault.
constexpr juce::uint32 kPendingMessagesLimitMs = 60000;
} // namespace

// The earlier modifiers are captured in the initialiser, before the body overwrites them.
ScopedModifiers::ScopedModifiers(juce::ModifierKeys modifiers) : saved(juce::ModifierKeys::currentModifiers)
{
    juce::ModifierKeys::currentModifiers = modifiers;
}

ScopedModifiers::~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }

void runPendingMessages()
{
    // A message posted now comes after every message posted before it: once it has run, they
    // all have. Its flag is shared, so that a delivery after the loop has given up finds it.
    auto done = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([done] { *done = true; });
    const auto end = juce::Time::getMillisecondCounter() + kPendingMessagesLimitMs;
    while (!*done)
    {
        if (juce::Time::getMillisecondCounter() > end)
        {
            ADD_FAILURE() << "the messages posted so far were not all delivered within "
                          << kPendingMessagesLimitMs / 1000 << " s";
            return;
        }
        // Each turn runs the loop for about 1 ms, so the flag is checked again soon after the
        // marker message has run.
        dispatchMessagesFor(1);
    }
}

// The spy records from construction. The destructor unregisters it, so the broadcaster must
// outlive the spy.
ChangeSpy::ChangeSpy(juce::ChangeBroadcaster& s, std::function<int()> read) : source(s), readCode(std::move(read))
{
    source.addChangeListener(this);
}

ChangeSpy::ChangeSpy(ZELEffectParam& control)
    : ChangeSpy(control, [&control] { return static_cast<int>(control.getChangeCode()); })
{
}

ChangeSpy::~ChangeSpy() { source.removeChangeListener(this); }

// The code is read when the callback runs. Change messages are delivered asynchronously, so this
// can differ from the value at the time the change was sent.
void ChangeSpy::changeListenerCallback(juce::ChangeBroadcaster*) { received.push_back(readCode()); }

// The clock starts at wall time and then moves only by its fixed steps.
PeerDriver::PeerDriver(juce::Component& t) : target(t), now(juce::Time::currentTimeMillis())
{
    jassert(target.getPeer() != nullptr); // the component must be in a window on the desktop
}

juce::ComponentPeer& PeerDriver::peer() { return *target.getPeer(); }

void PeerDriver::send(juce::Point<int> position, juce::ModifierKeys modifiers)
{
    // The peer takes positions relative to its top-level component, not the target.
    const auto inPeer = peer().getComponent().getLocalPoint(&target, position).toFloat();
    // The platform layer updates the current modifiers before it hands an event on.
    juce::ModifierKeys::currentModifiers = modifiers;
    now += kStepMs;
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
}

void PeerDriver::move(juce::Point<int> position, juce::ModifierKeys modifiers)
{
    // A move carries no buttons, so the peer sees the pointer arrive before any press.
    send(position, modifiers.withoutMouseButtons());
}

void PeerDriver::press(juce::Point<int> position, juce::ModifierKeys modifiers, bool rightButton)
{
    move(position, modifiers);
    send(position, modifiers.withFlags(rightButton ? juce::ModifierKeys::rightButtonModifier
                                                   : juce::ModifierKeys::leftButtonModifier));
}

void PeerDriver::release(juce::Point<int> position, juce::ModifierKeys modifiers)
{
    send(position, modifiers.withoutMouseButtons());
}

void PeerDriver::click(juce::Point<int> position, juce::ModifierKeys modifiers, bool rightButton)
{
    now += kBetweenClicksMs;
    press(position, modifiers, rightButton);
    release(position, modifiers);
}

void PeerDriver::doubleClick(juce::Point<int> position, juce::ModifierKeys modifiers)
{
    // From the first release, the second press comes after a move step and its own step, which is
    // 40 ms, so the target sees a double-click.
    now += kBetweenClicksMs;
    press(position, modifiers);
    release(position, modifiers);
    press(position, modifiers);
    release(position, modifiers);
}

void PeerDriver::drag(juce::Point<int> from, juce::Point<int> to, int steps, juce::ModifierKeys modifiers)
{
    now += kBetweenClicksMs;
    press(from, modifiers);
    const auto held = modifiers.withFlags(juce::ModifierKeys::leftButtonModifier);
    for (int i = 1; i <= steps; ++i)
        send(from + (to - from) * i / steps, held);
    release(to, modifiers);
}

void PeerDriver::dragTo(juce::Point<int> position, juce::ModifierKeys modifiers)
{
    send(position, modifiers.withFlags(juce::ModifierKeys::leftButtonModifier));
}

void PeerDriver::wheel(juce::Point<int> position, float deltaY, juce::ModifierKeys modifiers, bool reversed)
{
    move(position, modifiers);
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    now += kStepMs;
    peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                            peer().getComponent().getLocalPoint(&target, position).toFloat(), now, details);
}

bool PeerDriver::key(const juce::KeyPress& keyPress)
{
    // The key's modifiers are made current for the call, so handlers that read the current
    // modifiers agree with the key. They are restored on return.
    const ScopedModifiers held(keyPress.getModifiers());
    return peer().handleKeyPress(keyPress);
}

juce::TextEditor* openLabelEditor(juce::Label& label)
{
    PeerDriver(label).doubleClick(label.getLocalBounds().getCentre());
    // Pumping here lets anything the double-click posted be delivered before the editor is read.
    runPendingMessages();
    return label.getCurrentTextEditor();
}
