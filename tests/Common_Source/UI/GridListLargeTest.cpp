// The grid list with 100,000 entries (a big IR folder in the browser): cell components exist
// only for the entries in view and a few beyond, while selection, keys, renames, drags and
// tooltips reach every entry as in a short list.

#include "GridListTestSupport.h"

using namespace gridlist_test;

namespace
{
constexpr int kEntries = 100000;
constexpr int kRowHeight = 20;
constexpr int kViewRows = 10; // a 200 px view

// The most cell components a view of one column may hold: its rows and the few beyond on
// each side, plus the cells still in use (a handful).
constexpr int kMostComponents = kViewRows + 2 * 8 + 8;

struct LargeList : GridListTest
{
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(list);
        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
        list.SetCellSize(280, kRowHeight);
        list.EnableMultipleSelection(true);
        list.EnableDragAndDrop(true, "Large", false);
        list.DisplayItems(items.pointers);
        spy = spyOn(list);
        settle();
    }
    void TearDown() override
    {
        spy.reset();
        GridListTest::TearDown();
    }

    // Scrolls the entry into view as the arrow keys do, and lets the list tidy up.
    void show(int index)
    {
        list.ScrollCellIntoView(index);
        settle();
    }
    void click(int index, juce::ModifierKeys keys = {})
    {
        show(index);
        driver.click(centreOf(window, list.GetCell(index)), keys);
        settle();
    }
    int selectedCount() const { return list.GetSelectedCellCount(); }

    ListWindow window;
    ZelScrollableListCtrl list { 10, 10, 300, kViewRows * kRowHeight };
    ItemSet items { kEntries };
    std::unique_ptr<ChangeSpy> spy;
    PeerDriver driver { window };
};

TEST_F(LargeList, MakesCellsOnlyForTheEntriesInViewAsTheViewMoves)
{
    EXPECT_EQ(list.GetNumCells(), kEntries);
    EXPECT_EQ(list.GetRows(), kEntries);
    EXPECT_EQ(list.GetViewport()->getViewedComponent()->getHeight(), kEntries * kRowHeight);
    EXPECT_LE(list.GetNumCellComponents(), kMostComponents);

    // Wherever the view goes, what it shows is cells with their entries' texts.
    for (const int index : { 5000, 99999, 123, 50000 })
    {
        SCOPED_TRACE(index);
        show(index);
        const auto view = list.GetViewport()->getViewArea();
        for (int shown = view.getY() / kRowHeight; shown < juce::jmin(kEntries, view.getBottom() / kRowHeight); ++shown)
        {
            auto* cell = list.GetCell(shown);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->isVisible());
            EXPECT_EQ(cell->getBounds(), juce::Rectangle<int>(0, kRowHeight * shown + 1, 280, kRowHeight));
            juce::String number, name;
            cell->GetCellText(number, name);
            EXPECT_EQ(name, "Item " + juce::String(shown));
        }
        EXPECT_LE(list.GetNumCellComponents(), kMostComponents) << "the cells that left the view have gone";
    }

    // Painting the window paints what the view shows (here near entry 50,000).
    const auto image = paintComponent(window);
    const auto view = list.GetViewport()->getViewArea();
    EXPECT_GE(view.getY(), 49000 * kRowHeight);
    EXPECT_TRUE(image.isValid());
}

TEST_F(LargeList, EveryEntryAnswersForItselfWhetherOrNotItHasACell)
{
    // A far entry: its cell is made when asked for, with the item's texts, value and tooltip.
    auto* far = list.GetCell(87654);
    ASSERT_NE(far, nullptr);
    juce::String number, name;
    far->GetCellText(number, name);
    EXPECT_EQ(number, "87654");
    EXPECT_EQ(name, "Item 87654");
    EXPECT_EQ(far->GetValue(), 87654u);
    EXPECT_EQ(far->getTooltip(), "/irs/Item 87654.wav");
    EXPECT_EQ(list.GetCellTooltip(99999), "/irs/Item 99999.wav");
    EXPECT_EQ(list.GetCellTooltip(kEntries), juce::String());
    EXPECT_EQ(list.GetCellIndex(far), 87654);
    EXPECT_EQ(list.GetCell(kEntries), nullptr);

    // A default selection far away is marked and scrolled to.
    list.ChangeDefaultSelection(76543);
    EXPECT_TRUE(list.GetCell(76543)->IsDefaultSelection());
    EXPECT_TRUE(list.GetViewport()->getViewArea().contains(list.GetCell(76543)->getBounds()));
}

TEST_F(LargeList, SelectionOutlivesTheCellsThatShowedIt)
{
    click(7);
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 }));
    show(90000);
    EXPECT_EQ(list.GetFirstSelectedCell(), list.GetCell(7)) << "the entry is still selected, its cell made again";
    show(7);
    EXPECT_TRUE(list.GetCell(7)->IsSelected());

    // A Shift range over 60,000 entries selects every one of them without a cell for each.
    spy->clear();
    click(60007, kShift);
    EXPECT_EQ(selectedCount(), 60001);
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 })) << "the range's codes arrive as one";
    EXPECT_LE(list.GetNumCellComponents(), kMostComponents);
    juce::Array<int> selected;
    list.GetSelectedIndices(selected);
    ASSERT_EQ(selected.size(), 60001);
    EXPECT_EQ(selected.getFirst(), 7);
    EXPECT_EQ(selected.getLast(), 60007);

    // Command+A takes every entry; a plain click one entry again.
    EXPECT_TRUE(driver.key(juce::KeyPress('a', kCommand, 0)));
    EXPECT_EQ(selectedCount(), kEntries);
    click(99999);
    EXPECT_EQ(selectedCount(), 1);
    EXPECT_TRUE(list.GetCell(99999)->IsSelected());
}

TEST_F(LargeList, ArrowKeysWalkIntoEntriesThatHadNoCell)
{
    click(9); // the last row in view
    spy->clear();
    for (int step = 0; step < 25; ++step)
        EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::downKey)));
    settle();
    EXPECT_EQ(list.GetFirstSelectedCell(), list.GetCell(34));
    EXPECT_EQ(selectedCount(), 1);
    const auto view = list.GetViewport()->getViewArea();
    EXPECT_TRUE(view.contains(list.GetCell(34)->getBounds())) << view.toString();
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 }));
    EXPECT_LE(list.GetNumCellComponents(), kMostComponents);

    // Up from entry 0 wraps to the last entry of the only column: 99,999, far below.
    click(0);
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::upKey)));
    settle();
    EXPECT_TRUE(list.GetCell(kEntries - 1)->IsSelected());
    // The view stops at the content's end; the last cell stands one pixel below its grid line.
    const auto end = list.GetViewport()->getViewArea();
    EXPECT_EQ(end.getBottom(), kEntries * kRowHeight);
    EXPECT_TRUE(end.intersects(list.GetCell(kEntries - 1)->getBounds()));
    spy->clear();
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ(spy->codes(), (std::vector<int> { 2 }));
}

TEST_F(LargeList, ARenameGoesOnWhileItsCellIsScrolledAwayAndBack)
{
    list.EnableInplaceEditing(true);
    click(3);
    auto* cell = list.GetCell(3);
    ASSERT_TRUE(cell->EditInPlace());
    juce::Component::SafePointer<ScrollableListCell> renamed(cell);
    show(70000);
    ASSERT_NE(renamed.getComponent(), nullptr) << "a cell being renamed stays";
    EXPECT_TRUE(renamed->IsEditing());

    show(3);
    ASSERT_EQ(list.GetCell(3), renamed.getComponent());
    int renamedCode = 0;
    Owner owner(list, [&](int code) {
        if (code == eListRenamed)
            renamedCode = code;
    });
    auto* editor = renamed->GetRenameLabel()->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Renamed far", juce::sendNotification);
    renamed->GetRenameLabel()->hideEditor(false);
    settle();
    EXPECT_EQ(renamedCode, eListRenamed);
    show(80000);
    show(3);
    juce::String number, name;
    list.GetCell(3)->GetCellText(number, name);
    EXPECT_EQ(name, "Renamed far") << "the new name belongs to the entry";
}

TEST_F(LargeList, ADragCarriesEverySelectedEntryAndItsSourceCellStays)
{
    click(2);
    show(99990);
    click(99995, kCommand);
    ASSERT_EQ(selectedCount(), 2);

    // Dragged from the visible cell; the drag's source is the first selected entry's cell,
    // far out of view, and it stays while the drag runs, whatever the view shows.
    const auto start = centreOf(window, list.GetCell(99995));
    driver.advance(1000);
    driver.press(start);
    settle();
    driver.dragTo(start + juce::Point<int>(0, 3));
    driver.dragTo(start + juce::Point<int>(0, 30));
    ASSERT_TRUE(window.isDragAndDropActive());
    EXPECT_EQ(list.GetDraggedIndices(), (juce::Array<int> { 2, 99995 }));
    juce::Component::SafePointer<ScrollableListCell> source(list.GetCell(2));
    list.ScrollCellIntoView(50000);
    settle();
    EXPECT_NE(source.getComponent(), nullptr) << "the drag's source cell stays while the drag runs";
    driver.release(start + juce::Point<int>(0, 30));
    settle();

    // A rebuild makes the record stale, as in a short list.
    list.DisplayItems(items.pointers);
    EXPECT_TRUE(list.GetDraggedIndices().isEmpty());
}
// A file listing shown with DisplayFiles is the list that items of the same names, values and
// paths give, entry for entry; its entries keep each path as their folder's shared string and
// the name, and a cell that takes a new name keeps its file's path as its tooltip.
TEST_F(GridListTest, AFileListingShowsAsTheItemsOfItsNamesValuesAndPaths)
{
    constexpr int kFiles = 2000;
    std::vector<SLC_FILE_ITEM> files;
    std::vector<SLC_ITEM> items(kFiles);
    juce::Array<SLC_ITEM*> pointers;
    std::vector<juce::String> folders;
    for (int i = 0; i < 20; ++i)
        folders.push_back("/irs/Pack " + juce::String(i) + "/");
    for (int i = 0; i < kFiles; ++i)
    {
        const auto name = "OH 412 V30 " + juce::String(i * 7 % 1000) + (i % 3 == 0 ? " SM57 cap edge.wav" : ".syx");
        files.push_back({ name, folders[(size_t) (i / 100)], static_cast<uint32_t>(kFiles - i) });
        auto& item = items[(size_t) i];
        item.name = name;
        item.value = static_cast<uint32_t>(kFiles - i);
        item.tooltip = folders[(size_t) (i / 100)] + name;
        pointers.add(&item);
    }

    ListWindow window;
    ZelScrollableListCtrl fromFiles { 10, 10, 300, 200 }, fromItems { 10, 10, 300, 200 };
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    for (auto* list : { &fromFiles, &fromItems })
    {
        window.addAndMakeVisible(*list);
        list->SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedRows, 21);
        list->SetNameFont(&font, &font, &font, &font, 14.0f, 0xFF000000u);
        list->EnableMultipleSelection(true);
        list->EnableDragAndDrop(true, "Files", false);
    }
    fromFiles.DisplayFiles(files);
    fromItems.DisplayItems(pointers);
    settle();

    ASSERT_EQ(fromFiles.GetNumCells(), fromItems.GetNumCells());
    EXPECT_EQ(fromFiles.GetColumns(), fromItems.GetColumns());
    EXPECT_EQ(fromFiles.GetCellWidth(), fromItems.GetCellWidth()) << "the widest name measured alike";
    for (const int index : { 0, 1, 20, 21, 777, kFiles - 1, fromFiles.GetNumCells() - 1 })
    {
        SCOPED_TRACE(index);
        auto* a = fromFiles.GetCell(index);
        auto* b = fromItems.GetCell(index);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        juce::String numberA, nameA, numberB, nameB;
        a->GetCellText(numberA, nameA);
        b->GetCellText(numberB, nameB);
        EXPECT_EQ(numberA, numberB);
        EXPECT_EQ(nameA, nameB);
        EXPECT_EQ(a->GetValue(), b->GetValue());
        EXPECT_EQ(a->getTooltip(), b->getTooltip());
        EXPECT_EQ(fromFiles.GetCellTooltip(index), fromItems.GetCellTooltip(index));
        EXPECT_EQ(a->HasText(), b->HasText());
        EXPECT_EQ(a->IsNameItalic(), b->IsNameItalic());
        EXPECT_EQ(a->CanInPlaceEdit(), b->CanInPlaceEdit());
        EXPECT_EQ(a->getComponentID(), b->getComponentID());
    }
    EXPECT_EQ(fromFiles.GetCellTooltip(0), "/irs/Pack 0/" + files[0].name);

    // A new name for the cell (in place or from its owner) leaves its file's path as it was.
    auto* cell = fromFiles.GetCell(5);
    cell->SetCellText({}, "Renamed.wav");
    EXPECT_EQ(cell->getTooltip(), "/irs/Pack 0/" + files[5].name);
    EXPECT_EQ(fromFiles.GetCellTooltip(5), "/irs/Pack 0/" + files[5].name);
    cell->setTooltip("Own tip");
    EXPECT_EQ(fromFiles.GetCellTooltip(5), "Own tip");
    EXPECT_EQ(fromFiles.GetCellTooltip(6), "/irs/Pack 0/" + files[6].name);
}
} // namespace
