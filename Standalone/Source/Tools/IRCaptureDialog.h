#pragma once

#include "TonmiraDeviceListener.h"
#include "TonmiraServices.h"
#include "UI/SkinBubbleStyle.h"
#include "UI/ZELGraphComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <memory>

class SkinManager;
class SkinSection;
class SkinValues;
class TonmiraCommunicator;
class TonmiraPreferences;
class TonmiraProcessing;
class TonmiraServices;
class ZELDrawableButton;
class ZELGraphComponent;
class ZELLabelComponent;
class ZELOverlay;
class ZELSpinControl;

// The IR capture dialog: leads the user through capturing a user-cab IR with the connected
// device's own capture function, on one skinned panel (IRCaptureSkin):
//   1. connect a device (the host's device menu at the device label);
//   2. choose the capture mode (Quelvar or Standard) and the method (Mic Only, or Mic + DI on
//      firmware 18 and later);
//   3. name the IR;
//   4. TEST: the device plays one sweep;
//   5. CAPTURE: the device records the IR, and the dialog plots its first 500 samples;
//   6. keep it: SEND TO USER CAB (a slot box, IRCaptureModalCabSlotSelectSkin) or SAVE AS FILE
//      (a .syx, plus an .ir in Quelvar mode; IRCaptureDialogSaving.cpp).
//
// Every device action is one TonmiraCommunicator::controlIRCapture; the dialog follows the
// communicator's change codes to know when one starts and ends, and keeps every control's
// enabled state in step with the link, the device's firmware and the step reached. It has no
// timer: the central component calls updateButtonEnabledStatus on every tick of the main
// window. All of it runs on the message thread.
class IRCaptureDialog : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeListener,
                        public juce::Label::Listener,
                        public TonmiraDeviceListener,
                        private TonmiraServiceFields
{
public:
    // Item ids of the mode and method menus, as selectedMode and selectedMethod hold them.
    enum { eModeNone = 0, eModeStandard = 1, eModeQuelvar = 2 };
    enum { eMethodNone = 0, eMethodMicOnly = 1, eMethodMicDI = 2 };
    // How the slot box ended.
    enum { eSlotBoxClosed = 0, eSlotBoxCancel = 1, eSlotBoxSend = 3 };

    static constexpr int kPlotPoints = 500;
    static constexpr int kRawSamples = 8192;
    static constexpr int kNameLimit = 31;
    // The firmware from which the device captures with a DI box as well (method Mic + DI).
    static constexpr uint32_t kMicDIFirmwareMajor = 18;

    static constexpr const char* kOverlayText = "IR Capture in progress...";
    static constexpr const char* kConnectTo = "    Connect to...";
    static constexpr const char* kNoName = "You must enter a name for the captured IR.";
    static constexpr const char* kPlotFailed = "An error was encountered while processing the IR data.";
    static constexpr const char* kLinkLost = " lost communication with the Vantor during the IR capture.";
    static constexpr const char* kInvalidSlot = "Please enter a valid user cab slot number.";
    static constexpr const char* kIrSaved = "IR Saved!";
    static constexpr const char* kNotSaved = "NOT SAVED";
    static constexpr const char* kSaveTitle = "Save";
    static constexpr const char* kUntitled = "Untitled";
    // The guide beside the executable.
    static constexpr const char* kGuideFileName = "Tonmira3-IR-Capture-Guide.html";
    // Told when the guide cannot be shown, each followed by the guide's full path.
    static constexpr const char* kNoBrowserForGuide = "No web browser could open the IR Capture Guide:\n\n";
    static constexpr const char* kGuideMissing = "The IR Capture Guide could not be found:\n\n";

    // What the dialog needs of the window that owns it, beside the services.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The device menu at the device label; a choice connects, and the two labels show it.
        virtual void showDeviceMenu(ZELLabelComponent* deviceLabel, ZELLabelComponent* connectionLabel) = 0;
        // The name of the device connected, as the device label shows it.
        virtual juce::String getConnectedDeviceName() const = 0;
    };

    // The services and the host may be null (nothing is read, the labels stay as built).
    IRCaptureDialog(juce::Image background, TonmiraServices* services, Host* host);
    ~IRCaptureDialog() override;

    // The labels into which the central component writes the device and the connection state.
    ZELLabelComponent* getDeviceLabel() const { return deviceSelectLabel.get(); }
    ZELLabelComponent* getConnectionLabel() const { return connectionStatusLabel.get(); }

    // The device's name into the device label, then the enabled states.
    void updateDeviceConnectionStatus();
    // Every enabled state from the link, the device and the step reached. Runs on every tick:
    // a tick that changes nothing sets nothing and repaints nothing.
    void updateButtonEnabledStatus();
    // A change code of the communicator (TONMIRA_CODE).
    void handleCommunicatorCode(int code);

    // The IR capture guide (an HTML page beside the executable), in the default web browser;
    // a box names the guide's path when it is missing or no browser could open it.
    static juce::File guideFile();
    static void launchGuide() { launchGuide(guideFile()); }
    static void launchGuide(const juce::File& guide);

    // For the central component and for tests.
    juce::Component* getControl(const juce::String& skinName) const;
    ZELGraphComponent* getPlot() const { return plot.get(); }
    ZELOverlay* getOverlay() const { return overlay.get(); }
    juce::Component* getSlotBox() const { return slotBox.get(); }
    ZELSpinControl* getSlotSpinControl() const { return spinControl.get(); }
    juce::BubbleMessageComponent& getBubble() { return bubble; }
    int getSelectedMode() const { return selectedMode; }
    int getSelectedMethod() const { return selectedMethod; }
    bool isCaptureInProgress() const { return captureInProgress; }
    bool isIRCaptured() const { return irCaptured; }
    bool isBusy() const { return busy; }
    bool hasPlotError() const { return plotError; }
    const juce::String& getCapturedIRName() const { return capturedIRName; }
    const std::array<float, kPlotPoints>& getPlotData() const { return plotData; }
    const juce::File& getMRUSaveDir() const { return mruSaveDir; }
    const juce::File& getLastSavedFile() const { return lastSavedFile; }
    int getSlotBoxResult() const { return slotBoxResult; }
    uint16_t getSelectedCabSlot() const { return selectedCabSlot; }
    // The pop-up menus, once they have been shown.
    const juce::PopupMenu& getModeMenu() const { return modeMenu; }
    const juce::PopupMenu& getMethodMenu() const { return methodMenu; }
    // The window that shows the slot box while it is open, else null.
    juce::DialogWindow* getSlotBoxWindow() const;

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // juce::Button::Listener
    void buttonClicked(juce::Button* button) override;
    // juce::Label::Listener
    void labelTextChanged(juce::Label* label) override;
    void editorShown(juce::Label* label, juce::TextEditor& editor) override;
    // The name field shows its hint ("Enter a NAME...") in the hint colour, a typed name in ink.
    void showNameHint(bool hint);
    // "NOT SAVED" shows only while a capture is plotted that neither the device nor a file holds.
    void showUnsaved(bool unsaved);
    // juce::ChangeListener: the spin control's messages, which need nothing.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // TonmiraDeviceListener: every code of the communicator, and the link on every tick.
    void communicatorCode(int code) override { handleCommunicatorCode(code); }
    void midiLinkUpdate(bool) override { updateButtonEnabledStatus(); }

private:
    void initializeSkin();
    void initializeOverlay(const SkinValues& widget);
    void initializeNameField(const SkinValues& widget);
    void initializePlot(const SkinValues& widget);
    void initializeSlotBox(const SkinSection& section);

    void showOverlay(bool show);
    void showIRCaptureModeMenu();
    void showIRCaptureMethodMenu();
    void setCaptureModeAndMethod(bool onlyWhenDifferent);
    void handleCapture();
    void plotIRCapture();
    void retrieveCapturedIRRawData();
    void clearPlot();
    void showBubbleMessage(const juce::String& text, juce::Button* target);
    static void showAlertWindow(const juce::String& message);
    void showHelp(juce::Button* button);
    void abandonCapture();
    void setEnabledIfChanged(juce::Component* c, bool enabled);
    void setNameEditable(bool editable);
    // A name for the capture: as typed so far while the name is being edited, else as entered.
    bool hasName() const;
    // The name being typed is taken as entered (as Return would), so that what is sent is
    // what the user sees.
    void commitTypedName();

    // The slot box and the files (IRCaptureDialogSaving.cpp).
    void handleSendToUserCab();
    void showCabSlotSelectBox(const juce::String& irName);
    void handleSlotBoxResult(int result);
    bool verifySelectedUserSlot();
    int userCabCount() const;
    void handleSaveAsFile();
    void writeCapturedIRToDisk();
    void loadPrefs();
    void setMRUSaveDir(const juce::File& file);

    Host* host = nullptr;

    juce::Image backgroundImage;
    juce::Image diagramMicOnly, diagramMicDI;
    juce::Point<int> diagramPosition;

    std::unique_ptr<ZELOverlay> overlay;
    std::unique_ptr<ZELLabelComponent> infoLabel1, infoLabel2, infoLabel3, guideLinkLabel;
    std::unique_ptr<ZELLabelComponent> deviceSelectLabel, connectionStatusLabel, modeLabel, methodLabel;
    std::unique_ptr<ZELLabelComponent> capturedIRNameLabel, unsavedIRLabel, frequencyPlotLabel;
    std::unique_ptr<ZELDrawableButton> deviceSelect, deviceSelectQuestion, modeSelect, modeQuestion;
    std::unique_ptr<ZELDrawableButton> methodSelect, methodQuestion, test, testQuestion, capture, captureQuestion;
    std::unique_ptr<ZELDrawableButton> capturedIRNameQuestion, sendToUserCab, sendToUserCabQuestion;
    std::unique_ptr<ZELDrawableButton> saveAsFile, saveAsFileQuestion, diagramQuestion, frequencyPlotQuestion;
    std::unique_ptr<ZELGraphComponent> plot;
    PLOT_ATTRIBUTES plotAttributes;
    BUBBLE_MSG bubbleStyle;
    juce::BubbleMessageComponent bubble { 150 };
    juce::PopupMenu modeMenu, methodMenu;
    // Each key typed into the name updates TEST and CAPTURE at once, so that the first click on
    // them after typing is not lost.
    struct NameTyping : juce::TextEditor::Listener
    {
        explicit NameTyping(IRCaptureDialog& d) : dialog(d) {}
        void textEditorTextChanged(juce::TextEditor&) override { dialog.updateButtonEnabledStatus(); }
        IRCaptureDialog& dialog;
    } nameTyping { *this };

    // The workflow.
    int selectedMode = eModeNone;
    int selectedMethod = eMethodNone;
    bool nameEntered = false;
    bool captureInProgress = false;
    bool irCaptured = false;
    bool plotError = false;
    bool busy = false;
    // The dialog asked for the captured cab IR to write it (operation 4); only then does the end
    // of the dump write files.
    bool saveRequested = false;
    juce::String capturedIRName;
    juce::String connectedDeviceName;
    std::array<double, kRawSamples> rawCaptureData {};
    std::array<float, kPlotPoints> plotData {};

    // The slot box and the files.
    std::unique_ptr<juce::Component> slotBox;
    std::unique_ptr<ZELDrawableButton> slotSendButton, slotCancelButton;
    std::unique_ptr<ZELLabelComponent> slotNameLabel, slotInfoLabel, slotWarningLabel, slotFooterLabel;
    std::unique_ptr<juce::ToggleButton> spinControlToggle;
    std::unique_ptr<ZELSpinControl> spinControl;
    juce::Component::SafePointer<juce::DialogWindow> slotBoxWindow;
    uint16_t selectedCabSlot = 0;
    int slotBoxResult = eSlotBoxClosed;
    juce::File mruSaveDir;
    juce::File lastSavedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IRCaptureDialog)
};
