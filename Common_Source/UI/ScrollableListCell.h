#pragma once

#include "ZELFileDropTarget.h"
#include "ZELResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

class ScrollableListCell;

// What happened to a cell; the list reads it back in its change callback, with the icon-hit
// flag (the press or release lay inside the icon strip).
enum LISTCELL_CHANGE_CODE : uint32_t
{
    eCellNone = 0,
    eCellMouseDown = 1,     // mouse pressed (single click)
    eCellMouseUp = 2,       // mouse released after a single click
    eCellChosen = 3,        // second press of a double-click, or Return
    eCellFilesDropped = 4,  // files dropped on the cell
    eCellRenamed = 5,       // name edited in place
    eCellPopupMenuDown = 6, // popup-menu press
    eCellPopupMenuUp = 7,   // popup-menu release
};

// The action a cell drag carries, from the keys held: plain (or Command with Shift) prefers 3,
// Command alone 1, Shift alone 2. The list reports a drop of action 1 as code 4, of action 2 as
// code 3 and of action 3 as code 5.
enum LIST_CELL_DRAG_ACTION : uint32_t
{
    eCellDragNone = 0,
    eCellDragCommand = 1,
    eCellDragShift = 2,
    eCellDragPlain = 3,
};

// Where a drop of action 1 lands on a cell that allows insertion: onto it, before it (pointer
// in its upper third) or after it (lower third).
enum LIST_CELL_DRAG_INSERT : uint32_t
{
    eCellInsertOnto = 0,
    eCellInsertBefore = 1,
    eCellInsertAfter = 2,
};

// What one entry of a grid list shows and how it takes part in selection and drag and drop.
// The list keeps one for every entry of its grid, whether or not a cell component shows the
// entry at the moment; a cell made on its own keeps its own.
struct SLC_CELL_STATE
{
    juce::String number, name, tooltip;
    // An entry of a file listing keeps its path as the folder its file lies in (with the
    // separator at its end, one string shared by every file of the folder) and takes the rest
    // from its name: the tooltip is then the folder followed by the name. Empty otherwise.
    juce::String tooltipFolder;
    juce::String renameAllowedChars;   // empty: every character
    uint32_t value = 0;
    uint32_t background = 0;           // ARGB, with hasBackground
    uint32_t numberBackground = 0;     // ARGB, with hasNumberBackground
    int32_t renameMaxLength = 0;       // 0: no limit
    bool selected = false;
    bool defaultSelection = false;
    bool italic = false;
    bool drawIcon = false;
    bool hasBackground = false;
    bool hasNumberBackground = false;
    bool dragEnabled = true;
    bool acceptFiles = true;
    bool dragOver = false;
    bool dropInsertionAllowed = false;
    bool dragActions[3] = { true, true, true }; // permit actions 3, 2, 1
    bool inPlaceEditing = false;
    bool fromItem = false;             // filled from an item (not a filler, not a null item)

    bool hasText() const { return number.isNotEmpty() || name.isNotEmpty(); }
    juce::String getTooltip() const { return tooltipFolder.isEmpty() ? tooltip : tooltipFolder + name; }
    // Before the name changes: the tooltip keeps the path it had.
    void keepTooltip()
    {
        if (tooltipFolder.isNotEmpty())
        {
            tooltip = getTooltip();
            tooltipFolder = {};
        }
    }
};

// The grid list a cell lies in, as the cell sees it: the nearest of the cell's parents that is
// one (ZelScrollableListCtrl), told of the cell's mouse, drag and drop and rename. A cell with no
// such parent makes none of these calls. Message thread.
class ScrollableListCellHost
{
public:
    // Marks a call from a cell into its list while it is on the stack: meanwhile the list keeps
    // alive the cells a rebuild takes out, the calling cell among them.
    class CellCall
    {
    public:
        explicit CellCall(ScrollableListCellHost& h) : host(h) { host.cellCallBegins(); }
        ~CellCall() { host.cellCallEnds(); }

    private:
        ScrollableListCellHost& host;
        JUCE_DECLARE_NON_COPYABLE(CellCall)
    };

    // Each made inside a CellCall.
    virtual void CellMouseEnter(ScrollableListCell* cell) = 0;
    virtual void CellMouseExit(ScrollableListCell* cell) = 0;
    virtual void AutoScroll(ScrollableListCell* cell, juce::Point<int> position, bool fast) = 0;
    virtual void DragNDrop_UpdateTargets(ScrollableListCell* cell, int count, bool on) = 0;
    virtual bool DragNDrop_InitiateDrag(ScrollableListCell* cell) = 0;
    virtual void DragNDrop_InitiateDrop(ScrollableListCell* target, juce::Component* source,
                                        LIST_CELL_DRAG_ACTION action, LIST_CELL_DRAG_INSERT insertion) = 0;

    // The name the list's cell drags carry, the container they run in, and the cells a drag from
    // the list carries (its selection).
    virtual void GetLocalDragName(juce::String& name) const = 0;
    virtual juce::DragAndDropContainer* GetDragContainer() = 0;
    virtual int GetSelectedCellCount() const = 0;

    // A cell's rename editor has closed (not abandoned): the keyboard focus goes back to the
    // list while it shows.
    virtual void CellEditorClosed() = 0;

protected:
    ~ScrollableListCellHost() = default;

private:
    virtual void cellCallBegins() = 0;
    virtual void cellCallEnds() = 0;
};

// The rename editor of a cell: a label that shows itself while its editor is open, gives the
// editor the cell's input limits, and hands the keyboard focus back to the grid list when the
// editor closes.
class AutoVisibleLabel : public juce::Label
{
public:
    AutoVisibleLabel() : juce::Label({}, {}) {}

    // A maximum length of 0 or less means no limit; empty allowed characters mean all.
    void SetInputRestrictions(int maxLength, const juce::String& allowedChars);
    int GetMaxLength() const { return m_maxLength; }
    const juce::String& GetAllowedChars() const { return m_allowedChars; }

    // Closes an open editor without taking its text and without touching the focus: the cell
    // is going away.
    void AbandonEdit();

protected:
    void editorShown(juce::TextEditor* textEditor) override;
    void editorAboutToBeHidden(juce::TextEditor* textEditor) override;

private:
    int m_maxLength = 0;
    juce::String m_allowedChars;
    bool m_abandoning = false;
};

// One entry of the grid list: an optional icon, a number text and a name. It reports presses,
// releases, double-clicks, Return, popup-menu clicks, dropped files and renames with
// LISTCELL_CHANGE_CODE; the list decides what they mean. It takes part in the list's drag and
// drop: it starts drags of its list's selection and takes drags and files.
//
// A cell shows one entry of its list: what it shows lives in the entry's SLC_CELL_STATE, which
// the list keeps, so the list makes cells only for the entries in view and a few beyond. The
// rename label is made the first time a rename starts, and fonts are shared copies of the
// list's.
class ScrollableListCell : public juce::Component,
                           public ZELResizableComponent,
                           public juce::SettableTooltipClient,
                           public juce::ChangeBroadcaster,
                           public juce::DragAndDropTarget,
                           public ZELFileDropTarget,
                           public juce::Label::Listener
{
public:
    // A cell with a state of its own.
    ScrollableListCell(int row, int column);
    // A cell of a list, showing the list's entry; the entry outlives the cell.
    ScrollableListCell(int row, int column, SLC_CELL_STATE& entry);
    ~ScrollableListCell() override;

    // Set-up; each repaints unless said otherwise.
    void SetCellText(const juce::String& number, const juce::String& name);
    void SetValue(uint32_t value) { m_state->value = value; } // no repaint
    void SetNameFontItalic(bool italic);
    void DrawIcon(bool draw);
    void SetIcon(const juce::Image& icon, int stripWidth); // no repaint
    void SetNumberFont(const juce::Font* font, float height, uint32_t colour);
    void SetNameFont(const juce::Font* normal, const juce::Font* defaultSelection, const juce::Font* italic,
                     const juce::Font* italicDefaultSelection, float height, uint32_t colour);
    void SetColours(uint32_t mouseOver, uint32_t selected, uint32_t selectedHighlight);
    void SetBackgroundColor(uint32_t colour);
    void SetNumberBackgroundColor(bool use, uint32_t colour);
    void UpdateEditableLabelOutline(uint32_t colour);                          // no repaint
    void EnableInPlaceEditing(bool enable) { m_state->inPlaceEditing = enable; } // no repaint
    void SetInplaceEditRestrictions(int maxLength, const juce::String& allowedChars); // no repaint
    void SetSelection(bool selected);     // repaints only when the flag changes
    void SetMouseOver(bool mouseOver);    // repaints only when the flag changes
    void SetDragOver(bool dragOver);      // repaints only when the flag changes
    void SetDefaultSelection(bool isDefault); // always repaints

    // Drag and drop switches, from the item's fields.
    void EnableDragAndDrop(bool enable) { m_state->dragEnabled = enable; }
    // Permits actions 3, 2 and 1, in that order.
    void SetDragAndDropActions(bool plain, bool shift, bool command);
    void AllowDropInsertion(bool allow) { m_state->dropInsertionAllowed = allow; }
    void EnableDropAndDropFiles(bool accept) { m_state->acceptFiles = accept; }

    // Queries.
    void GetCellText(juce::String& number, juce::String& name) const;
    bool HasText() const { return m_state->hasText(); }
    uint32_t GetValue() const { return m_state->value; }
    void GetCellLocation(int& row, int& column) const;
    bool IsSelected() const { return m_state->selected; }
    bool IsDefaultSelection() const { return m_state->defaultSelection; }
    bool IsMouseOver() const { return m_mouseOver; }
    bool IsDragOver() const { return m_state->dragOver; }
    bool IsNameItalic() const { return m_state->italic; }
    bool CanInPlaceEdit() const { return m_state->inPlaceEditing; }
    bool IsEditing() const;
    LIST_CELL_DRAG_INSERT GetDropInsertion() const { return m_insertion; }
    LIST_CELL_DRAG_ACTION GetCurrentDragAction() const { return m_currentDragAction; }
    bool IsDragging() const { return m_dragging; }
    const juce::StringArray& GetDroppedFiles() const { return m_droppedFiles; }

    // The last code and, when the pointer is not null, its icon-hit flag.
    LISTCELL_CHANGE_CODE GetChangeCode(bool* iconHit) const;

    // The codes sent since the list last took them, oldest first (at most kMaxPendingCodes).
    // Change messages merge, so a press and its release that arrive in one go would otherwise
    // reach the list as the release alone.
    struct PendingCode
    {
        LISTCELL_CHANGE_CODE code;
        bool iconHit;
    };
    static constexpr int kMaxPendingCodes = 8;
    juce::Array<PendingCode> TakePendingCodes();
    // Codes sent that the list has not yet taken.
    bool HasPendingCodes() const;

    // The tooltip is the entry's.
    juce::String getTooltip() override { return m_state->getTooltip(); }
    void setTooltip(const juce::String& tooltip) override
    {
        m_state->tooltip = tooltip;
        m_state->tooltipFolder = {};
    }

    // Starts a rename: only while in-place editing is on and no edit is open. The editor opens
    // on the name; Return takes the new text (code 5), Escape cancels. Returns whether it opened.
    bool EditInPlace();

    // Ends an open rename without taking its text and without a code (the list is rebuilding).
    void AbandonEdit();

    // The drag action the keys held now select from the permitted ones.
    LIST_CELL_DRAG_ACTION GetMouseDragAction() const;

    // The rename label, once a rename has made it (for tests and owners that style it).
    AutoVisibleLabel* GetRenameLabel() const { return m_renameLabel.get(); }

    // juce::Component
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

protected:
    void ScalingFactorChanged(bool apply) override;
    void labelTextChanged(juce::Label* label) override;

private:
    void broadcastChangeCode(LISTCELL_CHANGE_CODE code, bool iconHit);
    bool isInIconStrip(juce::Point<int> position) const;
    ScrollableListCellHost* findList() const;
    void UpdateDragInsertionMarker(juce::Point<int> position);
    const std::optional<juce::Font>* chooseNameFont() const;
    juce::Font nameFontForEditor() const;

    int m_row, m_column;
    std::unique_ptr<SLC_CELL_STATE> m_ownState;
    SLC_CELL_STATE* m_state;
    juce::Image m_icon;
    int m_iconStripWidth = 0;
    bool m_mouseOver = false;
    juce::Colour m_mouseOverColour { juce::Colours::lightblue };
    juce::Colour m_selectedColour { juce::Colours::darkblue };
    juce::Colour m_selectedHighlightColour { juce::Colours::violet };

    mutable juce::CriticalSection m_codeLock;
    LISTCELL_CHANGE_CODE m_changeCode = eCellNone;
    bool m_iconHit = false;
    juce::Array<PendingCode> m_pendingCodes;

    std::optional<juce::Font> m_numberFont;
    float m_numberHeight = 12.0f;
    juce::Colour m_numberColour { juce::Colours::black };
    std::optional<juce::Font> m_nameFont, m_nameFontDefault, m_nameFontItalic, m_nameFontItalicDefault;
    float m_nameHeight = 12.0f;
    juce::Colour m_nameColour { juce::Colours::black };

    LIST_CELL_DRAG_INSERT m_insertion = eCellInsertOnto;
    bool m_dragging = false;
    LIST_CELL_DRAG_ACTION m_currentDragAction = eCellDragNone;

    std::optional<juce::Colour> m_editorOutline;
    juce::StringArray m_droppedFiles;
    std::unique_ptr<AutoVisibleLabel> m_renameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScrollableListCell)
};
