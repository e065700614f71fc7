#pragma once

// Drives real components the way the user does, for tests of skinned controls and panels:
// mouse and key events through the window's peer with time stamps the test controls, the
// modifier keys the controls read, and a recorder of change callbacks.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ZELEffectParam;

// Sets the modifier keys that juce::ModifierKeys::getCurrentModifiers() reports, for the life
// of the object, then restores the earlier ones.
class ScopedModifiers
{
public:
    explicit ScopedModifiers(juce::ModifierKeys modifiers);
    ~ScopedModifiers();

private:
    juce::ModifierKeys saved;
    JUCE_DECLARE_NON_COPYABLE(ScopedModifiers)
};

// Runs the message loop until every message already posted (change messages, async updates,
// repaints) has been delivered. Never sleeps.
void runPendingMessages();

// Records each change callback of a broadcaster, with the code read from the sender at the
// moment the listener ran.
class ChangeSpy final : public juce::ChangeListener
{
public:
    ChangeSpy(juce::ChangeBroadcaster& source, std::function<int()> readCode);
    // For value controls: reads ZELEffectParam::getChangeCode().
    explicit ChangeSpy(ZELEffectParam& control);
    ~ChangeSpy() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The codes read at each callback, in order.
    const std::vector<int>& codes() const { return received; }
    size_t count() const { return received.size(); }
    int last() const { return received.empty() ? -1 : received.back(); }
    void clear() { received.clear(); }

private:
    juce::ChangeBroadcaster& source;
    std::function<int()> readCode;
    std::vector<int> received;
};

// Sends mouse, wheel and key events to a component on the desktop through its window's peer,
// as the platform layer would. Positions are in the component's own coordinates. Every event
// carries a time stamp from the driver's own clock, which moves by a fixed step per event, so
// double-clicks and long presses come out the same on every run: separate clicks are apart by
// more than the double-click time, the two clicks of doubleClick well within it.
class PeerDriver
{
public:
    explicit PeerDriver(juce::Component& target);

    void move(juce::Point<int> position, juce::ModifierKeys modifiers = {});
    void press(juce::Point<int> position, juce::ModifierKeys modifiers = {}, bool rightButton = false);
    void release(juce::Point<int> position, juce::ModifierKeys modifiers = {});
    void click(juce::Point<int> position, juce::ModifierKeys modifiers = {}, bool rightButton = false);
    void doubleClick(juce::Point<int> position, juce::ModifierKeys modifiers = {});
    void drag(juce::Point<int> from, juce::Point<int> to, int steps = 8, juce::ModifierKeys modifiers = {});
    // One drag step with the left button held (after press), for tests that look at each step.
    void dragTo(juce::Point<int> position, juce::ModifierKeys modifiers = {});
    // deltaY > 0 is the wheel pushed away from the user on this platform; reversed marks a
    // device whose direction the system has reversed.
    void wheel(juce::Point<int> position, float deltaY, juce::ModifierKeys modifiers = {}, bool reversed = false);
    // Sends the key to the component that has the keyboard focus in the window; returns whether
    // it was used.
    bool key(const juce::KeyPress& key);

    // Advances the driver's clock, e.g. to let a double-click time run out.
    void advance(juce::int64 milliseconds) { now += milliseconds; }
    juce::int64 time() const { return now; }

private:
    void send(juce::Point<int> position, juce::ModifierKeys modifiers);
    juce::ComponentPeer& peer();

    juce::Component& target;
    juce::int64 now;
};

// Opens a label's editor with a double-click at its centre, as the user does; nullptr when the
// label opens none.
juce::TextEditor* openLabelEditor(juce::Label& label);
