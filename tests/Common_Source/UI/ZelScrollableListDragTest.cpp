// Grid list drag and drop: cells dragged within and between lists through the window's peer,
// and files dropped on cells and on the list.

#include "GridListTestSupport.h"
#include "GuiSnapshot.h"
#include "MessagePump.h"

using namespace gridlist_test;

namespace
{
// With this height the drop tests' y values fall one per third. Rows 0–7 are the upper third, so y
// = 2 lands there. Rows 8–15 are the middle, which takes y = 12. Rows 16–23 are the lower third,
// which takes y = 21.
constexpr int kCellHeight = 24; // thirds of 8 px
const juce::String kDragName = "Grid Test";

// Gives one column of 200 px cells, multiple selection, and drag and drop under a drag name. Lists
// only take cells dragged under the same name. The final false leaves the window as drag
// container, which is why the tests query window.isDragAndDropActive().
void configure(ZelScrollableListCtrl& list, const juce::String& dragName = kDragName)
{
    list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
    list.SetCellSize(200, kCellHeight);
    list.EnableMultipleSelection(true);
    list.EnableDragAndDrop(true, dragName, false);
}

// Two lists of seven items side by side in one window, which is their drag container.
struct TwoLists : GridListTest
{
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(a);
        window.addAndMakeVisible(b);
        configure(a);
        configure(b);
        rebuild();
    }
    // The spies go before the base tear-down, so none outlives the lists it watches.
    void TearDown() override
    {
        spyA.reset();
        spyB.reset();
        GridListTest::TearDown();
    }
    // Fresh cells for each drag: the framework keeps a finished drag's image for a moment and
    // starts no second drag from the same source meanwhile.
    void rebuild()
    {
        // The spies are dropped before the redisplay and reattached after settle(). This keeps the
        // codes from rebuilding the cells out of what the tests read.
        spyA.reset();
        spyB.reset();
        a.DisplayItems(itemsA.pointers);
        b.DisplayItems(itemsB.pointers);
        settle();
        spyA = spyOn(a);
        spyB = spyOn(b);
    }

    // Presses the cell, lets the list take the press (and forgets its codes), then moves to
    // the point in the target cell with the keys held; the button stays down.
    void startDrag(ZelScrollableListCtrl& from, int index, ZelScrollableListCtrl& to, int target,
                   juce::Point<int> inTarget, juce::ModifierKeys keys = {})
    {
        // This is the centre of the source cell in window coordinates, which is where the driver
        // presses.
        const auto start = centreOf(window, from.GetCell(index));
        driver.advance(1000);
        driver.press(start);
        settle();
        // Pressing selects and may report codes. Clearing both spies here leaves only the drag and
        // drop codes.
        spyA->clear();
        spyB->clear();
        // A 3 px step starts the drag while the mouse is still over the source cell.
        driver.dragTo(start + juce::Point<int>(0, 3), keys);
        driver.dragTo(at(window, to.GetCell(target), inTarget), keys);
        // A second move, 1 px right inside the target, gives the target a move after it was
        // entered. finishDrag releases at this same point, so the drop lands where the marks were
        // made.
        driver.dragTo(at(window, to.GetCell(target), inTarget + juce::Point<int>(1, 0)), keys);
    }
    void finishDrag(ZelScrollableListCtrl& to, int target, juce::Point<int> inTarget, juce::ModifierKeys keys = {})
    {
        driver.release(at(window, to.GetCell(target), inTarget + juce::Point<int>(1, 0)), keys);
        settle();
    }
    void dragCells(ZelScrollableListCtrl& from, int index, ZelScrollableListCtrl& to, int target,
                   juce::Point<int> inTarget = { 100, 12 }, juce::ModifierKeys keys = {})
    {
        startDrag(from, index, to, target, inTarget, keys);
        finishDrag(to, target, inTarget, keys);
    }

    // 700 px is wide enough for list a at x 10 and list b at x 360, each 300 px wide.
    ListWindow window { 700, 260 };
    ZelScrollableListCtrl a { 10, 10, 300, 200 }, b { 360, 10, 300, 200 };
    // Seven items each, with labels starting "A " and "B ".
    ItemSet itemsA { 7, "A " }, itemsB { 7, "B " };
    std::unique_ptr<ChangeSpy> spyA, spyB;
    // Sends mouse presses, moves and releases through the window's peer.
    PeerDriver driver { window };
};

// One drop case: a trace label, the keys held through the drag and drop, and the change code list
// a must report.
struct ActionCase
{
    const char* what;
    juce::ModifierKeys keys;
    int code;
};

// Command and Shift held together report the same code as no key at all.
TEST_F(TwoLists, TheKeysHeldAtTheDropPickTheActionAndItsCode)
{
    const ActionCase cases[] = {
        { "no key: action 3", {}, 5 },
        { "Command: action 1", kCommand, 4 },
        { "Shift: action 2", kShift, 3 },
        { "Command and Shift: action 3", kCommand | kShift, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs fresh cells, as rebuild() explains.
        rebuild();
        selectOnly(a, { 1 });
        dragCells(a, 1, a, 4, { 100, 12 }, c.keys);
        EXPECT_EQ(spyA->codes(), (std::vector<int> { c.code }));
        EXPECT_TRUE(a.IsInternalDrop());
        EXPECT_EQ(a.GetDraggedIndices(), juce::Array<int> { 1 });
        EXPECT_EQ(a.GetDropIndex(), 4);
        EXPECT_TRUE(dragOverIndices(a).empty()) << "every mark is cleared after the drop";
    }
}

// A held key's action wins when the cell permits it, and Command with Shift counts as no key.
// Otherwise the fallback order is plain, then Command, then Shift, and eCellDragNone when nothing
// is permitted. For example, with only Shift permitted and Command held, the action is Shift.
TEST_F(GridListTest, TheActionFallsBackToWhatTheCellPermits)
{
    struct PermitCase
    {
        bool plain, shift, command;
        juce::ModifierKeys keys;
        LIST_CELL_DRAG_ACTION action;
    } const cases[] = {
        { true, true, true, {}, eCellDragPlain },
        { true, true, true, kCommand, eCellDragCommand },
        { true, true, true, kShift, eCellDragShift },
        { true, true, true, kCommand | kShift, eCellDragPlain },
        { false, true, true, {}, eCellDragCommand },
        { false, true, false, {}, eCellDragShift },
        { true, true, false, kCommand, eCellDragPlain },
        { false, true, false, kCommand, eCellDragShift },
        { false, false, true, kShift, eCellDragCommand },
        { true, false, false, kShift, eCellDragPlain },
        { false, false, false, {}, eCellDragNone },
    };
    ScrollableListCell cell(0, 0);
    for (const auto& c : cases)
    {
        cell.SetDragAndDropActions(c.plain, c.shift, c.command);
        // The keys stay held only for this iteration. GetMouseDragAction is asked with no mouse
        // event.
        const ScopedModifiers held(c.keys);
        EXPECT_EQ(cell.GetMouseDragAction(), c.action)
            << c.plain << c.shift << c.command << " keys " << c.keys.getRawFlags();
    }
}

TEST_F(TwoLists, ACommandDropLandsBeforeOrAfterByThirdsWhereTheCellAllowsIt)
{
    // Only item 4 allows insertion, so cell 5 is the case that does not.
    itemsA[4].allowDropInsertion = true;
    struct ThirdCase
    {
        const char* what;
        int target, y;
        juce::ModifierKeys keys;
        LIST_CELL_DRAG_INSERT insertion;
    } const cases[] = {
        { "upper third", 4, 2, kCommand, eCellInsertBefore },
        { "middle third", 4, 12, kCommand, eCellInsertOnto },
        { "lower third", 4, 21, kCommand, eCellInsertAfter },
        { "without Command", 4, 2, {}, eCellInsertOnto },
        { "a cell that does not allow it", 5, 2, kCommand, eCellInsertOnto },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rebuild();
        selectOnly(a, { 1 });
        startDrag(a, 1, a, c.target, { 100, c.y }, c.keys);
        // The cell shows its insertion while the drag is still over it, before any release.
        EXPECT_EQ(a.GetCell(c.target)->GetDropInsertion(), c.insertion);
        if (c.insertion == eCellInsertBefore)
        {
            // The insertion line at y = 1, black, across the cell.
            auto image = paintComponent(*a.GetCell(c.target));
            // Row 1 must be darker than the cell's middle row by more than 0.2 brightness.
            EXPECT_LT(image.getPixelAt(100, 1).getBrightness(), image.getPixelAt(100, 12).getBrightness() - 0.2f);
        }
        finishDrag(a, c.target, { 100, c.y }, c.keys);
        // On release the list takes over the insertion the cell showed.
        EXPECT_EQ(a.GetDropInsertion(), c.insertion);
    }
}

// The seven items have indices 0–6. A run of three from cell 4 covers 4, 5 and 6. From cell 5 it
// would need index 7, so only cell 5 is marked, and the drop still names all three dragged
// indices.
TEST_F(TwoLists, ThreeDraggedCellsMarkARunOnlyWhereItFits)
{
    selectOnly(a, { 0, 1, 2 });
    startDrag(a, 0, a, 4, { 100, 12 });
    EXPECT_EQ(dragOverIndices(a), (std::set<int> { 4, 5, 6 }));
    driver.dragTo(centreOf(window, a.GetCell(5)));
    driver.dragTo(centreOf(window, a.GetCell(5)) + juce::Point<int>(1, 0));
    EXPECT_EQ(dragOverIndices(a), (std::set<int> { 5 })) << "the run would end past the list";
    finishDrag(a, 5, { 100, 12 });
    EXPECT_EQ(a.GetDraggedIndices(), (juce::Array<int> { 0, 1, 2 }));
}

// The drag starts on cell 2, yet b names cell 1 as the source, the first of the selection.
TEST_F(TwoLists, DropsFromAnotherListAreExternalAndDropsWithinAreInternal)
{
    selectOnly(a, { 1, 2 });
    auto* source = a.GetCell(1);
    dragCells(a, 2, b, 3);
    EXPECT_EQ(spyB->codes(), (std::vector<int> { 5 }));
    EXPECT_TRUE(spyA->codes().empty()) << "the source list reports no drop";
    EXPECT_FALSE(b.IsInternalDrop());
    EXPECT_TRUE(b.GetDraggedIndices().isEmpty());
    EXPECT_EQ(b.GetExternalDragSource(), source) << "the first selected cell is the drag's source";
    EXPECT_EQ(b.GetDropIndex(), 3);
    EXPECT_EQ(a.GetDraggedIndices(), (juce::Array<int> { 1, 2 }));
    EXPECT_EQ(juce::String(source->getTooltip()), "/irs/A 1.wav") << "what an IR slot reads of a dropped entry";

    // The second half needs fresh cells, because the first drag came from list a.
    rebuild();
    selectOnly(a, { 1, 2 });
    dragCells(a, 1, a, 5);
    EXPECT_EQ(spyA->codes(), (std::vector<int> { 5 }));
    EXPECT_TRUE(a.IsInternalDrop());
    EXPECT_EQ(a.GetDraggedIndices(), (juce::Array<int> { 1, 2 }));
    EXPECT_EQ(a.GetExternalDragSource(), nullptr);
    EXPECT_EQ(a.GetDropIndex(), 5);
}

// The window's drag runs, but list b, under another name, marks no cell and reports nothing.
TEST_F(TwoLists, ListsWithAnotherDragNameOrDragAndDropOffTakeNoCells)
{
    b.EnableDragAndDrop(true, "Something else", false);
    selectOnly(a, { 1 });
    startDrag(a, 1, b, 3, { 100, 12 });
    EXPECT_FALSE(b.GetCell(3)->IsDragOver());
    EXPECT_TRUE(window.isDragAndDropActive());
    finishDrag(b, 3, { 100, 12 });
    EXPECT_TRUE(spyB->codes().empty());

    // Off: no drag starts at all.
    rebuild();
    a.EnableDragAndDrop(false, kDragName, false);
    selectOnly(a, { 2 });
    // The first drag's image leaves by a message of its own, later on a busy machine.
    ASSERT_TRUE(pumpMessagesUntil([this] { return window.getNumCurrentDrags() == 0; }));
    startDrag(a, 2, a, 5, { 100, 12 });
    EXPECT_EQ(window.getNumCurrentDrags(), 0);
    EXPECT_FALSE(a.GetCell(5)->IsDragOver());
    finishDrag(a, 5, { 100, 12 });
    EXPECT_TRUE(spyA->codes().empty());
}

// The drag leaves cell 2 and comes back over it. Cell 2 is not marked and the release there drops
// nothing, so the drop index stays -1.
TEST_F(TwoLists, ACellNeverTakesItsOwnDrag)
{
    selectOnly(a, { 2 });
    startDrag(a, 2, a, 4, { 100, 12 });
    driver.dragTo(centreOf(window, a.GetCell(2)));
    driver.dragTo(centreOf(window, a.GetCell(2)) + juce::Point<int>(1, 0));
    EXPECT_FALSE(a.GetCell(2)->IsDragOver());
    finishDrag(a, 2, { 100, 12 });
    EXPECT_TRUE(spyA->codes().empty());
    EXPECT_EQ(a.GetDropIndex(), -1);
}

TEST_F(TwoLists, AnOwnContainerKeepsTheDragInsideTheList)
{
    // The true third argument makes list a its own drag container, so the window sees no drag.
    a.EnableDragAndDrop(true, kDragName, true);
    selectOnly(a, { 1 });
    startDrag(a, 1, a, 3, { 100, 12 });
    EXPECT_TRUE(a.isDragAndDropActive());
    EXPECT_FALSE(window.isDragAndDropActive());
    finishDrag(a, 3, { 100, 12 });
    EXPECT_EQ(spyA->codes(), (std::vector<int> { 5 }));
}

TEST_F(TwoLists, TheDropRecordChecksItselfAgainstTheCellsAsTheyAreNow)
{
    // A third list of one item, placed below a and made a drag source for list b.
    auto source = std::make_unique<ZelScrollableListCtrl>(10, 220, 300, 30);
    window.addAndMakeVisible(*source);
    configure(*source);
    ItemSet items(1, "C ");
    source->DisplayItems(items.pointers);
    selectOnly(*source, { 0 });
    dragCells(*source, 0, b, 2);
    ASSERT_EQ(spyB->codes(), (std::vector<int> { 5 }));
    ASSERT_NE(b.GetExternalDragSource(), nullptr);

    // Once the source list is destroyed, b's stored source reads as null rather than pointing at
    // it.
    source.reset();
    EXPECT_EQ(b.GetExternalDragSource(), nullptr) << "the source list has gone";

    selectOnly(a, { 1, 2 });
    dragCells(a, 1, a, 5);
    ASSERT_EQ(a.GetDropIndex(), 5);
    // Redisplaying the items rebuilds the cells, which drops the recorded drop index and dragged
    // indices.
    a.DisplayItems(itemsA.pointers);
    EXPECT_EQ(a.GetDropIndex(), -1) << "a rebuild made the drop index stale";
    EXPECT_TRUE(a.GetDraggedIndices().isEmpty());
}

//==============================================================================
// One list of five items in two columns (cell 5 a filler) with room below the cells.
struct FileDrops : GridListTest
{
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(list);
        // Two 120 px columns show five items on three rows. Index 5 is a filler.
        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 2);
        list.SetCellSize(120, kCellHeight);
        list.EnableDragAndDrop(true, kDragName, false);
        // Item 4 refuses files.
        items[4].acceptFiles = false;
        list.DisplayItems(items.pointers);
        spy = spyOn(list);
    }
    void TearDown() override
    {
        spy.reset();
        GridListTest::TearDown();
    }
    // Drags the files over the point of the window and drops them, as the desktop does.
    void dropAt(juce::Point<int> position, const juce::StringArray& files)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.position = position;
        auto* peer = window.getPeer();
        // A move comes before the drop, as from the desktop, so the point's target is entered
        // before it receives the files.
        peer->handleDragMove(info);
        peer->handleDragDrop(info);
        settle();
    }
    juce::Point<int> onCell(int index) { return centreOf(window, list.GetCell(index)); }

    ListWindow window;
    ZelScrollableListCtrl list { 10, 10, 300, 200 };
    ItemSet items { 5 };
    std::unique_ptr<ChangeSpy> spy;
};

TEST_F(FileDrops, FilesOnACellOrWhereNoCellTakesThem)
{
    const juce::StringArray files { "/tmp/one.wav", "../relative/two.syx" };
    struct DropCase
    {
        const char* what;
        std::function<juce::Point<int>()> where;
        int code, dropIndex;
    } const cases[] = {
        { "a cell", [&] { return onCell(3); }, 6, 3 },
        { "a filler", [&] { return onCell(5); }, 7, -1 },
        { "a cell that refuses files", [&] { return onCell(4); }, 7, -1 },
        { "below the cells", [&] { return at(window, list.GetCell(2), { 10, 60 }); }, 7, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        spy->clear();
        dropAt(c.where(), files);
        EXPECT_EQ(spy->codes(), (std::vector<int> { c.code }));
        EXPECT_EQ(list.GetDropIndex(), c.dropIndex);
        EXPECT_EQ(list.GetExternalDragSource(), nullptr);
        // A cell that takes the files (code 6) holds them. Otherwise the list holds them.
        const auto& received = c.code == 6 ? list.GetCell(c.dropIndex)->GetDroppedFiles() : list.GetDroppedFiles();
        EXPECT_EQ(received, files) << "handed on as they came";
        EXPECT_TRUE(dragOverIndices(list).empty());
    }
}

// With drag and drop off, the cell still keeps dropped files and sets eCellFilesDropped. The list
// reports no code and keeps no files, even when filesDropped is called on it directly.
TEST_F(FileDrops, WithDragAndDropOffACellKeepsTheFilesButTheListSaysNothing)
{
    list.EnableDragAndDrop(false, kDragName, false);
    dropAt(onCell(1), { "/tmp/a.wav" });
    EXPECT_EQ(list.GetCell(1)->GetDroppedFiles(), juce::StringArray { "/tmp/a.wav" });
    EXPECT_EQ(list.GetCell(1)->GetChangeCode(nullptr), eCellFilesDropped);
    dropAt(at(window, list.GetCell(2), { 10, 60 }), { "/tmp/b.wav" });
    EXPECT_TRUE(spy->codes().empty());
    EXPECT_TRUE(list.GetDroppedFiles().isEmpty());

    list.filesDropped({ "/tmp/c.wav" }, 5, 100);
    settle();
    EXPECT_TRUE(spy->codes().empty());
}

TEST_F(FileDrops, SeveralFilesOverACellMarkARunThatFits)
{
    juce::ComponentPeer::DragInfo info;
    info.files = { "/a.wav", "/b.wav", "/c.wav" };
    info.position = onCell(0);
    auto* peer = window.getPeer();
    // The first move enters cell 0, and the run is checked after a second move at the same point.
    peer->handleDragMove(info);
    peer->handleDragMove(info);
    EXPECT_EQ(dragOverIndices(list), (std::set<int> { 0, 1, 2 }));
    info.position = onCell(3);
    peer->handleDragMove(info);
    // The run from cell 3 covers 3, 4 and 5, including the filler and the cell that refuses files.
    EXPECT_EQ(dragOverIndices(list), (std::set<int> { 3, 4, 5 }));
    // Leaving clears every mark.
    peer->handleDragExit(info);
    EXPECT_TRUE(dragOverIndices(list).empty());
}

TEST_F(FileDrops, TheListTakesOnlyNonEmptyFileDragsWhileEnabled)
{
    EXPECT_TRUE(list.isInterestedInFileDrag({ "/x.wav" }));
    // An empty file list is refused by the list and by a cell, and a disabled list refuses files
    // for itself and its cells.
    EXPECT_FALSE(list.isInterestedInFileDrag({}));
    EXPECT_FALSE(list.GetCell(0)->isInterestedInFileDrag({}));
    list.setEnabled(false);
    EXPECT_FALSE(list.isInterestedInFileDrag({ "/x.wav" }));
    EXPECT_FALSE(list.GetCell(0)->isInterestedInFileDrag({ "/x.wav" }));
}
} // namespace
