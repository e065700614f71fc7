#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The caret of a text field, made by the look-and-feel for every text field of the program.
//
// It blinks only while its field has the keyboard focus and no modal box blocks it. The
// framework's own caret keeps its blink timer running in every text field, focused or not, for
// as long as the field exists, and every text field watches each mouse click on the desktop for
// the sake of on-screen keyboards, which keeps the desktop's mouse timer running ten times a
// second: with a few dozen fields on screen the program never slept. A caret made for a
// juce::TextEditor therefore also ends that watch (nothing here uses on-screen keyboards).
class ZELCaretComponent : public juce::CaretComponent
{
public:
    static constexpr int kBlinkMs = 380;

    explicit ZELCaretComponent(juce::Component* keyFocusOwner);
    ~ZELCaretComponent() override;

    void setCaretPosition(const juce::Rectangle<int>& characterArea) override;

    // Whether the blink timer runs.
    bool isBlinking() const { return blink.isTimerRunning(); }

    // Ends the text field's watch of the desktop's mouse clicks.
    static void stopWatchingDesktopClicks(juce::TextEditor& editor);

private:
    bool shouldBeShown() const;
    void blinkOnce();

    struct Blink : juce::Timer
    {
        explicit Blink(ZELCaretComponent& c) : caret(c) {}
        void timerCallback() override { caret.blinkOnce(); }
        ZELCaretComponent& caret;
    };

    juce::Component::SafePointer<juce::Component> owner;
    Blink blink { *this };

    JUCE_DECLARE_NON_COPYABLE(ZELCaretComponent)
};
