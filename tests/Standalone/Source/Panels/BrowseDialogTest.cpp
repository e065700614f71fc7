// The IR browser in the main window: the folder search in the background, the list and its
// search field, the view switch. Real events through the window's peer; folder trees made here.

#include "BrowseDialogTestRig.h"

#include <thread>

using namespace WorkerTestFiles;

namespace
{
std::vector<float> shortIr() { return decayingIr(64); }

// A folder of as many files as make a long listing, WAV files listed unopened, 500 to a folder.
void writeLongFolder(const juce::File& root)
{
    for (size_t i = 0; i < kSLCLongListing; ++i)
    {
        const auto name = "Pack " + juce::String((int) (i / 500)) + "/IR " + juce::String((int) i) + ".wav";
        ASSERT_TRUE(writeBytes(root.getChildFile(name), { 1 }));
    }
}
// Holds the browser's search at the file it examines as the at-th, until released.
struct SearchHold
{
    SearchHold(BrowserRig& r, int at)
    {
        r.browser.getSearchWorker().setFileExaminedCallback([this, at](const juce::File&) {
            if (++examined == at)
            {
                reached.signal();
                released.wait(10000);
            }
        });
    }
    ~SearchHold() { released.signal(); }

    juce::WaitableEvent reached, released;
    std::atomic<int> examined { 0 };
};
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

TEST(BrowseDialogTest, ASearchListsTheFilesInNaturalOrderWithTheirPathsAsSoonAsTheWorkerEnds)
{
    BrowserRig r;
    r.showBrowser();
    const auto ir = shortIr();
    for (auto* name : { "Cab 10.wav", "Cab 2.wav", "cab 1.wav", "Deep/Er/Cab 3.wav", "notes.txt" })
        ASSERT_TRUE(writeWav(r.tmp.child(name), { ir }));

    // The worker is held at its first file while the running search is looked at.
    SearchHold hold(r, 1);
    r.rig.choosers.addAnswer(r.tmp.get());
    r.click("browse");
    ASSERT_TRUE(hold.reached.wait(10000));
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

    // What the worker posts at its end is all that runs here: the browser's 100 ms timer would
    // need two ticks after the end to take the results.
    hold.released.signal();
    ASSERT_TRUE(r.browser.getSearchWorker().waitForThreadToExit(10000));
    runPendingMessages();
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

    SearchHold hold(r, 10);
    r.rig.choosers.addAnswer(r.tmp.get());
    r.click("browse");
    ASSERT_TRUE(hold.reached.wait(10000));
    r.click("cancel");
    hold.released.signal();
    ASSERT_TRUE(pumpMessagesUntil([&] { return !r.browser.isSearching(); }, 10000));
    EXPECT_EQ(hold.examined.load(), 10);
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

TEST(BrowseDialogTest, TheViewSwitchShowsOneViewAtATimeAndADrawerOpenedInTheBrowserViewWaitsForTheMixer)
{
    BrowserRig r;
    auto& content = *r.central.getSelectMixContainer();
    auto* mixerButton = dynamic_cast<ZELPaintedButton*>(r.central.getMainSkinWidget("mixerButton"));
    auto* browserButton = dynamic_cast<ZELPaintedButton*>(r.central.getMainSkinWidget("browserButton"));
    ASSERT_NE(mixerButton, nullptr);
    ASSERT_NE(browserButton, nullptr);
    auto* select = r.central.getSelectDialog();
    auto* mix = r.central.getMixDialog();
    ASSERT_NE(select, nullptr);
    ASSERT_NE(mix, nullptr);
    auto slotTops = [&] {
        std::vector<int> tops;
        for (int i = 0; i < 8; ++i)
            tops.push_back(select->getSlot(i)->getY());
        return tops;
    };
    auto bus = [&](int command) { r.central.getTonmiraCommandTarget()->ExecuteCommand(command); };
    // Moves happen at once, so each step can be looked at as it ends.
    r.central.toggleAnimationLength();
    ASSERT_EQ(r.central.getAnimationLength(), 0);

    // Drawer 1 open in the mixer view: the content grows by one drawer, the slots below move.
    bus(eCmdShowIrTools + 1);
    runPendingMessages();
    const int mixerHeight = content.getHeight();
    const auto mixerTops = slotTops();
    EXPECT_EQ(mixerHeight, 512 + 64);
    EXPECT_EQ(mixerTops[2] - mixerTops[1], 128);

    // Asked for the mixer view while it shows: nothing.
    r.central.toggleMixerBrowser(true);
    EXPECT_FALSE(r.browser.isVisible());
    EXPECT_EQ(content.getHeight(), mixerHeight);

    r.mouse.click(r.centreOf(*browserButton));
    runPendingMessages();
    EXPECT_TRUE(r.browser.isVisible());
    EXPECT_FALSE(mix->isVisible());
    EXPECT_FALSE(r.central.getSaveExportDialog()->isVisible());
    EXPECT_EQ(content.getHeight(), 512);
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), mixerHeight);
    EXPECT_EQ(browserButton->GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(browserButton->isEnabled());
    EXPECT_EQ(mixerButton->GetToggleState(), ZELPaintedButton::eToggleOff);
    EXPECT_TRUE(mixerButton->isEnabled());
    const auto browserTops = slotTops();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(browserTops[(size_t) i], 64 * i) << "slot " << i << " at its place without drawers";

    // Asked again for the browser view: the height kept for the mixer stays.
    r.central.toggleMixerBrowser(false);
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), mixerHeight);

    // A drawer opened in the browser view: the saved height grows by 64, nothing moves.
    bus(eCmdShowIrTools + 4);
    runPendingMessages();
    EXPECT_EQ(r.central.getSelectMixContainerSavedHeight(), mixerHeight + 64);
    EXPECT_EQ(content.getHeight(), 512);
    EXPECT_EQ(slotTops(), browserTops);

    // Back by the browser's close button: the grown height, and the slots where both drawers
    // put them.
    r.click("closeBrowser");
    EXPECT_FALSE(r.browser.isVisible());
    EXPECT_TRUE(mix->isVisible());
    EXPECT_TRUE(r.central.getSaveExportDialog()->isVisible());
    EXPECT_EQ(content.getHeight(), mixerHeight + 64);
    const auto back = slotTops();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back[(size_t) i], 64 * i + (i > 1 ? 64 : 0) + (i > 4 ? 64 : 0)) << "slot " << i;
    EXPECT_EQ(mixerButton->GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(mixerButton->isEnabled());

    // With the animation on the browser fades in and out.
    r.central.toggleAnimationLength();
    r.central.toggleMixerBrowser(false);
    EXPECT_TRUE(pumpMessagesUntil([&] { return r.browser.isVisible() && r.browser.getAlpha() == 1.0f; }));
    r.central.toggleMixerBrowser(true);
    EXPECT_TRUE(pumpMessagesUntil([&] { return !r.browser.isVisible() && content.getHeight() == mixerHeight + 64; }));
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

TEST(BrowseDialogTest, ThreeSelectedEntriesDraggedOntoSlotTwoFillSlotsTwoToFourInOrder)
{
    BrowserRig r;
    r.showBrowser();
    for (auto* name : { "A 1.wav", "A 2.wav", "A 3.wav", "A 4.wav" })
        ASSERT_TRUE(writeWav(r.tmp.child(name), { shortIr() }));
    r.browseTo(r.tmp.get());
    // Entries 2 to 4 selected: a click and a Shift-click.
    r.clickEntry("A 2.wav");
    r.clickEntry("A 4.wav", juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(r.list().GetSelectedCellCount(), 3);

    auto* slot = r.central.getSelectDialog()->getSlot(1);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->isShowing()) << "the IR slots stay beside the browser";
    const auto from = r.centreOf(*r.list().GetCell(r.indexOf("A 3.wav")));
    const auto to = r.central.getLocalPoint(slot, juce::Point<int>(slot->getWidth() / 2, 20));
    r.mouse.advance(1000);
    r.mouse.press(from);
    runPendingMessages();
    r.mouse.dragTo(from + juce::Point<int>(0, 3));
    r.mouse.dragTo(to);
    r.mouse.dragTo(to + juce::Point<int>(1, 0));
    r.mouse.release(to + juce::Point<int>(1, 0));
    ASSERT_TRUE(pumpMessagesUntil([&] { return r.central.getSession()->getNumLoadedIrs() == 3; }));

    auto* session = r.central.getSession();
    const char* expected[] = { nullptr, "A 2.wav", "A 3.wav", "A 4.wav", nullptr };
    for (int i = 0; i < 5; ++i)
    {
        juce::String path;
        session->getPath(i, path);
        EXPECT_EQ(path, expected[i] == nullptr ? juce::String() : r.tmp.child(expected[i]).getFullPathName()) << i;
    }
    saveSnapshot(r.central, "BrowserDraggedOntoSlots");
}

// The pages a long listing leaves free on the heap go back to the system at once only when a much
// shorter listing replaces it. A folder of its size browsed again takes them again: giving them
// back would cost that Browse a page fault for each. They are then owed until the browser has
// been idle (timer 1), as are those the search of a long folder leaves.
TEST(BrowseDialogTest, ALongListingReplacedByOneOfItsSizeLeavesTheHeapUntrimmedAndAMuchShorterOneTrimsIt)
{
    ManualClock clock; // the idle time never runs out by itself here
    CountedHeapTrims trims;
    BrowserRig r;
    r.showBrowser();
    ScopedTempFolder longFolder, shortFolder;
    writeLongFolder(longFolder.get());
    for (auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
        ASSERT_TRUE(writeBytes(shortFolder.child(name), { 1 }));

    struct Step
    {
        const char* what;
        juce::File folder;
        int items, trims;
        bool trimOwed;
    };
    const int longItems = (int) kSLCLongListing;
    const Step steps[] = {
        { "a long folder from the empty browser", longFolder.get(), longItems, 0, true },
        { "the same folder again", longFolder.get(), longItems, 0, true },
        { "and again", longFolder.get(), longItems, 0, true },
        { "a short folder replacing the long listing", shortFolder.get(), 3, 1, false },
        { "the short folder again", shortFolder.get(), 3, 1, false },
        { "the long folder after the short one", longFolder.get(), longItems, 1, true },
    };
    for (const auto& step : steps)
    {
        r.browseTo(step.folder);
        r.browser.finishReleasingListings();
        EXPECT_EQ(r.browser.getNumItems(), step.items) << step.what;
        EXPECT_EQ(trims.count(), step.trims) << step.what;
        EXPECT_EQ(r.browser.isTimerRunning(BrowseDialog::kIdleTrimTimer), step.trimOwed) << step.what;
    }
}

// What a long listing replaced by one of its size left free goes back to the system once the
// browser has been idle for kIdleTrimMs by the clock since the last listing was taken: the timer
// fires once, and is set again only when it fired early. A Browse meanwhile starts the time anew.
TEST(BrowseDialogTest, TheHeapIsTrimmedOnceWhenTheBrowserHasBeenIdleAfterALongListingWasReplaced)
{
    ManualClock clock;
    CountedHeapTrims trims;
    BrowserRig r;
    r.showBrowser();
    ScopedTempFolder longFolder;
    writeLongFolder(longFolder.get());
    const auto fireIdleTimer = [&] {
        ASSERT_TRUE(r.browser.isTimerRunning(BrowseDialog::kIdleTrimTimer));
        r.browser.timerCallback(BrowseDialog::kIdleTrimTimer);
        r.browser.finishReleasingListings();
    };

    r.browseTo(longFolder.get());
    r.browseTo(longFolder.get());
    r.browser.finishReleasingListings();
    ASSERT_EQ(trims.count(), 0);

    // Fired a millisecond early: set again for the rest, nothing trimmed.
    clock.advance(BrowseDialog::kIdleTrimMs - 1);
    fireIdleTimer();
    EXPECT_EQ(trims.count(), 0);
    clock.advance(1);
    fireIdleTimer();
    EXPECT_EQ(trims.count(), 1);
    // Nothing is owed any more: no timer runs while the browser stays idle.
    EXPECT_FALSE(r.browser.isTimerRunning(BrowseDialog::kIdleTrimTimer));

    // A search under way stops the timer; the listing it brings starts the idle time anew.
    r.browseTo(longFolder.get());
    clock.advance(BrowseDialog::kIdleTrimMs / 2);
    SearchHold hold(r, 1);
    r.rig.choosers.addAnswer(longFolder.get());
    r.click("browse");
    ASSERT_TRUE(hold.reached.wait(10000));
    EXPECT_TRUE(r.browser.isSearching());
    EXPECT_FALSE(r.browser.isTimerRunning(BrowseDialog::kIdleTrimTimer));
    hold.released.signal();
    ASSERT_TRUE(pumpMessagesUntil([&] { return !r.browser.isSearching(); }, 20000));
    r.browser.finishReleasingListings();
    EXPECT_EQ(trims.count(), 1);
    clock.advance(BrowseDialog::kIdleTrimMs / 2);
    fireIdleTimer();
    EXPECT_EQ(trims.count(), 1);
    clock.advance(BrowseDialog::kIdleTrimMs / 2);
    fireIdleTimer();
    EXPECT_EQ(trims.count(), 2);
    EXPECT_FALSE(r.browser.isTimerRunning(BrowseDialog::kIdleTrimTimer));
}
