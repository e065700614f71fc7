#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class BrowseDialog;
class MixDialog;
class SelectDialog;
class ZELPaintedButton;

// The drawers and the layout of the central component: a mixer strip's tools drawer opening and
// closing, the height of the viewport's content and the scroll that follow it, the mixer and IR
// browser views, and the one animation length that every movement shares.
//
// A mixer strip's tools drawer opens below it and pushes the rows beneath it down by one drawer;
// the viewport's content grows with it, and a drawer that opens near the bottom of the view is
// scrolled into view. In the browser view the change is only recorded for the return to the mixer
// view. The room moves the window's parts but owns none of them: it asks its owner for them each
// time, so a part the owner has not built (or has let go) is simply left alone.
class TonmiraDrawers : public juce::MultiTimer
{
public:
    static constexpr int kAnimationLengthMs = 150;
    static constexpr int kDrawerHeight = 64;
    static constexpr int kStripCount = 8;
    static constexpr int kAutoScrollStepMs = 16, kAutoScrollStep = 16, kAutoScrollVisible = 128;
    enum { eTimerAutoScrollStart = 0, eTimerAutoScrollStep = 1 };

    // The parts of the window the room moves, any of them null.
    struct Parts
    {
        juce::Viewport* viewport = nullptr;
        juce::Component* content = nullptr; // the viewport's content, the slots and strips on it
        int viewHeight = 0;                 // the viewport's height, the content's height with no drawer open
        SelectDialog* select = nullptr;
        MixDialog* mix = nullptr;
        BrowseDialog* browser = nullptr;
        juce::Component* saveExport = nullptr;
        ZELPaintedButton* mixerButton = nullptr;
        ZELPaintedButton* browserButton = nullptr;
    };

    // What the room needs of the window that owns it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual Parts getLayoutParts() const = 0;
        // Whether the session holds an IR in the strip's slot.
        virtual bool stripHoldsAnIr(int strip) const = 0;
        // The user turned the animation on or off; the owner keeps the setting.
        virtual void animationSwitched(bool on) = 0;
    };

    explicit TonmiraDrawers(Owner& owner);
    ~TonmiraDrawers() override;

    void handleToolsDrawer(int strip, bool open);
    bool isToolsDrawerOpen(int strip) const { return strip >= 0 && strip < kStripCount && drawerOpen[(size_t) strip]; }
    // The strip's IR went: its open drawer closes with it (the mixer panel's button moves it).
    void closeDrawerOfRemovedIr(int strip);
    // The drawers of strips whose slot is empty close at once (Clear all, a new or opened
    // session); with no drawer left open every row goes back to its place.
    void closeDrawersOfEmptyStrips();
    // After every drawer closed: every row back at its place at once.
    void resetLayoutAfterRemovingAllIRs();

    // The mixer view or the IR browser view, which shows the IR browser in place of the mixer
    // strips. Without an IR browser the mixer view stays.
    void toggleMixerBrowser(bool showMixer);
    bool isBrowserViewShown() const;

    void toggleAnimationLength();
    bool isAnimationEnabled() const { return animationLengthMs == kAnimationLengthMs; }
    int getAnimationLength() const { return animationLengthMs; }

    // Animates the viewport's content to the height (at once with the animation off).
    void resetViewportContainerHeight(int height);
    // The content height the mixer view gets back: a non-zero height replaces it, 0 adds or
    // takes away one drawer's height.
    void updateSelectMixContainerSavedHeight(int strip, bool open, int height);
    int getSelectMixContainerSavedHeight() const { return savedContentHeight; }

    void initiateAutoScroll();
    void performAutoScroll();
    int getRemainingAutoScroll() const { return remainingScroll; }
    bool isAutoScrollPending() const { return autoScrollPending; }
    juce::ComponentAnimator& getAnimator() { return animator; }

    // Nothing moves any more: for the end of the window's life, before its parts go.
    void stop();

    void timerCallback(int timerId) override;

private:
    void setContentHeight(int height, bool animate);

    Owner& owner;
    juce::ComponentAnimator animator;
    int animationLengthMs = kAnimationLengthMs;
    std::array<bool, kStripCount> drawerOpen {};
    int lastDrawerStrip = -1;
    bool autoScrollPending = false;
    int remainingScroll = 0;
    int savedContentHeight = 0;

    JUCE_DECLARE_NON_COPYABLE(TonmiraDrawers)
};
