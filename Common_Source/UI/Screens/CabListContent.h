#pragma once

#include "UI/SLCItem.h"
#include "UI/ZELResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkinManager;
class SkinValues;
class ScrollableListCell;
class VantorReadout;
class ZELDrawableButton;
class ZELPaintedButton;
class ZELToggleButton;
class ZelScrollableListCtrl;

// How the cab list is opened.
enum CABLIST_OPERATION : uint32_t
{
    eCabListChangeTo = 0,            // a click chooses; pushpin shown
    eCabListSaveTo = 1,              // a double-click, Return on the cell or Save chooses; Save and Cancel shown
    eCabListChangeToAudition = 2,    // as change-to, with the audition flag and the pushpin on
};

// What the cab list reports to its listener, read back with GetChangeCode.
enum CABLIST_CHANGE_CODE : uint32_t
{
    eCabListNoChange = 0,
    eCabListChosen = 1,    // the value is the entry's index in the full list
    eCabListCancelled = 2, // the value is 0
};

// A skinned overlay that shows a numbered list of names in a grid list of 25 rows, narrows it by
// bank (All, User, Scratchpad) and by a search text, and reports the entry chosen, or a cancel,
// to one listener. Built once from the skin section "CabList"; shown by DisplayPickerList and
// hidden by its owner with HidePickerList after each report. It never hides itself.
//
// The panel covers its owner; presses outside the dialog area cancel. Choices within 500 ms of
// the list being shown are ignored, so that the click that opened it cannot choose (the clock
// is ZELClock).
class CabListContent : public juce::Component,
                       public ZELResizableComponent,
                       public juce::ChangeListener,
                       public juce::ChangeBroadcaster,
                       public juce::Button::Listener
{
public:
    enum SELECTOR_BTN : uint32_t
    {
        eSelectorAll = 0,
        eSelectorUser = 1,
        eSelectorScratchpad = 2,
    };

    enum SELECTOR_BTN_SIZE : uint32_t
    {
        eSelectorSmall = 0,
        eSelectorMedium = 1,
        eSelectorLarge = 2,
    };

    // Choices closer than this to the display are ignored.
    static constexpr uint32_t kChoiceGuardMs = 500;
    static constexpr int kSelectorCount = 3;
    static constexpr int kRows = 25;
    static constexpr int kSearchLength = 31;
    static constexpr uint16_t kNoBank = 0xFFFF;

    explicit CabListContent(SkinManager* skin);
    ~CabListContent() override;

    // Fills the list and shows the panel in the All view.
    void DisplayPickerList(juce::ChangeListener* listener, const juce::StringArray& numbers,
                           const juce::StringArray& names, uint16_t selected, const juce::Array<bool>& italics,
                           CABLIST_OPERATION operation, bool showBanks, const juce::Array<uint16_t>& bankSizes);
    // Hides and resets the panel; nothing while it is hidden.
    void HidePickerList();
    // Takes effect at the next DisplayPickerList.
    void ModifySelectorButton(SELECTOR_BTN which, SELECTOR_BTN_SIZE size, const juce::String& label,
                              bool useDefaultLabel);
    void SetDialogTitle(const juce::String& title) { m_title = title; }
    void GetContentPosition(juce::Rectangle<int>& out) const { out = m_content; }
    CABLIST_CHANGE_CODE GetChangeCode(uint16_t& value) const;
    // With dimming: alpha 1.0 enabled, 0.3 disabled.
    void setEnabledSaveBtn(bool enabled);

    // What the panel shows now (for its owner's checks and for tests).
    ZelScrollableListCtrl* GetListCtrl() const { return m_list.get(); }
    ZELPaintedButton* GetSelectorButton(SELECTOR_BTN which) const;
    ZELDrawableButton* GetSaveButton() const { return m_saveButton.get(); }
    ZELDrawableButton* GetCancelButton() const { return m_cancelButton.get(); }
    ZELDrawableButton* GetCloseButton() const { return m_closeButton.get(); }
    ZELDrawableButton* GetSearchClearButton() const { return m_searchClear.get(); }
    ZELToggleButton* GetPushpin() const { return m_pushpin.get(); }
    VantorReadout* GetSearchField() const { return m_searchField.get(); }
    SELECTOR_BTN GetCurrentSelector() const { return m_currentSelector; }
    CABLIST_OPERATION GetOperation() const { return m_operation; }
    bool IsAuditionOn() const { return m_audition; }
    bool IsTitleShown() const { return m_showTitle; }
    // Where the title is drawn: the skin's title bar while the bank buttons are hidden; with
    // them shown (they take the title bar) the first line of the footer, left of the Save and
    // Cancel buttons, or failing those the title bar right of the last bank button.
    juce::Rectangle<int> GetTitleArea() const;
    const juce::String& GetDialogTitle() const { return m_title; }
    juce::Rectangle<int> GetDialogArea() const;
    int GetEntryCount() const { return m_entries.size(); }

    // Narrows the current view to the entries whose number text, or else name, holds the text.
    void ExecuteSearch(const juce::String& text);
    void DisplayBank(SELECTOR_BTN selector);

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;

protected:
    void ScalingFactorChanged(bool apply) override;

private:
    // Where a selector button comes from in the skin: its place and size, and the element it is
    // built from.
    struct PAINTED_BTN_PROPS
    {
        bool valid = false;
        juce::Rectangle<int> bounds;
        std::unique_ptr<juce::XmlElement> element;
    };

    struct SELECTOR_BUTTON
    {
        SELECTOR_BTN_SIZE size = eSelectorLarge;
        juce::String label;
    };

    void initializeSkin();
    void Skin_ReadPaintedButton(const SkinValues& widget, PAINTED_BTN_PROPS& props) const;
    std::unique_ptr<ZELPaintedButton> CreatePaintedButton(const PAINTED_BTN_PROPS& props) const;
    void UpdateSelectorButtons();
    void HandleSelectorBtnChange(bool next);
    static uint16_t GetBankIndex(SELECTOR_BTN selector);
    void HandlePresetSelection(ScrollableListCell* cell, uint32_t cellCode);
    void HandleCancel();
    void broadcastChangeCode(CABLIST_CHANGE_CODE code, uint16_t value);
    void clearSearch();
    void focusList();

    SkinManager* m_skin = nullptr;
    CABLIST_OPERATION m_operation = eCabListSaveTo;
    bool m_showAll = true;
    bool m_showBanks = true;
    juce::Rectangle<int> m_content;
    juce::Rectangle<int> m_changeToDialog, m_saveToDialog, m_viewport;
    int m_columnWidthSpacer = 0, m_cellHeight = 0, m_cellWidth = 0;
    juce::Image m_changeToBackground, m_saveToBackground;
    juce::Font m_numberFont, m_nameFont, m_boldFont, m_italicFont, m_italicBoldFont;
    float m_numbersFontSize = 0.0f, m_namesFontSize = 0.0f;
    uint32_t m_mouseOverColour = 0xFF0000FF, m_selectionColour = 0xFFADD8E6;
    uint32_t m_numbersColour = 0xFF808080, m_overlappingColour = 0xFF800080;

    juce::OwnedArray<SLC_ITEM> m_entries;
    uint16_t m_defaultIndex = 0;
    SELECTOR_BTN m_currentSelector = eSelectorUser;
    juce::Array<uint16_t> m_bankSizes;
    uint32_t m_displayedAt = 0;

    juce::String m_title;
    bool m_showTitle = false;
    juce::Rectangle<int> m_titleBounds;
    juce::Font m_titleFont;
    bool m_hasTitleFont = false;
    uint32_t m_titleColour = 0;
    float m_titleFontSize = 0.0f;

    SELECTOR_BUTTON m_selectors[kSelectorCount];
    static const char* const kDefaultLabels[kSelectorCount];

    mutable juce::CriticalSection m_codeLock;
    CABLIST_CHANGE_CODE m_changeCode = eCabListNoChange;
    uint16_t m_changeValue = 0;
    bool m_audition = false;

    PAINTED_BTN_PROPS m_large, m_medium, m_small;

    std::unique_ptr<ZELPaintedButton> m_selectorButtons[kSelectorCount];
    std::unique_ptr<ZELDrawableButton> m_searchClear;
    std::unique_ptr<ZELToggleButton> m_pushpin;
    std::unique_ptr<ZELDrawableButton> m_closeButton;
    std::unique_ptr<VantorReadout> m_searchField;
    std::unique_ptr<ZELDrawableButton> m_saveButton, m_cancelButton;
    std::unique_ptr<ZelScrollableListCtrl> m_list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CabListContent)
};
