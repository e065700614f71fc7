#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The application's one tooltip: the tooltip of the component under the mouse, in any of the
// application's windows, shown once the mouse has rested on it for kDelayMs and drawn by the
// look-and-feel (the bubbles' chrome). It hides when the mouse moves to another component,
// leaves, presses or scrolls, and when its component starts being edited: no tip stands over an
// editor while the user types. A control that was clicked shows no tip while the pointer rests
// where it was pressed, whatever mouse events reach it there (the framework moves its mouse
// whenever components change under a resting pointer): the delay starts again once the pointer
// has moved. It wakes only after the mouse has moved: no polling while the mouse rests or is
// elsewhere.
//
// It listens to the mouse events of each of the application's windows, not to the desktop's:
// a desktop-wide listener makes the framework poll the pointer's position (ten times a second,
// and fifty once the pointer has moved) for as long as the listener lives. Windows are taken in
// as the mouse enters or leaves one, when the keyboard focus moves (a new window takes it) and
// once the application's first window is up.
class TonmiraTooltipWindow : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    static constexpr int kDelayMs = 700;

    TonmiraTooltipWindow();
    ~TonmiraTooltipWindow() override;

    // What the timer does once the mouse has rested: shows the tooltip of the component the mouse
    // rests on (nothing when it has none).
    void showTipNow();
    void hideTip();

    const juce::String& getTipShown() const { return tipShown; }
    bool isWaiting() const { return isTimerRunning(); }

    void paint(juce::Graphics&) override;

    // Starts listening to every window on the desktop it does not listen to yet.
    void takeInWindows();

private:
    // The mouse events of every component of the windows taken in.
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;
    void globalFocusChanged(juce::Component*) override;

    void restAt(const juce::MouseEvent&);
    static juce::String tipFor(juce::Component*);
    // A label with its editor open, or a text field (or what holds it) with the keyboard focus.
    static bool isBeingEdited(juce::Component&);

    juce::Component::SafePointer<juce::Component> under;
    juce::Point<int> screenPosition;
    // Where the mouse was last pressed, while the pointer has not left that point.
    std::optional<juce::Point<int>> pressedAt;
    juce::String tipShown;
    std::vector<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_NON_COPYABLE(TonmiraTooltipWindow)
};
