/*
 * A cab picker panel built from the skin section "CabList": a scrollable list of numbered names, a
 * search field, close, pushpin, Save and Cancel buttons, and up to three bank selector buttons.
 * initializeSkin reads the layout, fonts and colours, builds the fixed widgets and keeps the looks
 * of the three selector sizes. DisplayPickerList loads the entries, sets one listener, rebuilds
 * the selectors and shows the All bank. ExecuteSearch filters the current bank's slice of entries
 * by number or name. Choices and cancels go out through broadcastChangeCode, which stores the code
 * and value under a lock and then sends a change message. The operation decides which background,
 * dialog area and buttons are used.
 */
#include "CabListContent.h"

#include "UI/ScrollableListCell.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELControlSupport.h"
#include "UI/ZelScrollableListCtrl.h"
#include "ZELClock.h"
#include "ZELNameUtilities.h"

// Indexed by SELECTOR_BTN. HidePickerList restores these labels after ModifySelectorButton changes
// them.
const char* const CabListContent::kDefaultLabels[kSelectorCount] = { "All", "User", "Scratchpad" };

CabListContent::CabListContent(SkinManager* skin) : m_skin(skin)
{
    setWantsKeyboardFocus(false);
    initializeSkin();
    // m_content takes the size of the change-to background image when the skin has one.
    setSize(m_content.getWidth(), m_content.getHeight());
}

CabListContent::~CabListContent()
{
    // The owner is detached first, so no message reaches it while the object is torn down.
    removeAllChangeListeners();
    // Widgets first: the list's cells are built from the entries' texts.
    for (auto& b : m_selectorButtons)
        b.reset();
    m_list.reset();
}

//==============================================================================
void CabListContent::initializeSkin()
{
    const SkinSection section(m_skin, "CabList");
    if (!section)
        return;
    const auto s = section.values();

    // image and rectangle leave the current value when the skin lacks the attribute. font also
    // reports whether it found one, which is how m_hasTitleFont is set.
    auto image = [&s](const char* name, juce::Image& out) {
        if (s.has(name))
            out = s.image(name);
    };
    auto rectangle = [&s](const char* name, juce::Rectangle<int>& out) {
        if (s.has(name))
            out = s.rectangle(name);
    };
    auto font = [&s](const char* name, float height, juce::Font& out) {
        if (!s.has(name))
            return false;
        out = s.font(name, height);
        return true;
    };

    // Only the position comes from these attributes. The size comes from the background image,
    // when it is valid.
    m_content.setPosition(s.integer("positionX"), s.integer("positionY"));
    image("changeToBackground", m_changeToBackground);
    if (m_changeToBackground.isValid())
        m_content.setSize(m_changeToBackground.getWidth(), m_changeToBackground.getHeight());
    rectangle("changeToDlgBounds", m_changeToDialog);
    image("saveToBackground", m_saveToBackground);
    rectangle("saveToDlgBounds", m_saveToDialog);
    // The sizes are read before the fonts, because the font calls below use them as heights.
    m_numbersFontSize = s.decimal("numbersFontSize");
    m_namesFontSize = s.decimal("namesFontSize");
    font("fontNumber", m_numbersFontSize, m_numberFont);
    font("fontPresetName", m_namesFontSize, m_nameFont);
    font("fontBold", m_namesFontSize, m_boldFont);
    font("fontItalic", m_namesFontSize, m_italicFont);
    font("fontItalicBold", m_namesFontSize, m_italicBoldFont);
    m_cellHeight = s.integer("cellHeight");
    m_cellWidth = s.integer("cellWidth");
    m_columnWidthSpacer = s.integer("columnWidthSpacer");
    rectangle("viewportRect", m_viewport);
    // Each colour falls back to the member's current value when the skin has none.
    m_mouseOverColour = s.colour("mouseOverColor", juce::Colour(m_mouseOverColour)).getARGB();
    m_selectionColour = s.colour("selectionColor", juce::Colour(m_selectionColour)).getARGB();
    m_overlappingColour = s.colour("overlappingColor", juce::Colour(m_overlappingColour)).getARGB();
    m_numbersColour = s.colour("numbersColor", juce::Colour(m_numbersColour)).getARGB();
    rectangle("titleBarBounds", m_titleBounds);
    m_titleFontSize = s.decimal("titleFontSize");
    m_hasTitleFont = font("titleFont", m_titleFontSize, m_titleFont);
    m_titleColour = s.colour("titleFontColor", juce::Colour(0)).getARGB();

    // The list gets pointers to this object's font members, so those members must outlive it. That
    // is why the destructor resets m_list early.
    m_list = std::make_unique<ZelScrollableListCtrl>(m_viewport.getX(), m_viewport.getY(), m_viewport.getWidth(),
                                                     m_viewport.getHeight());
    // Fixed-row layout with kRows rows per column, using the skin's cell size and column spacing.
    m_list->SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedRows, kRows);
    m_list->SetCellSize(m_cellWidth, m_cellHeight);
    m_list->SetColumnWidthSpacer(m_columnWidthSpacer);
    m_list->SetNumberFont(&m_numberFont, m_numbersFontSize, m_numbersColour);
    m_list->SetNameFont(&m_nameFont, &m_boldFont, &m_italicFont, &m_italicBoldFont, m_namesFontSize, 0xFF000000u);
    m_list->SetColours(m_mouseOverColour, m_selectionColour, m_overlappingColour);
    m_list->GetViewport()->setScrollBarThickness(8);
    m_list->addChangeListener(this);
    addAndMakeVisible(*m_list);

    // An image button this listens to; the Save and Cancel buttons stay hidden until the list
    // saves to a cab.
    auto imageButton = [this](std::unique_ptr<ZELDrawableButton>& button, bool onTop, bool shown) {
        // This object is passed to the factory as the listener, so clicks arrive in buttonClicked.
        // A button that is not shown is still added as a child, so it can be made visible later.
        return [this, &button, onTop, shown](const SkinValues& w) {
            button.reset(CreateZelDrawableButton(m_skin, w.element(), w.name(), this, false));
            if (onTop)
                button->setAlwaysOnTop(true);
            if (shown)
                addAndMakeVisible(*button);
            else
                addChildComponent(*button);
        };
    };
    // The looks of the three size buttons.
    auto look = [this](PAINTED_BTN_PROPS& props) { return [this, &props](const SkinValues& w) { Skin_ReadPaintedButton(w, props); }; };

    section.read({
        { "searchClear", imageButton(m_searchClear, true, true) },
        { "Close", imageButton(m_closeButton, false, true) },
        { "pushpin",
          [this](const SkinValues& w) {
              // The pushpin reports through change messages, and its state drives m_audition.
              m_pushpin.reset(CreateToggleButton(m_skin, w.element(), true));
              m_pushpin->setName(w.name());
              m_pushpin->addChangeListener(this);
              addAndMakeVisible(*m_pushpin);
          } },
        { "searchField",
          [this](const SkinValues& w) {
              m_searchField.reset(CreateReadOut(m_skin, w.element(), w.name(), this));
              if (auto* editor = m_searchField->getEditor())
                  editor->setInputRestrictions(kSearchLength, ZELName_PrintableAsciiCharacters());
              juce::Rectangle<int> textRect;
              m_searchField->GetTextRect(textRect);
              // The editor is laid over the field's own text area.
              m_searchField->SetTextEditorBounds(textRect);
              addAndMakeVisible(*m_searchField);
          } },
        { "SaveBtn", imageButton(m_saveButton, true, false) },
        { "CancelBtn", imageButton(m_cancelButton, true, false) },
        { "btnLarge", look(m_large) },
        { "btnMedium", look(m_medium) },
        { "btnSmall", look(m_small) },
    });
}

void CabListContent::Skin_ReadPaintedButton(const SkinValues& widget, PAINTED_BTN_PROPS& props) const
{
    // Reset first, so a missing skin leaves valid false and the size is skipped later.
    props = {};
    if (m_skin == nullptr)
        return;
    // The button's size is the widget's width and height, at the widget's position.
    props.bounds = juce::Rectangle<int>(widget.integer("width"), widget.integer("height")).withPosition(widget.position());
    // A deep copy of the element, so these looks keep their own XML for later builds.
    props.element = std::make_unique<juce::XmlElement>(*widget.element());
    props.valid = true;
}

std::unique_ptr<ZELPaintedButton> CabListContent::CreatePaintedButton(const PAINTED_BTN_PROPS& props) const
{
    // An invalid look yields null, and UpdateSelectorButtons skips that selector.
    if (!props.valid)
        return nullptr;
    // The skin's own factory reads the look; the place is the caller's.
    std::unique_ptr<ZELPaintedButton> button(::CreatePaintedButton(m_skin, props.element.get(), true));
    return button;
}

//==============================================================================
void CabListContent::DisplayPickerList(juce::ChangeListener* listener, const juce::StringArray& numbers,
                                       const juce::StringArray& names, uint16_t selected,
                                       const juce::Array<bool>& italics, CABLIST_OPERATION operation,
                                       bool showBanks, const juce::Array<uint16_t>& bankSizes)
{
    // Audition is asked for by holding Command at open or by the audition operation. It only takes
    // effect where the pushpin is shown.
    const bool auditionRequested = juce::ModifierKeys::getCurrentModifiers().isCommandDown()
                                   || operation == eCabListChangeToAudition;

    // Only one listener is kept: each display replaces the previous one.
    removeAllChangeListeners();
    if (listener != nullptr)
        addChangeListener(listener);
    m_bankSizes = bankSizes;

    m_entries.clear();
    for (int i = 0; i < names.size(); ++i)
    {
        // Missing numbers become empty and missing italics become false. value is the entry's
        // index, which is the number reported when the entry is chosen.
        auto* item = new SLC_ITEM();
        item->number = i < numbers.size() ? numbers[i] : juce::String();
        item->name = names[i].trim();
        item->value = (uint32_t) i;
        item->italic = i < italics.size() && italics[i];
        item->dragEnabled = false;
        item->acceptFiles = false;
        m_entries.add(item);
    }
    // An out-of-range default falls back to 0: with 10 entries, selected 12 gives 0.
    m_defaultIndex = selected < m_entries.size() ? selected : 0;

    m_operation = operation;
    m_showBanks = showBanks;
    // The title names what is being placed; with the bank buttons shown it moves out of their way.
    m_showTitle = m_title.isNotEmpty() || !showBanks;
    // Rebuilding here applies any ModifySelectorButton changes made before this call. The All bank
    // is shown first.
    UpdateSelectorButtons();
    DisplayBank(eSelectorAll);

    const bool saveTo = operation == eCabListSaveTo;
    const bool pushpinShown = operation == eCabListChangeTo || operation == eCabListChangeToAudition;
    // Save and Cancel exist only for save-to.
    for (auto* b : { m_saveButton.get(), m_cancelButton.get() })
        if (b != nullptr)
        {
            b->setEnabled(saveTo);
            b->setVisible(saveTo);
        }
    for (auto& b : m_selectorButtons)
        if (b != nullptr)
        {
            b->setEnabled(showBanks);
            b->setVisible(showBanks);
        }
    if (m_pushpin != nullptr)
    {
        m_pushpin->setEnabled(pushpinShown);
        m_pushpin->setVisible(pushpinShown);
        // Audition is only switched on here. HidePickerList switches it off.
        if (pushpinShown && auditionRequested)
        {
            m_audition = true;
            m_pushpin->SetButtonState(true, false);
        }
    }

    setVisible(true);
    toFront(false);
    setWantsKeyboardFocus(true);
    focusList();
    // The display time feeds the choice guard in HandlePresetSelection.
    m_displayedAt = ZELClock_Get().nowMs();
    repaint();
}

void CabListContent::HidePickerList()
{
    // A second hide returns at once.
    if (!isVisible())
        return;
    // Clearing the search also refills the list for the current bank.
    clearSearch();
    removeAllChangeListeners();
    for (auto& b : m_selectorButtons)
        if (b != nullptr)
        {
            b->setVisible(false);
            b->setEnabled(false);
        }
    m_audition = false;
    if (m_pushpin != nullptr)
        m_pushpin->SetButtonState(false, false);
    // All selectors go back to large with their default labels, so ModifySelectorButton must be
    // called again before the next display.
    for (int i = 0; i < kSelectorCount; ++i)
        m_selectors[i] = { eSelectorLarge, kDefaultLabels[i] };
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void CabListContent::ModifySelectorButton(SELECTOR_BTN which, SELECTOR_BTN_SIZE size, const juce::String& label,
                                          bool useDefaultLabel)
{
    // An out-of-range selector is ignored. The change is only stored, and takes effect at the next
    // DisplayPickerList.
    if ((int) which >= kSelectorCount)
        return;
    m_selectors[which].size = size;
    m_selectors[which].label = useDefaultLabel ? juce::String(kDefaultLabels[which]) : label;
}

CABLIST_CHANGE_CODE CabListContent::GetChangeCode(uint16_t& value) const
{
    const juce::ScopedLock sl(m_codeLock);
    // Code and value are read together under the lock, so they always come from one broadcast.
    value = m_changeValue;
    return m_changeCode;
}

void CabListContent::setEnabledSaveBtn(bool enabled)
{
    if (m_saveButton != nullptr)
        m_saveButton->setEnabled(enabled, true);
}

ZELPaintedButton* CabListContent::GetSelectorButton(SELECTOR_BTN which) const
{
    return (int) which < kSelectorCount ? m_selectorButtons[which].get() : nullptr;
}

juce::Rectangle<int> CabListContent::GetDialogArea() const
{
    // Save-to has its own area; every other operation uses the change-to area. mouseDown cancels
    // on clicks outside it.
    return m_operation == eCabListSaveTo ? m_saveToDialog : m_changeToDialog;
}

//==============================================================================
void CabListContent::UpdateSelectorButtons()
{
    // Old buttons are removed from the component before they are destroyed.
    for (auto& b : m_selectorButtons)
    {
        if (b != nullptr)
            removeChildComponent(b.get());
        b.reset();
    }
    // Large and small looks are required. A missing medium look only drops the selectors set to
    // medium, because CreatePaintedButton returns null for them.
    if (!m_large.valid || !m_small.valid)
        return;

    // Buttons go left to right from the large look's position, 10 px apart: a first button at x 20
    // with width 60 puts the next at x 90.
    auto point = m_large.bounds.getPosition();
    for (int i = 0; i < kSelectorCount; ++i)
    {
        const auto& selector = m_selectors[i];
        // An empty label leaves that selector without a button.
        if (selector.label.isEmpty())
            continue;
        const auto& props = selector.size == eSelectorSmall ? m_small : selector.size == eSelectorMedium ? m_medium : m_large;
        auto button = CreatePaintedButton(props);
        if (button == nullptr)
            continue;
        const juce::Rectangle<int> bounds(point.x, point.y, props.bounds.getWidth(), props.bounds.getHeight());
        button->setBounds(bounds);
        button->SetDefaultBounds(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        button->SetScalingFactor(m_scalingFactor, false);
        button->SetLabelText(selector.label);
        button->setName(selector.label);
        button->addChangeListener(this);
        addAndMakeVisible(*button);
        point.x += bounds.getWidth() + 10;
        m_selectorButtons[i] = std::move(button);
    }
}

// All has no bank of its own; User maps to bank 0 and Scratchpad to bank 1.
uint16_t CabListContent::GetBankIndex(SELECTOR_BTN selector)
{
    switch (selector)
    {
        case eSelectorUser: return 0;
        case eSelectorScratchpad: return 1;
        case eSelectorAll: break;
    }
    return kNoBank;
}

void CabListContent::DisplayBank(SELECTOR_BTN selector)
{
    // Only the current selector's button is toggled on.
    for (int i = 0; i < kSelectorCount; ++i)
        if (m_selectorButtons[i] != nullptr)
            m_selectorButtons[i]->SetToggleState(i == (int) selector);
    m_currentSelector = selector;
    m_showAll = selector == eSelectorAll;
    ExecuteSearch(m_searchField != nullptr ? m_searchField->getValue() : juce::String());
    focusList();
}

void CabListContent::ExecuteSearch(const juce::String& text)
{
    if (m_list == nullptr)
        return;
    int start = 0, count = 0;
    // All shows every entry, without regard to bank sizes.
    if (m_showAll)
        count = m_entries.size();
    else
    {
        auto bank = GetBankIndex(m_currentSelector);
        // kNoBank only comes from All, which the branch above handles, so this fallback picks bank
        // 0.
        if (bank == kNoBank)
            bank = 0;
        // Without bank sizes, each bank holds 128 entries: Scratchpad starts at 128. With sizes
        // {100, 50}, Scratchpad starts at 100 with a count of 50. A bank past the sizes keeps a
        // count of 0 and shows nothing.
        if (m_bankSizes.isEmpty())
        {
            start = (uint16_t) (bank * 128);
            count = 128;
        }
        else if (bank < m_bankSizes.size())
        {
            for (int b = 0; b < bank; ++b)
                start += m_bankSizes[b];
            start = (uint16_t) start;
            count = m_bankSizes[bank];
        }
    }

    juce::Array<SLC_ITEM*> found;
    // Stops at the end of the entries, so a short list cuts the bank short.
    for (int i = start; i < start + count && i < m_entries.size(); ++i)
    {
        auto* entry = m_entries[i];
        // Case-insensitive match on number or name. Empty text matches every entry of the slice.
        if (text.isEmpty() || entry->number.containsIgnoreCase(text) || entry->name.containsIgnoreCase(text))
            found.add(entry);
    }
    m_list->DisplayItems(found);
    // The default selection is applied again after every refill.
    m_list->ChangeDefaultSelection(m_defaultIndex);
}

void CabListContent::HandleSelectorBtnChange(bool next)
{
    // Steps with wrap-around and skips selectors without a button. When no other button exists,
    // the loop ends back at the current selector. From All, stepping left gives Scratchpad.
    int selector = (int) m_currentSelector;
    do
    {
        selector += next ? 1 : -1;
        if (selector >= kSelectorCount)
            selector = 0;
        if (selector < 0)
            selector = kSelectorCount - 1;
    } while (selector != (int) m_currentSelector && m_selectorButtons[selector] == nullptr);
    DisplayBank((SELECTOR_BTN) selector);
}

//==============================================================================
void CabListContent::HandlePresetSelection(ScrollableListCell* cell, uint32_t cellCode)
{
    // Clicks within kChoiceGuardMs of the display are ignored.
    if (ZELClock_Elapsed(m_displayedAt, ZELClock_Get().nowMs()) <= kChoiceGuardMs)
        return;
    if (cell == nullptr || !cell->HasText())
        return;
    // The change-to operations accept a click. Save-to needs eCellChosen, which comes from the
    // cell or from the Save button.
    const bool accepted = m_operation == eCabListChangeTo || m_operation == eCabListChangeToAudition
                          || (m_operation == eCabListSaveTo && cellCode == eCellChosen);
    if (!accepted)
        return;
    // The entry's index is reported and becomes the new default selection.
    const auto value = (uint16_t) cell->GetValue();
    broadcastChangeCode(eCabListChosen, value);
    if (m_list != nullptr)
        m_list->ChangeDefaultSelection(value);
}

// Cancel is reported with value 0. Hiding is left to the listener.
void CabListContent::HandleCancel() { broadcastChangeCode(eCabListCancelled, 0); }

void CabListContent::broadcastChangeCode(CABLIST_CHANGE_CODE code, uint16_t value)
{
    {
        const juce::ScopedLock sl(m_codeLock);
        m_changeCode = code;
        m_changeValue = value;
    }
    // Stored before sending: coalesced change messages deliver only the latest code and value.
    sendChangeMessage();
}

void CabListContent::clearSearch()
{
    if (m_searchField != nullptr)
    {
        m_searchField->hideEditor();
        m_searchField->setValue({});
    }
    // The list is refilled even when there is no search field.
    ExecuteSearch({});
}

void CabListContent::focusList()
{
    // Focus is only taken when the list and its parents are showing.
    if (m_list != nullptr && m_list->isShowing())
        m_list->grabKeyboardFocus();
}

//==============================================================================
void CabListContent::mouseDown(const juce::MouseEvent& e)
{
    // A click outside the dialog area cancels, and the event is still passed on.
    if (!GetDialogArea().contains(e.getEventRelativeTo(this).getPosition()))
        HandleCancel();
    juce::Component::mouseDown(e);
}

void CabListContent::paint(juce::Graphics& g)
{
    // The background follows the operation and is stretched to the size of m_content.
    const auto& background = m_operation == eCabListSaveTo ? m_saveToBackground : m_changeToBackground;
    if (background.isValid())
        g.drawImage(background, 0, 0, m_content.getWidth(), m_content.getHeight(), 0, 0, background.getWidth(),
                    background.getHeight());
    if (m_showTitle)
    {
        // Uses the skin's title font at the title size, else the default font at that size.
        if (m_hasTitleFont)
            g.setFont(m_titleFont.withHeight(m_titleFontSize));
        else
            g.setFont(m_titleFontSize);
        g.setColour(juce::Colour(m_titleColour));
        g.drawText(m_title, GetTitleArea(), juce::Justification::centredLeft, false);
    }
}

juce::Rectangle<int> CabListContent::GetTitleArea() const
{
    // Without bank buttons the skin's title rectangle is used as it stands.
    if (!m_showBanks)
        return m_titleBounds;
    constexpr int kGap = 8;
    // The left edge is the viewport's x when positive, else the title's x.
    const int left = m_viewport.getX() > 0 ? m_viewport.getX() : m_titleBounds.getX();
    // Cancel is preferred over Save as the button the title stops short of.
    auto* firstButton = m_cancelButton != nullptr && m_cancelButton->isVisible() ? m_cancelButton.get()
                        : m_saveButton != nullptr && m_saveButton->isVisible() ? m_saveButton.get()
                                                                                : nullptr;
    if (firstButton != nullptr)
    {
        // The first of the footer's two lines beside the buttons; the skin's hint takes the second.
        constexpr int kLineHeight = 16, kAboveButtons = 6;
        const auto b = firstButton->getBounds();
        // With Cancel at (300,400) and a left edge of 20, the title rectangle is (20,394,272,16).
        // jmax stops the width going negative.
        return { left, b.getY() - kAboveButtons, juce::jmax(0, b.getX() - kGap - left), kLineHeight };
    }
    // Otherwise the title starts past the last visible selector plus the gap. withLeft keeps the
    // right edge, and jmin caps the left at it.
    int right = m_titleBounds.getX();
    for (const auto& button : m_selectorButtons)
        if (button != nullptr && button->isVisible())
            right = juce::jmax(right, button->getRight() + kGap);
    return m_titleBounds.withLeft(juce::jmin(right, m_titleBounds.getRight()));
}

bool CabListContent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool command = key.getModifiers().isCommandDown();
    if (code == juce::KeyPress::escapeKey)
    {
        HandleCancel();
        return true;
    }
    // Command with Left or Right cycles the bank selectors.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && command)
    {
        HandleSelectorBtnChange(code == juce::KeyPress::rightKey);
        return true;
    }
    // F3 opens the search editor and hides the clear button while typing.
    if (code == juce::KeyPress::F3Key && m_searchField != nullptr)
    {
        m_searchField->displayEditor(true);
        if (m_searchClear != nullptr)
            m_searchClear->setVisible(false);
        return true;
    }
    return false;
}

void CabListContent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // After most events the list takes the keyboard focus back; only a focused search field keeps
    // it.
    bool listTakesFocus = true;
    if (m_list != nullptr && source == m_list.get())
    {
        const auto code = m_list->GetChangeCode();
        if (code == eListClicked || code == eListChosen)
        {
            auto* cell = m_list->GetFirstSelectedCell();
            // The first selected cell and that cell's own code go on to the selection check.
            HandlePresetSelection(cell, cell != nullptr ? cell->GetChangeCode(nullptr) : eCellNone);
        }
    }
    else if (m_searchField != nullptr && source == m_searchField.get())
    {
        const auto code = m_searchField->getChangeCode();
        if (code == eParamTypedValue)
        {
            const auto text = m_searchField->getValue();
            // Typing while a bank is shown switches to All first. DisplayBank already searches
            // with the field's text, and ExecuteSearch then runs the same search again.
            if (text.isNotEmpty() && m_currentSelector != eSelectorAll)
                DisplayBank(eSelectorAll);
            ExecuteSearch(text);
            if (m_searchClear != nullptr)
                m_searchClear->setVisible(true);
        }
        else if (code == eParamFocused)
        {
            if (m_searchClear != nullptr)
                m_searchClear->setVisible(false);
            listTakesFocus = false;
        }
        else if (m_searchClear != nullptr)
            m_searchClear->setVisible(true);
    }
    else if (m_pushpin != nullptr && source == m_pushpin.get())
    {
        // Focus notices from the pushpin leave audition unchanged.
        if (m_pushpin->getChangeCode() != eParamFocused)
            m_audition = m_pushpin->GetButtonState();
    }
    else
    {
        // A selector button shows its own bank.
        for (int i = 0; i < kSelectorCount; ++i)
            if (m_selectorButtons[i] != nullptr && source == m_selectorButtons[i].get())
            {
                DisplayBank((SELECTOR_BTN) i);
                break;
            }
    }
    if (listTakesFocus)
        focusList();
}

void CabListContent::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // Close and Cancel both report a cancel. Save acts as choosing the selected cell.
    if (button == m_closeButton.get() || button == m_cancelButton.get())
        HandleCancel();
    else if (button == m_searchClear.get())
        clearSearch();
    else if (button == m_saveButton.get() && m_list != nullptr)
        HandlePresetSelection(m_list->GetFirstSelectedCell(), eCellChosen);
}

void CabListContent::ScalingFactorChanged(bool apply)
{
    // The current bounds become the default bounds before the transform is applied.
    SetDefaultBounds(getBounds());
    if (apply)
        setTransform(juce::AffineTransform::scale((float) m_scalingFactor));
    for (auto& b : m_selectorButtons)
        if (b != nullptr)
            b->SetScalingFactor(m_scalingFactor, false);
    for (ZELResizableComponent* c : std::initializer_list<ZELResizableComponent*> {
             m_searchClear.get(), m_closeButton.get(), m_pushpin.get(), m_searchField.get(), m_saveButton.get(),
             m_cancelButton.get(), m_list.get() })
        if (c != nullptr)
            c->SetScalingFactor(m_scalingFactor, false);
}
