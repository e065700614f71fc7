#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The column of rows of a panel beside the tools drawers (the IR slots, the mixer strips). A drawer
// that opens under a row pushes every row below it down by one drawer's height, and back up when it
// closes. Each move is animated over the animation length and counts from where a move still
// running would end; with the length 0 the rows move at once. The rows are the panel's; the column
// only places them. The positions kept for later serve the return from the IR browser view.
class DrawerRows
{
public:
    static constexpr int kRowCount = 8;
    static constexpr int kDrawerHeight = 64;

    explicit DrawerRows(int lengthMs) : animationLengthMs(lengthMs) {}
    ~DrawerRows() { animator.cancelAllAnimations(false); }

    // The row at the index and the place it has by default (also the place kept for later).
    void setRow(int index, juce::Component* row, juce::Point<int> defaultPosition);

    // The rows below the index move down by one drawer when it opens, up when it closes.
    void moveRowsBelow(int index, bool open);
    void moveToDefaultPositions();
    // The rows' places kept for later: where they are now (or will be at the end of a move), one
    // drawer lower or higher below the index, back to their defaults; and the rows moved to them.
    void keepCurrentPositions();
    void shiftKeptPositionsBelow(int index, bool open);
    void resetKeptPositions() { keptPositions = defaultPositions; }
    void moveToKeptPositions();

    juce::Point<int> getDefaultPosition(int index) const { return defaultPositions[(size_t) index]; }
    juce::Point<int> getKeptPosition(int index) const { return keptPositions[(size_t) index]; }
    void setAnimationLength(int ms) { animationLengthMs = ms; }
    int getAnimationLength() const { return animationLengthMs; }
    juce::ComponentAnimator& getAnimator() { return animator; }

private:
    juce::Component* row(int index) const;
    void moveRow(juce::Component& row, int y);

    std::array<juce::Component::SafePointer<juce::Component>, kRowCount> rows {};
    std::array<juce::Point<int>, kRowCount> defaultPositions {}, keptPositions {};
    juce::ComponentAnimator animator;
    int animationLengthMs;

    JUCE_DECLARE_NON_COPYABLE(DrawerRows)
};
