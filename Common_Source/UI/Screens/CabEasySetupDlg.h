#pragma once

#include "UI/ZELResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class SkinManager;
class ZELLabelComponent;
class ZELPaintedButton;
class ZELToggleButton;

// The cab data of the device's current preset for EZ setup: which of the four cabs (Cab 1 left,
// Cab 1 right, Cab 2 left, Cab 2 right) the preset uses, their names, and the scratchpad the
// user points each at.
struct EASY_CAB_DATA
{
    static constexpr int kCabs = 4;

    struct CAB
    {
        bool used = false;
        juce::String cabName; // "F", "U" or "S" with three digits, ": " and the cab's name
    };

    uint32_t presetNumber = 0;
    juce::String presetName;
    std::array<CAB, kCabs> cab {};
    // Per row: 0 to 3 for scratchpads 1 to 4, -1 for no change.
    std::array<int32_t, kCabs> scratchpadChoice { { -1, -1, -1, -1 } };
    // The "don't show" check box: while clear, the IR browser may open the dialog by itself.
    bool dontShow = true;
};

// What the dialog reports to its owner.
enum CABEASYSETUPDLG_CHANGE_CODE : int
{
    eEasySetupNone = 0,
    eEasySetupShown = 1,
    eEasySetupCancelled = 2, // Cancel or Escape
    eEasySetupOK = 3,
};

// The EZ-setup dialog: shows the cabs of the current preset and lets the user point each cab
// the preset uses at one of the device's scratchpads. A child of the central component that
// covers it with a scrim while it is shown; built once from the skin section
// "CabEasySetupDialog" and shown when needed. It works on its own copy of EASY_CAB_DATA,
// which the owner hands in with ShowDlg and takes back with GetSmartCabData after OK.
class CabEasySetupDlg : public juce::Component,
                        public ZELResizableComponent,
                        public juce::ChangeListener,
                        public juce::ChangeBroadcaster,
                        public juce::Button::Listener
{
public:
    static constexpr int kRows = EASY_CAB_DATA::kCabs;
    // The arrow mark of a row: a character of the skin's typefaces.
    static constexpr juce::juce_wchar kArrowMark = 214;
    // Said in place of the review line for a preset without a cab block (only Cancel is offered).
    static const char* const kNoCabBlock;

    explicit CabEasySetupDlg(SkinManager* skin);
    ~CabEasySetupDlg() override;

    // Fills the dialog from the record, hands scratchpads 1, 2, ... to the used rows in turn,
    // shows it with the keyboard focus on OK and reports code 1.
    void ShowDlg(const EASY_CAB_DATA& data, int numScratchpads);
    // The dialog's record with the user's choices and the check box.
    void GetSmartCabData(EASY_CAB_DATA& out) const;
    CABEASYSETUPDLG_CHANGE_CODE GetChangeCode() const;
    // The scratchpad menu the rows open, ticked for the row opened last.
    const juce::PopupMenu& GetScratchpadMenu() const { return scratchpadMenu; }
    // Hides the dialog and reports 3 (ok) or 2.
    void HideDlg(bool ok);

    // A widget by its name in the skin, or null.
    juce::Component* getWidget(const juce::String& name) const;
    // The text of a row's scratchpad button for a choice.
    juce::String scratchpadButtonText(int choice) const;
    int getNumScratchpads() const { return numScratchpads; }
    juce::Rectangle<int> getDialogBounds() const { return dialogBounds; }

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button*) override {}

protected:
    void ScalingFactorChanged(bool apply) override;

private:
    void buildFromSkin(SkinManager* skin);
    void CreateContextMenu();
    // Opens the scratchpad menu of a row at its button; the choice arrives asynchronously.
    void HandleScratchpad(int row);
    void takeScratchpadChoice(int row, int itemId);
    void UpdateCabScratchpad(int row);
    void broadcast(CABEASYSETUPDLG_CHANGE_CODE code);

    juce::uint32 backgroundColour = 0xFF000000u;
    juce::Rectangle<int> backgroundBounds;
    juce::uint32 dialogColour = 0xFF808080u;
    juce::Rectangle<int> dialogBounds;
    float cornerRadius = 6.0f;
    CABEASYSETUPDLG_CHANGE_CODE changeCode = eEasySetupNone;
    mutable juce::CriticalSection codeLock;
    EASY_CAB_DATA data;
    juce::PopupMenu scratchpadMenu;
    int numScratchpads = 0;

    juce::OwnedArray<ZELLabelComponent> labels;
    std::array<std::unique_ptr<ZELPaintedButton>, kRows> scratchpadButtons;
    std::array<std::unique_ptr<ZELLabelComponent>, kRows> arrows;
    std::array<ZELLabelComponent*, kRows> valueLabels {};
    ZELLabelComponent* presetValueLabel = nullptr;
    ZELLabelComponent* reviewLabel = nullptr;
    juce::String reviewText; // the review line as the skin gives it
    std::unique_ptr<ZELToggleButton> checkDontShow;
    std::unique_ptr<ZELPaintedButton> btnCancel, btnOK;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CabEasySetupDlg)
};
