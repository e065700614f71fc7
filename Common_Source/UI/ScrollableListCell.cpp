/*
 * Draws one entry of a scrollable list: an optional icon strip, a number, then a name, with hover,
 * selection, default-entry and drop-marker looks. The visible state lives in an SLC_CELL_STATE
 * that the cell either owns or shares with an outside entry. Mouse, Return, drag and file events
 * become change codes: the latest code is kept under m_codeLock, a bounded queue keeps the recent
 * ones, and a change message is then sent. Hover, drag and autoscroll work is passed to the
 * nearest parent ScrollableListCellHost, with a CellCall held around each call. Renaming uses an
 * AutoVisibleLabel that is made on first use and is visible only while its editor is open.
 */
#include "ScrollableListCell.h"


namespace
{
// Text of a cell: left-aligned, vertically centred, one line, squeezed to 70% at most.
constexpr int kTextJustification = juce::Justification::centredLeft; // 33
constexpr float kMinimumHorizontalScale = 0.7f;
// Corner radius, in pixels, of the rounded box drawn behind the number when the cell has a number
// background.
constexpr float kNumberBoxCorner = 4.0f;

// A copy of the font at the height; shares the font's data when it already has that height.
void storeFont(std::optional<juce::Font>& slot, const juce::Font* font, float height)
{
    // A null font leaves the slot as it was, so a caller passing null keeps whatever font was
    // stored before.
    if (font == nullptr)
        return;
    slot = *font;
    if (slot->getHeight() != height)
        slot->setHeight(height);
}

// The stored font at the height, or the default font at that height.
juce::Font fontAtHeight(const std::optional<juce::Font>& font, float height)
{
    juce::Font f = font ? *font : juce::Font();
    if (f.getHeight() != height)
        f.setHeight(height);
    return f;
}
} // namespace

//==============================================================================
void AutoVisibleLabel::SetInputRestrictions(int maxLength, const juce::String& allowedChars)
{
    // Only stored here; editorShown applies them to each editor as it opens, so an editor that is
    // already open keeps its old limits.
    m_maxLength = maxLength;
    m_allowedChars = allowedChars;
}

void AutoVisibleLabel::AbandonEdit()
{
    if (!isBeingEdited())
        return;
    // The flag stops editorAboutToBeHidden from telling the host, and hideEditor(true) discards
    // the typed text, so an abandoned rename changes no name.
    m_abandoning = true;
    hideEditor(true);
    m_abandoning = false;
}

void AutoVisibleLabel::editorShown(juce::TextEditor* textEditor)
{
    // A negative length becomes 0, which the TextEditor treats as no length limit.
    if (textEditor != nullptr)
        textEditor->setInputRestrictions(juce::jmax(0, m_maxLength), m_allowedChars);
    // The label shows only while editing; the cell paints nothing while editing, so the label is
    // what is seen.
    setVisible(true);
    juce::Label::editorShown(textEditor);
}

void AutoVisibleLabel::editorAboutToBeHidden(juce::TextEditor* textEditor)
{
    setVisible(false);
    // The base call can run listeners that destroy this label; the SafePointer is checked before
    // any member is read again.
    juce::Component::SafePointer<AutoVisibleLabel> self(this);
    juce::Label::editorAboutToBeHidden(textEditor);
    if (self == nullptr || m_abandoning)
        return;
    // The host hears of the close only when the edit ended normally, not when it was abandoned.
    if (auto* list = findParentComponentOfClass<ScrollableListCellHost>())
        list->CellEditorClosed();
}

//==============================================================================
ScrollableListCell::ScrollableListCell(int row, int column)
    : m_row(row), m_column(column), m_ownState(std::make_unique<SLC_CELL_STATE>()), m_state(m_ownState.get())
{
    // Focus is wanted so that keyPressed receives Return.
    setWantsKeyboardFocus(true);
}

// The cell reads and writes the caller's entry directly and m_ownState stays empty, so the entry
// must outlive the cell.
ScrollableListCell::ScrollableListCell(int row, int column, SLC_CELL_STATE& entry)
    : m_row(row), m_column(column), m_state(&entry)
{
    setWantsKeyboardFocus(true);
}

ScrollableListCell::~ScrollableListCell()
{
    // An open rename ends without a code: nothing may reach a cell that is going away.
    AbandonEdit();
    // The listener is removed before the label is destroyed along with the cell.
    if (m_renameLabel != nullptr)
        m_renameLabel->removeListener(this);
}

void ScrollableListCell::SetCellText(const juce::String& number, const juce::String& name)
{
    m_state->keepTooltip();
    m_state->number = number;
    m_state->name = name;
    repaint();
}

void ScrollableListCell::SetNameFontItalic(bool italic)
{
    m_state->italic = italic;
    repaint();
}

void ScrollableListCell::DrawIcon(bool draw)
{
    m_state->drawIcon = draw;
    repaint();
}

void ScrollableListCell::SetIcon(const juce::Image& icon, int stripWidth)
{
    // No repaint here. The strip width shifts the number and name right even when drawIcon is off,
    // and it is a hit area only while an icon is set.
    m_icon = icon;
    m_iconStripWidth = stripWidth;
}

void ScrollableListCell::SetNumberFont(const juce::Font* font, float height, uint32_t colour)
{
    m_numberHeight = height;
    storeFont(m_numberFont, font, height);
    m_numberColour = juce::Colour(colour);
    repaint();
}

void ScrollableListCell::SetNameFont(const juce::Font* normal, const juce::Font* defaultSelection,
                                     const juce::Font* italic, const juce::Font* italicDefaultSelection,
                                     float height, uint32_t colour)
{
    m_nameHeight = height;
    storeFont(m_nameFont, normal, height);
    storeFont(m_nameFontDefault, defaultSelection, height);
    storeFont(m_nameFontItalic, italic, height);
    storeFont(m_nameFontItalicDefault, italicDefaultSelection, height);
    m_nameColour = juce::Colour(colour);
    // An editor that already exists takes the new font and colour, so an open or later rename
    // matches the painted name.
    if (m_renameLabel != nullptr)
    {
        m_renameLabel->setFont(nameFontForEditor());
        m_renameLabel->setColour(juce::Label::textColourId, m_nameColour);
        m_renameLabel->setColour(juce::TextEditor::textColourId, m_nameColour);
    }
    repaint();
}

void ScrollableListCell::SetColours(uint32_t mouseOver, uint32_t selected, uint32_t selectedHighlight)
{
    // Used in paint: mouse-over for a hovered cell with text, selected for a selected cell, and
    // the highlight for a selected cell that is also hovered or dragged over.
    m_mouseOverColour = juce::Colour(mouseOver);
    m_selectedColour = juce::Colour(selected);
    m_selectedHighlightColour = juce::Colour(selectedHighlight);
    repaint();
}

void ScrollableListCell::SetBackgroundColor(uint32_t colour)
{
    // Nothing in this file clears hasBackground again once it is set.
    m_state->hasBackground = true;
    m_state->background = colour;
    repaint();
}

void ScrollableListCell::SetNumberBackgroundColor(bool use, uint32_t colour)
{
    m_state->hasNumberBackground = use;
    m_state->numberBackground = colour;
    repaint();
}

void ScrollableListCell::UpdateEditableLabelOutline(uint32_t colour)
{
    // Kept so that a rename label made later in EditInPlace gets the same outline.
    m_editorOutline = juce::Colour(colour);
    if (m_renameLabel != nullptr)
        m_renameLabel->setColour(juce::TextEditor::focusedOutlineColourId, *m_editorOutline);
}

void ScrollableListCell::SetInplaceEditRestrictions(int maxLength, const juce::String& allowedChars)
{
    // Kept in the state so that a label made later, or a cell sharing the entry, gets the same
    // limits.
    m_state->renameMaxLength = maxLength;
    m_state->renameAllowedChars = allowedChars;
    if (m_renameLabel != nullptr)
        m_renameLabel->SetInputRestrictions(maxLength, allowedChars);
}

void ScrollableListCell::SetSelection(bool selected)
{
    // An unchanged value returns early to spare a repaint.
    if (m_state->selected == selected)
        return;
    m_state->selected = selected;
    repaint();
}

void ScrollableListCell::SetMouseOver(bool mouseOver)
{
    if (m_mouseOver == mouseOver)
        return;
    m_mouseOver = mouseOver;
    repaint();
}

void ScrollableListCell::SetDragOver(bool dragOver)
{
    if (m_state->dragOver == dragOver)
        return;
    m_state->dragOver = dragOver;
    repaint();
}

void ScrollableListCell::SetDefaultSelection(bool isDefault)
{
    m_state->defaultSelection = isDefault;
    repaint();
}

void ScrollableListCell::SetDragAndDropActions(bool plain, bool shift, bool command)
{
    // Index 0 is plain, 1 is Shift and 2 is Command; GetMouseDragAction reads them in that
    // meaning.
    m_state->dragActions[0] = plain;
    m_state->dragActions[1] = shift;
    m_state->dragActions[2] = command;
}

void ScrollableListCell::GetCellText(juce::String& number, juce::String& name) const
{
    number = m_state->number;
    name = m_state->name;
}

void ScrollableListCell::GetCellLocation(int& row, int& column) const
{
    row = m_row;
    column = m_column;
}

bool ScrollableListCell::IsEditing() const { return m_renameLabel != nullptr && m_renameLabel->isBeingEdited(); }

LISTCELL_CHANGE_CODE ScrollableListCell::GetChangeCode(bool* iconHit) const
{
    // The lock pairs with broadcastChangeCode, so the code and the icon flag are read as one pair.
    const juce::ScopedLock lock(m_codeLock);
    if (iconHit != nullptr)
        *iconHit = m_iconHit;
    return m_changeCode;
}

bool ScrollableListCell::HasPendingCodes() const
{
    const juce::ScopedLock lock(m_codeLock);
    return !m_pendingCodes.isEmpty();
}

// Swapping empties the queue under the lock and hands back every queued code, oldest first.
juce::Array<ScrollableListCell::PendingCode> ScrollableListCell::TakePendingCodes()
{
    const juce::ScopedLock lock(m_codeLock);
    juce::Array<PendingCode> taken;
    taken.swapWith(m_pendingCodes);
    return taken;
}

void ScrollableListCell::broadcastChangeCode(LISTCELL_CHANGE_CODE code, bool iconHit)
{
    {
        const juce::ScopedLock lock(m_codeLock);
        m_changeCode = code;
        m_iconHit = iconHit;
        // A full queue drops its oldest code first. With kMaxPendingCodes queued and one more
        // sent, the taker gets the newest kMaxPendingCodes codes.
        if (m_pendingCodes.size() >= kMaxPendingCodes)
            m_pendingCodes.remove(0);
        m_pendingCodes.add({ code, iconHit });
    }
    // Sent outside the lock. A ChangeBroadcaster can merge several messages into one callback, so
    // a listener reading only GetChangeCode may miss codes that the queue still holds.
    sendChangeMessage();
}

//==============================================================================
juce::Font ScrollableListCell::nameFontForEditor() const { return fontAtHeight(m_nameFont, m_nameHeight); }

bool ScrollableListCell::EditInPlace()
{
    // Returns false when renaming is off for this entry or an editor is already open.
    if (!m_state->inPlaceEditing || IsEditing())
        return false;

    if (m_renameLabel == nullptr)
    {
        // Made on the first rename only: a list holds thousands of cells.
        m_renameLabel = std::make_unique<AutoVisibleLabel>();
        m_renameLabel->addListener(this);
        m_renameLabel->setFont(nameFontForEditor());
        m_renameLabel->setColour(juce::Label::textColourId, m_nameColour);
        m_renameLabel->setColour(juce::TextEditor::textColourId, m_nameColour);
        if (m_editorOutline)
            m_renameLabel->setColour(juce::TextEditor::focusedOutlineColourId, *m_editorOutline);
        m_renameLabel->SetInputRestrictions(m_state->renameMaxLength, m_state->renameAllowedChars);
        // Sized to the whole cell now; resized keeps it there later.
        m_renameLabel->setBounds(getLocalBounds());
        addChildComponent(m_renameLabel.get());
    }

    // dontSendNotification keeps the loading of the current name from firing labelTextChanged and
    // a false eCellRenamed.
    m_renameLabel->setText(m_state->name, juce::dontSendNotification);
    // Shown before its editor opens, so that the editor can take the focus at once.
    m_renameLabel->setVisible(true);
    m_renameLabel->showEditor();
    repaint();
    // The result reports whether an editor actually opened, not only that one was asked for.
    return IsEditing();
}

void ScrollableListCell::AbandonEdit()
{
    if (m_renameLabel != nullptr)
        m_renameLabel->AbandonEdit();
}

void ScrollableListCell::labelTextChanged(juce::Label* label)
{
    // Only the rename label's changes count.
    if (label != m_renameLabel.get())
        return;
    m_state->keepTooltip();
    // The state holds the new name before the code is sent, so a listener reading GetCellText sees
    // it.
    m_state->name = label->getText();
    broadcastChangeCode(eCellRenamed, false);
    repaint();
}

void ScrollableListCell::resized()
{
    if (m_renameLabel != nullptr)
        m_renameLabel->setBounds(getLocalBounds());
}

void ScrollableListCell::ScalingFactorChanged(bool apply)
{
    ApplyDefaultScaling(*this, apply);
    repaint();
}

//==============================================================================
ScrollableListCellHost* ScrollableListCell::findList() const
{
    return findParentComponentOfClass<ScrollableListCellHost>();
}

bool ScrollableListCell::isInIconStrip(juce::Point<int> position) const
{
    // The strip covers the full height from x 0 up to, but not including, the strip width. With a
    // strip of 20, x 19 hits and x 20 does not.
    return m_icon.isValid() && juce::Rectangle<int>(0, 0, m_iconStripWidth, getHeight()).contains(position);
}

void ScrollableListCell::mouseEnter(const juce::MouseEvent&)
{
    // Hover starts only on an enabled cell, but mouseExit clears it in any case, so a cell
    // disabled while hovered still loses its highlight.
    if (!isEnabled())
        return;
    SetMouseOver(true);
    if (auto* list = findList())
    {
        const ScrollableListCellHost::CellCall call(*list);
        list->CellMouseEnter(this);
    }
}

void ScrollableListCell::mouseExit(const juce::MouseEvent&)
{
    SetMouseOver(false);
    if (auto* list = findList())
    {
        const ScrollableListCellHost::CellCall call(*list);
        list->CellMouseExit(this);
    }
}

void ScrollableListCell::mouseDown(const juce::MouseEvent& e)
{
    // A cell without text reports no press.
    if (!isEnabled() || !HasText())
        return;
    const bool iconHit = isInIconStrip(e.getPosition());
    // The popup test comes first, so a right double-click is reported as a popup. A double-click
    // gives MouseDown, MouseUp and then Chosen on the second press; the second release reports
    // nothing.
    if (e.mods.isPopupMenu())
        broadcastChangeCode(eCellPopupMenuDown, iconHit);
    else if (e.getNumberOfClicks() != 1)
        broadcastChangeCode(eCellChosen, iconHit);
    else
        broadcastChangeCode(eCellMouseDown, iconHit);
}

void ScrollableListCell::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || e.mods.isPopupMenu() || !m_state->dragEnabled || !HasText())
        return;
    auto* list = findList();
    if (list == nullptr)
        return;

    const ScrollableListCellHost::CellCall call(*list);
    if (!m_dragging)
    {
        // The host decides whether a drag starts. The 250 ms auto-repeat keeps mouseDrag firing
        // while the mouse rests, so AutoScroll keeps scrolling.
        m_dragging = list->DragNDrop_InitiateDrag(this);
        if (m_dragging)
            beginDragAutoRepeat(250);
    }
    else
    {
        list->AutoScroll(this, e.getPosition(), e.mods.isCommandDown());
    }
    if (m_dragging)
        m_currentDragAction = GetMouseDragAction();
}

void ScrollableListCell::mouseUp(const juce::MouseEvent& e)
{
    // A value of 0 stops the auto-repeat. A release that ends a drag returns before any code is
    // sent, so a drag is never reported as a click.
    beginDragAutoRepeat(0);
    if (m_dragging)
    {
        m_dragging = false;
        m_currentDragAction = eCellDragNone;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }
    if (!isEnabled() || !HasText())
        return;
    const bool iconHit = isInIconStrip(e.getPosition());
    if (e.mods.isPopupMenu())
        broadcastChangeCode(eCellPopupMenuUp, iconHit);
    else if (e.getNumberOfClicks() == 1)
        broadcastChangeCode(eCellMouseUp, iconHit);
}

bool ScrollableListCell::keyPressed(const juce::KeyPress& key)
{
    // Return on an empty cell is not consumed, so a parent can handle it.
    if (key.getKeyCode() == juce::KeyPress::returnKey && HasText())
    {
        broadcastChangeCode(eCellChosen, false);
        return true;
    }
    return false;
}

//==============================================================================
void ScrollableListCell::paint(juce::Graphics& g)
{
    // While renaming, the label covers the cell and nothing is painted underneath.
    if (IsEditing())
        return;

    const int w = getWidth(), h = getHeight();
    const float s = static_cast<float>(m_scalingFactor);
    const bool hasText = HasText();

    juce::Colour background = juce::Colours::transparentBlack;
    // Order of precedence: selection first (highlighted when hovered or dragged over), then hover
    // on a cell with text, then the cell's own background, else transparent.
    if (m_state->selected)
        background = (m_mouseOver || m_state->dragOver) ? m_selectedHighlightColour : m_selectedColour;
    else if (hasText && (m_mouseOver || m_state->dragOver))
        background = m_mouseOverColour;
    else if (hasText && m_state->hasBackground)
        background = juce::Colour(m_state->background);
    g.fillAll(background);

    if (m_state->drawIcon && m_icon.isValid())
    {
        // The icon is centred in the strip and vertically, and one larger than the space is pinned
        // to the left and top. For a strip of 24, an icon of 16 and a height of 20: x = 12 - 8 = 4
        // and y = 10 - 8 = 2.
        const int x = juce::jmax(0, m_iconStripWidth / 2 - m_icon.getWidth() / 2);
        const int y = juce::jmax(0, h / 2 - m_icon.getHeight() / 2);
        g.drawImageAt(m_icon, x, y);
    }

    // The name starts after the strip plus the measured number width. With a strip of 20 and a
    // number 30 wide, the name starts at x 50 and is w - 50 wide.
    int numberWidth = 0;
    if (m_numberFont)
    {
        const juce::Font font = fontAtHeight(m_numberFont, m_numberHeight);
        g.setFont(font);
        numberWidth = font.getStringWidth(m_state->number);
    }
    if (m_state->hasNumberBackground)
    {
        g.setColour(juce::Colour(m_state->numberBackground));
        // The box starts one pixel left of the number's start and is numberWidth - 2 wide, inset
        // by one pixel at the top and bottom.
        g.fillRoundedRectangle(static_cast<float>(m_iconStripWidth - 1), 1.0f, static_cast<float>(numberWidth - 2),
                               static_cast<float>(h - 2), kNumberBoxCorner);
    }
    if (m_state->number.isNotEmpty())
    {
        g.setColour(m_numberColour);
        g.drawFittedText(m_state->number, m_iconStripWidth, 0, w, h, kTextJustification, 1, kMinimumHorizontalScale);
    }

    const auto* chosen = chooseNameFont();
    // When the chosen slot is empty, the default font is used; there is no fallback to the plain
    // name font.
    const juce::Font nameFont = chosen != nullptr ? fontAtHeight(*chosen, m_nameHeight) : fontAtHeight({}, m_nameHeight);
    g.setFont(nameFont);
    const int nameX = m_iconStripWidth + numberWidth;
    if (m_state->name.isNotEmpty())
    {
        g.setColour(m_nameColour);
        g.drawFittedText(m_state->name, nameX, 0, w - numberWidth - m_iconStripWidth, h, kTextJustification, 1,
                         kMinimumHorizontalScale);
    }

    if (m_state->defaultSelection)
    {
        // The default entry is underlined 2 scaled pixels above the bottom with a line s thick, as
        // long as the full name at this font, even when the text was squeezed.
        const float y = static_cast<float>(h) - 2.0f * s;
        g.setColour(m_nameColour);
        g.drawLine(static_cast<float>(nameX), y, static_cast<float>(nameX + nameFont.getStringWidth(m_state->name)), y, s);
    }

    if (m_state->dragOver && hasText && m_insertion != eCellInsertOnto)
    {
        // The insertion line is drawn at the top for before and at the bottom for after; a drop
        // onto the cell shows only the background highlight.
        const float y = m_insertion == eCellInsertBefore ? s : static_cast<float>(h) - s;
        g.setColour(juce::Colours::black);
        g.drawLine(0.0f, y, static_cast<float>(w), y, s);
    }
}

const std::optional<juce::Font>* ScrollableListCell::chooseNameFont() const
{
    const std::optional<juce::Font>* font = &m_nameFont;
    // Each combination picks exactly one slot; a default italic entry needs the italic-default
    // font to be set.
    if (m_state->defaultSelection && m_state->italic)
        font = &m_nameFontItalicDefault;
    else if (m_state->defaultSelection)
        font = &m_nameFontDefault;
    else if (m_state->italic)
        font = &m_nameFontItalic;
    return font->has_value() ? font : nullptr;
}

//==============================================================================
LIST_CELL_DRAG_ACTION ScrollableListCell::GetMouseDragAction() const
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const bool command = mods.isCommandDown(), shift = mods.isShiftDown();
    const bool plainOk = m_state->dragActions[0], shiftOk = m_state->dragActions[1], commandOk = m_state->dragActions[2];

    // The held modifier's action is tried first, then plain, then the other one. With both or
    // neither held, the order is plain, Command, Shift. For example, Shift held with only plain
    // and Command allowed gives plain.
    LIST_CELL_DRAG_ACTION order[3] = { eCellDragPlain, eCellDragCommand, eCellDragShift };
    if (command && !shift)
        order[0] = eCellDragCommand, order[1] = eCellDragPlain, order[2] = eCellDragShift;
    else if (shift && !command)
        order[0] = eCellDragShift, order[1] = eCellDragPlain, order[2] = eCellDragCommand;

    for (const auto action : order)
        if ((action == eCellDragPlain && plainOk) || (action == eCellDragShift && shiftOk)
            || (action == eCellDragCommand && commandOk))
            return action;
    return eCellDragNone;
}

void ScrollableListCell::UpdateDragInsertionMarker(juce::Point<int> position)
{
    auto insertion = eCellInsertOnto;
    // Before and after markers appear only for Command drags on entries that allow insertion;
    // everything else drops onto the cell.
    if (m_state->dropInsertionAllowed && GetMouseDragAction() == eCellDragCommand)
    {
        // The container a drag of this cell's list runs in.
        juce::DragAndDropContainer* container = nullptr;
        if (auto* list = findList())
            container = list->GetDragContainer();
        else
            container = juce::DragAndDropContainer::findParentDragContainerFor(this);

        if (container != nullptr && container->isDragAndDropActive() && getHeight() > 0)
        {
            // The top third means before and the bottom third means after. On a cell 30 high, y 8
            // gives 0.27 (before), y 25 gives 0.83 (after) and y 15 gives 0.5 (onto).
            const float r = static_cast<float>(position.y) / static_cast<float>(getHeight());
            if (r < 0.33f)
                insertion = eCellInsertBefore;
            else if (r > 0.66f)
                insertion = eCellInsertAfter;
        }
    }
    if (insertion != m_insertion)
    {
        m_insertion = insertion;
        repaint();
    }
}

bool ScrollableListCell::isInterestedInDragSource(const SourceDetails& details)
{
    // A cell refuses its own drag, and the drag must come from a ScrollableListCell whose
    // description equals this host's local drag name.
    if (!m_state->dragEnabled || !isEnabled() || details.sourceComponent.get() == this)
        return false;
    auto* list = findList();
    if (list == nullptr)
        return false;
    juce::String name;
    list->GetLocalDragName(name);
    return details.description.toString() == name
           && dynamic_cast<ScrollableListCell*>(details.sourceComponent.get()) != nullptr;
}

void ScrollableListCell::itemDragEnter(const SourceDetails& details)
{
    SetDragOver(true);
    UpdateDragInsertionMarker(details.localPosition);
}

void ScrollableListCell::itemDragMove(const SourceDetails& details)
{
    SetDragOver(true);
    UpdateDragInsertionMarker(details.localPosition);

    auto* list = findList();
    if (list == nullptr)
        return;
    // The number of cells selected in the source list, or 1 when the source is not in a list, is
    // passed on so the host can mark that many targets.
    int count = 1;
    if (auto* sourceCell = dynamic_cast<ScrollableListCell*>(details.sourceComponent.get()))
        if (auto* sourceList = sourceCell->findList())
            count = sourceList->GetSelectedCellCount();

    const ScrollableListCellHost::CellCall call(*list);
    list->DragNDrop_UpdateTargets(this, count, true);
    list->AutoScroll(this, details.localPosition, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
}

void ScrollableListCell::itemDragExit(const SourceDetails& details)
{
    SetDragOver(false);
    UpdateDragInsertionMarker(details.localPosition);
    if (auto* list = findList())
    {
        const ScrollableListCellHost::CellCall call(*list);
        list->DragNDrop_UpdateTargets(this, 0, false);
    }
}

void ScrollableListCell::itemDropped(const SourceDetails& details)
{
    // The action and the current m_insertion are used for the drop before the cleanup below
    // recomputes the marker.
    const auto action = GetMouseDragAction();
    auto* source = details.sourceComponent.get();
    if (auto* list = findList(); list != nullptr && source != nullptr)
    {
        const ScrollableListCellHost::CellCall call(*list);
        list->DragNDrop_InitiateDrop(this, source, action, m_insertion);
    }
    SetDragOver(false);
    UpdateDragInsertionMarker(details.localPosition);
}

//==============================================================================
bool ScrollableListCell::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Only enabled cells with text that accept files take part, and only for a non-empty drop.
    return m_state->acceptFiles && isEnabled() && HasText() && !files.isEmpty();
}

void ScrollableListCell::fileDragEnter(const juce::StringArray&, int, int)
{
    if (m_state->acceptFiles)
        SetDragOver(true);
}

void ScrollableListCell::fileDragMove(const juce::StringArray& files, int x, int y)
{
    if (m_state->acceptFiles)
        SetDragOver(true);
    if (auto* list = findList())
    {
        const ScrollableListCellHost::CellCall call(*list);
        // The number of dragged files is passed as the target count.
        list->DragNDrop_UpdateTargets(this, files.size(), true);
        list->AutoScroll(this, { x, y }, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    }
}

void ScrollableListCell::fileDragExit(const juce::StringArray&)
{
    if (m_state->acceptFiles)
        SetDragOver(false);
    if (auto* list = findList())
    {
        const ScrollableListCellHost::CellCall call(*list);
        list->DragNDrop_UpdateTargets(this, 0, false);
    }
}

void ScrollableListCell::filesDropped(const juce::StringArray& files, int, int)
{
    SetDragOver(false);
    if (m_state->acceptFiles && !files.isEmpty())
    {
        // The files are kept in the cell until the next drop, so a listener that gets
        // eCellFilesDropped can read them afterwards.
        m_droppedFiles = files;
        broadcastChangeCode(eCellFilesDropped, false);
    }
}
