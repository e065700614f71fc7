// The rows of the slots and strips: tools drawers opening and closing with the animation on and
// off, the automatic scroll to a drawer opened low in the view, the layout after every IR is
// removed, refreshes from the session, the selection outline and idle ticks.

#include "PanelTestRig.h"
#include "RepaintCounter.h"

namespace
{
void loadSlots(PanelRig& r, std::initializer_list<int> slots)
{
    juce::Array<IR_DATA*> one;
    for (int slot : slots)
    {
        IRFileParser parser(juce::StringArray(r.wav("ir" + juce::String(slot) + ".wav").getFullPathName()));
        parser.parseFiles();
        parser.getIrData(one);
        r.session.loadIrs(one, slot);
        one.clear();
    }
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdRefreshUiFromSession);
    runPendingMessages();
}

void finishAnimations(PanelRig& r)
{
    r.select.getAnimator().cancelAllAnimations(true);
    r.mix.getAnimator().cancelAllAnimations(true);
    r.central.getAnimator().cancelAllAnimations(true);
}

std::vector<int> rowTops(PanelRig& r, bool strips)
{
    std::vector<int> tops;
    for (int i = 0; i < 8; ++i)
        tops.push_back(strips ? r.strip(i).getY() : r.slot(i).getY());
    return tops;
}

std::vector<int> defaultTops(int openedBelow = -1, int by = 64)
{
    std::vector<int> tops;
    for (int i = 0; i < 8; ++i)
        tops.push_back(64 * i + (openedBelow >= 0 && i > openedBelow ? by : 0));
    return tops;
}

// The click reaches the button's listeners at once; pumping the messages afterwards lets timers
// run, the animator's among them.
void clickTools(PanelRig& r, int strip, bool open, bool pump = true)
{
    auto& button = *r.strip(strip).getToolsButton(!open);
    ASSERT_TRUE(button.isVisible());
    PeerDriver(button).click(button.getLocalBounds().getCentre());
    if (pump)
        runPendingMessages();
}
} // namespace

TEST(DrawerLayoutTest, ADrawerMovesTheRowsBelowItWithAndWithoutTheAnimation)
{
    for (bool animated : { true, false })
    {
        SCOPED_TRACE(animated ? "animated" : "at once");
        PanelRig r;
        loadSlots(r, { 0, 1, 2, 3, 4, 5, 6, 7 });
        if (!animated)
            r.central.toggleAnimationLength();
        ASSERT_EQ(r.central.isAnimationEnabled(), animated);
        r.takeCommands();

        clickTools(r, 2, true, false);
        EXPECT_EQ(r.takeCommands(), std::vector<int> { eCmdShowIrTools + 2 });
        EXPECT_TRUE(r.central.isToolsDrawerOpen(2));
        EXPECT_TRUE(r.strip(2).isToolsDrawerOpen());
        EXPECT_TRUE(r.slot(2).isToolsDrawerOpen());
        if (animated)
        {
            EXPECT_EQ(rowTops(r, true), defaultTops()) << "the rows move over the animation's length";
            EXPECT_TRUE(r.central.isAutoScrollPending());
            finishAnimations(r);
        }
        else
            EXPECT_FALSE(r.central.isAutoScrollPending());
        EXPECT_EQ(rowTops(r, false), defaultTops(2));
        EXPECT_EQ(rowTops(r, true), defaultTops(2));
        EXPECT_EQ(r.central.getSelectMixContainer()->getHeight(), 512 + 64);

        // Closing moves them back, arms no scroll and drops one still to come.
        clickTools(r, 2, false);
        EXPECT_EQ(r.takeCommands(), std::vector<int> { eCmdHideIrTools + 2 });
        EXPECT_FALSE(r.central.isAutoScrollPending());
        EXPECT_FALSE(r.central.getDrawers().isTimerRunning(TonmiraDrawers::eTimerAutoScrollStart));
        finishAnimations(r);
        EXPECT_EQ(rowTops(r, false), defaultTops());
        EXPECT_EQ(rowTops(r, true), defaultTops());
        EXPECT_EQ(r.central.getSelectMixContainer()->getHeight(), 512);
        EXPECT_FALSE(r.slot(2).isToolsDrawerOpen());

        // The last row's drawer moves nothing; the first one's, asked for twice, moves the rest by 128.
        r.central.handleToolsDrawer(7, true);
        finishAnimations(r);
        EXPECT_EQ(rowTops(r, true), defaultTops());
        r.central.handleToolsDrawer(7, false);
        r.central.handleToolsDrawer(0, true);
        r.central.handleToolsDrawer(0, true);
        finishAnimations(r);
        EXPECT_EQ(rowTops(r, false), defaultTops(0, 128));
        EXPECT_EQ(rowTops(r, true), defaultTops(0, 128));
        r.central.getDrawers().stopTimer(TonmiraDrawers::eTimerAutoScrollStart);
    }
}

TEST(DrawerLayoutTest, ADrawerOpenedLowInTheViewIsScrolledIntoView)
{
    PanelRig r;
    loadSlots(r, { 0, 1, 2, 3, 4, 5, 6, 7 });
    ASSERT_TRUE(r.central.isAnimationEnabled());
    auto& view = *r.central.getSelectMixViewport();
    // Drawer 6 open: strip 7 starts at 512, at the view's bottom edge.
    r.central.handleToolsDrawer(6, true);
    r.central.handleToolsDrawer(7, true);
    finishAnimations(r);
    ASSERT_EQ(r.strip(7).getY(), 512);
    ASSERT_EQ(r.central.getSelectMixContainer()->getHeight(), 640);
    // The view down by 50: the strip's top is 50 pixels above the bottom edge.
    view.setViewPosition(0, 50);
    ASSERT_TRUE(r.central.isAutoScrollPending());

    r.central.getDrawers().timerCallback(TonmiraDrawers::eTimerAutoScrollStart);
    EXPECT_FALSE(r.central.isAutoScrollPending());
    EXPECT_EQ(r.central.getRemainingAutoScroll(), 128 - 50);
    EXPECT_TRUE(r.central.getDrawers().isTimerRunning(TonmiraDrawers::eTimerAutoScrollStep));
    std::vector<int> positions;
    while (r.central.getDrawers().isTimerRunning(TonmiraDrawers::eTimerAutoScrollStep) && positions.size() < 20)
    {
        r.central.getDrawers().timerCallback(TonmiraDrawers::eTimerAutoScrollStep);
        positions.push_back(view.getViewPositionY());
    }
    EXPECT_EQ(positions, (std::vector<int> { 66, 82, 98, 114, 128 })); // 4 x 16 + 14
    EXPECT_EQ(r.central.getRemainingAutoScroll(), 0);

    // A strip well in view is not scrolled to.
    view.setViewPosition(0, 0);
    r.central.handleToolsDrawer(1, true);
    finishAnimations(r);
    r.central.getDrawers().timerCallback(TonmiraDrawers::eTimerAutoScrollStart);
    EXPECT_FALSE(r.central.getDrawers().isTimerRunning(TonmiraDrawers::eTimerAutoScrollStep));
    EXPECT_EQ(view.getViewPositionY(), 0);
}

TEST(DrawerLayoutTest, RemovingEveryIrWithADrawerOpenLeavesAConsistentLayout)
{
    PanelRig r;
    loadSlots(r, { 0, 1, 2, 3 });
    clickTools(r, 1, true);
    clickTools(r, 3, true);
    // Removed in the middle of the drawers' movement.
    r.central.removeAllIRs();
    runPendingMessages();
    EXPECT_EQ(rowTops(r, false), defaultTops());
    EXPECT_EQ(rowTops(r, true), defaultTops());
    EXPECT_EQ(r.central.getSelectMixContainer()->getHeight(), 512);
    EXPECT_FALSE(r.central.isAutoScrollPending());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FALSE(r.central.isToolsDrawerOpen(i)) << i;
        EXPECT_FALSE(r.strip(i).isToolsDrawerOpen()) << i;
        EXPECT_FALSE(r.slot(i).isToolsDrawerOpen()) << i;
        EXPECT_FALSE(r.strip(i).isEnabled()) << i;
        EXPECT_EQ(r.shownName(i), "") << i;
    }
    finishAnimations(r);
    EXPECT_EQ(rowTops(r, true), defaultTops()) << "no movement left over";

    // And the next drawer opens from there.
    loadSlots(r, { 0 });
    r.central.handleToolsDrawer(0, true);
    finishAnimations(r);
    EXPECT_EQ(rowTops(r, true), defaultTops(0));
    EXPECT_EQ(r.central.getSelectMixContainer()->getHeight(), 576);
    r.central.getDrawers().stopTimer(TonmiraDrawers::eTimerAutoScrollStart);
}

TEST(DrawerLayoutTest, RemovingOneIrClosesItsDrawer)
{
    PanelRig r;
    loadSlots(r, { 0, 1 });
    r.central.toggleAnimationLength();
    clickTools(r, 0, true);
    r.takeCommands();
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdRemoveIr + 0);
    runPendingMessages();
    EXPECT_FALSE(r.central.isToolsDrawerOpen(0));
    EXPECT_EQ(rowTops(r, true), defaultTops());
    EXPECT_FALSE(r.strip(0).isEnabled());
    EXPECT_TRUE(r.strip(1).isEnabled());
    EXPECT_EQ(r.shownName(0), "");
    const auto commands = r.takeCommands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), eCmdHideIrTools + 0), commands.end());
}

TEST(DrawerLayoutTest, ARefreshFillsTheSlotsTheSessionHolds)
{
    PanelRig r;
    loadSlots(r, { 2, 5 });
    r.session.setLevel(5, -12.0);
    r.session.setMute(5, true);
    r.session.setPhase(2, true);
    r.session.setDelay(2, 0.25);
    r.session.setHighCut(5, 8000.0);
    r.central.refreshUIFromSession();
    for (int i = 0; i < 8; ++i)
    {
        const bool holds = i == 2 || i == 5;
        EXPECT_EQ(r.shownName(i), holds ? "ir" + juce::String(i) + ".wav" : "") << i;
        EXPECT_EQ(r.select.holdsAnIr(i), holds) << i;
        EXPECT_EQ(r.strip(i).isEnabled(), holds) << i;
        EXPECT_FALSE(r.slot(i).getSendButton()->isEnabled()) << i;
    }
    EXPECT_EQ(r.strip(5).getLevelSlider()->GetReadout()->getValue(), "-12.00 dB");
    EXPECT_TRUE(r.strip(5).isMuted());
    EXPECT_TRUE(r.strip(2).isPhaseInverted());
    EXPECT_EQ(r.strip(2).getDelayKnob()->GetReadout()->getValue(), "0.25 ms");
    EXPECT_EQ(r.strip(5).getHighCutKnob()->GetReadout()->getValue(), "8000 Hz");
    EXPECT_EQ(r.strip(0).getLevelSlider()->GetReadout()->getValue(), "----");

    // The next request to enable Send enables it where an IR is.
    r.select.irSendButtonsSetEnabled(true, false);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.slot(i).getSendButton()->isEnabled(), i == 2 || i == 5) << i;
    // A slot cleared by a refresh holds nothing.
    r.select.updateSlotInfo(2, true);
    EXPECT_FALSE(r.select.holdsAnIr(2));
}

TEST(DrawerLayoutTest, ASelectedKnobIsOutlinedOnlyWhileItsDrawerIsOpen)
{
    PanelRig r;
    loadSlots(r, { 0, 1 });
    r.central.toggleAnimationLength();
    auto& strip = r.strip(0);
    auto& knob = *strip.getLowCutKnob();
    // Pixels of the outline: the knob's bounds grown by 2, along its top edge.
    auto outlineDiffers = [&](const juce::Image& a, const juce::Image& b) {
        const auto box = knob.getBounds().expanded(2);
        int differing = 0;
        for (int x = box.getX(); x < box.getRight(); ++x)
            for (int y : { box.getY(), box.getY() - 1 })
                differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return differing;
    };
    const auto unselected = paintComponent(strip);
    knob.broadcastChangeCode(eParamFocused, true);
    ASSERT_EQ(strip.getSelectedControl(), &knob);
    EXPECT_EQ(outlineDiffers(paintComponent(strip), unselected), 0) << "the drawer is closed";
    clickTools(r, 0, true);
    knob.broadcastChangeCode(eParamFocused, true);
    const auto selected = paintComponent(strip);
    EXPECT_GT(outlineDiffers(selected, unselected), 10);
    saveSnapshot(r.central, "slots-drawer-open-knob-selected");
    // A slider is outlined either way; another strip's selection is not this strip's.
    clickTools(r, 0, false);
    strip.getLevelSlider()->broadcastChangeCode(eParamFocused, true);
    EXPECT_EQ(strip.getSelectedControl(), strip.getLevelSlider());
    r.strip(1).getLevelSlider()->broadcastChangeCode(eParamFocused, true);
    EXPECT_EQ(outlineDiffers(paintComponent(strip), unselected), 0);
}

TEST(DrawerLayoutTest, IdleTicksRepaintNothing)
{
    PanelRig r;
    loadSlots(r, { 0, 3, 6 });
    r.central.toggleAnimationLength();
    r.central.handleToolsDrawer(3, true);
    // The mix those loads asked for is made and plotted, and a first tick has shown what follows
    // from it (the export panel's buttons), before the count starts.
    r.engine.stopThread(-1);
    r.engine.processPendingMix();
    runPendingMessages();
    r.window->timerCallback();
    runPendingMessages();
    auto* counter = new RepaintCounter(r.central); // owned by the component from here on
    counter->requests = 0;
    for (int k = 0; k < 1000; ++k)
    {
        r.window->timerCallback();
        runPendingMessages();
    }
    EXPECT_EQ(counter->requests, 0);
}

