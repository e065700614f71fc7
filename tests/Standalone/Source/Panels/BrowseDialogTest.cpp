// The IR browser in the main window: the folder search in the background, the list and its
// search field, the view switch. Real events through the window's peer; folder trees made here.

#include "BrowseDialogTestRig.h"

#include <thread>

using namespace WorkerTestFiles;

namespace
{
std::vector<float> shortIr() { return decayingIr(64); }
} // namespace

TEST(BrowseDialogTest, BuiltFromItsSkinSectionInTheBrowserBox)
{
    BrowserRig r;
    EXPECT_FALSE(r.browser.isVisible());
    EXPECT_EQ(r.browser.getBounds(), juce::Rectangle<int>(288, 72, 730, 568));
    r.showBrowser();
    for (auto* name : { "closeBrowser", "browse", "instructionsLabel", "searchField", "clearSearch", "autoAudition",
                        "autoAuditionQuestion", "auditionToLabel", "scratchpadDropdown", "scratchpadLabel",
                        "scrollableList" })
        EXPECT_TRUE(r.widget(name).isVisible()) << name;
    EXPECT_FALSE(r.widget("progressBar").isVisible());
    EXPECT_FALSE(r.widget("cancel").isVisible());
    EXPECT_EQ(r.widget<juce::Label>("instructionsLabel").getText(), "Drag and drop IRs from this browser to the Mixer Slots");
    EXPECT_EQ(r.widget<juce::Label>("auditionToLabel").getText(), "Audition to:");
    EXPECT_EQ(r.widget<juce::Label>("scratchpadLabel").getText(), "Scratch Pad 1");
    // No device link yet: Auto-Audition and the scratchpad wait for one.
    EXPECT_FALSE(r.widget("autoAudition").isEnabled());
    EXPECT_FALSE(r.widget("scratchpadLabel").isEnabled());
    EXPECT_EQ(r.list().GetLayoutMode(), ZelScrollableListCtrl::eLayoutFixedRows);
    EXPECT_EQ(r.list().GetLayoutCount(), 21);
    EXPECT_TRUE(r.list().IsDragAndDropEnabled());
}

TEST(BrowseDialogTest, ASearchListsTheFilesInNaturalOrderWithTheirPathsAndIsCollectedOnTheSecondTick)
{
    BrowserRig r;
    r.showBrowser();
    const auto ir = shortIr();
    for (auto* name : { "Cab 10.wav", "Cab 2.wav", "cab 1.wav", "Deep/Er/Cab 3.wav", "notes.txt" })
        ASSERT_TRUE(writeWav(r.tmp.child(name), { ir }));

    r.rig.choosers.addAnswer(r.tmp.get());
    r.click("browse");
    // The search started: the bar and Cancel show, the list and the buttons wait.
    ASSERT_TRUE(r.browser.isSearching());
    EXPECT_TRUE(r.widget("progressBar").isVisible());
    EXPECT_TRUE(r.widget("cancel").isVisible());
    EXPECT_FALSE(r.widget("instructionsLabel").isVisible());
    EXPECT_FALSE(r.list().isEnabled());
    EXPECT_FALSE(r.widget("browse").isEnabled());
    EXPECT_EQ(r.rig.choosers.asked().back().title, "Select a folder.");
    EXPECT_EQ(r.rig.choosers.asked().back().kind, ZELFileChoosers::Kind::Folder);
    EXPECT_EQ(r.central.getPreferencesFile()->browseDir, r.tmp.get().getFullPathName());

    // The timer is driven here: the message loop does not run until the results are in.
    ASSERT_TRUE(r.browser.getSearchWorker().waitForThreadToExit(10000));
    r.browser.timerCallback(BrowseDialog::kScanTimer);
    EXPECT_TRUE(r.browser.isSearching()) << "the first tick after the end only notes it";
    EXPECT_EQ(r.browser.getNumItems(), 0);
    EXPECT_EQ(r.browser.getProgressText(), "Processing...");
    EXPECT_FALSE(r.list().isEnabled());
    r.browser.timerCallback(BrowseDialog::kScanTimer);
    EXPECT_FALSE(r.browser.isSearching());
    EXPECT_EQ(r.browser.getNumItems(), 4);
    EXPECT_TRUE(r.list().isEnabled());
    EXPECT_TRUE(r.widget("browse").isEnabled());
    EXPECT_FALSE(r.widget("progressBar").isVisible());
    EXPECT_FALSE(r.widget("cancel").isVisible());
    EXPECT_TRUE(r.widget("instructionsLabel").isVisible());

    EXPECT_EQ(r.shownNames(), juce::StringArray({ "cab 1.wav", "Cab 2.wav", "Cab 3.wav", "Cab 10.wav" }));
    juce::StringArray paths;
    for (auto* name : { "cab 1.wav", "Cab 2.wav", "Deep/Er/Cab 3.wav", "Cab 10.wav" })
        paths.add(r.tmp.child(name).getFullPathName());
    EXPECT_EQ(r.shownTooltips(), paths);
    saveSnapshot(r.central, "BrowserView");
}

TEST(BrowseDialogTest, CancelStopsTheSearchAtTheFileInHandAndKeepsWhatWasFound)
{
    BrowserRig r;
    r.showBrowser();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(writeBytes(r.tmp.child("IR " + juce::String(i) + ".wav"), { 1, 2, 3 })); // listed unopened

    std::atomic<int> examined { 0 };
    juce::WaitableEvent reached, released;
    r.browser.getSearchWorker().setFileExaminedCallback([&](const juce::File&) {
        if (++examined == 10)
        {
            reached.signal();
            released.wait(10000);
        }
    });
    r.rig.choosers.addAnswer(r.tmp.get());
    r.click("browse");
    ASSERT_TRUE(reached.wait(10000));
    r.click("cancel");
    released.signal();
    ASSERT_TRUE(pumpMessagesUntil([&] { return !r.browser.isSearching(); }, 10000));
    EXPECT_EQ(examined.load(), 10);
    EXPECT_EQ(r.browser.getNumItems(), 10);
    EXPECT_EQ(r.shownNames().size(), 10);
    EXPECT_TRUE(r.list().isEnabled());
}

TEST(BrowseDialogTest, ASecondBrowseReplacesTheListAndEmptiesTheSearch)
{
    BrowserRig r;
    r.showBrowser();
    ScopedTempFolder second;
    for (auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
        ASSERT_TRUE(writeBytes(r.tmp.child(name), { 1 }));
    for (auto* name : { "Other 1.wav", "Other 2.wav" })
        ASSERT_TRUE(writeBytes(second.child(name), { 1 }));

    r.browseTo(r.tmp.get());
    r.click("searchField");
    r.type("eta");
    r.key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(r.shownNames(), juce::StringArray("Beta.wav"));

    r.browseTo(second.get());
    EXPECT_EQ(r.shownNames(), juce::StringArray({ "Other 1.wav", "Other 2.wav" }));
    EXPECT_EQ(r.browser.getSearchField()->getValue(), "");
    EXPECT_EQ(r.browser.getNumItems(), 2);
}

TEST(BrowseDialogTest, TheSearchFieldFiltersInAnyCaseAndItsClearButtonFollowsTheEditing)
{
    BrowserRig r;
    r.showBrowser();
    for (auto* name : { "abc 1.wav", "ABC 2.wav", "x aBc.wav", "other.wav", "ab c.wav" })
        ASSERT_TRUE(writeBytes(r.tmp.child(name), { 1 }));
    r.browseTo(r.tmp.get());
    auto& clear = r.widget("clearSearch");
    ASSERT_EQ(r.shownNames().size(), 5);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool clearShown;
        juce::StringArray shown;
    };
    const juce::StringArray all { "ab c.wav", "abc 1.wav", "ABC 2.wav", "other.wav", "x aBc.wav" };
    const juce::StringArray abc { "abc 1.wav", "ABC 2.wav", "x aBc.wav" };
    const Step steps[] = {
        { "a click opens the field (code 1)", [&] { r.click("searchField"); }, false, all },
        { "typed and accepted (code 10)",
          [&] {
              r.type("abc");
              r.key(juce::KeyPress(juce::KeyPress::returnKey));
          },
          true, abc },
        { "opened again", [&] { r.click("searchField"); }, false, abc },
        { "Escape cancels (code 0)", [&] { r.key(juce::KeyPress(juce::KeyPress::escapeKey)); }, true, abc },
        { "the clear button", [&] { r.click(clear); }, true, all },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(clear.isVisible(), step.clearShown);
        EXPECT_EQ(r.shownNames(), step.shown);
    }
    EXPECT_EQ(r.browser.getSearchField()->getValue(), "");
    // After the clear button the keys go to the list.
    EXPECT_TRUE(r.list().hasKeyboardFocus(true));

    // At most 31 printable ASCII characters.
    r.click("searchField");
    r.type(juce::String::repeatedString("b", 40) + juce::String::charToString(0xe9));
    r.key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(r.browser.getSearchField()->getValue(), juce::String::repeatedString("b", 31));
    EXPECT_TRUE(r.shownNames().isEmpty());
}

TEST(BrowseDialogTest, TheViewSwitchShowsOneViewAtATimeAndKeepsTheMixerHeight)
{
    BrowserRig r;
    auto& content = *r.central.getSelectMixContainer();
    auto* mixerButton = dynamic_cast<ZELPaintedButton*>(r.central.getMainSkinWidget("mixerButton"));
    auto* browserButton = dynamic_cast<ZELPaintedButton*>(r.central.getMainSkinWidget("browserButton"));
    ASSERT_NE(mixerButton, nullptr);
    ASSERT_NE(browserButton, nullptr);
    // The mixer view's content is taller than the view (drawers open, say).
    content.setSize(content.getWidth(), 700);

    // Asked for the mixer view while it shows: nothing.
    r.central.toggleMixerBrowser(true);
    EXPECT_FALSE(r.browser.isVisible());
    EXPECT_EQ(content.getHeight(), 700);

    r.mouse.click(r.centreOf(*browserButton));
    runPendingMessages();
    pumpMessagesUntil([&] { return content.getHeight() == 512 && r.browser.getAlpha() == 1.0f; }, 3000);
    EXPECT_TRUE(r.browser.isVisible());
    EXPECT_EQ(content.getHeight(), 512);
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), 700);
    EXPECT_EQ(browserButton->GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(browserButton->isEnabled());
    EXPECT_EQ(mixerButton->GetToggleState(), ZELPaintedButton::eToggleOff);
    EXPECT_TRUE(mixerButton->isEnabled());
    EXPECT_FALSE(r.central.getMainSkinWidget("MixerFrameTop")->isVisible());

    // Asked again for the browser view: the height kept for the mixer stays.
    r.central.toggleMixerBrowser(false);
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), 700);

    // A drawer change recorded in the browser view, then back by the browser's close button.
    r.central.updateSelectMixContainerSavedHeight(2, true, 0);
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), 764);
    EXPECT_EQ(content.getHeight(), 512);
    r.click("closeBrowser");
    pumpMessagesUntil([&] { return content.getHeight() == 764 && !r.browser.isVisible(); }, 3000);
    EXPECT_FALSE(r.browser.isVisible());
    EXPECT_EQ(content.getHeight(), 764);
    EXPECT_EQ(mixerButton->GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(mixerButton->isEnabled());
    EXPECT_TRUE(r.central.getMainSkinWidget("MixerFrameTop")->isVisible());

    // With the animation off the views change at once.
    r.central.toggleAnimationLength();
    r.central.toggleMixerBrowser(false);
    EXPECT_EQ(content.getHeight(), 512);
    EXPECT_TRUE(r.browser.isVisible());
    EXPECT_EQ(r.browser.getAlpha(), 1.0f);
    r.central.toggleMixerBrowser(true);
    EXPECT_EQ(content.getHeight(), 764);
    EXPECT_FALSE(r.browser.isVisible());
}

TEST(BrowseDialogTest, ClosingTheWindowInTheMiddleOfALargeSearchWaitsOnlyForTheFileInHand)
{
    BrowserRig r;
    r.showBrowser();
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(writeBytes(r.tmp.child("Folder " + juce::String(i / 500) + "/IR " + juce::String(i) + ".wav"), { 1 }));

    std::atomic<int> examined { 0 };
    juce::WaitableEvent reached;
    auto& worker = r.browser.getSearchWorker();
    worker.setFileExaminedCallback([&](const juce::File&) {
        if (++examined == 100)
        {
            reached.signal();
            // The file in hand: the worker holds it until the window's end has cleared its
            // run flag, so the next file is provably never started.
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;
            while (worker.getRunFlag() && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
        }
    });
    r.rig.choosers.addAnswer(r.tmp.get());
    r.click("browse");
    ASSERT_TRUE(reached.wait(20000));
    r.window.reset();
    EXPECT_EQ(examined.load(), 100);
}
