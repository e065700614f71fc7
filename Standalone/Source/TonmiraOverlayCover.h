#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Watches the overlays laid over the main window's content (the EZ setup, the cab list): while
// one is shown, what lies under it takes no click, and so the owner has it drawn disabled, all of
// it alike. Tells the owner when the first overlay shows and when the last one hides.
class TonmiraOverlayCover : private juce::ComponentListener
{
public:
    explicit TonmiraOverlayCover(std::function<void(bool covered)> coverChanged);
    ~TonmiraOverlayCover() override;

    void watch(juce::Component& overlay);
    bool isCovering() const { return covering; }

private:
    void componentVisibilityChanged(juce::Component&) override { update(); }
    void componentBeingDeleted(juce::Component& overlay) override;
    void update();

    std::function<void(bool)> changed;
    std::vector<juce::Component*> overlays;
    bool covering = false;

    JUCE_DECLARE_NON_COPYABLE(TonmiraOverlayCover)
};
