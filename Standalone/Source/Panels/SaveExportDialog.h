#pragma once

#include "TonmiraDeviceListener.h"
#include "TonmiraServices.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinBubbleStyle.h"
#include "UI/ZELFileDropTarget.h"
#include "UI/ZELGraphComponent.h"
#include "ZELSysexMsg.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>

class TonmiraCommunicator;
class TonmiraPreferences;
class TonmiraProcessing;
class TonmiraSession;
class VantorReadout;
class ZELDrawableButton;
class ZELLabelComponent;
class ZELLedComponent;
class ZELPaintedButton;

// The export panel beside the mixer: the mixed IR's name, the plot of the mix (frequency or time
// response), the edit LED (lit while the mix has changes not yet sent from this panel), the
// reference IR, sending the mix to a scratchpad or, through the cab picker, to a user cab slot,
// the EZ setup of the current preset's cab blocks, and saving the mix as a .syx and an .ir file.
//
// A transfer is told as complete ("Transfer complete!" at the button that started it, the LED
// dark) only when the communicator reports that every message was acknowledged; any other end
// leaves the LED lit and shows no bubble (the communicator tells what went wrong).
class SaveExportDialog : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ChangeListener,
                         public ZELFileDropTarget,
                         public TonmiraDeviceListener,
                         private TonmiraServiceFields
{
public:
    // Where the next bubble appears.
    enum BUBBLE_ANCHOR
    {
        eAnchorNone = 0,
        eAnchorSendToScratchpad,
        eAnchorSendToUserCab,
        eAnchorSaveAsFile,
    };

    // What the user is told when an IR cannot be packed into a device dump for sending.
    static constexpr const char* kIrNotPreparedText = "The IR could not be prepared for sending.";
    static constexpr const char* kPlaceholderName = "Enter a name for the mixed IR";
    static constexpr const char* kNameSuffix = "-mix";
    static constexpr int kNameLimit = 31;
    static constexpr const char* kReferencePlaceholder = "Load an optional Reference IR";
    static constexpr const char* kTransferComplete = "Transfer complete!";
    static constexpr const char* kFileSaved = ToolDialogs::kFileSaved;
    static constexpr const char* kNoNameText = "You must specify a name for the new IR.";
    static constexpr const char* kSaveTitle = "Save Mix to File";
    static constexpr const char* kUntitled = "Untitled";
    static constexpr const char* kSyxWriteFailed = ToolDialogs::kSyxWriteFailed;
    static constexpr const char* kIrWriteFailed = ToolDialogs::kIrWriteFailed;
    static constexpr const char* kReferenceChooserTitle = "Select file...";
    static constexpr const char* kIrPatterns = "*.syx;*.wav;*.ir";

    // What the panel needs of the window that holds it, beside the services.
    class Host : public TonmiraDeviceListeners
    {
    public:
        // The device has answered, its firmware passed the check, and it has not gone since.
        virtual bool isDeviceVerified() const = 0;
        // The scratchpad menu at the label; the choice goes to the engine for the requester.
        virtual void showScratchpadMenu(ZELLabelComponent* label, juce::Component* requester) = 0;
        // The slot's IR (-1 the mix) to a place on the device the user chooses.
        virtual void sendToDevice(int slot, const juce::String& irName) = 0;
    };

    // The services and the host may be null (nothing is read, sent or saved).
    SaveExportDialog(TonmiraServices* services, Host* host);
    ~SaveExportDialog() override;

    // Start-up, in this order: initializeClassVariables (with the panel's background image),
    // then, once every panel exists, initializeSkin.
    void initializeClassVariables(const juce::Image& background);
    void loadPrefs();
    void initializeSkin();

    // The send rule, on every tick of the main window and at each connection change.
    void updateButtonEnableStatus();
    void updateMidiConnection(bool connected);
    void setEnableStateForButtons(bool on);
    void updateEnableStateForSaveButtons();

    // The session, the plot and the edit state, as the central component relays them.
    void refreshFromSession(TonmiraSession* session);
    // Another session took the open one's place (New, Open): the mix's name goes back to the
    // placeholder, for the next refresh to propose the new session's, and a transfer still
    // running no longer counts as sending this session's mix.
    void sessionChanged();
    void setDefaultIRName(bool reset);
    void removeRefIr();
    // Forgets the session's reference IR; with resetName the mix's name goes back to the
    // placeholder, with clearPlot the plot is cleared.
    void clearSession(bool clearPlot, bool resetName);
    void plotIR();
    void clearPlot();
    void UpdateEditLED(bool lit);
    void resetButtonForBubbleMsg();

    // A change code of the communicator (TONMIRA_CODE).
    // The communicator's codes, each once, from the central component.
    void communicatorCode(int code) override;
    // The communicator took this panel's mix for a transfer that started at the anchor's button.
    void handleMixAccepted(BUBBLE_ANCHOR anchor);

    const PLOT_ATTRIBUTES& getPlotAttributes() const { return plotAttributes; }

    // Shows the style's bubble at the anchor's button, when there is an anchor; then the anchor
    // is none.
    void showBubbleMessage(const juce::String& text);

    // What the panel shows (for the central component and for tests); null when the skin
    // lacks the control.
    juce::Component* getControl(const juce::String& skinName) const;
    ZELLabelComponent* getNameLabel() const { return mixedIrNameLabel.get(); }
    ZELGraphComponent* getPlot() const { return irPlot.get(); }
    ZELLedComponent* getEditLed() const { return editLed.get(); }
    juce::BubbleMessageComponent& getBubble() { return bubble; }
    BUBBLE_ANCHOR getBubbleAnchor() const { return anchor; }
    bool isSentByThisPanel() const { return sentByThisPanel; }
    bool areSendControlsEnabled() const { return sendControlsEnabled; }
    const juce::String& getMixedIrName() const { return mixedIrName; }
    const BUBBLE_MSG& getBubbleStyle() const { return bubbleStyle; }

    // Shows kIrNotPreparedText in the usual error box.
    static void showIrNotPrepared();
    // Hands the dump to the engine for the device; a transfer that could not start (another is
    // under way) is told in the usual error box. True when the transfer started.
    static bool transmitToDevice(TonmiraProcessing& engine, const uint8_t* dump);

    // The panel's names for two helpers it shares with the tool dialogs: ZELFile_ValidFilename
    // (the name without \ / : * ? " < > |) and ToolDialogs::exitModalDialog.
    static juce::String getValidFilename(const juce::String& name);
    static void exitModalDialog(juce::Component* component, int result);

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // juce::FileDragAndDropTarget: a dropped file becomes the reference IR.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // A file dragged over the panel outlines it, as every drop target shows it.
    void fileDragEnter(const juce::StringArray&, int, int) override { showDropTarget(true); }
    void fileDragMove(const juce::StringArray&, int, int) override { showDropTarget(true); }
    void fileDragExit(const juce::StringArray&) override { showDropTarget(false); }
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool isDropTargetShown() const { return dropTargetShown; }

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void setEnableStateForSendButtons(bool on);
    void setEnableStateForPlotButtons(bool on);
    void setEnableStateForSaveButtons(bool on);
    bool verifyNewIrNameHasBeenEntered(ZELLabelComponent* label);
    bool refuseInLiveMode();
    void handleBtnSendToScratchpad();
    void handleBtnSendToUserCab();
    void handleBtnEasyCabButton();
    void handleBtnSaveAsFile();
    void handlePlotType(ZELPaintedButton* pressed);
    void handleIRHasBeenSentToHardware();
    void updateIRProcessingBypassState();
    void updateRefIrInfo(bool clear);
    // The mix name's colour: ink2 while the field shows its hint, the skin's ink for a name.
    void showMixNameHint();
    void showDropTarget(bool shown);
    void loadReferenceIr(const juce::String& path);
    void chooseReferenceIr();
    void muteReferenceIr(bool mute);
    void removeReferenceIr();
    void showScratchpadMenu();
    ZELPaintedButton* anchorButton() const;

    TonmiraSession* getSession() const { return services != nullptr ? services->getSession() : nullptr; }

    TonmiraServices* services = nullptr;
    Host* host = nullptr;

    juce::File saveFolder, referenceFolder;
    juce::Image background, dividerImage, frequencyBackground, timeBackground;
    int dividerX = 0, dividerY = 0;

    std::unique_ptr<ZELLabelComponent> mixedIrNameLabel, auditionToLabel, scratchpadLabel, irPlotLabel,
        cabProcessingBypassedLabel, referenceIRLabel;
    std::unique_ptr<ZELPaintedButton> sendToScratchpad, sendToUserCab, saveAsFile, easyCabButton, freqPlotButton,
        timePlotButton, loadReferenceIR;
    std::unique_ptr<ZELDrawableButton> scratchpadDropdown, scratchpadQuestion, sendToUserCabQuestion,
        saveAsFileQuestion, referenceIRQuestion, removeReferenceIR, muteReferenceIR, unmuteReferenceIR;
    std::unique_ptr<ZELGraphComponent> irPlot;
    std::unique_ptr<ZELLedComponent> editLed;
    std::unique_ptr<VantorReadout> editLabel;

    BUBBLE_ANCHOR anchor = eAnchorNone;
    PLOT_ATTRIBUTES plotAttributes;
    juce::CriticalSection plotLock;
    juce::String mixedIrName;
    juce::BubbleMessageComponent bubble { 150 };
    BUBBLE_MSG bubbleStyle;
    bool sendControlsEnabled = false;
    bool sentByThisPanel = false;
    bool midiConnected = false;

    juce::Colour mixNameInk { 0xff111418 };
    std::optional<juce::Colour> referenceHintColour; // the skin's colour of the reference's hint
    bool dropTargetShown = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveExportDialog)
};
