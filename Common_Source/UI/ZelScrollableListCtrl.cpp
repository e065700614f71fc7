/*
 * Shows a grid of entries laid out column by column inside a viewport. It builds a
 * ScrollableListCell only for entries in or near the view, and handleAsyncUpdate deletes off-view
 * cells later. Each item's state lives in m_entries, one SLC_CELL_STATE per grid slot; selection
 * and drag marks go through a cell when one exists and into the entry otherwise. rebuild replaces
 * all entries, measures the widest item to size the cells and bumps m_build, which voids drop and
 * drag indices from earlier builds. Cells report presses, drops and renames as pending codes, and
 * changeListenerCallback turns them into list codes for the owner.
 */
#include "ZelScrollableListCtrl.h"

#include <algorithm>

namespace
{
// Takes a copy of the font when one is given; the stored font, new or kept, gets the height.
// The cells share these fonts, already at their height.
void storeFont(std::optional<juce::Font>& slot, const juce::Font* font, float height)
{
    if (font != nullptr)
        slot = *font;
    if (slot && slot->getHeight() != height)
        slot->setHeight(height);
}

const juce::Font* fontOrNull(const std::optional<juce::Font>& font) { return font ? &*font : nullptr; }

// Rounds the quotient up: e.g. 25 items in 3 columns need 9 rows. A zero or negative divisor gives
// 0 instead of dividing.
int divideRoundingUp(int n, int d) { return d > 0 ? n / d + (n % d != 0 ? 1 : 0) : 0; }

// Cells made beyond the view on each side, in rows and in columns: a step of the arrow keys or
// of the wheel shows cells that are already there.
constexpr int kRowsBeyondView = 4;
constexpr int kColumnsBeyondView = 1;

} // namespace

ZelScrollableListCtrl::ZelScrollableListCtrl(int x, int y, int width, int height)
    : m_mouseOverColour(juce::Colours::lightblue.getARGB()), m_selectedColour(juce::Colours::darkblue.getARGB()),
      m_selectedHighlightColour(juce::Colours::violet.getARGB()),
      m_editorOutlineColour(findColour(juce::Label::outlineColourId).getARGB()),
      m_content(std::make_unique<juce::Component>())
{
    setBounds(x, y, width, height);
    SetDefaultBounds(x, y, width, height);

    m_viewport.setBounds(0, 0, width, height);
    // The viewport takes no keyboard focus itself, so arrow keys and Return reach this list's
    // keyPressed.
    m_viewport.setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    m_viewport.setWantsKeyboardFocus(false);
    m_viewport.setMouseClickGrabsKeyboardFocus(false);
    // With false, the viewport does not delete the content; m_content owns it.
    m_viewport.setViewedComponent(m_content.get(), false);
    addAndMakeVisible(m_viewport);

    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
}

ZelScrollableListCtrl::~ZelScrollableListCtrl()
{
    // Cancelling first keeps a queued handleAsyncUpdate from running while the cells are being
    // destroyed.
    cancelPendingUpdate();
    removeAllCells();
    // The viewport lets go of the content here, while m_content still holds it and will delete it.
    m_viewport.setViewedComponent(nullptr, false);
}

//==============================================================================
void ZelScrollableListCtrl::SetNumberFont(const juce::Font* font, float height, uint32_t colour)
{
    m_numberHeight = height;
    storeFont(m_numberFont, font, height);
    m_numberColour = colour;
    // Existing cells change at once; cells made later take the same settings in configureNewCell.
    for (auto& [index, cell] : m_cells)
        cell->SetNumberFont(fontOrNull(m_numberFont), m_numberHeight, m_numberColour);
}

void ZelScrollableListCtrl::SetNameFont(const juce::Font* normal, const juce::Font* defaultSelection,
                                        const juce::Font* italic, const juce::Font* italicDefaultSelection,
                                        float height, uint32_t colour)
{
    m_nameHeight = height;
    storeFont(m_nameFont, normal, height);
    storeFont(m_nameFontDefault, defaultSelection, height);
    storeFont(m_nameFontItalic, italic, height);
    storeFont(m_nameFontItalicDefault, italicDefaultSelection, height);
    // Dropping the width table means widths measured with the old table no longer match in
    // DisplayFiles, which then measures each name again.
    m_nameWidths.reset();
    m_nameColour = colour;
    for (auto& [index, cell] : m_cells)
        cell->SetNameFont(fontOrNull(m_nameFont), fontOrNull(m_nameFontDefault), fontOrNull(m_nameFontItalic),
                          fontOrNull(m_nameFontItalicDefault), m_nameHeight, m_nameColour);
}

void ZelScrollableListCtrl::SetColours(uint32_t mouseOver, uint32_t selected, uint32_t selectedHighlight)
{
    m_mouseOverColour = mouseOver;
    m_selectedColour = selected;
    m_selectedHighlightColour = selectedHighlight;
    for (auto& [index, cell] : m_cells)
        cell->SetColours(mouseOver, selected, selectedHighlight);
}

void ZelScrollableListCtrl::setSelectedCellOutlineColor(uint32_t colour) { m_editorOutlineColour = colour; }

void ZelScrollableListCtrl::SetBackgroundColor(bool use, uint32_t colour)
{
    m_useBackground = use;
    m_backgroundColour = colour;
    repaint();
}

// The icon reaches a cell only in configureNewCell, so existing cells keep the old icon until they
// are made again.
void ZelScrollableListCtrl::SetIcon(const juce::Image& icon) { m_icon = icon; }

void ZelScrollableListCtrl::SetCellSize(int width, int height)
{
    // These sizes are read only by the next rebuild, in computeCellHeight and the width pass.
    m_requestedCellWidth = width;
    m_requestedCellHeight = height;
}

void ZelScrollableListCtrl::SetColumnWidthSpacer(int spacer) { m_columnWidthSpacer = spacer; }

void ZelScrollableListCtrl::SetLayoutMode(LAYOUT_MODE mode, int count)
{
    m_layoutMode = mode;
    // The count is clamped to 1, so the fixed-row and fixed-column layouts never divide by zero.
    m_layoutCount = juce::jmax(1, count);
}

void ZelScrollableListCtrl::EnableInplaceEditing(bool enable)
{
    m_inPlaceEditing = enable;
    // This overwrites every current entry, including those whose item set its own rename limits.
    for (auto& entry : m_entries)
        entry.inPlaceEditing = enable;
}

void ZelScrollableListCtrl::SetInplaceEditRestrictions(int maxLength, const juce::String& allowedChars)
{
    m_renameMaxLength = maxLength;
    // These limits are read only when a rebuild fills the blank entry, so current entries keep
    // theirs.
    m_renameAllowedChars = allowedChars;
}

void ZelScrollableListCtrl::EnableDragAndDrop(bool enable, const juce::String& dragName, bool ownContainer)
{
    m_dragAndDropOn = enable;
    m_dragName = dragName;
    m_ownDragContainer = ownContainer;
}

//==============================================================================
void ZelScrollableListCtrl::removeAllCells(bool keepBlock)
{
    // Each cell drops its editor and its listener link before it loses its parent, so no code from
    // an outgoing cell reaches changeListenerCallback.
    for (auto& [index, cell] : m_cells)
    {
        cell->AbandonEdit();
        cell->removeChangeListener(this);
    }
    // From the end, so that each removal is cheap; the cells then go without a parent.
    m_content->removeAllChildren();

    if (m_cellCallDepth > 0)
    {
        // A cell's own call into the list is still on the stack (an owner rebuilds from its
        // code-9 handler, say): delete the old cells, and the entries they show, once it has
        // returned.
        struct RETIRED
        {
            std::map<int, std::unique_ptr<ScrollableListCell>> cells;
            ENTRIES entries;
        };
        auto retired = std::make_shared<RETIRED>();
        // The entries are kept alive together with the cells that show them until the async delete
        // runs.
        retired->cells = std::move(m_cells);
        retired->entries = std::move(m_entries);
        juce::MessageManager::callAsync([retired] {
            retired->cells.clear();
            retired->entries.clear();
        });
    }
    m_cells.clear();
    // The entries go, their names released in order, each fetched ahead. Their memory goes
    // too (an emptied list keeps nothing of a long one) unless the caller keeps the block.
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        if (i + kSLCPrefetchAhead < m_entries.size())
            SLC_PrefetchText(m_entries[i + kSLCPrefetchAhead].name);
        m_entries[i].name = juce::String();
    }
    // keepBlock lets rebuild refill the same allocation; otherwise a fresh empty vector releases
    // the capacity.
    if (keepBlock)
        m_entries.clear();
    else
        ENTRIES().swap(m_entries);
}

void ZelScrollableListCtrl::computeCellHeight()
{
    // E.g. a number height of 12.4 and a name height of 14.6 round to 12 and 15; with no larger
    // requested height the cells are 15 pixels high.
    const int fontHeight = juce::jmax(juce::roundToInt(m_numberHeight), juce::roundToInt(m_nameHeight));
    // At least 1 pixel, so that a layout that fills the view's height always has rows.
    m_cellHeight = juce::jmax(1, m_requestedCellHeight, fontHeight);
}

void ZelScrollableListCtrl::computeDimensions(int count)
{
    switch (m_layoutMode)
    {
    case eLayoutFillHeight:
    {
        // E.g. a 200-pixel viewport, an 8-pixel scroll bar and 16-pixel cells give 12 rows, and
        // 100 items then need 9 columns. A view shorter than one cell still gets one row.
        const int available = juce::jmax(0, m_viewport.getHeight() - m_viewport.getScrollBarThickness());
        m_rows = juce::jmax(1, available / m_cellHeight);
        m_columns = divideRoundingUp(count, m_rows);
        break;
    }
    case eLayoutFixedColumns:
        m_columns = m_layoutCount;
        m_rows = divideRoundingUp(count, m_columns);
        break;
    case eLayoutFixedRows:
        m_rows = m_layoutCount;
        m_columns = divideRoundingUp(count, m_rows);
        break;
    default:
        // An unknown mode gives an empty grid, so rebuild makes no entries at all.
        m_rows = m_columns = 0;
        break;
    }
}

void ZelScrollableListCtrl::configureNewCell(ScrollableListCell& cell) const
{
    // A cell takes the list's settings as they are when it is made; later Set calls reach it only
    // through the loops over m_cells.
    cell.SetScalingFactor(m_scalingFactor, false);
    cell.SetIcon(m_icon, m_columnWidthSpacer);
    cell.SetNumberFont(fontOrNull(m_numberFont), m_numberHeight, m_numberColour);
    cell.SetNameFont(fontOrNull(m_nameFont), fontOrNull(m_nameFontDefault), fontOrNull(m_nameFontItalic),
                     fontOrNull(m_nameFontItalicDefault), m_nameHeight, m_nameColour);
    cell.SetColours(m_mouseOverColour, m_selectedColour, m_selectedHighlightColour);
    cell.UpdateEditableLabelOutline(m_editorOutlineColour);
    // The rename switch and limits are the entry's (the list's, or its item's own).
}

template <typename Fill>
void ZelScrollableListCtrl::rebuild(int count, Fill&& fill)
{
    // The content is hidden while it is rebuilt, so that taking out and adding cells neither
    // repaints nor moves the mouse for each one.
    m_content->setVisible(false);
    // The block is kept here so that the capacity test below can decide whether to reuse it.
    removeAllCells(true);
    // Drag and drop indices stamped with an older build number are no longer reported.
    ++m_build;

    computeCellHeight();
    computeDimensions(count);

    // The cells are as wide as the widest item (its number, then its name with one "W" after
    // it), measured as the entries are filled: one pass over the items.
    int width = m_requestedCellWidth;
    // A measure exists only for a font that is set; with neither font, every cell is the requested
    // width plus the spacer.
    std::optional<ZELTextWidths> numbers, names;
    if (m_numberFont)
        numbers.emplace(*m_numberFont);
    if (m_nameFont)
        names.emplace(*m_nameFont);

    // Every entry first takes the list's settings, then what its item has.
    SLC_CELL_STATE blank;
    blank.inPlaceEditing = m_inPlaceEditing;
    blank.renameMaxLength = m_renameMaxLength;
    blank.renameAllowedChars = m_renameAllowedChars;
    // The old entries' block is used again when it is not much larger than the new entries
    // need: a listing of 100,000 files shown again takes no fresh memory (each new page of a
    // block costs a fault of its own), and a short one does not keep a long one's block.
    const size_t size = static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns);
    // Rows times columns can exceed count; e.g. 25 items in 3 fixed columns make 27 entries. A
    // block that held 100,000 entries is dropped for those 27 but kept for 60,000.
    if (m_entries.capacity() > 2 * size)
        ENTRIES().swap(m_entries);
    m_entries.assign(size, blank);
    for (size_t index = 0; index < m_entries.size(); ++index)
    {
        auto& entry = m_entries[index];
        if (static_cast<int>(index) >= count)
        {
            // Filler entries pad the last column, so index = column * m_rows + row covers the
            // whole grid.
            entry.value = kFillerValue;
            continue;
        }
        // The width of the name, when the item comes with it already measured.
        int nameWidth = -1;
        // A fill that returns false leaves the blank entry, which adds nothing to the width.
        if (!fill(static_cast<int>(index), entry, nameWidth))
            continue;
        int itemWidth = 0;
        if (numbers && entry.number.isNotEmpty())
            itemWidth += numbers->width(entry.number, 0);
        // A width the item brings is used as is; otherwise the name is measured with a W after it.
        // E.g. a 14-pixel number and an 80-pixel name with its W make a 94-pixel item.
        if (names)
            itemWidth += nameWidth >= 0 ? nameWidth : names->width(entry.name, 'W');
        width = juce::jmax(width, itemWidth);
    }

    // The spacer is added once, after the widest item is known.
    m_cellWidth = width + m_columnWidthSpacer;

    m_content->setSize(m_cellWidth * m_columns, m_cellHeight * m_rows);
    m_viewport.getVerticalScrollBar().setWantsKeyboardFocus(false);
    m_viewport.getHorizontalScrollBar().setWantsKeyboardFocus(false);
    // The view returns to the top left before the cells are made, so only the first screen's cells
    // are created.
    m_viewport.setViewPosition(0, 0);
    updateCellsInView();
    m_content->setVisible(true);
    m_rangeAnchor = 0;
    m_selectedByThisPress = false;
    // grabKeyboardFocus needs a showing component, so a hidden list takes focus later, e.g. on a
    // click.
    if (isShowing())
        grabKeyboardFocus();
}

void ZelScrollableListCtrl::DisplayItems(const juce::Array<SLC_ITEM*>& items)
{
    rebuild(items.size(), [&items](int index, SLC_CELL_STATE& entry, int&) {
        const auto* item = items.getUnchecked(index);
        // A null item leaves its slot a blank entry.
        if (item == nullptr)
            return false;
        entry.fromItem = true;
        entry.number = item->number;
        entry.name = item->name;
        entry.value = item->value;
        entry.italic = item->italic;
        entry.tooltip = item->tooltip;
        entry.drawIcon = item->drawIcon;
        entry.dragEnabled = item->dragEnabled;
        std::copy(std::begin(item->dragActions), std::end(item->dragActions), std::begin(entry.dragActions));
        entry.dropInsertionAllowed = item->allowDropInsertion;
        entry.acceptFiles = item->acceptFiles;
        // An item's rename limits replace the list's only when the item marks them as set.
        if (item->renameLimits.set)
        {
            entry.inPlaceEditing = item->renameLimits.editable;
            entry.renameMaxLength = item->renameLimits.maxLength;
            entry.renameAllowedChars = item->renameLimits.allowedChars;
        }
        if (item->hasBackground)
        {
            entry.hasBackground = true;
            entry.background = item->background;
        }
        entry.hasNumberBackground = item->hasNumberBackground;
        entry.numberBackground = item->numberBackground;
        return true;
    });
}

void ZelScrollableListCtrl::DisplayFiles(const std::vector<SLC_FILE_ITEM>& files, const ZELAsciiWidths* measuredWith)
{
    // The names' widths as the files bring them, when they were measured in this list's name
    // font as it is now.
    const bool widthsKnown = measuredWith != nullptr && measuredWith == m_nameWidths.get();
    // What an SLC_ITEM of the file would give: its name, its value and its path; the rest is
    // the blank entry's, which holds an item's defaults.
    rebuild(static_cast<int>(files.size()), [&files, widthsKnown](int index, SLC_CELL_STATE& entry, int& nameWidth) {
        // The names lie apart on the heap: each is fetched some entries ahead.
        if (static_cast<size_t>(index) + kSLCPrefetchAhead < files.size())
            SLC_PrefetchText(files[static_cast<size_t>(index) + kSLCPrefetchAhead].name);
        const auto& file = files[static_cast<size_t>(index)];
        entry.fromItem = true;
        entry.name = file.name;
        entry.value = file.value;
        entry.tooltipFolder = file.folder;
        // Widths from the files count only when measuredWith is the very table this list handed
        // out, compared by pointer. After SetNameFont drops that table, every name is measured
        // again.
        if (widthsKnown)
            nameWidth = file.nameWidth;
        return true;
    });
}

std::shared_ptr<const ZELAsciiWidths> ZelScrollableListCtrl::GetNameWidths()
{
    // The table is built once per name font and kept. It stays null when there is no name font or
    // when ZELTextWidths::complete gives none, and DisplayFiles then measures each name.
    if (m_nameWidths == nullptr && m_nameFont)
        m_nameWidths = ZELTextWidths(*m_nameFont).complete();
    return m_nameWidths;
}

bool ZelScrollableListCtrl::DisplayStrings(const juce::StringArray& numbers, const juce::StringArray& names,
                                           const juce::Array<uint16_t>& values, const juce::Array<bool>& italics,
                                           int defaultValue)
{
    // Mismatched arrays change nothing and return false. italics may be shorter; a missing value
    // counts as not italic.
    if (numbers.size() != names.size() || values.size() != names.size())
        return false;

    // The items live only for this call; DisplayItems copies their fields into the entries.
    std::vector<SLC_ITEM> items(static_cast<size_t>(names.size()));
    juce::Array<SLC_ITEM*> pointers;
    pointers.ensureStorageAllocated(names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        auto& item = items[static_cast<size_t>(i)];
        item.number = numbers[i];
        item.name = names[i];
        item.value = values[i];
        item.italic = i < italics.size() && italics[i];
        pointers.add(&item);
    }
    DisplayItems(pointers);
    if (defaultValue != -1)
        ChangeDefaultSelection(static_cast<uint32_t>(defaultValue));
    return true;
}

void ZelScrollableListCtrl::ChangeDefaultSelection(uint32_t value)
{
    m_defaultSelectionValue = value;
    int marked = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        auto& entry = m_entries[i];
        // Only the first entry with the value is marked; later duplicates are cleared like any
        // stale mark.
        const bool mark = marked < 0 && entry.value == value;
        if (mark)
            marked = static_cast<int>(i);
        // Entries that are neither marked now nor were before are skipped, so a long list touches
        // only the one or two that change.
        if (!mark && !entry.defaultSelection)
            continue;
        if (auto* cell = existingCell(static_cast<int>(i)))
            cell->SetDefaultSelection(mark);
        else
            entry.defaultSelection = mark;
    }
    if (marked >= 0)
        ScrollCellIntoView(marked);
}

//==============================================================================
juce::Rectangle<int> ZelScrollableListCtrl::boundsOf(int index) const
{
    // Column-major: with 10 rows, index 23 is column 2, row 3, at x = 2 * cell width and y = 3 *
    // cell height + 1.
    const int column = m_rows > 0 ? index / m_rows : 0, row = m_rows > 0 ? index % m_rows : 0;
    return { m_cellWidth * column, m_cellHeight * row + 1, m_cellWidth, m_cellHeight };
}

ScrollableListCell* ZelScrollableListCtrl::existingCell(int index) const
{
    const auto found = m_cells.find(index);
    return found != m_cells.end() ? found->second.get() : nullptr;
}

ScrollableListCell* ZelScrollableListCtrl::makeCell(int index) const
{
    // Out-of-range indices give null. An index that already has a cell returns it, so each index
    // has at most one cell.
    if (index < 0 || index >= GetNumCells())
        return nullptr;
    if (auto* cell = existingCell(index))
        return cell;

    auto& entry = const_cast<SLC_CELL_STATE&>(m_entries[static_cast<size_t>(index)]);
    // The cell gets its row (index % m_rows) and column (index / m_rows), which GetCellIndex turns
    // back into the index.
    auto cell = std::make_unique<ScrollableListCell>(index % m_rows, index / m_rows, entry);
    cell->setBounds(boundsOf(index));
    configureNewCell(*cell);
    // Only entries that came from an item get a component ID, counted from 1: index 0 is "cell1".
    if (entry.fromItem)
        cell->setComponentID("cell" + juce::String(index + 1));
    cell->setEnabled(isEnabled());
    auto& self = const_cast<ZelScrollableListCtrl&>(*this);
    cell->addChangeListener(&self);
    m_content->addAndMakeVisible(cell.get());
    auto* made = cell.get();
    m_cells.emplace(index, std::move(cell));
    return made;
}

ScrollableListCell* ZelScrollableListCtrl::GetCell(int index) const { return makeCell(index); }

int ZelScrollableListCtrl::GetCellIndex(const ScrollableListCell* cell) const
{
    // A cell no longer under m_content, e.g. one removed by a rebuild, gives -1.
    if (cell == nullptr || cell->getParentComponent() != m_content.get())
        return -1;
    int row = 0, column = 0;
    cell->GetCellLocation(row, column);
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return -1;
    const int index = column * m_rows + row;
    // The map must hold this very cell at the computed index, so a stale cell reporting a reused
    // location is refused.
    return existingCell(index) == cell ? index : -1;
}

void ZelScrollableListCtrl::GetSelectedIndices(juce::Array<int>& indices) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].selected)
            indices.add(static_cast<int>(i));
}

juce::String ZelScrollableListCtrl::GetCellTooltip(int index) const
{
    return index >= 0 && index < GetNumCells() ? m_entries[static_cast<size_t>(index)].getTooltip() : juce::String();
}

void ZelScrollableListCtrl::GetSelectedCells(juce::Array<ScrollableListCell*>& cells) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].selected)
            cells.add(makeCell(static_cast<int>(i)));
}

ScrollableListCell* ZelScrollableListCtrl::GetFirstSelectedCell() const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].selected)
            return makeCell(static_cast<int>(i));
    return nullptr;
}

int ZelScrollableListCtrl::GetSelectedCellCount() const
{
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry.selected; }));
}

void ZelScrollableListCtrl::setSelected(int index, bool select)
{
    auto& entry = m_entries[static_cast<size_t>(index)];
    if (entry.selected == select)
        return;
    if (auto* cell = existingCell(index))
        cell->SetSelection(select);
    else
        entry.selected = select;
}

void ZelScrollableListCtrl::setDragOver(int index, bool on)
{
    auto& entry = m_entries[static_cast<size_t>(index)];
    if (entry.dragOver == on)
        return;
    if (auto* cell = existingCell(index))
        cell->SetDragOver(on);
    else
        entry.dragOver = on;
}

void ZelScrollableListCtrl::SetCellSelectionState(int index, bool select, bool exclusive, bool broadcast)
{
    // E.g. (5, true, false) sets entry 5 alone, and (5, true, true) selects 5 and clears all
    // others. Index -1 sets every entry to select, whatever exclusive is.
    if (index != -1 && !exclusive)
    {
        // One entry: a Shift range sets thousands of them one by one.
        if (index >= 0 && index < GetNumCells())
            setSelected(index, select);
    }
    else
    {
        for (int i = 0; i < GetNumCells(); ++i)
        {
            if (index == -1 || i == index)
                setSelected(i, select);
            else
                setSelected(i, false);
        }
    }
    if (broadcast)
        broadcastChangeCode(eListSelectionChanged);
}

void ZelScrollableListCtrl::SelectAllCells(bool broadcast)
{
    for (int i = 0; i < GetNumCells(); ++i)
        setSelected(i, m_entries[static_cast<size_t>(i)].hasText());
    if (broadcast)
        broadcastChangeCode(eListSelectionChanged);
}

void ZelScrollableListCtrl::selectAlone(ScrollableListCell* cell, bool broadcast)
{
    SetCellSelectionState(GetCellIndex(cell), true, true, broadcast);
}

//==============================================================================
juce::Rectangle<int> ZelScrollableListCtrl::cellRangeInView() const
{
    // An empty list or unsized grid gives an empty range: no cells are made, and every existing
    // cell counts as off view.
    if (m_entries.empty() || m_rows <= 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return {};
    const auto view = m_viewport.getViewArea();
    // E.g. a view from x 250 to 550 with 100-pixel cells covers columns 2 to 5, widened by one on
    // each side to 1 to 6, then clipped to the grid.
    const int firstColumn = juce::jmax(0, view.getX() / m_cellWidth - kColumnsBeyondView);
    const int lastColumn = juce::jmin(m_columns - 1, (view.getRight() - 1) / m_cellWidth + kColumnsBeyondView);
    // Cells stand one pixel below their grid line.
    const int firstRow = juce::jmax(0, (view.getY() - 1) / m_cellHeight - kRowsBeyondView);
    const int lastRow = juce::jmin(m_rows - 1, (view.getBottom() - 1) / m_cellHeight + kRowsBeyondView);
    if (lastColumn < firstColumn || lastRow < firstRow)
        return {};
    return { firstColumn, firstRow, lastColumn - firstColumn + 1, lastRow - firstRow + 1 };
}

void ZelScrollableListCtrl::updateCellsInView()
{
    if (m_content == nullptr)
        return;
    const auto range = cellRangeInView();
    for (int column = range.getX(); column < range.getRight(); ++column)
        for (int row = range.getY(); row < range.getBottom(); ++row)
            makeCell(column * m_rows + row);
    // Extra cells mean some are off view; they are removed later, in handleAsyncUpdate, outside
    // the current call.
    if (static_cast<int>(m_cells.size()) > range.getWidth() * range.getHeight())
        triggerAsyncUpdate();
}

bool ZelScrollableListCtrl::mayDelete(const ScrollableListCell& cell) const
{
    // A cell still in use survives this pass; it is looked at again only when a later
    // updateCellsInView triggers another pass.
    return !cell.IsEditing() && !cell.IsDragging() && !cell.HasPendingCodes() && !cell.hasKeyboardFocus(true)
           && !cell.isMouseButtonDown(true) && !cell.isMouseOver(true) && &cell != m_dropTargetCell.getComponent()
           && &cell != m_dragSourceCell.getComponent();
}

void ZelScrollableListCtrl::handleAsyncUpdate()
{
    // The cells that have left the view go, unless they are still in use.
    const auto range = cellRangeInView();
    for (auto it = m_cells.begin(); it != m_cells.end();)
    {
        const int index = it->first;
        auto& cell = *it->second;
        // The range's x is the column and its y the row, matching index / m_rows and index %
        // m_rows.
        const bool inView = m_rows > 0 && range.contains(index / m_rows, index % m_rows);
        if (inView || !mayDelete(cell))
        {
            ++it;
            continue;
        }
        cell.removeChangeListener(this);
        m_content->removeChildComponent(&cell);
        it = m_cells.erase(it);
    }
}

//==============================================================================
LISTCTRL_CHANGE_CODE ZelScrollableListCtrl::GetChangeCode() const
{
    // The code is read under the same lock that broadcastChangeCode writes it under.
    const juce::ScopedLock lock(m_codeLock);
    return m_changeCode;
}

void ZelScrollableListCtrl::broadcastChangeCode(LISTCTRL_CHANGE_CODE code)
{
    {
        const juce::ScopedLock lock(m_codeLock);
        m_changeCode = code;
    }
    // A rename reaches listeners before this returns. Other codes use sendChangeMessage, whose
    // callbacks JUCE coalesces, so an owner may see only the last of several codes sent in one go.
    if (code == eListRenamed)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

void ZelScrollableListCtrl::ScrollCellIntoView(int index)
{
    if (index < 0 || index >= GetNumCells())
        return;

    const auto contentPos = m_content->getPosition();
    const auto bounds = boundsOf(index);

    // fit returns the content origin that shows the span. E.g. origin -100 and a cell at 33, 16
    // high: low is -67, so the origin becomes -33 and the view moves to 33.
    auto fit = [](int origin, int start, int size, int visible) {
        const int low = origin + start;
        const int high = low + size;
        if (low < 0)
            return origin - low;
        // E.g. origin 0, a cell at 161, 16 high, 120 visible: the origin moves by min(57, 161) to
        // -57, bringing the cell's bottom to the view's bottom. The min keeps a cell taller than
        // the view aligned by its top.
        if (high > visible)
            return origin - juce::jmin(high - visible, low);
        return origin;
    };
    const int x = fit(contentPos.x, bounds.getX(), bounds.getWidth(), m_viewport.getMaximumVisibleWidth());
    const int y = fit(contentPos.y, bounds.getY(), bounds.getHeight(), m_viewport.getMaximumVisibleHeight());
    // The view position is the content origin negated.
    if (x != contentPos.x || y != contentPos.y)
        m_viewport.setViewPosition(-x, -y);
}

//==============================================================================
void ZelScrollableListCtrl::enablementChanged()
{
    // Cells made later take the enablement in makeCell.
    for (auto& [index, cell] : m_cells)
        cell->setEnabled(isEnabled());
}

void ZelScrollableListCtrl::paint(juce::Graphics& g)
{
    if (m_useBackground)
        g.fillAll(juce::Colour(m_backgroundColour));
}

void ZelScrollableListCtrl::resized() { m_viewport.setBounds(getLocalBounds()); }

void ZelScrollableListCtrl::moved() { m_viewport.setBounds(getLocalBounds()); }

void ZelScrollableListCtrl::ScalingFactorChanged(bool apply)
{
    ApplyDefaultScaling(*this, apply);
    // The cells take the factor for their lines; the list's own transform already scales them.
    for (auto& [index, cell] : m_cells)
        cell->SetScalingFactor(m_scalingFactor, false);
}

bool ZelScrollableListCtrl::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    const int code = key.getKeyCode();
    const bool command = key.getModifiers().isCommandDown();
    // Up and Down are always consumed, even when no cell moves, so they never reach a parent.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        HandleNavigateRow(code == juce::KeyPress::downKey);
        return true;
    }
    // With Command held, Left and Right are left for a parent.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && !command)
    {
        HandleNavigateCol(code == juce::KeyPress::rightKey);
        return true;
    }
    if ((code == 'A' || code == 'a') && command && m_multipleSelection)
    {
        SelectAllCells(true);
        return true;
    }
    if (code == juce::KeyPress::returnKey && GetSelectedCellCount() == 1)
    {
        broadcastChangeCode(eListChosen);
        return true;
    }
    if (code == juce::KeyPress::spaceKey && m_tagCodeOn && GetSelectedCellCount() > 0)
    {
        broadcastChangeCode(eListSelectionTagged);
        return true;
    }
    return false;
}

bool ZelScrollableListCtrl::navigateTo(int row, int column)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return false;
    const int index = column * m_rows + row;
    // Cells without text, such as fillers at the end of the last column, cannot be reached; the
    // key then changes nothing.
    if (!m_entries[static_cast<size_t>(index)].hasText())
        return false;
    SetCellSelectionState(index, true, true, true);
    ScrollCellIntoView(index);
    return true;
}

bool ZelScrollableListCtrl::navigationStart(int& row, int& column) const
{
    row = column = 0;
    auto firstWhere = [this](auto&& pick) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(), pick);
        return found != m_entries.end() ? static_cast<int>(found - m_entries.begin()) : -1;
    };
    int start = firstWhere([](const SLC_CELL_STATE& e) { return e.selected; });
    // A selected entry without text is no start. The default selection, else entry 0, is used
    // instead, and the caller does not step from it, so the first press lands on that cell.
    const bool fromSelection = start >= 0 && m_entries[static_cast<size_t>(start)].hasText();
    if (!fromSelection)
        start = firstWhere([](const SLC_CELL_STATE& e) { return e.defaultSelection; });
    if (start < 0 && !m_entries.empty())
        start = 0;
    if (start >= 0 && m_rows > 0)
    {
        row = start % m_rows;
        column = start / m_rows;
    }
    return fromSelection;
}

bool ZelScrollableListCtrl::HandleNavigateRow(bool forward)
{
    if (m_entries.empty())
        return false;
    int row = 0, column = 0;
    if (navigationStart(row, column))
        row += forward ? 1 : -1;
    // With 10 rows, Down from row 9 of column 1 goes to row 0 of column 2, and Up from row 0 goes
    // to row 9 of the column before. Past the last column the clamp applies, so Down at the end
    // goes to row 0 of the last column.
    if (row >= m_rows)
        row = 0, ++column;
    else if (row < 0)
        row = m_rows - 1, --column;
    return navigateTo(row, juce::jlimit(0, m_columns - 1, column));
}

bool ZelScrollableListCtrl::HandleNavigateCol(bool forward)
{
    if (m_entries.empty())
        return false;
    int row = 0, column = 0;
    if (navigationStart(row, column))
        column += forward ? 1 : -1;
    // Columns do not wrap: at an edge the clamp keeps the column and the same cell is selected
    // again.
    return navigateTo(row, juce::jlimit(0, m_columns - 1, column));
}

//==============================================================================
ScrollableListCell* ZelScrollableListCtrl::asCell(juce::ChangeBroadcaster* source) const
{
    auto* cell = dynamic_cast<ScrollableListCell*>(source);
    // Only cells in this list's content count, so a late message from a removed cell is ignored.
    return cell != nullptr && cell->getParentComponent() == m_content.get() ? cell : nullptr;
}

void ZelScrollableListCtrl::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* cell = asCell(source);
    if (cell == nullptr)
        return;

    const CellCall call(*this);
    // Every code since the last callback, in order: a press must not be lost behind its release.
    for (const auto& pending : cell->TakePendingCodes())
    {
        // Each code is checked again because an earlier handler in this loop may have led to a
        // rebuild.
        if (GetCellIndex(cell) < 0)
            break; // a rebuild from the owner's handler took the cell out
        switch (pending.code)
        {
        case eCellMouseDown:
            HandleCellMouseDown(cell);
            break;
        case eCellMouseUp:
            HandleCellMouseUp(cell);
            break;
        case eCellChosen:
            broadcastChangeCode(eListChosen);
            break;
        case eCellFilesDropped:
            HandleFileDropped(cell);
            break;
        case eCellRenamed:
            HandleCellRenamed(cell);
            break;
        case eCellPopupMenuDown:
            HandleCellRightMouseDown(cell);
            break;
        case eCellPopupMenuUp:
            HandleCellRightMouseUp(cell);
            break;
        case eCellNone:
        default:
            break;
        }
    }
}

void ZelScrollableListCtrl::HandleCellMouseDown(ScrollableListCell* cell)
{
    const int index = GetCellIndex(cell);
    if (index < 0)
        return;
    // The modifiers are read when the code is handled, not taken from the cell's event.
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const bool shift = mods.isShiftDown(), command = mods.isCommandDown();

    // With single selection, a press on an unselected cell selects it alone and reports a click; a
    // press on the selected cell does nothing.
    if (!m_multipleSelection)
    {
        if (!cell->IsSelected())
        {
            SetCellSelectionState(index, true, true, false);
            m_selectedByThisPress = true;
            broadcastChangeCode(eListClicked);
        }
        return;
    }

    if (shift)
    {
        // An anchor past the end, left from a longer build, falls back to entry 0.
        if (m_rangeAnchor >= GetNumCells())
            m_rangeAnchor = 0;
        // Shift alone replaces the selection with the range, and Shift with Command adds the
        // range. The anchor stays, so Shift-clicks keep extending from the same entry.
        if (!command)
            SetCellSelectionState(-1, false, false, true);
        // E.g. anchor 7 and a click at 3 select entries 3 to 7, each with its own code.
        for (int i = juce::jmin(m_rangeAnchor, index); i <= juce::jmax(m_rangeAnchor, index); ++i)
            SetCellSelectionState(i, true, false, true);
        m_selectedByThisPress = true;
    }
    else if (command)
    {
        if (!cell->IsSelected())
        {
            cell->SetSelection(true);
            broadcastChangeCode(eListSelectionChanged);
            m_rangeAnchor = index;
            m_selectedByThisPress = true;
        }
    }
    else if (!cell->IsSelected())
    {
        HandleCellSelection(cell);
        m_rangeAnchor = index;
        m_selectedByThisPress = true;
    }
    else if (GetSelectedCellCount() == 1)
    {
        // A press on the only selected cell reports a click again.
        broadcastChangeCode(eListClicked);
    }
}

void ZelScrollableListCtrl::HandleCellMouseUp(ScrollableListCell* cell)
{
    const int index = GetCellIndex(cell);
    // The flag is read and cleared together, so it never carries over to the next press, even when
    // this release returns early.
    const bool pressSelected = std::exchange(m_selectedByThisPress, false);
    if (index < 0 || !m_multipleSelection)
        return;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const bool shift = mods.isShiftDown(), command = mods.isCommandDown();

    if (shift || !cell->IsSelected())
        return;
    if (command)
    {
        // A Command-release deselects only when the press did not select the cell, so
        // Command-clicking an unselected cell adds it and keeps it.
        if (!pressSelected)
        {
            cell->SetSelection(false);
            broadcastChangeCode(eListSelectionChanged);
        }
    }
    else if (GetSelectedCellCount() == 1)
    {
        // A second plain click on the sole selected cell asks for a rename; the click that
        // selected it does not.
        if (!pressSelected && cell->CanInPlaceEdit())
            broadcastChangeCode(eListRenameRequested);
    }
    else
    {
        // A plain release on one of several selected cells selects it alone here rather than on
        // the press, so a drag begun from it carries the whole selection.
        HandleCellSelection(cell);
        m_rangeAnchor = index;
    }
}

void ZelScrollableListCtrl::HandleCellSelection(ScrollableListCell* cell) { selectAlone(cell, true); }

void ZelScrollableListCtrl::HandleCellRightMouseDown(ScrollableListCell* cell)
{
    // A right press on an unselected cell selects it alone first, so the context menu applies to
    // that cell.
    if (GetCellIndex(cell) >= 0 && !cell->IsSelected())
        HandleCellSelection(cell);
}

void ZelScrollableListCtrl::HandleCellRightMouseUp(ScrollableListCell* cell)
{
    if (GetCellIndex(cell) >= 0)
        broadcastChangeCode(eListContextClick);
}

void ZelScrollableListCtrl::HandleCellRenamed(ScrollableListCell*) { broadcastChangeCode(eListRenamed); }

void ZelScrollableListCtrl::HandleFileDropped(ScrollableListCell* cell)
{
    // The marks go whether or not the list reports the drop, so none is left standing.
    SetCellDragOverState(-1, false, false);
    if (!m_dragAndDropOn)
        return;
    // The index is stamped with the build, and GetDropIndex reports it only while that build is
    // shown.
    m_dropIndex = GetCellIndex(cell);
    m_dropBuild = m_build;
    m_dropTargetCell = cell;
    broadcastChangeCode(eListFilesOnCell);
}

void ZelScrollableListCtrl::CellMouseEnter(ScrollableListCell*) {}

void ZelScrollableListCtrl::CellMouseExit(ScrollableListCell*) {}

void ZelScrollableListCtrl::AutoScroll(ScrollableListCell*, juce::Point<int>, bool) {}

void ZelScrollableListCtrl::CellEditorClosed()
{
    if (isShowing())
        grabKeyboardFocus();
}

//==============================================================================
juce::DragAndDropContainer* ZelScrollableListCtrl::GetDragContainer()
{
    // Unless the list is set to use its own container, an enclosing container runs the drag; the
    // list serves when none is found.
    if (!m_ownDragContainer)
        if (auto* enclosing = juce::DragAndDropContainer::findParentDragContainerFor(this))
            return enclosing;
    return this;
}

bool ZelScrollableListCtrl::DragNDrop_InitiateDrag(ScrollableListCell*)
{
    if (!m_dragAndDropOn)
        return false;

    // Drop state from an earlier drag is reset here.
    m_draggedIndices.clearQuick();
    m_dragBuild = m_build;
    m_dropIndex = -1;
    m_dropTargetCell = nullptr;
    m_dropExternalSource = nullptr;
    m_dropInternal = true;
    m_dropInsertion = eCellInsertOnto;

    GetSelectedIndices(m_draggedIndices);
    // The first selected entry's cell is the drag's source; it stays while the drag runs.
    auto* source = m_draggedIndices.isEmpty() ? nullptr : makeCell(m_draggedIndices.getFirst());
    m_dragSourceCell = source;
    // With nothing selected no drag starts, though true is still returned.
    if (source != nullptr)
        GetDragContainer()->startDragging(m_dragName, source, juce::ScaledImage(), false);
    return true;
}

void ZelScrollableListCtrl::DragNDrop_UpdateTargets(ScrollableListCell* cell, int count, bool on)
{
    if (!on)
    {
        SetCellDragOverState(-1, false, false);
        return;
    }
    const int index = GetCellIndex(cell);
    // A run of count cells from the target is marked only when count is above 1 and the run fits;
    // e.g. target 8 and count 3 in a 10-cell list are refused.
    if (count <= 1 || index < 0 || index + count > GetNumCells())
        return;
    for (int i = 0; i < GetNumCells(); ++i)
        setDragOver(i, i >= index && i < index + count);
}

void ZelScrollableListCtrl::DragNDrop_InitiateDrop(ScrollableListCell* target, juce::Component* source,
                                                   LIST_CELL_DRAG_ACTION action, LIST_CELL_DRAG_INSERT insertion)
{
    const int index = GetCellIndex(target);
    if (!m_dragAndDropOn || index < 0)
        return;

    m_dropIndex = index;
    m_dropBuild = m_build;
    m_dropTargetCell = target;
    auto* sourceCell = dynamic_cast<ScrollableListCell*>(source);
    // A drop is internal only when its source cell sits in this very list; a cell of another list
    // is external.
    m_dropInternal = sourceCell != nullptr && sourceCell->findParentComponentOfClass<ZelScrollableListCtrl>() == this;
    if (m_dropInternal)
    {
        m_dropInsertion = insertion;
    }
    else
    {
        // An external drop carries no dragged indices; the owner gets its source component
        // instead.
        m_draggedIndices.clearQuick();
        m_dropExternalSource = source;
    }

    // Command drops and drops with no action report the same code.
    switch (action)
    {
    case eCellDragShift:
        broadcastChangeCode(eListDroppedShift);
        break;
    case eCellDragPlain:
        broadcastChangeCode(eListDroppedPlain);
        break;
    case eCellDragCommand:
    case eCellDragNone:
    default:
        broadcastChangeCode(eListDroppedCommand);
        break;
    }
    SetCellDragOverState(-1, false, false);
}

void ZelScrollableListCtrl::SetCellDragOverState(int index, bool on, bool exclusive)
{
    if (index != -1 && !exclusive)
    {
        if (index >= 0 && index < GetNumCells())
            setDragOver(index, on);
        return;
    }
    for (int i = 0; i < GetNumCells(); ++i)
    {
        if (index == -1 || i == index)
            setDragOver(i, on);
        else
            setDragOver(i, false);
    }
}

juce::Array<int> ZelScrollableListCtrl::GetDraggedIndices() const
{
    juce::Array<int> current;
    // Indices from a drag started under an earlier build give an empty array, and indices past the
    // current end are dropped.
    if (m_dragBuild == m_build)
        for (const int index : m_draggedIndices)
            if (index < GetNumCells())
                current.add(index);
    return current;
}

int ZelScrollableListCtrl::GetDropIndex() const
{
    return m_dropIndex >= 0 && m_dropBuild == m_build && m_dropIndex < GetNumCells() ? m_dropIndex : -1;
}

//==============================================================================
bool ZelScrollableListCtrl::isInterestedInFileDrag(const juce::StringArray& files)
{
    return m_dragAndDropOn && isEnabled() && !files.isEmpty();
}

void ZelScrollableListCtrl::fileDragEnter(const juce::StringArray&, int, int) {}

void ZelScrollableListCtrl::fileDragMove(const juce::StringArray&, int, int) {}

void ZelScrollableListCtrl::fileDragExit(const juce::StringArray&) {}

void ZelScrollableListCtrl::filesDropped(const juce::StringArray& files, int, int)
{
    if (!m_dragAndDropOn || files.isEmpty())
        return;
    // A drop on the list rather than on a cell has no index: GetDropIndex gives -1, and the files
    // are kept for the owner.
    m_droppedFiles = files;
    m_dropIndex = -1;
    m_dropTargetCell = nullptr;
    m_dropExternalSource = nullptr;
    broadcastChangeCode(eListFilesOnList);
}
