/*
 * Drives the device's IR capture from a step-by-step window built from the skin: pick a device, a
 * capture mode and a method, type a name, test, capture, then send the result to a User Cab slot
 * or save it to disk. Clicks on labels open the device, mode and method menus, and buttons send
 * IR-capture operations through the communicator. The communicator's codes arrive in
 * handleCommunicatorCode, which moves the shared flags busy, captureInProgress, irCaptured,
 * plotError and saveRequested. Each code then ends in updateButtonEnabledStatus, which derives
 * every control's enabled state from the link, those flags, the chosen mode and method, the
 * firmware and the name, so each step unlocks only after the ones before it. A finished capture is
 * copied from the communicator, normalized and drawn in the plot.
 */
#include "Tools/IRCaptureDialog.h"

#include "IRUtilitiesDsp.h"
#include "TonmiraCommunicator.h"
#include "TonmiraMarks.h"
#include "TonmiraPalette.h"
#include "TonmiraServices.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELGraphComponent.h"
#include "UI/ZELPopupMenu.h"
#include "UI/ZELSpinControl.h"
#include "ZELAlerts.h"
#include "ZELNameUtilities.h"
#include "ZELWebBrowser.h"

namespace
{
// The device's mode and method bytes.
constexpr uint8_t kModeByteQuelvar = 0, kModeByteStandard = 1;
// These are the bytes sent by setCaptureModeAndMethod; the menu ids eMode* and eMethod* are
// separate values that are mapped onto them there.
constexpr uint8_t kMethodByteMicOnly = 0, kMethodByteMicDI = 16;

// Help texts shown by showHelp, one for each question button.
const juce::String kDeviceHelp =
    "Select your connected Vantor from the list. A message will let you know if Tonmira connects successfully. If "
    "not, please ensure that your hardware is connected via USB to this computer and that current drivers are "
    "installed.";
// The Quelvar mark character is inserted right after the format's name.
const juce::String kModeHelp =
    "IRs can be captured in the Quelvar" + juce::String::charToString(kTonmiraQuelvarMark)
    + " format (preferred), or in Standard Vantor (High/2048) format. Your selection here determines the format both "
      "of files saved on the connected Vantor, and saved to disk (in step 6.)";
const juce::String kMethodHelp =
    "Select an IR Capture Method. Each method requires different equipment and setup (see diagram at right.) The IR "
    "Capture Guide (link above) contains full details on both methods.\n\nNOTE: If this dropdown is grayed out and "
    "automatically set to \"Mic Only\" it means that the Vantor's firmware only supports this method of capturing an "
    "IR.";
const juce::String kNameHelp =
    "Before you can capture an IR, you need to type a NAME for it in this field (up to 31 characters).";
const juce::String kTestHelp =
    "The TEST button plays a single sweep through your connected amp and cab so you can check wiring and set levels. "
    "To prevent accidental overload, begin with your power amp levels all the way down and increase them until the "
    "sweep can be heard loudly through the connected speaker with no distortion. Note: The OUTPUT LEVEL 2 knob on the "
    "Vantor controls the level of signal to the power amp.\n\nAdjust the input controls of your mic preamp for a "
    "\"healthy\" level from the connected microphone.\n\nThe INPUT 2 meter on your connected Vantor shows the level "
    "of signal from the preamp to the Vantor. Use the preamp's output level controls together with the Vantor INPUT 2 "
    "level control (under I/O : INPUT on the hardware) to set levels. (A \"tickle\" of the red INPUT2 LED is OK.) "
    "Repeat the TEST sweep as needed until all levels are set appropriately.";
const juce::String kCaptureHelp =
    "With levels set correctly, press the CAPTURE button and quietly wait for the process to complete (~15 "
    "seconds). When an IR is captured, it is automatically sent to \"SCRATCHPAD 1\".\n\nTIP:  if you set the cab "
    "block(s) of current preset to use SCRATCHPAD 1 before beginning, you will be able to audition results "
    "immediately. If you like the result, move onto the next step, or make adjustments to mic position, blend, etc. "
    "and repeat the capture as desired.";
const juce::String kUserCabHelp =
    "Tonmira can write IRs directly to the User Cab memory of the Vantor. When you use Tonmira to save an IR to a "
    "User Cab memory, it remains there indefinitely until you overwrite or otherwise remove it. TIP: Sarnek can "
    "transfer all Vantor User Cabs to your computer as individual files.";
const juce::String kSaveHelp =
    "Saving your capture creates THREE files on your computer: one .syx for Vantor, one .syx for Corvane -- plus a "
    ".IR file for use in Tonmira mixes.";
const juce::String kDiagramHelp =
    "This diagram shows a sample setup for capturing IRs with the method selected in Step 2 of this utility.\n\n"
    "Vantor OUTPUT2 L generates a sweep into the amp, which powers the speaker. A mic on the speaker connects through "
    "a preamp to return signal to the Vantor INPUT 2 L.\n\nMethod 1 requires a \"flat\" neutral power amp. With "
    "Method 2, ANY amp can be used, but you also need a special direct box to convert Speaker Level to Line Level. "
    "See the IR Capture Guide for details.\n\nThe level of the sweep is determined by the OUTPUT LEVEL 2 knob on the "
    "front of the Vantor. Carefully increase this and your amp's level until you hear the test through the speaker. "
    "It should sound loud -loud enough to \"push\" the speaker and eliminate background noise interference- but not "
    "loud enough to be uncomfortable or cause speaker distortion.\n\nThe front panel INPUT 2 LED meters of the Vantor "
    "indicate the level of signal coming back to the Vantor through the mic and preamp. This should \"tickle\" the "
    "red LED. Adjust the preamp output level accordingly, and use INPUT 2 level on the INPUT page of the I/O menu of "
    "the Vantor for fine-tuning.\n\nPlease see the IR Capture Guide (link above) for full details on either setup.";
const juce::String kPlotHelp =
    "When an IR is captured, the result is plotted here. Note that this is a time-domain plot, which is different "
    "than the typical frequency response diagrams you are perhaps accustomed to seeing.";
} // namespace

//==============================================================================
IRCaptureDialog::IRCaptureDialog(juce::Image background, TonmiraServices* services, Host* owner)
    : TonmiraServiceFields(services), host(owner), backgroundImage(std::move(background))
{
    setName("IRCaptureDialog");
    setOpaque(false);
    loadPrefs();
    // The bubble is a hidden child until showBubbleMessage places it beside a button; it is kept
    // always on top so that the skinned controls added later cannot cover it.
    addChildComponent(bubble);
    bubble.setAlwaysOnTop(true);
    // To the right of its button, so that it covers none of the buttons above and below.
    bubble.setAllowedPlacement(juce::BubbleComponent::right);
    // The skin is read last, after the bubble is added, so that the toFront calls at the end of
    // initializeSkin can raise the bubble above every skinned control.
    initializeSkin();
}

IRCaptureDialog::~IRCaptureDialog()
{
    // An open slot box goes first: its window shows a component of ours.
    if (auto* window = slotBoxWindow.getComponent())
        delete window;
    // spinControl is null until it has been made; only an existing one is unhooked from this
    // listener.
    if (spinControl != nullptr)
        spinControl->removeChangeListener(this);
}

//==============================================================================
// Building from the skin

void IRCaptureDialog::initializeSkin()
{
    // Without this section nothing is built and every member stays null, which is why methods
    // throughout the file check their members for null.
    const SkinSection section(skin, "IRCaptureSkin");
    if (!section)
        return;
    setSize(section.values().integer("width"), section.values().integer("height"));

    // The builders: a label with its text; an image button, listened to for actions and help
    // (the drop-down pictures are decoration), disabled until its step is reached.
    using Label = std::unique_ptr<ZELLabelComponent>;
    using Button = std::unique_ptr<ZELDrawableButton>;
    // Each builder returns a lambda that section.read calls with the element's values; the member
    // is captured by reference, so the lambda fills the dialog's own field.
    auto label = [this](Label& member, const juce::String& text) {
        return [this, &member, text](const SkinValues& w) {
            member = ToolDialogs::makeLabel(w, text);
            addAndMakeVisible(*member);
        };
    };
    // Clickable labels get this dialog as their mouse listener, so their clicks reach mouseDown.
    // The mode and method labels start disabled until updateButtonEnabledStatus enables them.
    auto clickableLabel = [this, label](Label& member, const juce::String& text, bool enabled) {
        return [this, &member, build = label(member, text), enabled](const SkinValues& w) {
            build(w);
            member->addMouseListener(this, false);
            if (!enabled)
                member->setEnabled(false);
        };
    };
    // With listened false a button gets no listener (the drop-down pictures). Disabled buttons use
    // the two-argument setEnabled, as setEnabledIfChanged does.
    auto imageButton = [this](Button& member, bool listened, bool enabled) {
        return [this, &member, listened, enabled](const SkinValues& w) {
            member = ToolDialogs::makeButton(w, listened ? this : nullptr);
            if (!enabled)
                member->setEnabled(false, true);
            addAndMakeVisible(*member);
        };
    };
    // Question buttons are always listened to and enabled from the start; buttonClicked hands them
    // to showHelp.
    auto help = [imageButton](Button& member) { return imageButton(member, true, true); };

    section.read({
        { "irCaptureOverlay", [this](const SkinValues& w) { initializeOverlay(w); } },
        { "infoLabel1", label(infoLabel1, "This utility allows you to capture User Cab Impulse Repsonses (IRs).") },
        { "infoLabel2", label(infoLabel2, "See the") },
        { "infoLabel3", label(infoLabel3, "for a fully detailed guide to this process.") },
        { "IRCaptureGuideLinkLabel",
          [this, build = clickableLabel(guideLinkLabel, "IR CAPTURE GUIDE", true)](const SkinValues& w) {
              build(w);
              guideLinkLabel->setMouseCursor(juce::MouseCursor::PointingHandCursor);
          } },
        { "deviceSelect", imageButton(deviceSelect, false, true) },
        { "deviceSelectLabel", clickableLabel(deviceSelectLabel, kConnectTo, true) },
        { "connectionStatusLabel", label(connectionStatusLabel, "No device connected.") },
        { "deviceSelectQuestion", help(deviceSelectQuestion) },
        { "IRCaptureModeSelect", imageButton(modeSelect, false, true) },
        { "IRCaptureModeLabel", clickableLabel(modeLabel, "    Select an IR capture mode", false) },
        { "IRCaptureModeQuestion", help(modeQuestion) },
        { "IRCaptureMethodSelect", imageButton(methodSelect, false, true) },
        { "IRCaptureMethodSelectLabel", clickableLabel(methodLabel, "    Select an IR capture method", false) },
        { "IRCaptureMethodQuestion", help(methodQuestion) },
        { "test", imageButton(test, true, false) },
        { "capture", imageButton(capture, true, false) },
        { "sendToUserCab", imageButton(sendToUserCab, true, false) },
        { "saveAsFile", imageButton(saveAsFile, true, false) },
        { "testQuestion", help(testQuestion) },
        { "captureQuestion", help(captureQuestion) },
        { "capturedIRNameLabel",
          [this, build = label(capturedIRNameLabel, "Enter a NAME for the captured IR")](const SkinValues& w) {
              build(w);
              initializeNameField(w);
          } },
        { "capturedIRNameQuestion", help(capturedIRNameQuestion) },
        { "sendToUserCabQuestion", help(sendToUserCabQuestion) },
        { "saveAsFileQuestion", help(saveAsFileQuestion) },
        { "unsavedIRLabel",
          [this, build = label(unsavedIRLabel, kNotSaved)](const SkinValues& w) {
              build(w);
              unsavedIRLabel->setVisible(false);
          } },
        { "sampleSetupDiagramMethod1", SkinPictureRow(diagramMicOnly, &diagramPosition) },
        { "sampleSetupDiagramMethod2", SkinPictureRow(diagramMicDI, &diagramPosition) },
        { "sampleSetupDiagramQuestion", help(diagramQuestion) },
        { "frequencyPlotLabel", label(frequencyPlotLabel, "Plot of the Captured IR") },
        { "frequencyPlotQuestion", help(frequencyPlotQuestion) },
        { "bubbleMessage", [this](const SkinValues& w) { bubbleStyle.readFromSkin(w); } },
        { "frequencyPlot", [this](const SkinValues& w) { initializePlot(w); } },
    });
    // The overlay and the bubble are raised last, so that controls added after them during the
    // read do not cover them.
    if (overlay != nullptr)
        overlay->toFront(false);
    bubble.toFront(false);

    // The slot box is built from its own skin section, separate from the dialog's.
    initializeSlotBox(SkinSection(skin, "IRCaptureModalCabSlotSelectSkin"));
}

void IRCaptureDialog::initializeOverlay(const SkinValues& w)
{
    const auto name = w.name();
    // The overlay takes the element's name as its component ID, so getControl can find it by skin
    // name.
    overlay.reset(CreateOverlay(skin, w.element(), name));
    overlay->setComponentID(name);
    overlay->setText(kOverlayText);
    addAndMakeVisible(*overlay);
    // It is built hidden; showOverlay(true) reveals it when a capture starts.
    showOverlay(false);
}

void IRCaptureDialog::initializeNameField(const SkinValues& w)
{
    // A paper field: the hint in ink2 until a name is typed, the name in ink.
    capturedIRNameLabel->setColour(juce::Label::backgroundColourId, w.colour("backgroundColor"));
    TonmiraPalette::styleTypingLabel(*capturedIRNameLabel, true);
    showNameHint(true);
    // Typing is limited to kNameLimit characters, all of them printable ASCII.
    capturedIRNameLabel->setInputRestrictions(kNameLimit, ZELName_PrintableAsciiCharacters());
    capturedIRNameLabel->addListener(this);
    // The field stays disabled until a mode and a method are chosen (updateButtonEnabledStatus).
    capturedIRNameLabel->setEnabled(false);
}

void IRCaptureDialog::initializePlot(const SkinValues& w)
{
    const auto name = w.name();
    plotAttributes = ReadPlotAttributes(w, "background");
    plot.reset(CreatePlot(plotAttributes, name));
    plot->setComponentID(name);
    addAndMakeVisible(*plot);
}

// Looks up a control by its skin name, first among the dialog's direct children, then among the
// slot box's. The first match wins, and null means neither of them has it.
juce::Component* IRCaptureDialog::getControl(const juce::String& skinName) const
{
    for (auto* c : getChildren())
        if (c->getComponentID() == skinName)
            return c;
    if (slotBox != nullptr)
        for (auto* c : slotBox->getChildren())
            if (c->getComponentID() == skinName)
                return c;
    return nullptr;
}

//==============================================================================
// Clicks

void IRCaptureDialog::mouseDown(const juce::MouseEvent& e)
{
    // Only the labels hooked up in clickableLabel send their clicks here; a click anywhere else
    // falls through every branch.
    auto* clicked = e.eventComponent;
    if (clicked == nullptr)
        return;
    if (clicked == guideLinkLabel.get())
        launchGuide();
    else if (clicked == deviceSelectLabel.get())
    {
        // The device menu belongs to the host; with no host, the label does nothing.
        if (deviceSelectLabel->isEnabled() && host != nullptr)
            host->showDeviceMenu(deviceSelectLabel.get(), connectionStatusLabel.get());
    }
    else if (clicked == modeLabel.get())
    {
        // The mode and method menus need a connected device as well as an enabled label, because a
        // choice is sent to the device at once.
        if (communicator != nullptr && communicator->isDeviceConnected() && modeLabel->isEnabled())
            showIRCaptureModeMenu();
    }
    else if (clicked == methodLabel.get())
    {
        if (communicator != nullptr && communicator->isDeviceConnected() && methodLabel->isEnabled())
            showIRCaptureMethodMenu();
    }
}

juce::File IRCaptureDialog::guideFile()
{
    // The guide is looked for next to the running executable, under kGuideFileName.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(kGuideFileName);
}

void IRCaptureDialog::launchGuide(const juce::File& guide)
{
    const auto path = guide.getFullPathName();
    // A missing file is reported with its full path, and no browser is opened.
    if (!guide.existsAsFile())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kGuideMissing + path);
        return;
    }
    // The browser reports back asynchronously. Only path is captured, by value, so the callback
    // does not touch guide or this dialog.
    ZELWebBrowser_Get().open(guide, [path](bool opened) {
        if (!opened)
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kNoBrowserForGuide + path);
    });
}

void IRCaptureDialog::showIRCaptureModeMenu()
{
    // The items are added once, on the first show; later calls reuse the same menu.
    if (modeMenu.getNumItems() == 0)
    {
        modeMenu.addItem(eModeQuelvar, "Quelvar");
        modeMenu.addItem(eModeStandard, "Standard");
    }
    ZELPopupMenu_TickOnly(modeMenu, selectedMode);
    // The menu is asynchronous. The SafePointer becomes null if the dialog is deleted before a
    // choice is made, and the callback then does nothing.
    juce::Component::SafePointer<IRCaptureDialog> self(this);
    modeMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(modeLabel.get()), [self](int choice) {
        // Choice 0 is what JUCE returns for a dismissed menu, so dismissing it keeps the previous
        // mode.
        if (self == nullptr || choice == 0 || self->modeLabel == nullptr)
            return;
        self->selectedMode = choice;
        self->modeLabel->setText(choice == eModeQuelvar ? "Quelvar" : "Standard", juce::dontSendNotification);
        // false: the choice is always sent, even when the device already holds the same bytes.
        self->setCaptureModeAndMethod(false);
    });
}

void IRCaptureDialog::showIRCaptureMethodMenu()
{
    if (methodMenu.getNumItems() == 0)
    {
        methodMenu.addItem(eMethodMicOnly, "Mic Only");
        methodMenu.addItem(eMethodMicDI, "Mic + DI");
    }
    ZELPopupMenu_TickOnly(methodMenu, selectedMethod);
    juce::Component::SafePointer<IRCaptureDialog> self(this);
    methodMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(methodLabel.get()), [self](int choice) {
        // Unlike the mode callback, a dismissed method menu still reaches the repaint below.
        if (self == nullptr)
            return;
        if (choice != 0 && self->methodLabel != nullptr)
        {
            self->selectedMethod = choice;
            self->methodLabel->setText(choice == eMethodMicDI ? "Mic + DI" : "Mic Only", juce::dontSendNotification);
            self->setCaptureModeAndMethod(false);
        }
        // The diagram follows the method.
        self->repaint();
    });
}

// Operation 7 with the mode and method chosen so far (the communicator's own bytes for one not
// chosen yet). A choice made while the previous one was still being sent is refused by the
// communicator; it goes when that one ends (onlyWhenDifferent).
void IRCaptureDialog::setCaptureModeAndMethod(bool onlyWhenDifferent)
{
    if (communicator == nullptr)
        return;
    // Example: with Quelvar chosen and no method yet, mode byte 0 is sent together with the method
    // byte the communicator currently holds.
    const uint8_t mode = selectedMode == eModeQuelvar    ? kModeByteQuelvar
                         : selectedMode == eModeStandard ? kModeByteStandard
                                                         : communicator->getIRCaptureMode();
    const uint8_t method = selectedMethod == eMethodMicDI     ? kMethodByteMicDI
                           : selectedMethod == eMethodMicOnly ? kMethodByteMicOnly
                                                              : communicator->getIRCaptureMethod();
    // With onlyWhenDifferent, matching bytes mean there is nothing left to send. The call made on
    // SetIRCaptureModeEnd relies on this, so that only a choice made in the meantime goes out.
    if (onlyWhenDifferent && communicator->getIRCaptureMode() == mode && communicator->getIRCaptureMethod() == method)
        return;
    // An empty name and cab 0 go with the bytes, as they do for TEST; only the mode and method are
    // meant here.
    communicator->controlIRCapture(ZELSysexMsg::IRCAP_SET_MODE, mode, method, {}, TonmiraCommunicator::CAB_NUMBER(0));
}

void IRCaptureDialog::labelTextChanged(juce::Label* label)
{
    if (label == nullptr || label != capturedIRNameLabel.get())
        return;
    if (label->getText().isEmpty())
    {
        // No capture without a name: TEST and CAPTURE wait for one.
        nameEntered = false;
        showAlertWindow(kNoName);
        return;
    }
    nameEntered = true;
    showNameHint(false);
    // A new name needs a new capture: the last one is no longer there to be saved.
    irCaptured = false;
    showUnsaved(false);
}

void IRCaptureDialog::editorShown(juce::Label* label, juce::TextEditor& editor)
{
    // nameTyping is attached to every editor the name label opens; no other label's editor gets
    // it.
    if (label != nullptr && label == capturedIRNameLabel.get())
        editor.addListener(&nameTyping);
}

bool IRCaptureDialog::hasName() const
{
    if (capturedIRNameLabel == nullptr)
        return false;
    // While the editor is open its text counts, so TEST and CAPTURE can be enabled before the name
    // is committed. Otherwise nameEntered, kept by labelTextChanged, decides.
    if (auto* editor = capturedIRNameLabel->getCurrentTextEditor())
        return editor->getText().isNotEmpty();
    return nameEntered;
}

void IRCaptureDialog::commitTypedName()
{
    // hideEditor(false) keeps the typed text rather than discarding it, so a changed name reaches
    // labelTextChanged before it is used.
    if (capturedIRNameLabel != nullptr && capturedIRNameLabel->isBeingEdited())
        capturedIRNameLabel->hideEditor(false);
}

void IRCaptureDialog::showNameHint(bool hint)
{
    if (capturedIRNameLabel != nullptr)
        capturedIRNameLabel->setColour(juce::Label::textColourId,
                                       TonmiraPalette::colour(hint ? TonmiraPalette::ink2 : TonmiraPalette::ink));
}

void IRCaptureDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == test.get())
    {
        // TEST commits a name that is being typed, as handleCapture does. The test itself sends
        // zero bytes, an empty name and cab 0.
        commitTypedName();
        if (communicator != nullptr)
            communicator->controlIRCapture(ZELSysexMsg::IRCAP_TEST, 0, 0, {}, TonmiraCommunicator::CAB_NUMBER(0));
    }
    else if (button == capture.get())
        handleCapture();
    else if (button == sendToUserCab.get())
        handleSendToUserCab();
    else if (button == saveAsFile.get())
        handleSaveAsFile();
    else if (button == slotSendButton.get())
    {
        // The slot box closes with Send only when verifySelectedUserSlot accepts the chosen slot;
        // otherwise it stays open.
        if (verifySelectedUserSlot())
            ToolDialogs::exitModalDialog(slotBox.get(), eSlotBoxSend);
    }
    else if (button == slotCancelButton.get())
        ToolDialogs::exitModalDialog(slotBox.get(), eSlotBoxCancel);
    else if (button != spinControlToggle.get())
        showHelp(button);
}

void IRCaptureDialog::showHelp(juce::Button* button)
{
    // Pairs each question button with its text. A question button the skin did not build is null
    // here and can only match a null argument, which buttonClicked has already turned away.
    const std::pair<juce::Button*, const juce::String*> helps[] = {
        { deviceSelectQuestion.get(), &kDeviceHelp },   { modeQuestion.get(), &kModeHelp },
        { methodQuestion.get(), &kMethodHelp },         { capturedIRNameQuestion.get(), &kNameHelp },
        { testQuestion.get(), &kTestHelp },             { captureQuestion.get(), &kCaptureHelp },
        { sendToUserCabQuestion.get(), &kUserCabHelp }, { saveAsFileQuestion.get(), &kSaveHelp },
        { diagramQuestion.get(), &kDiagramHelp },       { frequencyPlotQuestion.get(), &kPlotHelp },
    };
    for (const auto& [b, text] : helps)
        if (b == button)
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, *text);
}

void IRCaptureDialog::showAlertWindow(const juce::String& message)
{
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", message);
}

//==============================================================================
// Capturing and plotting

void IRCaptureDialog::handleCapture()
{
    // Order matters: the typed name is committed before it is read, and the old plot is cleared
    // before the new capture starts.
    commitTypedName();
    clearPlot();
    // The name is kept in capturedIRName as well as sent with the capture.
    capturedIRName = getNewIrName(capturedIRNameLabel.get());
    if (communicator != nullptr)
        communicator->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, capturedIRName,
                                       TonmiraCommunicator::CAB_NUMBER(0));
}

void IRCaptureDialog::clearPlot()
{
    if (plot != nullptr)
        plot->ClearGraph();
    // Nothing captured is shown: nothing is left unsaved.
    showUnsaved(false);
}

void IRCaptureDialog::showUnsaved(bool unsaved)
{
    if (unsavedIRLabel != nullptr)
        unsavedIRLabel->setVisible(unsaved);
}

void IRCaptureDialog::retrieveCapturedIRRawData()
{
    // The buffer is zeroed first, so with no communicator the plot is built from silence.
    // Otherwise kRawSamples values are copied from the communicator's buffer, which must hold at
    // least that many.
    rawCaptureData.fill(0.0);
    if (communicator != nullptr)
        std::copy_n(communicator->getCapturedRawIRFloatingPtData(), kRawSamples, rawCaptureData.begin());
}

void IRCaptureDialog::plotIRCapture()
{
    retrieveCapturedIRRawData();
    // kPlotPoints values are scaled into the range -1 to 1 in plotData. A failure sets plotError,
    // which keeps send and save disabled and the unsaved label hidden.
    if (!normalizeGraphData(kPlotPoints, rawCaptureData.data(), plotData.data(), -1.0f, 1.0f))
    {
        plotError = true;
        clearPlot();
        showAlertWindow(kPlotFailed);
        return;
    }
    if (plot != nullptr)
        plot->DrawGraph(plotData.data(), kPlotPoints);
}

void IRCaptureDialog::showOverlay(bool show)
{
    if (overlay == nullptr)
        return;
    overlay->setVisible(show);
    // Always-on-top follows visibility, so a hidden overlay does not stay pinned above the
    // controls.
    overlay->setAlwaysOnTop(show);
    if (show)
        overlay->toFront(false);
}

void IRCaptureDialog::showBubbleMessage(const juce::String& text, juce::Button* target)
{
    // A button the skin did not build gets no bubble.
    if (target == nullptr)
        return;
    bubbleStyle.show(bubble, target, text);
}

//==============================================================================
// The communicator's codes

void IRCaptureDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The spin control's messages need nothing: the slot is read when Send is pressed. The
    // communicator's codes come through the central component (communicatorCode).
}

void IRCaptureDialog::handleCommunicatorCode(int code)
{
    // Each case only updates the flags and the display; every path then reaches
    // updateButtonEnabledStatus at the end, so the controls follow the new state.
    switch (code)
    {
        case eTonmiraCodeCommError:
            if (captureInProgress)
            {
                // The capture failed because the device went: said as a lost link is.
                if (communicator == nullptr || !communicator->isDeviceConnected())
                    abandonCapture();
                // Still connected: the capture is simply ended and its overlay taken down, and no
                // link-loss message is shown.
                captureInProgress = false;
                showOverlay(false);
            }
            // A dump that failed writes nothing.
            saveRequested = false;
            busy = false;
            break;
        case eTonmiraCodeQueryDeviceStart:
        case eTonmiraCodeIRCaptureTestStart:
        case eTonmiraCodeIRCaptureDumpCabStart:
        // Any of these starts marks the device as busy, which locks every step for as long as it
        // stays connected.
        case eTonmiraCodeSaveIRCaptureToUserCabStart: busy = true; break;
        case eTonmiraCodeQueryDeviceEnd:
        // Only the query and test ends clear busy here; the other Start codes are cleared by their
        // own End codes or by a CommError.
        case eTonmiraCodeIRCaptureTestEnd: busy = false; break;
        case eTonmiraCodeSetIRCaptureModeEnd:
            // A choice made while the previous one was sent goes now.
            if (selectedMode != eModeNone)
                setCaptureModeAndMethod(true);
            break;
        case eTonmiraCodePerformIRCaptureStart:
            // A capture is starting, so irCaptured and plotError are reset, and send and save wait
            // for this capture's result.
            busy = captureInProgress = true;
            irCaptured = plotError = false;
            showOverlay(true);
            break;
        case eTonmiraCodePerformIRCaptureEnd:
            // Only the end of a capture this dialog saw start is plotted.
            if (captureInProgress)
            {
                plotIRCapture();
                irCaptured = true;
                // A plot that failed shows no unsaved warning, since there is nothing the user can
                // keep.
                showUnsaved(!plotError);
            }
            busy = captureInProgress = false;
            showOverlay(false);
            break;
        case eTonmiraCodeIRCaptureDumpCabEnd:
            busy = false;
            // The cab dump has ended. It is written to disk only if saveRequested was set, and the
            // flag is cleared before writing so that a second DumpCabEnd writes nothing.
            if (saveRequested)
            {
                saveRequested = false;
                writeCapturedIRToDisk();
            }
            break;
        case eTonmiraCodeSaveIRCaptureToUserCabEnd:
            busy = false;
            // The device holds the capture now: "IR Saved!" alone says so.
            showUnsaved(false);
            showBubbleMessage(kIrSaved, sendToUserCab.get());
            break;
        default: break;
    }
    updateButtonEnabledStatus();
}

//==============================================================================
// Enabled states

// A capture the device can no longer finish: unlocked, and the loss told in the capture's words
// (once: the communicator keeps whether it has been told).
void IRCaptureDialog::abandonCapture()
{
    // This also runs from updateButtonEnabledStatus when the link drops; clearing
    // captureInProgress here keeps it from running twice for one capture.
    captureInProgress = busy = false;
    showOverlay(false);
    // With a communicator, tellLinkLoss decides whether the message is shown; without one, it is
    // shown here on every call.
    if (communicator != nullptr)
        communicator->tellLinkLoss(juce::String("Tonmira 3") + kLinkLost);
    else
        showAlertWindow(juce::String("Tonmira 3") + kLinkLost);
}

void IRCaptureDialog::setEnabledIfChanged(juce::Component* c, bool enabled)
{
    // A null component, or one already in the wanted state, is left alone.
    if (c == nullptr || c->isEnabled() == enabled)
        return;
    // ZELDrawableButton has its own two-argument setEnabled, used as in the builders; other
    // components use JUCE's.
    if (auto* b = dynamic_cast<ZELDrawableButton*>(c))
        b->setEnabled(enabled, true);
    else
        c->setEnabled(enabled);
}

void IRCaptureDialog::setNameEditable(bool editable)
{
    // Single and double clicks both follow editable, and the label is only reset when its state
    // actually changes.
    if (capturedIRNameLabel != nullptr && capturedIRNameLabel->isEditableOnSingleClick() != editable)
        capturedIRNameLabel->setEditable(editable, editable, false);
}

void IRCaptureDialog::updateDeviceConnectionStatus()
{
    if (host != nullptr)
    {
        // The device label shows the host's device name, and then every enabled state is
        // recomputed for the new link.
        connectedDeviceName = host->getConnectedDeviceName();
        if (deviceSelectLabel != nullptr)
            deviceSelectLabel->setText(connectedDeviceName, juce::dontSendNotification);
    }
    updateButtonEnabledStatus();
}

void IRCaptureDialog::updateButtonEnabledStatus()
{
    const bool connected = communicator != nullptr && communicator->isDeviceConnected();
    // The controls of every step after device selection, locked as one group while the device is
    // busy or unlinked.
    juce::Component* const steps[] = { modeLabel.get(),       methodLabel.get(),           capturedIRNameLabel.get(),
                                       modeQuestion.get(),    methodQuestion.get(),        capturedIRNameQuestion.get(),
                                       test.get(),            testQuestion.get(),          capture.get(),
                                       captureQuestion.get(), sendToUserCab.get(),         sendToUserCabQuestion.get(),
                                       saveAsFile.get(),      saveAsFileQuestion.get() };
    // Busy and connected: everything, device selection included, stays locked until an End code or
    // an error clears busy.
    if (busy && connected)
    {
        setEnabledIfChanged(deviceSelectLabel.get(), false);
        setEnabledIfChanged(deviceSelectQuestion.get(), false);
        for (auto* c : steps)
            setEnabledIfChanged(c, false);
        setNameEditable(false);
        return;
    }
    if (!connected)
    {
        // A capture cut off by the link is abandoned here as well as on CommError; abandonCapture
        // clears captureInProgress, so this runs only once.
        if (captureInProgress)
            abandonCapture();
        // Whatever the device was doing has ended with the link, and the slot box that would
        // send the capture to it closes as if closed by the user.
        busy = saveRequested = false;
        if (slotBoxWindow != nullptr)
            ToolDialogs::exitModalDialog(slotBox.get(), eSlotBoxClosed);
        setEnabledIfChanged(deviceSelectLabel.get(), true);
        setEnabledIfChanged(deviceSelectQuestion.get(), true);
        for (auto* c : steps)
            setEnabledIfChanged(c, false);
        setNameEditable(false);
        return;
    }

    setEnabledIfChanged(deviceSelectLabel.get(), true);
    setEnabledIfChanged(deviceSelectQuestion.get(), true);
    // Until the communicator knows the model, only device selection is enabled, and the step
    // controls keep whatever state they had.
    if (!communicator->isModelSet())
        return;
    setEnabledIfChanged(modeLabel.get(), true);
    setEnabledIfChanged(modeQuestion.get(), true);

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    communicator->getDeviceInfo(version);
    // Example: with a major version below kMicDIFirmwareMajor, the method is forced to Mic Only
    // and its label is not enabled here, so the method menu cannot open. At or above that version,
    // the method unlocks once a mode is chosen.
    if (version.majorVersion < kMicDIFirmwareMajor)
    {
        // This firmware captures with a microphone only.
        selectedMethod = eMethodMicOnly;
        if (methodLabel != nullptr && methodLabel->getText() != "Mic Only")
            methodLabel->setText("Mic Only", juce::dontSendNotification);
    }
    else
    {
        setEnabledIfChanged(methodLabel.get(), selectedMode != eModeNone);
        setEnabledIfChanged(methodQuestion.get(), selectedMode != eModeNone);
    }

    // A chosen mode and method unlock the name field. With older firmware this happens as soon as
    // a mode is picked, since the method was forced above.
    if (selectedMode != eModeNone && selectedMethod != eMethodNone)
    {
        setEnabledIfChanged(capturedIRNameLabel.get(), true);
        setNameEditable(true);
        setEnabledIfChanged(capturedIRNameQuestion.get(), true);
        setEnabledIfChanged(methodQuestion.get(), true);
    }
    // TEST and CAPTURE also need a name, either being typed or already committed (hasName).
    for (auto* c : { test.get(), testQuestion.get(), capture.get(), captureQuestion.get() })
        setEnabledIfChanged(c, hasName() && selectedMode != eModeNone && selectedMethod != eMethodNone);
    // Send and save need a capture whose plot succeeded. A new name, or the start of a new
    // capture, clears irCaptured and locks them again.
    const bool keep = irCaptured && !plotError;
    for (auto* c : { sendToUserCab.get(), sendToUserCabQuestion.get(), saveAsFile.get(), saveAsFileQuestion.get() })
        setEnabledIfChanged(c, keep);
}

//==============================================================================
void IRCaptureDialog::paint(juce::Graphics& g)
{
    // The background is drawn at the origin when it is valid. Over it goes the diagram for the
    // chosen method, Mic Only when no method has been chosen, at the position read from the skin.
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, 0, 0);
    const auto& diagram = selectedMethod == eMethodMicDI ? diagramMicDI : diagramMicOnly;
    if (diagram.isValid())
        g.drawImageAt(diagram, diagramPosition.x, diagramPosition.y);
}
