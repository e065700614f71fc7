#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's one tooltip: the tooltip of the component under the mouse, in any of the
// application's windows, shown once the mouse has rested on it for kDelayMs and drawn by the
// look-and-feel (the bubbles' chrome). It hides when the mouse moves to another component,
// leaves, presses or scrolls. It wakes only after the mouse has moved: no polling while the
// mouse rests or is elsewhere.
class TonmiraTooltipWindow : public juce::Component, private juce::Timer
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

private:
    // The desktop's mouse events, for every component (a global listener).
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    void restAt(const juce::MouseEvent&);
    static juce::String tipFor(juce::Component*);

    juce::Component::SafePointer<juce::Component> under;
    juce::Point<int> screenPosition;
    juce::String tipShown;

    JUCE_DECLARE_NON_COPYABLE(TonmiraTooltipWindow)
};
