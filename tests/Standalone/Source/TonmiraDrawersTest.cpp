// The drawers-and-layout room on its own, with an owner of plain parts: the content's height
// following the drawers, the scroll armed only by a drawer that opens with the animation on, the
// drawers of empty strips closed, the height kept for the mixer view, and the animation setting
// handed back to the owner. The whole window's drawers are in Panels/DrawerLayoutTest.cpp.

#include "TonmiraDrawers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
struct FakeOwner : TonmiraDrawers::Owner
{
    FakeOwner()
    {
        viewport.setBounds(0, 0, 400, kViewHeight);
        content.setBounds(0, 0, 380, kViewHeight);
        viewport.setViewedComponent(&content, false);
    }

    TonmiraDrawers::Parts getLayoutParts() const override
    {
        TonmiraDrawers::Parts parts;
        if (built)
        {
            parts.viewport = const_cast<juce::Viewport*>(&viewport);
            parts.content = const_cast<juce::Component*>(&content);
        }
        parts.viewHeight = kViewHeight;
        return parts;
    }
    bool stripHoldsAnIr(int strip) const override { return holds[(size_t) strip]; }
    void animationSwitched(bool on) override { switches.push_back(on); }

    static constexpr int kViewHeight = 512;
    juce::Viewport viewport;
    juce::Component content;
    bool built = true;
    std::array<bool, 8> holds {};
    std::vector<bool> switches;
};

struct Room
{
    Room() : drawers(owner) {}
    int contentHeight() { return owner.content.getHeight(); }
    void finishMoves() { drawers.getAnimator().cancelAllAnimations(true); }

    FakeOwner owner;
    TonmiraDrawers drawers;
};
} // namespace

TEST(TonmiraDrawersTest, TheContentGrowsAndShrinksByOneDrawerPerDrawer)
{
    for (bool animated : { true, false })
    {
        SCOPED_TRACE(animated ? "animated" : "at once");
        Room r;
        if (!animated)
            r.drawers.toggleAnimationLength();
        EXPECT_EQ(r.drawers.isAnimationEnabled(), animated);

        r.drawers.handleToolsDrawer(2, true);
        EXPECT_TRUE(r.drawers.isToolsDrawerOpen(2));
        // Only a drawer opened with the animation on is scrolled into view.
        EXPECT_EQ(r.drawers.isAutoScrollPending(), animated);
        EXPECT_EQ(r.drawers.isTimerRunning(TonmiraDrawers::eTimerAutoScrollStart), animated);
        // A second drawer opened while the first still moves counts from where that one ends.
        r.drawers.handleToolsDrawer(5, true);
        r.finishMoves();
        EXPECT_EQ(r.contentHeight(), 512 + 2 * 64);

        r.drawers.handleToolsDrawer(2, false);
        EXPECT_FALSE(r.drawers.isAutoScrollPending()) << "a close drops a scroll still to come";
        EXPECT_FALSE(r.drawers.isTimerRunning(TonmiraDrawers::eTimerAutoScrollStart));
        r.finishMoves();
        EXPECT_EQ(r.contentHeight(), 512 + 64);
        EXPECT_FALSE(r.drawers.isToolsDrawerOpen(2));
        EXPECT_TRUE(r.drawers.isToolsDrawerOpen(5));

        // Strips that do not exist change nothing.
        for (int strip : { -1, 8 })
        {
            r.drawers.handleToolsDrawer(strip, true);
            EXPECT_FALSE(r.drawers.isToolsDrawerOpen(strip));
        }
        r.finishMoves();
        EXPECT_EQ(r.contentHeight(), 512 + 64);
        r.drawers.stop();
    }
}

TEST(TonmiraDrawersTest, TheAnimationSettingGoesBackToTheOwner)
{
    Room r;
    EXPECT_EQ(r.drawers.getAnimationLength(), TonmiraDrawers::kAnimationLengthMs);
    r.drawers.toggleAnimationLength();
    EXPECT_EQ(r.drawers.getAnimationLength(), 0);
    r.drawers.toggleAnimationLength();
    EXPECT_EQ(r.owner.switches, (std::vector<bool> { false, true }));

    // With the animation off the content takes its height at once.
    r.drawers.toggleAnimationLength();
    r.drawers.resetViewportContainerHeight(700);
    EXPECT_FALSE(r.drawers.getAnimator().isAnimating(&r.owner.content));
    EXPECT_EQ(r.contentHeight(), 700);
}

TEST(TonmiraDrawersTest, DrawersOfEmptyStripsCloseAndTheLastOneResetsTheLayout)
{
    Room r;
    r.owner.holds[1] = true;
    r.drawers.handleToolsDrawer(1, true);
    r.drawers.handleToolsDrawer(3, true);
    r.finishMoves();
    ASSERT_EQ(r.contentHeight(), 512 + 128);

    r.drawers.closeDrawersOfEmptyStrips();
    EXPECT_TRUE(r.drawers.isToolsDrawerOpen(1));
    EXPECT_FALSE(r.drawers.isToolsDrawerOpen(3));
    EXPECT_FALSE(r.drawers.getAnimator().isAnimating(&r.owner.content)) << "at once";
    EXPECT_EQ(r.contentHeight(), 512 + 64);

    r.owner.holds[1] = false;
    r.drawers.closeDrawersOfEmptyStrips();
    EXPECT_FALSE(r.drawers.isToolsDrawerOpen(1));
    EXPECT_EQ(r.contentHeight(), 512);
    EXPECT_FALSE(r.drawers.isAutoScrollPending());
    EXPECT_FALSE(r.drawers.isTimerRunning(TonmiraDrawers::eTimerAutoScrollStart));
    EXPECT_EQ(r.drawers.getRemainingAutoScroll(), 0);
    EXPECT_EQ(r.drawers.getAnimationLength(), TonmiraDrawers::kAnimationLengthMs) << "the setting is kept";
}

TEST(TonmiraDrawersTest, TheHeightKeptForTheMixerViewIsReplacedOrMovedByOneDrawer)
{
    Room r;
    r.drawers.updateSelectMixContainerSavedHeight(-1, false, 600);
    EXPECT_EQ(r.drawers.getSelectMixContainerSavedHeight(), 600);
    r.drawers.updateSelectMixContainerSavedHeight(3, true, 0);
    EXPECT_EQ(r.drawers.getSelectMixContainerSavedHeight(), 664);
    r.drawers.updateSelectMixContainerSavedHeight(3, false, 0);
    EXPECT_EQ(r.drawers.getSelectMixContainerSavedHeight(), 600);
}

TEST(TonmiraDrawersTest, PartsTheOwnerHasNotBuiltAreLeftAlone)
{
    Room r;
    r.owner.built = false;
    EXPECT_FALSE(r.drawers.isBrowserViewShown());
    r.drawers.toggleMixerBrowser(false);
    r.drawers.handleToolsDrawer(6, true);
    EXPECT_TRUE(r.drawers.isToolsDrawerOpen(6));
    r.drawers.initiateAutoScroll();
    r.drawers.performAutoScroll();
    EXPECT_FALSE(r.drawers.isTimerRunning(TonmiraDrawers::eTimerAutoScrollStep));
    r.drawers.closeDrawersOfEmptyStrips();
    EXPECT_FALSE(r.drawers.isToolsDrawerOpen(6));
    EXPECT_EQ(r.contentHeight(), 512) << "untouched";
}
