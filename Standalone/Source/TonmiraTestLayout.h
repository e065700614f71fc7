#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

// Test-only (docs/testing.md): keeps a text file listing where every named component of
// every window on the desktop is, so that a driver outside the program can click and probe there.
//
// One line per component with a component ID or a name (the widgets built from the skin carry
// their skin name as their ID): its screen rectangle, whether it shows, and its path, the window's
// name followed by the IDs of its parents that have one and its own ID (or, without one, its
// name), joined by "/":
//
//     52 162 76 20 1 Orvane Audio Systems - Tonmira 3/SelectorBox/slot1/Browse
//
// The titles of a menu bar are listed as its children, by their text. The file is rewritten, in
// one step, when the layout has changed: every component is watched for moves, resizes,
// visibility, children and names, and a change is written once the message loop is free. Nothing
// is looked at while nothing changes, but for the list of windows on the desktop.
class TonmiraTestLayout : private juce::ComponentListener, private juce::AsyncUpdater, private juce::Timer
{
public:
    static constexpr const char* kVariable = "TONMIRA_TEST_LAYOUT";
    // How often the list of windows is compared with the one last seen.
    static constexpr int kWindowCheckMs = 50;

    explicit TonmiraTestLayout(const juce::File& file);
    ~TonmiraTestLayout() override;

    // The lines as they stand now.
    static juce::String describeDesktop();
    // Writes the file when the layout changed since the last write.
    void update();
    // How many times the layout has been described (for tests of what a change costs).
    int getDescriptionCount() const { return descriptions; }

private:
    void timerCallback() override;
    void handleAsyncUpdate() override { update(); }
    void changed() { triggerAsyncUpdate(); }
    // Starts watching every component under the window not watched yet.
    void watch(juce::Component& c);
    void forget(juce::Component& c);

    void componentMovedOrResized(juce::Component&, bool, bool) override { changed(); }
    void componentVisibilityChanged(juce::Component&) override { changed(); }
    void componentChildrenChanged(juce::Component&) override { changed(); }
    void componentParentHierarchyChanged(juce::Component&) override { changed(); }
    void componentNameChanged(juce::Component&) override { changed(); }
    void componentBeingDeleted(juce::Component& c) override;

    juce::File file;
    juce::String written;
    std::set<juce::Component*> watched;
    juce::Array<juce::Component*> windows;
    int descriptions = 0;
};
