#include "ControlTestRig.h"
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "TestSeams.h"

#include <UI/ScrollableListCell.h>
#include <UI/Screens/CabListContent.h>
#include <UI/VantorReadout.h>
#include <UI/ZELDrawableButton.h>
#include <UI/ZELPaintedButton.h>
#include <UI/ZELToggleButton.h>
#include <UI/ZelScrollableListCtrl.h>

#include <gtest/gtest.h>

namespace
{
// What a listener of the list reads back at each change message.
struct Report
{
    int code;
    int value;
};

class Listener : public juce::ChangeListener
{
public:
    explicit Listener(CabListContent& l) : list(l) {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        uint16_t value = 0xFFFF;
        const int code = static_cast<int>(list.GetChangeCode(value));
        reports.push_back({ code, value });
    }
    CabListContent& list;
    std::vector<Report> reports;
};

// "U001  " ... then the four scratchpads, as the cab picker numbers a device's cabs.
void deviceEntries(int userCabs, juce::StringArray& numbers, juce::StringArray& names)
{
    const int digits = juce::String(userCabs).length();
    for (int i = 1; i <= userCabs; ++i)
    {
        numbers.add("U" + juce::String(i).paddedLeft('0', digits) + "  ");
        names.add(i == 7 ? "V30 Cap Edge" : "Cab " + juce::String(i));
    }
    for (int k = 1; k <= 4; ++k)
    {
        numbers.add("S00" + juce::String(k) + "  ");
        names.add(" Scratch " + juce::String(k) + " ");
    }
}

// The cab list on a window of the main window's size, with a clock that moves only when told,
// a listener and a mouse and keyboard on it.
struct Rig
{
    Rig() : window(1026, 648), list(&controlSkin()), listener(list)
    {
        juce::Rectangle<int> place;
        list.GetContentPosition(place);
        list.setBounds(place);
        window.addChildComponent(list);
    }

    // Shown as the cab picker shows it: save-to, banks, 100 user cabs and 4 scratchpads.
    void show(CABLIST_OPERATION operation = eCabListSaveTo, int userCabs = 100, uint16_t selected = 0,
              const std::vector<uint16_t>& bankSizes = { 100, 4 })
    {
        juce::StringArray numbers, names;
        deviceEntries(userCabs, numbers, names);
        list.ModifySelectorButton(CabListContent::eSelectorAll, CabListContent::eSelectorLarge, {}, true);
        list.ModifySelectorButton(CabListContent::eSelectorUser, CabListContent::eSelectorLarge, "User", false);
        list.ModifySelectorButton(CabListContent::eSelectorScratchpad, CabListContent::eSelectorLarge, "Scratchpad",
                                  false);
        const juce::Array<uint16_t> banks(bankSizes.data(), static_cast<int>(bankSizes.size()));
        list.DisplayPickerList(&listener, numbers, names, selected, {}, operation, true, banks);
        runPendingMessages();
    }

    ZelScrollableListCtrl& grid() { return *list.GetListCtrl(); }

    // The cell that shows the entry (the value is its index in the full list).
    ScrollableListCell* cellOf(int entry)
    {
        for (int i = 0; i < grid().GetNumCells(); ++i)
            if (auto* c = grid().GetCell(i); c != nullptr && c->HasText() && (int) c->GetValue() == entry)
                return c;
        return nullptr;
    }

    juce::Point<int> centreOf(juce::Component& c) { return list.getLocalArea(&c, c.getLocalBounds()).getCentre(); }

    juce::Point<int> centreOfEntry(int entry)
    {
        auto* cell = cellOf(entry);
        EXPECT_NE(cell, nullptr) << entry;
        grid().ScrollCellIntoView(grid().GetCellIndex(cell));
        return centreOf(*cell);
    }

    // The entries the list shows, in order.
    std::vector<int> shown()
    {
        std::vector<int> out;
        for (int i = 0; i < grid().GetNumCells(); ++i)
            if (auto* c = grid().GetCell(i); c != nullptr && c->HasText())
                out.push_back((int) c->GetValue());
        return out;
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
            runPendingMessages();
    }

    ManualClock clock;
    TestWindow window;
    CabListContent list;
    Listener listener;
    PeerDriver mouse { window };

    // Clicks and keys go through the window's peer; positions are the list's.
    void click(juce::Point<int> p) { mouse.click(window.getLocalPoint(&list, p)); }
    void doubleClick(juce::Point<int> p) { mouse.doubleClick(window.getLocalPoint(&list, p)); }
    void press(juce::Point<int> p)
    {
        mouse.press(window.getLocalPoint(&list, p));
        mouse.release(window.getLocalPoint(&list, p));
    }
    bool key(const juce::KeyPress& k)
    {
        const bool used = mouse.key(k);
        settle();
        return used;
    }
    void type(const juce::String& text)
    {
        for (auto c : text)
            mouse.key(juce::KeyPress(c, {}, c));
    }
};

std::vector<int> range(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}
} // namespace

TEST(CabListContentTest, BuiltFromTheSkinOverTheWholeContentAndShownAsThePickerShowsIt)
{
    Rig rig;
    juce::Rectangle<int> place;
    rig.list.GetContentPosition(place);
    EXPECT_EQ(place, juce::Rectangle<int>(0, 0, 1026, 648));
    EXPECT_FALSE(rig.list.isVisible()) << "hidden until shown";
    ASSERT_NE(rig.list.GetListCtrl(), nullptr);
    EXPECT_EQ(rig.grid().getBounds(), juce::Rectangle<int>(145, 64, 736, 512));
    EXPECT_EQ(rig.list.GetSelectorButton(CabListContent::eSelectorAll), nullptr)
        << "selector labels start empty, so there are no buttons before one is set";

    rig.list.SetDialogTitle("Please Select a destination for 'Crunch'");
    rig.show();
    EXPECT_TRUE(rig.list.isVisible());
    EXPECT_EQ(rig.list.GetEntryCount(), 104);
    EXPECT_EQ(rig.grid().GetRows(), 25);
    EXPECT_EQ(rig.shown(), range(0, 103)) << "the All view";
    EXPECT_EQ(rig.list.GetCurrentSelector(), CabListContent::eSelectorAll);
    EXPECT_TRUE(rig.list.IsTitleShown()) << "the title is drawn beside the bank buttons";
    ASSERT_NE(rig.list.GetCancelButton(), nullptr);
    EXPECT_EQ(rig.list.GetTitleArea(), juce::Rectangle<int>(145, 586, 681 - 8 - 145, 16))
        << "the footer's first line, left of Cancel: the bank buttons take the title bar";
    {
        // Drawn there: pixels of the title's colour in its row, none of it under the bank buttons.
        const auto image = rig.list.createComponentSnapshot(rig.list.getLocalBounds());
        const auto titleColour = juce::Colour(0xffe4e7eb);
        auto inkIn = [&](const juce::Rectangle<int>& area) {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += image.getPixelAt(x, y).getPerceivedBrightness() > titleColour.getPerceivedBrightness() - 0.1f;
            return n;
        };
        EXPECT_GT(inkIn(rig.list.GetTitleArea()), 40) << "the title's letters";
        saveSnapshot(rig.list, "cab-list-title");
    }
    EXPECT_TRUE(rig.grid().hasKeyboardFocus(true));

    // Bank buttons side by side from the large button's place, 10 apart; All lit.
    const juce::String labels[] = { "All", "User", "Scratchpad" };
    int x = 145;
    for (int i = 0; i < 3; ++i)
    {
        auto* b = rig.list.GetSelectorButton((CabListContent::SELECTOR_BTN) i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->getBounds(), juce::Rectangle<int>(x, 28, 96, 20)) << i;
        EXPECT_EQ(b->GetLabelText(), labels[i]);
        EXPECT_EQ(b->GetToggleState(), i == 0 ? ZELPaintedButton::eToggleOn : ZELPaintedButton::eToggleOff);
        x += 106;
    }
    // Save-to: Save and Cancel, no pushpin.
    EXPECT_TRUE(rig.list.GetSaveButton()->isVisible());
    EXPECT_TRUE(rig.list.GetCancelButton()->isVisible());
    EXPECT_FALSE(rig.list.GetPushpin()->isVisible());

    // Names are shown trimmed; the default entry in the bold font.
    auto* first = rig.cellOf(0);
    ASSERT_NE(first, nullptr);
    juce::String number, name;
    first->GetCellText(number, name);
    EXPECT_EQ(number, "U001  ");
    EXPECT_EQ(name, "Cab 1");
    rig.cellOf(101)->GetCellText(number, name);
    EXPECT_EQ(number, "S002  ");
    EXPECT_EQ(name, "Scratch 2");
    EXPECT_EQ(rig.grid().GetDefaultSelectionValue(), 0u);

    rig.click(rig.centreOfEntry(6));
    rig.settle();
    saveSnapshot(rig.window, "cab-list-save-to");

    // The sheet is light paper with dark names; the dialog sits on a dark scrim.
    const auto image = paintComponent(rig.window);
    EXPECT_LT(image.getPixelAt(20, 300).getBrightness(), 0.1f) << "scrim";
    const auto paper = image.getPixelAt(880, 560);
    EXPECT_GT(paper.getBrightness(), 0.85f) << "list sheet";
}

TEST(CabListContentTest, AChoiceWithin500MsOfTheDisplayIsIgnoredAndAt501MsAccepted)
{
    const struct
    {
        uint32_t after;
        bool chosen;
    } cases[] = { { 0, false }, { 499, false }, { 500, false }, { 501, true }, { 5000, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.after);
        Rig rig;
        rig.show(eCabListChangeTo);
        rig.clock.advance(c.after);
        rig.click(rig.centreOfEntry(3));
        rig.settle();
        if (c.chosen)
        {
            ASSERT_EQ(rig.listener.reports.size(), 1u);
            EXPECT_EQ(rig.listener.reports[0].code, eCabListChosen);
            EXPECT_EQ(rig.listener.reports[0].value, 3);
        }
        else
            EXPECT_TRUE(rig.listener.reports.empty());
    }
}

TEST(CabListContentTest, SaveToChoosesByDoubleClickOrSaveAndReturnOnlyWhenTheCellItselfChose)
{
    Rig rig;
    rig.show();
    rig.clock.advance(600);

    // A click only selects.
    rig.click(rig.centreOfEntry(4));
    rig.settle();
    EXPECT_TRUE(rig.listener.reports.empty());
    EXPECT_EQ(rig.grid().GetFirstSelectedCell(), rig.cellOf(4));

    // Return handled by the list leaves the cell's own code (a press): no choice.
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(rig.listener.reports.empty());

    // Save chooses the selected entry; the default mark moves to it, the stored default stays.
    rig.click(rig.centreOf(*rig.list.GetSaveButton()));
    rig.settle();
    ASSERT_EQ(rig.listener.reports.size(), 1u);
    EXPECT_EQ(rig.listener.reports[0].code, eCabListChosen);
    EXPECT_EQ(rig.listener.reports[0].value, 4);
    EXPECT_EQ(rig.grid().GetDefaultSelectionValue(), 4u);
    rig.listener.reports.clear();

    // A double-click chooses; afterwards Return chooses too, the cell having said "chosen".
    rig.doubleClick(rig.centreOfEntry(102));
    rig.settle();
    ASSERT_EQ(rig.listener.reports.size(), 1u);
    EXPECT_EQ(rig.listener.reports[0].value, 102);
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_EQ(rig.listener.reports.size(), 2u);
    EXPECT_EQ(rig.listener.reports[1].code, eCabListChosen);
    EXPECT_EQ(rig.listener.reports[1].value, 102);

    // An arrow moves the selection; the new cell has said nothing, so Return does not choose.
    rig.listener.reports.clear();
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.grid().GetFirstSelectedCell(), rig.cellOf(103));
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(rig.listener.reports.empty());

    // With Save disabled (no device), a double-click still chooses.
    rig.list.setEnabledSaveBtn(false);
    EXPECT_FALSE(rig.list.GetSaveButton()->isEnabled());
    EXPECT_NEAR(rig.list.GetSaveButton()->getAlpha(), 0.3f, 0.01f);
    rig.click(rig.centreOf(*rig.list.GetSaveButton()));
    rig.settle();
    EXPECT_TRUE(rig.listener.reports.empty());
    rig.doubleClick(rig.centreOfEntry(50));
    rig.settle();
    ASSERT_EQ(rig.listener.reports.size(), 1u);
    EXPECT_EQ(rig.listener.reports[0].value, 50);
}

TEST(CabListContentTest, ChangeToChoosesOnAClickAndShowsThePushpinWhichAuditionFollows)
{
    for (auto operation : { eCabListChangeTo, eCabListChangeToAudition })
    {
        SCOPED_TRACE((int) operation);
        Rig rig;
        rig.show(operation);
        EXPECT_TRUE(rig.list.GetPushpin()->isVisible());
        EXPECT_FALSE(rig.list.GetSaveButton()->isVisible());
        EXPECT_FALSE(rig.list.GetCancelButton()->isVisible());
        EXPECT_EQ(rig.list.IsAuditionOn(), operation == eCabListChangeToAudition);
        EXPECT_EQ(rig.list.GetPushpin()->GetButtonState(), operation == eCabListChangeToAudition);

        rig.clock.advance(501);
        rig.click(rig.centreOfEntry(9));
        rig.settle();
        ASSERT_EQ(rig.listener.reports.size(), 1u);
        EXPECT_EQ(rig.listener.reports[0].code, eCabListChosen);
        EXPECT_EQ(rig.listener.reports[0].value, 9);

        // The pushpin switches the audition.
        rig.click(rig.centreOf(*rig.list.GetPushpin()));
        rig.settle();
        EXPECT_EQ(rig.list.IsAuditionOn(), operation != eCabListChangeToAudition);

        // Hidden, the audition and the pushpin are off again.
        rig.list.HidePickerList();
        EXPECT_FALSE(rig.list.IsAuditionOn());
        EXPECT_FALSE(rig.list.GetPushpin()->GetButtonState());
    }

    // Change-to opened with the Command key held auditions.
    Rig rig;
    {
        ScopedModifiers command(juce::ModifierKeys::commandModifier);
        rig.show(eCabListChangeTo);
    }
    EXPECT_TRUE(rig.list.IsAuditionOn());
}

TEST(CabListContentTest, SearchFindsNumberTextsInAnyCaseAndSwitchesABankToAll)
{
    // The numbers U001 to U100: "u0" is in U001 to U099, "u00" only in U001 to U009.
    const struct
    {
        const char* text;
        std::vector<int> found;
    } cases[] = { { "u0", range(0, 98) }, { "U0", range(0, 98) }, { "u00", range(0, 8) }, { "U1", range(99, 99) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Rig rig;
        rig.show();
        rig.click(rig.centreOf(*rig.list.GetSelectorButton(CabListContent::eSelectorScratchpad)));
        rig.settle();
        EXPECT_EQ(rig.shown(), range(100, 103));

        // F3 opens the search field; the typed text is searched on Return, in all entries.
        EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::F3Key)));
        EXPECT_TRUE(rig.list.GetSearchField()->isBeingEdited());
        EXPECT_FALSE(rig.list.GetSearchClearButton()->isVisible());
        rig.type(c.text);
        rig.key(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(rig.list.GetCurrentSelector(), CabListContent::eSelectorAll);
        EXPECT_EQ(rig.shown(), c.found);
        EXPECT_TRUE(rig.list.GetSearchClearButton()->isVisible());

        // The clear button shows everything again.
        rig.click(rig.centreOf(*rig.list.GetSearchClearButton()));
        rig.settle();
        EXPECT_EQ(rig.shown(), range(0, 103));
    }

    // Names match without regard to case.
    Rig rig;
    rig.show();
    rig.list.ExecuteSearch("cap EDGE");
    EXPECT_EQ(rig.shown(), std::vector<int> { 6 });
    rig.list.ExecuteSearch("scratch");
    EXPECT_EQ(rig.shown(), range(100, 103));
}

TEST(CabListContentTest, BanksFollowTheirSizesOrBlocksOf128WithoutThem)
{
    const struct
    {
        const char* what;
        std::vector<uint16_t> banks;
        std::vector<int> user, scratchpad;
    } cases[] = {
        { "device banks", { 100, 4 }, range(0, 99), range(100, 103) },
        { "one scratchpad", { 100, 1 }, range(0, 99), { 100 } },
        { "no sizes: 128 each", {}, range(0, 127), range(128, 199) },
        { "a bank past the sizes is empty", { 200 }, range(0, 199), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.show(eCabListSaveTo, 196, 0, c.banks);
        rig.list.DisplayBank(CabListContent::eSelectorUser);
        EXPECT_EQ(rig.shown(), c.user);
        rig.list.DisplayBank(CabListContent::eSelectorScratchpad);
        EXPECT_EQ(rig.shown(), c.scratchpad);
        rig.list.DisplayBank(CabListContent::eSelectorAll);
        EXPECT_EQ(rig.shown().size(), 200u);
    }
}

TEST(CabListContentTest, TheDefaultEntryIsClampedAndMarked)
{
    const struct
    {
        uint16_t selected;
        uint32_t marked;
    } cases[] = { { 0, 0 }, { 57, 57 }, { 103, 103 }, { 104, 0 }, { 9000, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selected);
        Rig rig;
        rig.show(eCabListSaveTo, 100, c.selected);
        EXPECT_EQ(rig.grid().GetDefaultSelectionValue(), c.marked);
    }

    // More names than numbers: empty number texts; italic flags past their end are off.
    Rig rig;
    rig.list.DisplayPickerList(&rig.listener, { "A  " }, { "first", "second" }, 0, { true }, eCabListSaveTo, false, {});
    juce::String number, name;
    rig.cellOf(1)->GetCellText(number, name);
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(name, "second");
    EXPECT_TRUE(rig.list.IsTitleShown()) << "no bank buttons: the title is drawn";
}

TEST(CabListContentTest, CommandArrowsCycleTheBanksAndOtherKeysPassOrCancel)
{
    Rig rig;
    rig.show();
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    const struct
    {
        int key;
        CabListContent::SELECTOR_BTN after;
    } steps[] = {
        { juce::KeyPress::leftKey, CabListContent::eSelectorScratchpad }, // All -> Scratchpad
        { juce::KeyPress::rightKey, CabListContent::eSelectorAll },       // Scratchpad -> All
        { juce::KeyPress::rightKey, CabListContent::eSelectorUser },
        { juce::KeyPress::rightKey, CabListContent::eSelectorScratchpad },
        { juce::KeyPress::leftKey, CabListContent::eSelectorUser },
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE(rig.key(juce::KeyPress(s.key, command, 0)));
        EXPECT_EQ(rig.list.GetCurrentSelector(), s.after);
        EXPECT_EQ(rig.list.GetSelectorButton(s.after)->GetToggleState(), ZELPaintedButton::eToggleOn);
    }
    // Without Command the arrows move in the list.
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(rig.list.GetCurrentSelector(), CabListContent::eSelectorUser);

    // Escape cancels.
    EXPECT_TRUE(rig.key(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_EQ(rig.listener.reports.size(), 1u);
    EXPECT_EQ(rig.listener.reports[0].code, eCabListCancelled);
    EXPECT_EQ(rig.listener.reports[0].value, 0);
    EXPECT_TRUE(rig.list.isVisible()) << "the owner hides it";

    // Without bank buttons Command+arrows stay on All.
    Rig bare;
    bare.list.DisplayPickerList(&bare.listener, { "1" }, { "one" }, 0, {}, eCabListSaveTo, true, {});
    EXPECT_EQ(bare.list.GetSelectorButton(CabListContent::eSelectorAll), nullptr);
    EXPECT_TRUE(bare.key(juce::KeyPress(juce::KeyPress::rightKey, command, 0)));
    EXPECT_EQ(bare.list.GetCurrentSelector(), CabListContent::eSelectorAll);
}

TEST(CabListContentTest, PressesOutsideTheDialogAreaAndTheCloseAndCancelButtonsCancel)
{
    Rig rig;
    rig.show();
    const auto dialog = rig.list.GetDialogArea();
    EXPECT_EQ(dialog, juce::Rectangle<int>(133, 20, 760, 608));

    // Inside the dialog but on no control: nothing.
    rig.press({ dialog.getX() + 4, dialog.getBottom() - 4 });
    rig.settle();
    EXPECT_TRUE(rig.listener.reports.empty());

    for (auto where : { juce::Point<int>(40, 300), juce::Point<int>(dialog.getRight() + 2, 30) })
    {
        rig.press(where);
        rig.settle();
    }
    rig.click(rig.centreOf(*rig.list.GetCloseButton()));
    rig.settle();
    rig.click(rig.centreOf(*rig.list.GetCancelButton()));
    rig.settle();
    ASSERT_EQ(rig.listener.reports.size(), 4u);
    for (const auto& r : rig.listener.reports)
        EXPECT_EQ(r.code, eCabListCancelled);

    // Hidden, it resets: no listener, labels back to the defaults; a second hide does nothing.
    rig.list.HidePickerList();
    EXPECT_FALSE(rig.list.isVisible());
    rig.list.HidePickerList();
    rig.list.DisplayPickerList(nullptr, { "1" }, { "one" }, 0, {}, eCabListSaveTo, true, {});
    EXPECT_EQ(rig.list.GetSelectorButton(CabListContent::eSelectorScratchpad)->GetLabelText(), "Scratchpad");
}
