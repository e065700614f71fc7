// Grid list cells: mouse codes, the looks, and renaming in place.

#include "GridListTestSupport.h"
#include "GuiSnapshot.h"

using namespace gridlist_test;

namespace
{
constexpr uint32_t kHover = 0xFFD6DCE2, kSelected = 0xFFB9D9FA, kHighlight = 0xFF9CC8F5;
constexpr uint32_t kOwnBackground = 0xFF40A040, kInk = 0xFF111418;

// One list of six items in one column in a window, with the look's colours.
struct CellFixture : GridListTest
{
    // Each test starts from one column of 200×20 cells. The list spy is attached only after
    // DisplayItems, so codes sent while the cells are built are never recorded.
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(list);
        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
        list.SetCellSize(200, 20);
        list.SetColours(kHover, kSelected, kHighlight);
        // DisplayItems creates the cells that cell(index) returns. Any cell spy must therefore be
        // made after this call, and again after every later rebuild.
        list.DisplayItems(items.pointers);
        listSpy = spyOn(list);
    }
    void TearDown() override
    {
        // Both spies are dropped before the base teardown, the cell spy first, so no spy outlives
        // the cell or list it listens to.
        cellSpy.reset();
        listSpy.reset();
        GridListTest::TearDown();
    }
    // GetCell is dereferenced without a null check, so the index must be one of the displayed
    // cells.
    ScrollableListCell& cell(int index) { return *list.GetCell(index); }
    // Replaces any earlier cell spy, so only one cell is watched at a time.
    void watchCell(int index) { cellSpy = spyOn(cell(index)); }

    ListWindow window;
    ZelScrollableListCtrl list { 10, 10, 300, 200 };
    ItemSet items { 5 };
    std::unique_ptr<ChangeSpy> listSpy, cellSpy;
    PeerDriver driver { window };
};

TEST_F(CellFixture, ADoubleClickSendsPressReleaseChosenThenNothing)
{
    watchCell(1);
    const auto point = centreOf(window, &cell(1));
    std::vector<int> perEvent;
    // Time is moved on once before the first press. The two press and release pairs then follow
    // with no advance between them, which is what lets the second press count as the double-click.
    driver.advance(1000);
    for (int i = 0; i < 2; ++i)
    {
        driver.press(point);
        settle();
        // Each slot keeps the last code the cell sent for that single event, or 0 if it sent none,
        // and the spy is cleared after every event. The expected {1, 2, 3, 0} reads as press,
        // release, chosen on the second press, then nothing on the second release.
        perEvent.push_back(cellSpy->count() > 0 ? cellSpy->last() : 0);
        cellSpy->clear();
        driver.release(point);
        settle();
        perEvent.push_back(cellSpy->count() > 0 ? cellSpy->last() : 0);
        cellSpy->clear();
    }
    EXPECT_EQ(perEvent, (std::vector<int> { 1, 2, 3, 0 }));
    // The list passes on only two codes for the whole double-click: 1 for the first click and 2
    // for the choice.
    EXPECT_EQ(listSpy->codes(), (std::vector<int> { 1, 2 })) << "clicked, then chosen";
}

TEST_F(CellFixture, ARightClickSendsPopupPressAndReleaseOnly)
{
    watchCell(2);
    const auto point = centreOf(window, &cell(2));
    // The third argument marks a right-button press. It is the one event here that selects the
    // cell alone.
    driver.press(point, {}, true);
    settle();
    EXPECT_EQ(cellSpy->codes(), (std::vector<int> { 6 }));
    EXPECT_EQ(listSpy->codes(), (std::vector<int> { 11 })) << "the cell is selected alone";
    driver.release(point);
    settle();
    EXPECT_EQ(cellSpy->codes(), (std::vector<int> { 6, 7 }));
    // The list answers 11 to the right press and 10 to the release, while the cell sends 6 and
    // then 7.
    EXPECT_EQ(listSpy->codes(), (std::vector<int> { 11, 10 }));
    EXPECT_EQ(selectedIndices(list), (std::set<int> { 2 }));

    listSpy->clear();
    driver.click(point, {}, true);
    settle();
    // A second right click on a cell that is already selected sends only 10, with no new selection
    // code.
    EXPECT_EQ(listSpy->codes(), (std::vector<int> { 10 })) << "a selected cell stays as it is";
}

TEST_F(CellFixture, ReturnOnAFocusedCellChoosesIt)
{
    watchCell(3);
    // Focus is put straight on the cell so that Return reaches the cell's own key handling rather
    // than the list's.
    cell(3).grabKeyboardFocus();
    ASSERT_TRUE(cell(3).hasKeyboardFocus(false));
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ(cellSpy->codes(), (std::vector<int> { 3 }));
    EXPECT_EQ(listSpy->codes(), (std::vector<int> { 2 }));
    // Keys the cell does not use are reported as unused (false), so they can travel on to the list
    // and further.
    EXPECT_FALSE(driver.key(juce::KeyPress('q', 0, 'q'))) << "other keys go on to the list and beyond";
}

TEST_F(CellFixture, TheIconHitFlagFollowsTheIconStripWhetherOrNotTheIconIsDrawn)
{
    juce::Image icon(juce::Image::ARGB, 8, 8, true);
    list.SetIcon(icon);
    // The 20-px spacer is the icon strip. The cases at x = 3 and 19 fall inside it; x = 20 and 150
    // fall outside, so the strip covers x from 0 to 19.
    list.SetColumnWidthSpacer(20);
    list.DisplayItems(items.pointers); // the icon is not drawn: no item asks for it
    watchCell(0);

    struct HitCase
    {
        int x;
        bool hit;
    } const hits[] = { { 3, true }, { 19, true }, { 20, false }, { 150, false } };
    for (const auto& h : hits)
    {
        driver.click(at(window, &cell(0), { h.x, 10 }));
        settle();
        // The flag is first set to the opposite of the expected value. The check therefore passes
        // only if GetChangeCode really writes the flag.
        bool iconHit = !h.hit;
        EXPECT_EQ(cell(0).GetChangeCode(&iconHit), eCellMouseUp);
        EXPECT_EQ(iconHit, h.hit) << "x " << h.x;
    }

    // The spy watches cell 0, which the DisplayItems call below deletes and rebuilds, so the spy
    // is dropped first.
    cellSpy.reset(); // before its cell goes
    // An empty image clears the icon. With it gone, even x = 3 must not count as an icon hit.
    list.SetIcon({});
    list.DisplayItems(items.pointers);
    watchCell(0);
    driver.click(at(window, &cell(0), { 3, 10 }));
    settle();
    bool iconHit = true;
    cell(0).GetChangeCode(&iconHit);
    EXPECT_FALSE(iconHit) << "no icon image, no icon hit";
}

TEST_F(CellFixture, FillersAndDisabledCellsSendNothing)
{
    list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 2);
    // Five items in two columns make three rows of two, which is six slots; slot 5 has no text.
    list.DisplayItems(items.pointers); // 3 rows, 2 columns: cell 5 is a filler
    ASSERT_FALSE(cell(5).HasText());
    watchCell(5);
    driver.doubleClick(centreOf(window, &cell(5)));
    driver.click(centreOf(window, &cell(5)), {}, true);
    // A filler is given a double-click and a right click. It must send no code, and the list must
    // select nothing.
    settle();
    EXPECT_EQ(cellSpy->count(), 0u);
    EXPECT_EQ(listSpy->count(), 0u);
    EXPECT_TRUE(selectedIndices(list).empty());

    watchCell(1);
    // A disabled cell that has text must also stay silent when clicked.
    cell(1).setEnabled(false);
    driver.click(centreOf(window, &cell(1)));
    settle();
    EXPECT_EQ(cellSpy->count(), 0u);
}

//==============================================================================
// The colour of a cell at a point away from its texts.
juce::Colour probe(ScrollableListCell& cell, juce::Point<int> at = { 190, 3 })
{
    // The default point (190, 3) lies near the right end and top of a 200-px cell, clear of the
    // number and name text. The sample therefore shows only the background.
    return paintComponent(cell).getPixelAt(at.x, at.y);
}

struct LookCase
{
    const char* what;
    bool text, selected, mouseOver, dragOver, ownBackground;
    uint32_t expected;
};

TEST_F(GridListTest, TheBackgroundShowsTheCellsState)
{
    // The cases set the order of the background fills. Plain is transparent. Hover and drag-over
    // paint the same colour. Selected plus hover or drag paints the highlight. Hover wins over a
    // cell's own background. A filler ignores hover but still shows selection.
    const LookCase cases[] = {
        { "plain", true, false, false, false, false, 0x00000000 },
        { "hover", true, false, true, false, false, kHover },
        { "drag over", true, false, false, true, false, kHover },
        { "selected", true, true, false, false, false, kSelected },
        { "selected under the mouse", true, true, true, false, false, kHighlight },
        { "selected under a drag", true, true, false, true, false, kHighlight },
        { "own background", true, false, false, false, true, kOwnBackground },
        { "own background under the mouse", true, false, true, false, true, kHover },
        { "filler under the mouse", false, false, true, false, true, 0x00000000 },
        { "selected filler", false, true, false, false, false, kSelected },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A stand-alone cell outside any list, so only its own flags and colours decide the fill.
        ScrollableListCell cell(0, 0);
        cell.setBounds(0, 0, 200, 20);
        cell.SetColours(kHover, kSelected, kHighlight);
        if (c.text)
            cell.SetCellText("U005", "V30 57");
        if (c.ownBackground)
            cell.SetBackgroundColor(kOwnBackground);
        cell.SetSelection(c.selected);
        cell.SetMouseOver(c.mouseOver);
        cell.SetDragOver(c.dragOver);
        EXPECT_EQ(probe(cell).getARGB(), c.expected);
    }
}

TEST_F(CellFixture, TheMouseOverTheCellHighlightsIt)
{
    // Only moving the mouse, with no press, sets mouse-over. Once the mouse moves to cell 3, cell
    // 2 goes back to transparent.
    driver.move(centreOf(window, &cell(2)));
    EXPECT_TRUE(cell(2).IsMouseOver());
    EXPECT_EQ(probe(cell(2)).getARGB(), kHover);
    driver.move(centreOf(window, &cell(3)));
    EXPECT_FALSE(cell(2).IsMouseOver());
    EXPECT_EQ(probe(cell(2)).getARGB(), 0u);
}

TEST_F(GridListTest, DefaultUnderlineNumberBoxAndIconAreDrawnWhereTheyBelong)
{
    const juce::Font numberFont(12.0f), nameFont(13.0f), bold(13.0f, juce::Font::bold);
    juce::Image icon(juce::Image::ARGB, 8, 8, true);
    icon.clear(icon.getBounds(), juce::Colours::red);

    // Each cell is 240×20 with a 20-px icon strip, a 12-pt number font and 13-pt plain and bold
    // name fonts. It differs only in the default mark, the number box and whether the icon is
    // drawn.
    auto makeCell = [&](bool isDefault, bool numberBox, bool drawIcon) {
        auto cell = std::make_unique<ScrollableListCell>(0, 0);
        cell->setBounds(0, 0, 240, 20);
        cell->SetIcon(icon, 20);
        cell->DrawIcon(drawIcon);
        cell->SetNumberFont(&numberFont, 12.0f, 0xFF4E5864);
        cell->SetNameFont(&nameFont, &bold, nullptr, nullptr, 13.0f, kInk);
        cell->SetCellText("U005", "V30 57");
        cell->SetNumberBackgroundColor(numberBox, 0xFF2060C0);
        cell->SetDefaultSelection(isDefault);
        return cell;
    };
    const int numberWidth = numberFont.getStringWidth("U005");
    // The name starts after the strip and the number's width. For example, a number 30 px wide
    // puts nameX at 50.
    const int nameX = 20 + numberWidth;

    {
        auto plain = paintComponent(*makeCell(false, false, false));
        auto marked = paintComponent(*makeCell(true, false, false));
        // The underline lies at h - 2 under the name, from its start to the bold name's width.
        const int inName = nameX + 3, pastName = nameX + bold.getStringWidth("V30 57") + 4;
        // Row 18 is h − 2, where the default underline is drawn. It is sampled 3 px into the name.
        EXPECT_EQ(plain.getPixelAt(inName, 18).getAlpha(), 0);
        EXPECT_GT(marked.getPixelAt(inName, 18).getAlpha(), 60);
        // The underline ends at the bold name's width: 4 px past it and 3 px left of the name, row
        // 18 is clear.
        EXPECT_EQ(marked.getPixelAt(pastName, 18).getAlpha(), 0);
        EXPECT_EQ(marked.getPixelAt(nameX - 3, 18).getAlpha(), 0) << "not under the number";
    }
    {
        auto boxed = paintComponent(*makeCell(false, true, false));
        // The box: (strip - 1, 1, number width - 2, h - 2), corners of 4.
        EXPECT_EQ(boxed.getPixelAt(20 + numberWidth / 2, 2).getARGB(), 0xFF2060C0u);
        EXPECT_EQ(boxed.getPixelAt(20 + numberWidth / 2, 0).getAlpha(), 0) << "above the box";
        EXPECT_EQ(boxed.getPixelAt(nameX + 2, 2).getAlpha(), 0) << "not behind the name";
    }
    {
        auto withIcon = paintComponent(*makeCell(false, false, true));
        auto without = paintComponent(*makeCell(false, false, false));
        // Centred in the 20-px strip: x = 10 - 4, y = 10 - 4.
        EXPECT_EQ(withIcon.getPixelAt(6, 6).getARGB(), 0xFFFF0000u);
        EXPECT_EQ(withIcon.getPixelAt(13, 13).getARGB(), 0xFFFF0000u);
        EXPECT_EQ(withIcon.getPixelAt(5, 10).getAlpha(), 0);
        EXPECT_EQ(without.getPixelAt(9, 9).getAlpha(), 0);
    }
}

//==============================================================================
// A list whose owner has read code 9 by the time the list's rename handling returns.
class ProbedList : public ZelScrollableListCtrl
{
public:
    using ZelScrollableListCtrl::ZelScrollableListCtrl;
    // Runs after the base class has handled the rename. It lets a test see which codes the owner
    // had received by the time that handling returned.
    std::function<void()> afterRenameHandled;

protected:
    void HandleCellRenamed(ScrollableListCell* cell) override
    {
        ZelScrollableListCtrl::HandleCellRenamed(cell);
        if (afterRenameHandled)
            afterRenameHandled();
    }
};

struct RenameFixture : GridListTest
{
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(list);
        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
        list.SetCellSize(200, 20);
        // In-place editing is turned on for the list before the cells are built. The test for cell
        // 1 then switches it off on that one cell.
        list.EnableInplaceEditing(true);
        list.DisplayItems(items.pointers);
        spy = spyOn(list);
    }
    void TearDown() override
    {
        spy.reset();
        GridListTest::TearDown();
    }
    // Returns null when the cell has no rename label or the label has no open editor.
    juce::TextEditor* editor(int index)
    {
        auto* label = list.GetCell(index)->GetRenameLabel();
        return label != nullptr ? label->getCurrentTextEditor() : nullptr;
    }
    juce::String name(int index)
    {
        juce::String number, text;
        list.GetCell(index)->GetCellText(number, text);
        return text;
    }
    // Each character is sent as its own key press through the peer, so it reaches whichever editor
    // holds the keyboard focus.
    void type(const juce::String& text)
    {
        for (auto c : text)
            driver.key(juce::KeyPress(static_cast<int>(c), 0, c));
    }

    ListWindow window;
    ProbedList list { 10, 10, 300, 200 };
    ItemSet items { 4 };
    std::unique_ptr<ChangeSpy> spy;
    PeerDriver driver { window };
};

TEST_F(RenameFixture, EditInPlaceOpensOnlyWhenAllowedAndNotAlreadyOpen)
{
    list.GetCell(1)->EnableInPlaceEditing(false);
    EXPECT_FALSE(list.GetCell(1)->EditInPlace());
    EXPECT_EQ(editor(1), nullptr);

    ASSERT_TRUE(list.GetCell(2)->EditInPlace());
    ASSERT_NE(editor(2), nullptr);
    EXPECT_EQ(editor(2)->getText(), "Item 2");
    EXPECT_TRUE(editor(2)->hasKeyboardFocus(false));
    EXPECT_TRUE(list.GetCell(2)->GetRenameLabel()->isVisible());
    auto* openEditor = editor(2);
    // A second EditInPlace call while the editor is open returns false and keeps the same editor.
    EXPECT_FALSE(list.GetCell(2)->EditInPlace()) << "an edit is already open";
    EXPECT_EQ(editor(2), openEditor);
}

TEST_F(RenameFixture, ReturnTakesTheNewNameAndTheOwnerHearsCode9BeforeTheListReturns)
{
    std::vector<int> seenWhenHandled;
    // The codes are copied at the moment the base handler returns. Expecting {9} there proves the
    // owner was told synchronously, not through a later message.
    list.afterRenameHandled = [&] { seenWhenHandled = spy->codes(); };
    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    type("Cab 7");
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    settle();
    EXPECT_TRUE(list.hasKeyboardFocus(false)) << "the focus goes back to the list";
    EXPECT_FALSE(list.GetCell(1)->GetRenameLabel()->isVisible());

    EXPECT_EQ(name(1), "Cab 7");
    EXPECT_EQ(seenWhenHandled, (std::vector<int> { 9 }));
    EXPECT_EQ(spy->codes(), (std::vector<int> { 9 }));
}

TEST_F(RenameFixture, AnUnchangedOrCancelledEditSendsNothing)
{
    // Return with the text unchanged closes the edit without sending any code.
    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ(spy->count(), 0u);

    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    type("Other");
    // Escape throws the typed text away: the name stays "Item 1" and the editor is gone.
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::escapeKey)));
    settle();
    EXPECT_EQ(spy->count(), 0u);
    EXPECT_EQ(name(1), "Item 1");
    EXPECT_EQ(editor(1), nullptr);
}

TEST_F(RenameFixture, TypingStopsAtTheCellsInputLimits)
{
    // Cell 0 uses its item's own limits: "abcdxabcab" gives "abcab" because d and x are refused
    // and typing stops at 5 characters. Cell 1's limits set no bound.
    items[0].renameLimits = { true, true, 5, "abc" };
    items[1].renameLimits = { true, true, 0, {} };
    // The list-wide limit of 3 applies to cell 2, whose item sets no limits, so "four" becomes
    // "fou".
    list.SetInplaceEditRestrictions(3, {});
    list.DisplayItems(items.pointers);

    struct LimitCase
    {
        int cell;
        const char* typed;
        const char* result;
    } const cases[] = {
        { 0, "abcdxabcab", "abcab" }, // the item's limits: 5 of a, b and c
        { 1, "no limit at all", "no limit at all" },
        { 2, "four", "fou" }, // the list's limit
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(list.GetCell(c.cell)->EditInPlace());
        type(c.typed);
        driver.key(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
        EXPECT_EQ(name(c.cell), c.result);
    }
}

TEST_F(RenameFixture, AnOwnerThatRebuildsFromItsRenameHandlerIsSafe)
{
    ItemSet others(3, "Other ");
    juce::Component::SafePointer<ScrollableListCell> renamed = list.GetCell(1);
    bool aliveInHandler = false;
    // The owner rebuilds the list with three other items from inside its handler for the rename
    // code. That deletes the cells while the renamed cell's callback is still running.
    Owner owner(list, [&](int code) {
        if (code != eListRenamed)
            return;
        list.DisplayItems(others.pointers);
        aliveInHandler = renamed != nullptr;
    });
    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    type("New");
    driver.key(juce::KeyPress(juce::KeyPress::returnKey));
    settle();

    EXPECT_TRUE(aliveInHandler) << "the old cell outlives its own callback";
    // The SafePointer shows the old cell still alive inside the handler and cleared only after
    // settle.
    EXPECT_EQ(renamed, nullptr) << "and is deleted once it has returned";
    EXPECT_EQ(name(0), "Other 0");
    EXPECT_EQ(list.GetNumCells(), 3);
}

TEST_F(RenameFixture, ARebuildOrADeletedCellEndsAnOpenEditWithoutACode)
{
    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    type("Half typed");
    juce::Component::SafePointer<ScrollableListCell> old = list.GetCell(1);
    // Rebuilding while an edit is open ends the edit at once: focus goes back to the list, no code
    // is sent, and the new cell shows the original name.
    list.DisplayItems(items.pointers);
    EXPECT_TRUE(list.hasKeyboardFocus(false));
    settle();
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(spy->count(), 0u);
    EXPECT_EQ(name(1), "Item 1");

    // A cell on its own, deleted with its editor open.
    auto cell = std::make_unique<ScrollableListCell>(0, 0);
    cell->setBounds(0, 300, 200, 20);
    window.addAndMakeVisible(*cell);
    cell->EnableInPlaceEditing(true);
    cell->SetCellText({}, "Alone");
    ASSERT_TRUE(cell->EditInPlace());
    type("zz");
    // The cell is destroyed while its editor is open. Afterwards no modal component may be left.
    cell.reset();
    settle();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F(RenameFixture, WhileEditingTheCellDrawsNothingUnderItsEditor)
{
    list.GetCell(1)->SetSelection(true);
    // With no colours set, the list's default selected fill is used, and this check records that
    // value.
    EXPECT_EQ(probe(*list.GetCell(1)).getARGB(), 0xFF00008Bu) << "the list's default selected colour, dark blue";
    ASSERT_TRUE(list.GetCell(1)->EditInPlace());
    auto image = paintComponent(*list.GetCell(1));
    // Once the editor is open, the selected fill is no longer painted under it at (190, 10).
    EXPECT_NE(image.getPixelAt(190, 10).getARGB(), 0xFF00008Bu);
}
} // namespace
