#pragma once

#include "SLCItem.h"
#include "ScrollableListCell.h"
#include "ZELFileDropTarget.h"
#include "ZELHugePageAllocator.h"
#include "ZELResizableComponent.h"
#include "ZELTextWidths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// What the list tells its owner; the owner reads it back with GetChangeCode() in its change
// callback. Code 9 is sent synchronously; every other code is merged with any still pending,
// so an owner sees only the last code of a quick series.
enum LISTCTRL_CHANGE_CODE : uint32_t
{
    eListNone = 0,
    eListClicked = 1,          // a press selected a cell, or hit the only selected one
    eListChosen = 2,           // double-click or Return on a cell, or Return with one cell selected
    eListDroppedShift = 3,     // cells dropped on a cell with drag action 2
    eListDroppedCommand = 4,   // ... with drag action 1
    eListDroppedPlain = 5,     // ... with drag action 3
    eListFilesOnCell = 6,      // files dropped on a cell
    eListFilesOnList = 7,      // files dropped on the list where no cell takes them
    eListRenameRequested = 8,  // a click on the only selected cell that can be renamed
    eListRenamed = 9,          // a cell took a new name (synchronous)
    eListContextClick = 10,    // popup-menu click released on a cell
    eListSelectionChanged = 11,
    eListSelectionTagged = 12, // Space with at least one cell selected
};

// The system's list widget: a scrollable grid of ScrollableListCell, one per SLC_ITEM, filled
// column by column (list index = column x rows + row). It keeps single or multiple selection,
// moves it with the arrow keys, reports clicks, choices, renames and drops to its owner, and
// takes part in drag and drop of cells between lists and of files from the desktop.
//
// A list of 100,000 entries behaves like one of 100: the list keeps each entry's state
// (SLC_CELL_STATE) and makes cell components only for the entries in view and a few beyond, as
// the view moves. GetCell and the other calls that return cells make the cell when it is not
// there; a cell that has gone out of view is deleted later, once the message loop runs again,
// and never while it is being renamed, dragged, pressed or focused.
//
// The owner sets fonts, colours, cell size and layout before the first DisplayItems. A rebuild
// never deletes a cell while one of that cell's own callbacks is running: an owner may rebuild
// from any change callback, including the synchronous code 9.
//
// Threading: message thread only. The one thing it hands to another thread is the measure of
// names that GetNameWidths gives, which never changes (ZELAsciiWidths).
class ZelScrollableListCtrl : public juce::Component,
                              public ZELResizableComponent,
                              public juce::ChangeListener,
                              public juce::ChangeBroadcaster,
                              public juce::DragAndDropContainer,
                              public ZELFileDropTarget,
                              public ScrollableListCellHost,
                              private juce::AsyncUpdater
{
public:
    enum LAYOUT_MODE : uint32_t
    {
        eLayoutFillHeight = 0,   // rows fill the view's height, columns follow
        eLayoutFixedColumns = 1, // a fixed number of columns
        eLayoutFixedRows = 2,    // a fixed number of rows
    };

    // Value of the cells past the last item.
    static constexpr uint32_t kFillerValue = 0xFFFFFFFFu;

    ZelScrollableListCtrl(int x, int y, int width, int height);
    ~ZelScrollableListCtrl() override;

    // Configuration, stored for the next build unless said otherwise.
    void SetNumberFont(const juce::Font* font, float height, uint32_t colour); // also every cell now
    void SetNameFont(const juce::Font* normal, const juce::Font* defaultSelection, const juce::Font* italic,
                     const juce::Font* italicDefaultSelection, float height, uint32_t colour); // also every cell now
    void SetColours(uint32_t mouseOver, uint32_t selected, uint32_t selectedHighlight); // also every cell now
    void setSelectedCellOutlineColor(uint32_t colour);
    void SetBackgroundColor(bool use, uint32_t colour); // repaints
    void SetIcon(const juce::Image& icon);
    void SetCellSize(int width, int height);
    void SetColumnWidthSpacer(int spacer);
    void SetLayoutMode(LAYOUT_MODE mode, int count); // a count below 1 becomes 1
    void EnableMultipleSelection(bool enable) { m_multipleSelection = enable; }
    void EnableInplaceEditing(bool enable); // also every cell now
    void SetInplaceEditRestrictions(int maxLength, const juce::String& allowedChars);
    void EnableDragAndDrop(bool enable, const juce::String& dragName, bool ownContainer);
    void SendCodeSelectionTagged(bool send) { m_tagCodeOn = send; }

    // Content. The items stay the caller's; the list copies what it needs.
    void DisplayItems(const juce::Array<SLC_ITEM*>& items);
    // The same for the files of a listing, each shown as an item of its name and value, with
    // its path as its tooltip; the entries share the files' name and folder strings. The files'
    // name widths are taken as they are when measuredWith is the list's GetNameWidths() (the
    // name font has not changed since); otherwise the list measures the names itself.
    void DisplayFiles(const std::vector<SLC_FILE_ITEM>& files, const ZELAsciiWidths* measuredWith = nullptr);
    // The measure of names in the list's name font that another thread may use, as the cells'
    // width takes them: the width of the name with one "W" after it (SLC_FILE_ITEM::nameWidth).
    // Made on the first call after the name font is set; null without a name font, or with one
    // that the font itself must measure.
    std::shared_ptr<const ZELAsciiWidths> GetNameWidths();
    // False, with nothing changed, when the numbers or the values differ in count from the
    // names. A default value of -1 marks no default selection.
    bool DisplayStrings(const juce::StringArray& numbers, const juce::StringArray& names,
                        const juce::Array<uint16_t>& values, const juce::Array<bool>& italics, int defaultValue);
    // Marks the first cell whose value equals it as the default selection and scrolls it into view.
    void ChangeDefaultSelection(uint32_t value);

    // Selection.
    void GetSelectedCells(juce::Array<ScrollableListCell*>& cells) const; // appends, in list order
    ScrollableListCell* GetFirstSelectedCell() const;
    int GetSelectedCellCount() const override;
    // Index -1 sets every cell; an index outside the list changes only the others (when
    // exclusive). With broadcast, code 11 goes out whether or not anything changed.
    void SetCellSelectionState(int index, bool select, bool exclusive, bool broadcast);
    void SelectAllCells(bool broadcast); // cells with text only

    // Reading back.
    LISTCTRL_CHANGE_CODE GetChangeCode() const;
    juce::Viewport* GetViewport() { return &m_viewport; }
    int GetNumCells() const { return static_cast<int>(m_entries.size()); }
    ScrollableListCell* GetCell(int index) const; // null outside the list; made when not there
    // The entries without cells: selection and texts by list index.
    void GetSelectedIndices(juce::Array<int>& indices) const; // appends, in list order
    juce::String GetCellTooltip(int index) const;              // empty outside the list
    // How many cell components exist now (the entries in view and a few beyond, and any
    // still in use).
    int GetNumCellComponents() const { return static_cast<int>(m_cells.size()); }
    int GetCellIndex(const ScrollableListCell* cell) const; // -1 when not one of the current cells
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    LAYOUT_MODE GetLayoutMode() const { return m_layoutMode; }
    int GetLayoutCount() const { return m_layoutCount; }
    uint32_t GetDefaultSelectionValue() const { return m_defaultSelectionValue; }
    void ScrollCellIntoView(int index);

    // Drag and drop: the record of the last drag and drop, as it holds now. The readers check
    // the record against the cells the list has now: an index that a rebuild made stale reads
    // as -1 or is left out, and a source cell that has gone reads as null.
    void GetLocalDragName(juce::String& name) const override { name = m_dragName; }
    bool IsDragAndDropEnabled() const { return m_dragAndDropOn; }
    bool IsInternalDrop() const { return m_dropInternal; }
    juce::Array<int> GetDraggedIndices() const;
    int GetDropIndex() const;
    juce::Component* GetExternalDragSource() const { return m_dropExternalSource.getComponent(); }
    LIST_CELL_DRAG_INSERT GetDropInsertion() const { return m_dropInsertion; }
    // Files of the last code 7; those of a code 6 are the cell's (ScrollableListCell::GetDroppedFiles).
    const juce::StringArray& GetDroppedFiles() const { return m_droppedFiles; }
    void SetCellDragOverState(int index, bool on, bool exclusive);
    // The container a drag of this list runs in.
    juce::DragAndDropContainer* GetDragContainer() override;

    // juce::Component
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void moved() override;

    // ScrollableListCellHost: the hooks the cells call.
    void AutoScroll(ScrollableListCell* cell, juce::Point<int> position, bool fast) override;
    void DragNDrop_UpdateTargets(ScrollableListCell* cell, int count, bool on) override;
    bool DragNDrop_InitiateDrag(ScrollableListCell* cell) override;
    void DragNDrop_InitiateDrop(ScrollableListCell* target, juce::Component* source, LIST_CELL_DRAG_ACTION action,
                                LIST_CELL_DRAG_INSERT insertion) override;
    void CellMouseEnter(ScrollableListCell* cell) override;
    void CellMouseExit(ScrollableListCell* cell) override;
    void CellEditorClosed() override;

    // juce::ChangeListener: the cells' codes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // juce::FileDragAndDropTarget: files where no cell takes them.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

protected:
    void ScalingFactorChanged(bool apply) override;

    virtual bool HandleNavigateCol(bool forward);
    virtual bool HandleNavigateRow(bool forward);
    virtual void HandleCellMouseDown(ScrollableListCell* cell);
    virtual void HandleCellMouseUp(ScrollableListCell* cell);
    virtual void HandleFileDropped(ScrollableListCell* cell);
    virtual void HandleCellRenamed(ScrollableListCell* cell);
    virtual void HandleCellRightMouseDown(ScrollableListCell* cell);
    virtual void HandleCellRightMouseUp(ScrollableListCell* cell);
    virtual void HandleCellSelection(ScrollableListCell* cell);

    void broadcastChangeCode(LISTCTRL_CHANGE_CODE code);

private:
    // The viewport leaves the arrow keys to the list, and tells it when the view moves.
    class ListViewport : public juce::Viewport
    {
    public:
        explicit ListViewport(ZelScrollableListCtrl& l) : list(l) {}
        bool keyPressed(const juce::KeyPress&) override { return false; }
        void visibleAreaChanged(const juce::Rectangle<int>&) override { list.updateCellsInView(); }

    private:
        ZelScrollableListCtrl& list;
    };

    // The calls from a cell into the list that are still on the stack (CellCall); a rebuild
    // during one keeps the old cells alive until the call has returned.
    void cellCallBegins() override { ++m_cellCallDepth; }
    void cellCallEnds() override { --m_cellCallDepth; }

    // Takes out every cell and entry; keepBlock keeps the entries' memory for a rebuild.
    void removeAllCells(bool keepBlock = false);
    // A rebuild with count entries: fill(index, entry, nameWidth) gives entry index its content
    // from the owner's and returns false for no content; it sets nameWidth when the name comes
    // already measured (otherwise -1: the list measures it).
    template <typename Fill>
    void rebuild(int count, Fill&& fill);
    void computeCellHeight();
    void computeDimensions(int count);
    void configureNewCell(ScrollableListCell& cell) const;
    // Where arrow navigation starts: the first selected entry with text (true: it moves from
    // there), else the default selection, else entry 0.
    bool navigationStart(int& row, int& column) const;
    bool navigateTo(int row, int column);
    ScrollableListCell* asCell(juce::ChangeBroadcaster* source) const;
    void selectAlone(ScrollableListCell* cell, bool broadcast);

    // Entries and their cells.
    juce::Rectangle<int> boundsOf(int index) const;
    ScrollableListCell* existingCell(int index) const;
    ScrollableListCell* makeCell(int index) const;
    void setSelected(int index, bool select);
    void setDragOver(int index, bool on);
    // The range of list indices in view and a few beyond, as columns and rows.
    juce::Rectangle<int> cellRangeInView() const;
    // Makes the cells of the entries in view; the ones that left it go later.
    void updateCellsInView();
    bool mayDelete(const ScrollableListCell& cell) const;
    void handleAsyncUpdate() override;

    // One entry a list index: a list of 100,000 files holds some 7 MB of them.
    using ENTRIES = std::vector<SLC_CELL_STATE, ZELHugePageAllocator<SLC_CELL_STATE>>;
    ENTRIES m_entries;
    // The cells that exist, by list index.
    mutable std::map<int, std::unique_ptr<ScrollableListCell>> m_cells;
    uint32_t m_defaultSelectionValue = 0;
    int m_requestedCellWidth = 0, m_requestedCellHeight = 0;
    int m_cellWidth = 0, m_cellHeight = 0;
    int m_columnWidthSpacer = 0;
    LAYOUT_MODE m_layoutMode = eLayoutFillHeight;
    int m_layoutCount = 0;
    int m_rows = 0, m_columns = 0;
    std::optional<juce::Font> m_numberFont;
    float m_numberHeight = 12.0f;
    uint32_t m_numberColour = 0xFF000000u;
    std::optional<juce::Font> m_nameFont, m_nameFontDefault, m_nameFontItalic, m_nameFontItalicDefault;
    std::shared_ptr<const ZELAsciiWidths> m_nameWidths;
    float m_nameHeight = 12.0f;
    uint32_t m_nameColour = 0xFF000000u;
    uint32_t m_mouseOverColour, m_selectedColour, m_selectedHighlightColour;
    uint32_t m_editorOutlineColour;
    bool m_useBackground = false;
    uint32_t m_backgroundColour = 0xFFFFFFFFu;
    bool m_dragAndDropOn = false, m_ownDragContainer = false, m_multipleSelection = false;
    int m_renameMaxLength = 0;
    juce::String m_renameAllowedChars;
    bool m_inPlaceEditing = false;
    int m_rangeAnchor = 0;
    bool m_selectedByThisPress = false;

    // The drop record.
    bool m_dropInternal = true;
    juce::Array<int> m_draggedIndices;
    juce::Component::SafePointer<juce::Component> m_dropExternalSource;
    int m_dropIndex = -1;
    juce::Component::SafePointer<ScrollableListCell> m_dropTargetCell, m_dragSourceCell;
    LIST_CELL_DRAG_INSERT m_dropInsertion = eCellInsertOnto;
    // Rebuilds so far, and the rebuild the dragged indices and the drop index belong to, so
    // that a reader can tell a rebuild made them stale.
    uint32_t m_build = 0, m_dragBuild = 0, m_dropBuild = 0;
    juce::StringArray m_droppedFiles;

    mutable juce::CriticalSection m_codeLock;
    LISTCTRL_CHANGE_CODE m_changeCode = eListNone;
    juce::Image m_icon;
    juce::String m_dragName;
    bool m_tagCodeOn = true;
    ListViewport m_viewport { *this };
    std::unique_ptr<juce::Component> m_content;

    // Calls from a cell into the list still on the stack: cells that a rebuild takes out
    // meanwhile are deleted only after they have returned.
    int m_cellCallDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelScrollableListCtrl)
};
