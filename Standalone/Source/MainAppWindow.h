#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main document window. Its name is also its title.
class MainAppWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kWindowName = "Orvane Audio Systems - Tonmira 3";
    static constexpr int kContentWidth = 1026;
    static constexpr int kContentHeight = 648;

    MainAppWindow();
    ~MainAppWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
