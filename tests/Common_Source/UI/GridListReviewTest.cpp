// The review image of the grid list (build/test-snapshots/grid-list-review.png): a list in
// each layout mode on the light list sheet, in the skin's typefaces, with a selection, a
// hovered cell, a default selection, icons, number boxes, italic names and a drag-over mark.

#include "GridListTestSupport.h"
#include "GuiSnapshot.h"

using namespace gridlist_test;

namespace
{
// The look's list sheet.
constexpr uint32_t kPaper = 0xFFE6EAEE, kPaper2 = 0xFFD6DCE2, kPaperSel = 0xFFB9D9FA, kPaperSel2 = 0xFF9CC8F5;
// kInk colours the names, kInk2 the numbers and the icon, kAccent the outline of a selected cell,
// and kText2 the captions.
constexpr uint32_t kInk = 0xFF111418, kInk2 = 0xFF4E5864, kAccent = 0xFF4AA8FF, kText2 = 0xFF9BA4AE;

// A file mark for the icon strip: a page with a folded corner and a wave, in ink2.
juce::Image fileIcon()
{
    // The last argument clears the 12 by 14 image to transparent, so only the strokes show on the
    // cell.
    juce::Image icon(juce::Image::ARGB, 12, 14, true);
    juce::Graphics g(icon);
    g.setColour(juce::Colour(kInk2));
    juce::Path page;
    // Points sit on half pixels, so each 1-pixel stroke covers whole pixels.
    page.startNewSubPath(1.5f, 0.5f);
    page.lineTo(7.5f, 0.5f);
    page.lineTo(10.5f, 3.5f);
    page.lineTo(10.5f, 13.5f);
    page.lineTo(1.5f, 13.5f);
    page.closeSubPath();
    g.strokePath(page, juce::PathStrokeType(1.0f));
    juce::Path wave;
    wave.startNewSubPath(3.0f, 9.0f);
    // Two quadratic arcs from x 3 to x 9 make the wave: the first bends up toward y 5 and the
    // second bends down toward y 13.
    wave.quadraticTo(4.5f, 5.0f, 6.0f, 9.0f);
    wave.quadraticTo(7.5f, 13.0f, 9.0f, 9.0f);
    g.strokePath(wave, juce::PathStrokeType(1.0f));
    return icon;
}

class ReviewWindow : public ListWindow
{
public:
    // The three 312-wide lists stand at x 16, 344 and 672 and end at 984; the captions take y 8
    // and the lists y 30 to 280.
    ReviewWindow() : ListWindow(990, 300) {}
    void paint(juce::Graphics& g) override
    {
        // The base window paints first, and the captions are drawn over it.
        TestWindow::paint(g);
        g.setColour(juce::Colour(kText2));
        g.setFont(juce::Font(12.0f));
        // Each caption sits at its own x, above the list that starts at the same x.
        for (const auto& [x, caption] : captions)
            g.drawText(caption, x, 8, 320, 16, juce::Justification::centredLeft);
    }
    // Each pair is a caption's left x and its text; the test fills these before anything is
    // painted.
    std::vector<std::pair<int, juce::String>> captions;
};
} // namespace

TEST_F(GridListTest, ReviewImageShowsEveryLook)
{
    // All five fonts come from the skin's font file, so the skin must be loaded before the fonts
    // are made.
    const auto& skin = controlSkin();
    ASSERT_TRUE(skin.isSkinLoaded());
    const auto name = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f);
    const auto bold = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f, juce::Font::bold);
    const auto italic = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f, juce::Font::italic);
    const auto boldItalic = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f, juce::Font::bold | juce::Font::italic);
    const auto number = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 12.0f);

    ReviewWindow window;
    // The caption x values match each list's left edge, 16 + 328 * m.
    window.captions = { { 16, "Mode 0: rows fill the height" }, { 344, "Mode 1: two columns, icons" },
                        { 672, "Mode 2: four rows, number boxes" } };
    std::vector<std::unique_ptr<ZelScrollableListCtrl>> lists;
    const ZelScrollableListCtrl::LAYOUT_MODE modes[] = { ZelScrollableListCtrl::eLayoutFillHeight,
                                                         ZelScrollableListCtrl::eLayoutFixedColumns,
                                                         ZelScrollableListCtrl::eLayoutFixedRows };
    const char* cabs[] = { "V30 57", "G12M R121", "Creamback 2in", "K100 Edge", "Alnico Blue", "V30 Fredman",
                           "Greenback 414", "H30 Ribbon", "EVM12L", "Jensen C12K", "V30 Off Axis", "G12H Mix" };
    // Each list gets its own set of 12 items, which the list reaches through the set's pointers.
    std::vector<ItemSet> itemSets;
    for (int m = 0; m < 3; ++m)
    {
        auto& items = itemSets.emplace_back(12);
        for (int i = 0; i < 12; ++i)
        {
            // For example, i = 0 gives "U001  " and i = 11 gives "U012  ".
            items[i].number = "U" + juce::String(i + 1).paddedLeft('0', 3) + "  "; // blanks part it from the name
            items[i].name = cabs[i];
            // Items 4 and 5, "Alnico Blue" and "V30 Fredman", are the italic names.
            items[i].italic = i == 4 || i == 5;
            items[i].drawIcon = m == 1;
            // Only the third list shows number boxes, on items 0, 3, 6 and 9.
            items[i].hasNumberBackground = m == 2 && i % 3 == 0;
            items[i].numberBackground = kPaper2;
        }
        // Item 7 carries its own background; the last check reads it back.
        items[7].hasBackground = true;
        items[7].background = 0xFFF2E3C4;

        auto& list = *lists.emplace_back(std::make_unique<ZelScrollableListCtrl>(16 + 328 * m, 30, 312, 250));
        window.addAndMakeVisible(list);
        list.GetViewport()->setScrollBarThickness(12);
        list.SetNumberFont(&number, 12.0f, kInk2);
        list.SetNameFont(&name, &bold, &italic, &boldItalic, 13.0f, kInk);
        list.SetColours(kPaper2, kPaperSel, kPaperSel2);
        list.setSelectedCellOutlineColor(kAccent);
        list.SetBackgroundColor(true, kPaper);
        // Cells are 150 wide in the two-column list and 0 in the others; every cell is 20 high.
        list.SetCellSize(m == 1 ? 150 : 0, 20);
        list.SetColumnWidthSpacer(m == 1 ? 20 : 8);
        list.SetIcon(fileIcon());
        // The count passed is 0, 2 and 4 for lists 0, 1 and 2, matching the captions.
        list.SetLayoutMode(modes[m], m == 0 ? 0 : m == 1 ? 2 : 4);
        list.EnableMultipleSelection(true);
        list.DisplayItems(items.pointers);
        list.ChangeDefaultSelection(m == 0 ? 2u : 3u);
        // Cell 1 is selected in every list, along with cell 5 in the first and cell 6 in the
        // others.
        list.SetCellSelectionState(1, true, false, false);
        list.SetCellSelectionState(m == 0 ? 5 : 6, true, false, false);
    }
    // A drag-over mark in the second list, a selected cell under the mouse in the third, and
    // the pointer over a cell of the first.
    lists[1]->SetCellDragOverState(8, true, true);
    // The real pointer can only be over one list, so the third list's hover on the selected cell 6
    // is set directly.
    lists[2]->GetCell(6)->SetMouseOver(true);
    PeerDriver driver(window);
    // The pointer goes through the window's peer to the centre of the first list's cell 8, and the
    // assertion confirms the hover took effect before any image is made.
    driver.move(centreOf(window, lists[0]->GetCell(8)));
    ASSERT_TRUE(lists[0]->GetCell(8)->IsMouseOver());

    const auto file = saveSnapshot(window, "grid-list-review");
    EXPECT_TRUE(file.existsAsFile());

    // The looks at named points of the image, in window coordinates.
    const auto image = paintComponent(window);
    // Converts a point inside a list's cell to window coordinates with at() and reads that pixel's
    // ARGB from the painted image.
    auto colourAt = [&](int list, int cell, juce::Point<int> inCell) {
        const auto p = at(window, lists[static_cast<size_t>(list)]->GetCell(cell), inCell);
        return image.getPixelAt(p.x, p.y).getARGB();
    };
    // Samples are taken 3 pixels in from the cell's right edge and 3 down.
    const int right = lists[0]->GetCellWidth() - 3;
    EXPECT_EQ(colourAt(0, 1, { right, 3 }), kPaperSel) << "selected";
    EXPECT_EQ(colourAt(0, 8, { right, 3 }), kPaper2) << "hovered";
    EXPECT_EQ(colourAt(0, 3, { right, 3 }), kPaper) << "plain on the sheet";
    // x 140 lies inside the 150-wide cell of the two-column list.
    EXPECT_EQ(colourAt(1, 8, { 140, 3 }), kPaper2) << "drag over an unselected cell";
    EXPECT_EQ(colourAt(2, 6, { lists[2]->GetCellWidth() - 3, 3 }), kPaperSel2) << "selected under the mouse";
    EXPECT_EQ(colourAt(0, 7, { right, 3 }), 0xFFF2E3C4u) << "an item's own background";
}
