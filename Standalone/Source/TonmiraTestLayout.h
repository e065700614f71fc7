#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Test-only (README, testing section): keeps a text file listing where every named component of
// every window on the desktop is, so that a driver outside the program can click and probe there.
//
// One line per component whose component ID is set (the widgets built from the skin carry their
// skin name as their ID): its screen rectangle, whether it shows, and its path, the window's name
// followed by the IDs of the component and of its named parents, joined by "/":
//
//     52 162 76 20 1 Orvane Audio Systems - Tonmira 3/slot1/Browse
//
// The file is rewritten, in one step, whenever the layout has changed.
class TonmiraTestLayout : private juce::Timer
{
public:
    static constexpr const char* kVariable = "TONMIRA_TEST_LAYOUT";
    static constexpr int kIntervalMs = 50;

    explicit TonmiraTestLayout(const juce::File& file);
    ~TonmiraTestLayout() override;

    // The lines as they stand now.
    static juce::String describeDesktop();
    // Writes the file when the layout changed since the last write.
    void update();

private:
    void timerCallback() override { update(); }

    juce::File file;
    juce::String written;
};
