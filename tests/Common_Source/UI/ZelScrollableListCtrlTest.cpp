// The grid list: layout, content, selection by mouse and keys, painting only what shows.

#include "GridListTestSupport.h"
#include "GuiSnapshot.h"

#include <thread>

using namespace gridlist_test;

namespace
{
using Layout = ZelScrollableListCtrl::LAYOUT_MODE;

// Each case gives the list's inputs first: layout mode, count, view height, scroll-bar thickness,
// cell size, font heights and item count. Then come the expected rows, columns and the cell height
// actually used.
struct LayoutCase
{
    const char* what;
    Layout mode;
    int count;
    int viewHeight, scrollBar;
    int cellWidth, cellHeight;
    float numberHeight, nameHeight;
    int items;
    int rows, columns, usedCellHeight;
};

// Traced from the first case: 100 − 15 leaves 85 px, which fits 4 rows of 20, so 10 items need 3
// columns. In the font case, 14.6 rounds to 15, which exceeds the 10 px cell and so becomes the
// height. When all heights are 0, cells are 1 px high, giving 85 rows, and 10 items fit in one
// column.
const LayoutCase kLayoutCases[] = {
    { "rows fill a 100 px view above a 15 px bar", Layout::eLayoutFillHeight, 0, 100, 15, 50, 20, 12, 12, 10, 4, 3, 20 },
    { "three fixed columns take 7 items", Layout::eLayoutFixedColumns, 3, 100, 15, 50, 20, 12, 12, 7, 3, 3, 20 },
    { "two fixed rows take 5 items", Layout::eLayoutFixedRows, 2, 100, 15, 50, 20, 12, 12, 5, 2, 3, 20 },
    { "a count of 0 is held at 1", Layout::eLayoutFixedColumns, 0, 100, 15, 50, 20, 12, 12, 3, 3, 1, 20 },
    { "all heights 0 give cells 1 px high", Layout::eLayoutFillHeight, 0, 100, 15, 50, 0, 0, 0, 10, 85, 1, 1 },
    { "the larger font height, rounded, raises a smaller cell", Layout::eLayoutFixedColumns, 1, 100, 15, 50, 10, 14.6f, 12, 2, 2, 1, 15 },
    { "a view lower than its bar still has one row", Layout::eLayoutFillHeight, 0, 10, 15, 50, 20, 12, 12, 3, 1, 3, 20 },
    { "no items give no cells", Layout::eLayoutFillHeight, 0, 100, 15, 50, 20, 12, 12, 0, 4, 0, 20 },
};

class GridListLayoutTest : public GridListTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(GridListLayoutTest, FillsTheGridColumnByColumnWithFillersAfterTheItems)
{
    const auto& c = GetParam();
    ZelScrollableListCtrl list(0, 0, 300, c.viewHeight);
    list.GetViewport()->setScrollBarThickness(c.scrollBar);
    list.SetLayoutMode(c.mode, c.count);
    list.SetCellSize(c.cellWidth, c.cellHeight);
    list.SetNumberFont(nullptr, c.numberHeight, 0xFF000000);
    list.SetNameFont(nullptr, nullptr, nullptr, nullptr, c.nameHeight, 0xFF000000);
    ItemSet items(c.items);
    list.DisplayItems(items.pointers);

    EXPECT_EQ(list.GetRows(), c.rows);
    EXPECT_EQ(list.GetColumns(), c.columns);
    EXPECT_EQ(list.GetCellHeight(), c.usedCellHeight);
    ASSERT_EQ(list.GetNumCells(), c.rows * c.columns);
    EXPECT_EQ(list.GetViewport()->getViewedComponent()->getBounds(),
              juce::Rectangle<int>(0, 0, c.cellWidth * c.columns, c.usedCellHeight * c.rows));

    // Every cell, fillers included, is checked; the grid holds rows × columns cells, not just the
    // items.
    for (int i = 0; i < list.GetNumCells(); ++i)
    {
        SCOPED_TRACE(i);
        const auto* cell = list.GetCell(i);
        int row = -1, column = -1;
        cell->GetCellLocation(row, column);
        // The cells are numbered down each column: with 4 rows, cell 5 is at row 1 of column 1.
        EXPECT_EQ(i, column * c.rows + row);
        // Each cell is placed one pixel below the top of its row.
        EXPECT_EQ(cell->getBounds(), juce::Rectangle<int>(c.cellWidth * column, c.usedCellHeight * row + 1,
                                                          c.cellWidth, c.usedCellHeight));
        juce::String number, name;
        cell->GetCellText(number, name);
        if (i < c.items)
        {
            EXPECT_EQ(name, "Item " + juce::String(i));
            EXPECT_EQ(cell->GetValue(), static_cast<uint32_t>(i));
        }
        else
        {
            EXPECT_FALSE(cell->HasText());
            // Fillers after the items carry 0xFFFFFFFF, unlike a null item's cell, whose value is
            // 0.
            EXPECT_EQ(cell->GetValue(), 0xFFFFFFFFu);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridListLayoutTest, ::testing::ValuesIn(kLayoutCases), caseName);

TEST_F(GridListTest, LayoutModeCountBelowOneIsStoredAsOne)
{
    ZelScrollableListCtrl list(0, 0, 100, 100);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 0);
    EXPECT_EQ(list.GetLayoutMode(), Layout::eLayoutFixedColumns);
    // A count below one is stored as one, for rows as well as for columns.
    EXPECT_EQ(list.GetLayoutCount(), 1);
    list.SetLayoutMode(Layout::eLayoutFixedRows, -4);
    EXPECT_EQ(list.GetLayoutCount(), 1);
}

TEST_F(GridListTest, TheWidestItemSetsTheCellWidthAndTheSpacerIsAdded)
{
    const juce::Font numberFont(11.0f), nameFont(13.0f);
    ZelScrollableListCtrl list(0, 0, 300, 200);
    list.SetNumberFont(&numberFont, 11.0f, 0xFF4E5864);
    list.SetNameFont(&nameFont, nullptr, nullptr, nullptr, 13.0f, 0xFF111418);
    list.SetColumnWidthSpacer(20);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    ItemSet items(2);
    items[0].number = "1";
    items[0].name = "Short";
    items[1].number = "22";
    items[1].name = "A much longer name";

    // A requested width of 10 is narrower than the widest item, so the measured width is used. It
    // is the number's width plus the width of the name with a "W" appended, plus the 20 px spacer.
    list.SetCellSize(10, 20);
    list.DisplayItems(items.pointers);
    // The widest item: its number, then its name with one "W" after it.
    EXPECT_EQ(list.GetCellWidth(), numberFont.getStringWidth("22") + nameFont.getStringWidth("A much longer nameW") + 20);

    list.SetCellSize(500, 20);
    list.DisplayItems(items.pointers);
    // With the wider request, the cell is 500 + 20 px.
    EXPECT_EQ(list.GetCellWidth(), 520) << "the requested width when it is wider";

    // Without fonts the texts measure 0.
    ZelScrollableListCtrl plain(0, 0, 300, 200);
    plain.SetCellSize(10, 20);
    plain.DisplayItems(items.pointers);
    // This list has no spacer set, so its width is the requested 10.
    EXPECT_EQ(plain.GetCellWidth(), 10);
}

// Each text is measured as the font measures it: kerning pairs, the font's extra kerning and
// horizontal scale, and characters outside ASCII (which the font itself measures) all count,
// in the system's fonts and in the skin's own glyph fonts.
TEST_F(GridListTest, TheCellWidthIsTheFontsOwnMeasureOfTheWidestItem)
{
    const auto& skin = controlSkin();
    ASSERT_TRUE(skin.isSkinLoaded());
    const juce::Font plain(13.0f);
    const auto skinFont = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f);
    // The skin font's typeface must be a CustomTypeface, so that the loop covers both the system
    // fonts and the skin's glyph fonts.
    ASSERT_NE(dynamic_cast<juce::CustomTypeface*>(skinFont.getTypefacePtr().get()), nullptr);
    const juce::Font fonts[] = { plain,
                                 plain.withExtraKerningFactor(0.07f),
                                 plain.withHorizontalScale(0.85f),
                                 plain.boldened(),
                                 juce::Font(9.5f).italicised(),
                                 skinFont,
                                 skinFont.withExtraKerningFactor(0.07f),
                                 skinFont.withHorizontalScale(0.85f),
                                 SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 11.5f, juce::Font::bold) };
    // The names include an empty one, punctuation, a tab, non-ASCII characters and a run of narrow
    // letters.
    const char* const names[] = { "AVATAR To Ty LT W. f.", "V30 12345 SM57 cap edge 1in.wav", "",
                                  "~!@#$%^&*()_+{}|:<>?`-=[]\\;',./\"", "Tab\there", "\xc3\x85ngstr\xc3\xb6m AV",
                                  "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii" };
    for (size_t f = 0; f < std::size(fonts); ++f)
        for (const char* name : names)
        {
            const auto text = juce::String::fromUTF8(name);
            SCOPED_TRACE(juce::String((int) f) + ": " + text);
            ZelScrollableListCtrl list(0, 0, 300, 200);
            list.SetNumberFont(&fonts[f], fonts[f].getHeight(), 0xFF4E5864);
            list.SetNameFont(&fonts[f], nullptr, nullptr, nullptr, fonts[f].getHeight(), 0xFF111418);
            list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
            ItemSet items(1);
            items[0].number = "17 AV";
            items[0].name = text;
            list.DisplayItems(items.pointers);
            // This list has no spacer set, so the width is exactly the font's measure of the
            // number plus that of the name with "W" appended.
            EXPECT_EQ(list.GetCellWidth(), fonts[f].getStringWidth("17 AV") + fonts[f].getStringWidth(text + "W"));
        }
}

// The list's measure of names for another thread (a folder scan's worker) gives each name the
// width the list itself would give it, the font's own, measured on that thread; a name with a
// character outside printable ASCII is left to the list. A font of the system (which measures
// every text itself) gives no such measure, nor does a list without a name font, and a new name
// font gives a new one.
TEST_F(GridListTest, NamesMeasuredOnAnotherThreadTakeTheFontsOwnWidths)
{
    const auto& skin = controlSkin();
    ASSERT_TRUE(skin.isSkinLoaded());
    const auto skinFont = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f);
    const juce::Font fonts[] = { skinFont, skinFont.withExtraKerningFactor(0.07f), skinFont.withHorizontalScale(0.85f),
                                 SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 11.5f, juce::Font::bold),
                                 juce::Font(13.0f), juce::Font(9.5f).italicised() };
    struct NAME
    {
        const char* utf8;
        bool printableAscii;
    };
    const NAME names[] = { { "AVATAR To Ty LT W. f.", true },
                           { "V30 12345 SM57 cap edge 1in.wav", true },
                           { "", true },
                           { "~!@#$%^&*()_+{}|:<>?`-=[]\\;',./\"", true },
                           { "Tab\there", false },
                           { "\xc3\x85ngstr\xc3\xb6m AV", false } };
    for (size_t f = 0; f < std::size(fonts); ++f)
    {
        ZelScrollableListCtrl list(0, 0, 300, 200);
        list.SetNameFont(&fonts[f], nullptr, nullptr, nullptr, fonts[f].getHeight(), 0xFF111418);
        // The measure comes back as a shared object; it is null for a font of the system.
        const auto measure = list.GetNameWidths();
        if (dynamic_cast<juce::CustomTypeface*>(fonts[f].getTypefacePtr().get()) == nullptr)
        {
            EXPECT_EQ(measure, nullptr) << f << ": a font of the system measures every text itself";
            continue;
        }
        ASSERT_NE(measure, nullptr);
        EXPECT_EQ(list.GetNameWidths(), measure) << "kept while the font stays";

        std::vector<int> widths;
        // The measure is used only on the worker thread, and the widths are read after join.
        std::thread worker([&] {
            for (const auto& name : names)
                widths.push_back(measure->width(juce::String::fromUTF8(name.utf8), 'W'));
        });
        worker.join();
        for (size_t n = 0; n < std::size(names); ++n)
        {
            const auto text = juce::String::fromUTF8(names[n].utf8);
            SCOPED_TRACE(juce::String((int) f) + ": " + text);
            // A printable ASCII name gets the font's width of the name with "W" appended; any
            // other name gets -1, leaving it to the list.
            EXPECT_EQ(widths[n], names[n].printableAscii ? fonts[f].getStringWidth(text + "W") : -1);
        }

        // Even a font that measures the same would yield a different measure object, as long as
        // the name font is set anew.
        list.SetNameFont(&fonts[(f + 1) % std::size(fonts)], nullptr, nullptr, nullptr, 12.0f, 0xFF111418);
        EXPECT_NE(list.GetNameWidths(), measure) << "a new font, a new measure";
    }

    ZelScrollableListCtrl none(0, 0, 300, 200);
    EXPECT_EQ(none.GetNameWidths(), nullptr);
}

// A file listing brings its names' widths only when they come from the list's measure for its
// font as it is now; otherwise the list measures the names itself.
TEST_F(GridListTest, AFileListingsNameWidthsCountOnlyFromTheListsCurrentMeasure)
{
    const auto& skin = controlSkin();
    ASSERT_TRUE(skin.isSkinLoaded());
    const auto font = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f);
    ZelScrollableListCtrl list(0, 0, 300, 200);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    list.SetColumnWidthSpacer(20);
    list.SetCellSize(10, 20);
    list.SetNameFont(&font, nullptr, nullptr, nullptr, 13.0f, 0xFF111418);
    std::vector<SLC_FILE_ITEM> files { { "Short.wav", "/irs/", 0 }, { "A much longer name.wav", "/irs/", 1 } };
    // This is the list's own result: the longest name with "W" appended, plus the 20 px spacer.
    const int own = font.getStringWidth("A much longer name.wavW") + 20;

    const auto measure = list.GetNameWidths();
    ASSERT_NE(measure, nullptr);
    for (auto& file : files)
        file.nameWidth = measure->width(file.name, 'W');
    // The widths come from the list's current measure, so they are used, and the result matches
    // the list's own.
    list.DisplayFiles(files, measure.get());
    EXPECT_EQ(list.GetCellWidth(), own);

    // Widths the list would not give show that they are taken as they come...
    files[0].nameWidth = 400;
    list.DisplayFiles(files, measure.get());
    // The width of 400 is taken unchecked, giving 400 + 20.
    EXPECT_EQ(list.GetCellWidth(), 420);
    // ...and only from its current measure.
    list.DisplayFiles(files, nullptr);
    EXPECT_EQ(list.GetCellWidth(), own) << "no measure given";
    // Setting the same font again replaces the measure, so the old one no longer counts, and the
    // names are measured by the list.
    list.SetNameFont(&font, nullptr, nullptr, nullptr, 13.0f, 0xFF111418);
    list.DisplayFiles(files, measure.get());
    EXPECT_EQ(list.GetCellWidth(), own) << "the name font set again since";
}

TEST_F(GridListTest, ItemsReachTheirCellsAndANullItemLeavesItsCellAsMade)
{
    ZelScrollableListCtrl list(0, 0, 300, 200);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    list.EnableInplaceEditing(true);
    ItemSet items(3);
    items[0].italic = true;
    // Item 0 brings its own rename settings, which turn renaming off for its cell although the
    // list allows it.
    items[0].renameLimits = { true, false, 4, "abc" };
    // Null entries still take cells: 3 items plus the appended null make 4.
    items.pointers.set(1, nullptr);
    items.pointers.add(nullptr); // past the end of what the owner meant, but still an entry

    list.DisplayItems(items.pointers);
    ASSERT_EQ(list.GetNumCells(), 4);
    EXPECT_TRUE(list.GetCell(0)->IsNameItalic());
    EXPECT_EQ(list.GetCell(0)->getTooltip(), "/irs/Item 0.wav") << "the tooltip carries the entry's path";
    EXPECT_FALSE(list.GetCell(0)->CanInPlaceEdit()) << "the item's own rename switch replaces the list's";
    EXPECT_TRUE(list.GetCell(2)->CanInPlaceEdit());
    EXPECT_FALSE(list.GetCell(1)->HasText());
    EXPECT_EQ(list.GetCell(1)->GetValue(), 0u) << "a null item is not a filler";
    EXPECT_EQ(list.GetCell(3)->GetValue(), 0u);
}

//==============================================================================
struct StringsCase
{
    const char* what;
    juce::StringArray numbers, names;
    std::vector<uint16_t> values;
    juce::Array<bool> italics;
    int defaultValue;
    bool accepted;
    std::vector<bool> italic;  // of each cell, when accepted
    int defaultCell;           // -1: none marked
};

TEST_F(GridListTest, DisplayStringsChecksItsArraysAndMarksTheDefault)
{
    // Numbers and values must each match the names in count, or the call is refused. A shorter
    // italic array leaves the remaining entries upright. The default mark goes to the first cell
    // holding that value, so with values 7, 9, 9 it lands on cell 1.
    const StringsCase cases[] = {
        { "5 numbers for 4 names", { "1", "2", "3", "4", "5" }, { "a", "b", "c", "d" }, { 1, 2, 3, 4 }, {}, -1, false, {}, -1 },
        { "3 values for 4 names", { "1", "2", "3", "4" }, { "a", "b", "c", "d" }, { 1, 2, 3 }, {}, -1, false, {}, -1 },
        { "2 italic flags for 5 entries", { "1", "2", "3", "4", "5" }, { "a", "b", "c", "d", "e" }, { 10, 20, 30, 40, 50 },
          { true, true }, -1, true, { true, true, false, false, false }, -1 },
        { "the first cell with the default value is marked", { "1", "2", "3" }, { "a", "b", "c" }, { 7, 9, 9 }, {}, 9,
          true, { false, false, false }, 1 },
        { "no cell has the default value", { "1", "2" }, { "a", "b" }, { 7, 8 }, {}, 3, true, { false, false }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZelScrollableListCtrl list(0, 0, 300, 200);
        list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
        ItemSet before(2, "Before ");
        list.DisplayItems(before.pointers);
        const auto* firstBefore = list.GetCell(0);

        // The values are converted to the juce::Array<uint16_t> that DisplayStrings takes.
        const juce::Array<uint16_t> values(c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(list.DisplayStrings(c.numbers, c.names, values, c.italics, c.defaultValue), c.accepted);
        if (!c.accepted)
        {
            // A refused call keeps the very same cell objects, not rebuilt ones.
            EXPECT_EQ(list.GetCell(0), firstBefore) << "the list is left as it was";
            continue;
        }
        ASSERT_EQ(list.GetNumCells(), c.names.size());
        for (int i = 0; i < list.GetNumCells(); ++i)
        {
            const auto* cell = list.GetCell(i);
            juce::String number, name;
            cell->GetCellText(number, name);
            EXPECT_EQ(number, c.numbers[i]);
            EXPECT_EQ(name, c.names[i]);
            EXPECT_EQ(cell->GetValue(), static_cast<uint32_t>(c.values[static_cast<size_t>(i)]));
            EXPECT_EQ(cell->IsNameItalic(), c.italic[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(cell->IsDefaultSelection(), i == c.defaultCell) << i;
        }
    }
}

TEST_F(GridListTest, ChangingTheDefaultSelectionMovesTheMarkAndScrollsItIntoView)
{
    // The view is 100 px high over 50 rows of 20 px, so cell 40 starts far outside it until the
    // mark moves there.
    ZelScrollableListCtrl list(0, 0, 200, 100);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    list.SetCellSize(180, 20);
    ItemSet items(50);
    list.DisplayItems(items.pointers);

    list.ChangeDefaultSelection(3);
    EXPECT_TRUE(list.GetCell(3)->IsDefaultSelection());
    list.ChangeDefaultSelection(40);
    EXPECT_FALSE(list.GetCell(3)->IsDefaultSelection());
    EXPECT_TRUE(list.GetCell(40)->IsDefaultSelection());
    const auto view = list.GetViewport()->getViewArea();
    EXPECT_TRUE(view.contains(list.GetCell(40)->getBounds())) << view.toString();
}

//==============================================================================
// A list of six items in one column, in a window, with renames allowed; cell 3 is clicked.
struct SelectionCase
{
    const char* what;
    bool multiple;
    juce::ModifierKeys keys;
    std::set<int> before;
    std::vector<int> onPress, onRelease;
    std::set<int> after;
};

// The codes the spy hears are given for the press and for the release separately. A plain click on
// a cell that is already selected along with others narrows the selection only on the release. A
// second press on the only selected cell sends 1, and its release sends 8. Shift ranges reach from
// cell 0, where DisplayItems left the anchor, not from the preselected cell 5.
const SelectionCase kSelectionCases[] = {
    { "plain, not selected", true, {}, { 1 }, { 11 }, {}, { 3 } },
    { "plain, the only selected cell", true, {}, { 3 }, { 1 }, { 8 }, { 3 } },
    { "plain, selected with others", true, {}, { 1, 3 }, {}, { 11 }, { 3 } },
    { "Command, not selected", true, kCommand, { 1 }, { 11 }, {}, { 1, 3 } },
    { "Command, selected with others", true, kCommand, { 1, 3 }, {}, { 11 }, { 1 } },
    { "Command, the only selected cell", true, kCommand, { 3 }, {}, { 11 }, {} },
    { "Shift ranges from the anchor, in one announcement", true, kShift, { 5 }, { 11 }, {}, { 0, 1, 2, 3 } },
    { "Shift on a selected cell", true, kShift, { 1, 3 }, { 11 }, {}, { 0, 1, 2, 3 } },
    { "Command and Shift add the range", true, kCommand | kShift, { 5 }, { 11 }, {}, { 0, 1, 2, 3, 5 } },
    { "single: plain, not selected", false, {}, { 1 }, { 1 }, {}, { 3 } },
    { "single: plain, selected", false, {}, { 3 }, {}, {}, { 3 } },
    { "single: Command, not selected", false, kCommand, { 1 }, { 1 }, {}, { 3 } },
    { "single: Shift, not selected", false, kShift, { 1 }, { 1 }, {}, { 3 } },
};

class GridListSelectionTest : public GridListTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(GridListSelectionTest, PressAndReleaseThroughThePeer)
{
    const auto& c = GetParam();
    ListWindow window;
    ZelScrollableListCtrl list(10, 10, 300, 200);
    window.addAndMakeVisible(list);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    list.SetCellSize(200, 20);
    list.EnableMultipleSelection(c.multiple);
    list.EnableInplaceEditing(true);
    ItemSet items(6);
    list.DisplayItems(items.pointers);
    selectOnly(list, c.before);
    // Messages queued by the setup are delivered before the spy starts listening.
    settle();
    auto spy = spyOn(list);
    PeerDriver driver(window);
    // The point is the centre of cell 3, in the window's coordinates.
    const auto point = centreOf(window, list.GetCell(3));

    driver.press(point, c.keys);
    settle();
    EXPECT_EQ(spy->codes(), c.onPress) << "on the press";
    spy->clear();
    driver.release(point, c.keys);
    settle();
    EXPECT_EQ(spy->codes(), c.onRelease) << "on the release";
    EXPECT_EQ(selectedIndices(list), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridListSelectionTest, ::testing::ValuesIn(kSelectionCases), caseName);

struct ClickFixture : GridListTest
{
    void SetUp() override
    {
        GridListTest::SetUp();
        window.addAndMakeVisible(list);
        list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
        list.SetCellSize(200, 20);
        list.EnableMultipleSelection(true);
        list.DisplayItems(items.pointers);
        spy = spyOn(list);
    }
    void TearDown() override
    {
        spy.reset();
        GridListTest::TearDown();
    }
    void click(int index, juce::ModifierKeys keys = {})
    {
        driver.click(centreOf(window, list.GetCell(index)), keys);
        settle();
    }

    ListWindow window;
    ZelScrollableListCtrl list { 10, 10, 300, 200 };
    ItemSet items { 6 };
    std::unique_ptr<ChangeSpy> spy;
    PeerDriver driver { window };
};

TEST_F(ClickFixture, ShiftClickAfterDisplayItemsRangesFromCellZero)
{
    click(4);
    click(2, kShift);
    EXPECT_EQ(selectedIndices(list), (std::set<int> { 2, 3, 4 })) << "from the anchor the click on 4 set";

    click(4);
    // Rebuilding the cells puts the anchor back at cell 0, so Shift on 2 now selects 0 to 2.
    list.DisplayItems(items.pointers);
    click(2, kShift);
    EXPECT_EQ(selectedIndices(list), (std::set<int> { 0, 1, 2 }));
}

TEST_F(ClickFixture, ARenameIsRequestedOnlyByASecondClickOnTheOnlySelectedCell)
{
    // Each click advances the clock by a second, so two of them never count as a double click;
    // settling between press and release delivers each event's codes.
    auto slowClick = [&](int index) {
        const auto point = centreOf(window, list.GetCell(index));
        driver.advance(1000);
        driver.press(point);
        settle();
        driver.release(point);
        settle();
    };
    list.EnableInplaceEditing(true);
    slowClick(2);
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 })) << "a click that selects asks for no rename";
    spy->clear();
    slowClick(2);
    // The second click on the now only-selected cell sends 1 on the press and 8 on the release, as
    // in the selection table.
    EXPECT_EQ(spy->codes(), (std::vector<int> { 1, 8 }));

    spy->clear();
    list.EnableInplaceEditing(false);
    slowClick(2);
    EXPECT_EQ(spy->codes(), (std::vector<int> { 1 })) << "no rename where the cell cannot be edited";
}

TEST_F(ClickFixture, EventsThatArriveInOneGoAreAllHandled)
{
    // A double-click whose four events come before the list hears of any: the entry is selected
    // when the owner reads "chosen".
    int selectedWhenChosen = -1;
    // The owner reads the selection at the moment it hears eListChosen.
    Owner owner(list, [&](int code) {
        if (code == eListChosen)
            selectedWhenChosen = list.GetCellIndex(list.GetFirstSelectedCell());
    });
    // All four events of the double click arrive before settle lets the list handle any of them.
    driver.doubleClick(centreOf(window, list.GetCell(4)));
    settle();
    EXPECT_EQ(selectedWhenChosen, 4);
    EXPECT_EQ(spy->codes(), (std::vector<int> { 2 })) << "the owner hears the last of a quick series";
}

TEST_F(ClickFixture, CodesOfCellsOfOtherListsAreIgnored)
{
    ListWindow otherWindow;
    ZelScrollableListCtrl other(10, 10, 300, 200);
    otherWindow.addAndMakeVisible(other);
    ItemSet otherItems(2);
    other.DisplayItems(otherItems.pointers);
    // A cell of another list reporting to this list (as if it listened there) changes nothing.
    other.GetCell(0)->addChangeListener(&list);
    PeerDriver otherDriver(otherWindow);
    otherDriver.click(centreOf(otherWindow, other.GetCell(0)));
    settle();
    other.GetCell(0)->removeChangeListener(&list);
    EXPECT_EQ(spy->count(), 0u);
    EXPECT_TRUE(selectedIndices(list).empty());
}

//==============================================================================
// Two columns of three rows; cell 5 is a filler.
// A key as plain values: a table of juce::KeyPress objects would outlive the framework's
// leak check at exit.
struct Key
{
    int code;
    int modifiers;
    juce::juce_wchar character;
    // A KeyPress is built only when a case runs.
    juce::KeyPress press() const { return juce::KeyPress(code, juce::ModifierKeys(modifiers), character); }
};

struct KeyCase
{
    const char* what;
    bool multiple, tagging;
    std::set<int> before;
    int defaultValue; // -1: none
    Key key;
    bool consumed;
    std::set<int> after;
    std::vector<int> codes;
};

const Key kUp { juce::KeyPress::upKey, 0, 0 }, kDown { juce::KeyPress::downKey, 0, 0 },
    kLeft { juce::KeyPress::leftKey, 0, 0 }, kRight { juce::KeyPress::rightKey, 0, 0 },
    kReturn { juce::KeyPress::returnKey, 0, 0 }, kSpace { juce::KeyPress::spaceKey, 0, ' ' };

// Two fixed columns of 5 items give 3 rows, with cells 0 to 2 in column 0 and 3 to 5 in column 1.
// Down from cell 2 therefore lands on 3, and Right adds 3 rows, taking cell 1 to 4. From cell 4,
// Right would pass the end, so the selection stays but code 11 is still sent.
const KeyCase kKeyCases[] = {
    { "down moves one row", false, true, { 0 }, -1, kDown, true, { 1 }, { 11 } },
    { "down from the last row wraps to the next column", false, true, { 2 }, -1, kDown, true, { 3 }, { 11 } },
    { "down onto a filler changes nothing", false, true, { 4 }, -1, kDown, true, { 4 }, {} },
    { "up from cell 0 lands on the last row of column 0", false, true, { 0 }, -1, kUp, true, { 2 }, { 11 } },
    { "up from the top of column 1 lands on column 0", false, true, { 3 }, -1, kUp, true, { 2 }, { 11 } },
    { "up with nothing selected takes cell 0 without moving", false, true, {}, -1, kUp, true, { 0 }, { 11 } },
    { "down with nothing selected starts at the default", false, true, {}, 4, kDown, true, { 4 }, { 11 } },
    { "right moves one column", false, true, { 1 }, -1, kRight, true, { 4 }, { 11 } },
    { "right in the last column stays", false, true, { 4 }, -1, kRight, true, { 4 }, { 11 } },
    { "left in column 0 stays", false, true, { 0 }, -1, kLeft, true, { 0 }, { 11 } },
    { "Command+Left is left to the window", false, true, { 3 }, -1, Key { juce::KeyPress::leftKey, kCommand, 0 },
      false, { 3 }, {} },
    { "Command+Right is left to the window", false, true, { 0 }, -1,
      Key { juce::KeyPress::rightKey, kCommand, 0 }, false, { 0 }, {} },
    { "Command+A selects every cell with text", true, true, { 1 }, -1, Key { 'a', kCommand, 0 }, true,
      { 0, 1, 2, 3, 4 }, { 11 } },
    { "Command+A in single selection is left to the window", false, true, { 1 }, -1, Key { 'a', kCommand, 0 },
      false, { 1 }, {} },
    { "Return with one cell selected chooses it", false, true, { 2 }, -1, kReturn, true, { 2 }, { 2 } },
    { "Return with two cells selected is not consumed", true, true, { 1, 2 }, -1, kReturn, false, { 1, 2 }, {} },
    { "Space tags the selection", true, true, { 1, 2 }, -1, kSpace, true, { 1, 2 }, { 12 } },
    { "Space with tagging off is not consumed", false, false, { 1 }, -1, kSpace, false, { 1 }, {} },
    { "Space with nothing selected is not consumed", false, true, {}, -1, kSpace, false, {}, {} },
    { "other keys are not consumed", false, true, { 1 }, -1, Key { 'x', 0, 'x' }, false, { 1 }, {} },
};

class GridListKeyTest : public GridListTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(GridListKeyTest, KeysReachTheFocusedListThroughThePeer)
{
    const auto& c = GetParam();
    ListWindow window;
    ZelScrollableListCtrl list(10, 10, 300, 200);
    window.addAndMakeVisible(list);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 2);
    list.SetCellSize(100, 20);
    list.EnableMultipleSelection(c.multiple);
    list.SendCodeSelectionTagged(c.tagging);
    ItemSet items(5);
    list.DisplayItems(items.pointers);
    // Displaying items gives the list the focus that the key driver needs.
    ASSERT_TRUE(list.hasKeyboardFocus(false)) << "a rebuild gives the list the focus";
    ASSERT_EQ(list.GetNumCells(), 6);
    if (c.defaultValue >= 0)
        list.ChangeDefaultSelection(static_cast<uint32_t>(c.defaultValue));
    selectOnly(list, c.before);
    settle();
    auto spy = spyOn(list);
    PeerDriver driver(window);

    ASSERT_TRUE(list.hasKeyboardFocus(false));
    EXPECT_EQ(driver.key(c.key.press()), c.consumed);
    settle();
    EXPECT_EQ(selectedIndices(list), c.after);
    EXPECT_EQ(spy->codes(), c.codes);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridListKeyTest, ::testing::ValuesIn(kKeyCases), caseName);

TEST_F(GridListTest, ADisabledListConsumesNoKeyAndItsCellsAreDisabled)
{
    ListWindow window;
    ZelScrollableListCtrl list(10, 10, 300, 200);
    window.addAndMakeVisible(list);
    ItemSet items(3);
    list.DisplayItems(items.pointers);
    list.setEnabled(false);
    EXPECT_FALSE(list.GetCell(0)->isEnabled());
    // A disabled list refuses the key and selects nothing.
    EXPECT_FALSE(list.keyPressed(kDown.press()));
    EXPECT_TRUE(selectedIndices(list).empty());

    // Cells made while the list is disabled start disabled too.
    list.DisplayItems(items.pointers);
    EXPECT_FALSE(list.GetCell(2)->isEnabled()) << "cells of a rebuild take the list's state";
    list.setEnabled(true);
    EXPECT_TRUE(list.GetCell(2)->isEnabled());
}

TEST_F(GridListTest, SelectionCommandsAndQueries)
{
    ZelScrollableListCtrl list(0, 0, 300, 100);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 2);
    ItemSet items(5);
    list.DisplayItems(items.pointers); // 3 rows, 2 columns, cell 5 a filler
    auto spy = spyOn(list);

    // With index -1 every cell is set, including the filler.
    list.SetCellSelectionState(-1, true, false, false);
    EXPECT_EQ(list.GetSelectedCellCount(), 6) << "index -1 sets every cell, fillers too";
    // Here the third argument clears every other cell.
    list.SetCellSelectionState(2, true, true, true);
    EXPECT_EQ(selectedIndices(list), (std::set<int> { 2 }));
    // An index past the end selects nothing, but the other cells are still cleared.
    list.SetCellSelectionState(99, true, true, true);
    EXPECT_TRUE(selectedIndices(list).empty()) << "an index past the end changes only the others";
    list.SetCellSelectionState(4, true, false, false);
    list.SetCellSelectionState(1, true, false, false);
    EXPECT_EQ(list.GetFirstSelectedCell(), list.GetCell(1));
    // GetSelectedCells appends to the array it is given; cell 0 was already in it.
    juce::Array<ScrollableListCell*> cells { list.GetCell(0) };
    list.GetSelectedCells(cells);
    EXPECT_EQ(cells, (juce::Array<ScrollableListCell*> { list.GetCell(0), list.GetCell(1), list.GetCell(4) }))
        << "appended in list order";

    // SelectAllCells skips the filler, cell 5.
    list.SelectAllCells(true);
    EXPECT_EQ(selectedIndices(list), (std::set<int> { 0, 1, 2, 3, 4 }));
    settle();
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 })) << "three announcements, one callback";
    spy->clear();
    // The last argument broadcasts even though cell 0 was not selected.
    list.SetCellSelectionState(0, false, false, true);
    settle();
    EXPECT_EQ(spy->codes(), (std::vector<int> { 11 })) << "with broadcast even when nothing changed";
}

//==============================================================================
// Counts the paints of one cell: an effect runs once each time its component is painted.
class PaintCounter : public juce::ImageEffectFilter
{
public:
    // This runs once per paint of the cell and draws the cell's image unchanged.
    void applyEffect(juce::Image& image, juce::Graphics& g, float, float alpha) override
    {
        ++paints;
        g.setOpacity(alpha);
        g.drawImageAt(image, 0, 0);
    }
    int paints = 0;
};

TEST_F(GridListTest, ScrollingPaintsOnlyTheCellsInView)
{
    ListWindow window;
    ZelScrollableListCtrl list(10, 10, 300, 200);
    window.addAndMakeVisible(list);
    list.SetLayoutMode(Layout::eLayoutFixedColumns, 1);
    list.SetCellSize(280, 20);
    ItemSet items(1000);
    list.DisplayItems(items.pointers);
    // One counter per cell. The vector is never resized, so the pointers handed to the cells stay
    // valid.
    std::vector<PaintCounter> counters(1000);
    for (int i = 0; i < 1000; ++i)
        list.GetCell(i)->setComponentEffect(&counters[static_cast<size_t>(i)]);

    // In the first paint, no cell is painted more than once.
    paintComponent(window);
    for (auto& c : counters)
        EXPECT_LE(c.paints, 1);
    for (auto& c : counters)
        c.paints = 0;

    PeerDriver driver(window);
    // A negative wheel delta scrolls down, moving the view past the first 100 px.
    driver.wheel(centreOf(window, list.GetCell(2)), -2.0f);
    const auto view = list.GetViewport()->getViewArea();
    ASSERT_GT(view.getY(), 100) << "the wheel scrolled the list";
    paintComponent(window);

    int painted = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto& counter = counters[static_cast<size_t>(i)];
        painted += counter.paints > 0 ? 1 : 0;
        if (counter.paints > 0)
        {
            // Every cell that was painted must overlap the view area.
            EXPECT_TRUE(view.intersects(list.GetCell(i)->getBounds())) << "cell " << i << " is out of view";
        }
    }
    // A 200 px view holds ten 20 px rows, and eleven when a row is only partly shown.
    EXPECT_GE(painted, 10) << "the view shows ten rows";
    EXPECT_LE(painted, 11);
    // The counters are declared after the list and so are destroyed before it; clearing the
    // effects here leaves no cell pointing at a destroyed counter.
    for (int i = 0; i < 1000; ++i)
        list.GetCell(i)->setComponentEffect(nullptr);
}
} // namespace
