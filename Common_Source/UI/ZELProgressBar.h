#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A progress bar that follows its value only while it is on screen.
//
// The framework's bar reads its value on a 30 ms timer for as long as its own visible flag is
// set, also inside a window that is not shown (a tool window built at start and opened later):
// that timer alone kept the program from sleeping. This one starts the timer when the bar and
// every parent are showing, and stops it when any of them is hidden or the bar is taken out of
// its window.
class ZELProgressBar : public juce::ProgressBar
{
public:
    explicit ZELProgressBar(double& value);
    ~ZELProgressBar() override;

    // Whether the bar is following its value.
    bool isFollowing() const;

protected:
    void visibilityChanged() override { follow(); }
    void parentHierarchyChanged() override { follow(); }

private:
    // Tells the bar when it or a parent is shown, hidden or put on or off the desktop.
    struct Watch : juce::ComponentMovementWatcher
    {
        explicit Watch(ZELProgressBar& b) : juce::ComponentMovementWatcher(&b), bar(b) {}
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized(bool, bool) override {}
        void componentPeerChanged() override { bar.follow(); }
        void componentVisibilityChanged() override { bar.follow(); }
        ZELProgressBar& bar;
    };

    void follow();

    Watch watch { *this };

    JUCE_DECLARE_NON_COPYABLE(ZELProgressBar)
};
