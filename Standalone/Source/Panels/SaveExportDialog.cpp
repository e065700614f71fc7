/*
 * A panel for sending the current IR mix to a connected device (scratchpad or user-cab slot),
 * saving it as a .syx/.ir file pair, plotting the mix output and managing a reference IR.
 * initializeSkin builds every widget from the "SaveExportSkin" section; painted buttons report
 * through changeListenerCallback and drawable buttons through buttonClicked, and both route to the
 * handler methods. updateButtonEnableStatus recomputes what may be used from the processing,
 * communicator and host state. A send disables the buttons until communicatorCode reports its end,
 * and anchor together with sentByThisPanel remembers which button started the operation, so that
 * the completion bubble and the clearing of the modified flag apply to this panel's own sends.
 */
#include "SaveExportDialog.h"

#include "Devices/Vantor/VantorCabNumbers.h"
#include "IRFileParser.h"
#include "IRUtilities.h"
#include "Panels/IRImportNotification.h"
#include "TonmiraCommunicator.h"
#include "TonmiraIrFiles.h"
#include "TonmiraPalette.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELGraphComponent.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

namespace
{
// Help texts that buttonClicked shows in an info alert, one for each question button.
const juce::String kScratchpadHelp =
    "The Scratchpad allows you to audition a mix in the Vantor without over-writing any of its User Cab "
    "slots.\n\nUse the EZ Setup button below to temporarily configure the cab block(s) of your current preset "
    "to use the Scratchpad.\n\nPress the \"Send Mix to Scratchpad\" button to send your mix to the Vantor "
    "Scratchpad. This must be done every time you make a change to your cab mix.\n\nTonmira must be connected "
    "to an Vantor for this button to do anything.\n\nThis feature is only available in the standalone version "
    "of Tonmira.";
const juce::String kUserCabHelp =
    "The Vantor stores User Cabs in its own memory slots.\n\nPress the \"Send Mix to User Cab #\" button to "
    "write your cab mix directly to a memory slot in the Vantor.\n\nTonmira must be connected to an Vantor for "
    "this button to do anything.\n\nThis feature is only available in the standalone version of Tonmira.";
const juce::String kSaveAsFileHelp =
    "Press the \"Save Mix to File\" button to save your cab mix to your computer.\n\nThis creates TWO files: One "
    ".syx for use with Orvane Audio hardware products and a .IR file for use in Tonmira.\n\nThis feature is "
    "available even when Tonmira is not connected to an Vantor.\n\nTIP: You may also want to save your entire "
    "Session from the Tonmira main menu.";
const juce::String kReferenceHelp =
    "An IR created using a power amp will bear the tonal coloration of that power amp. A separate IR of JUST "
    "the power amp can be used to correct this effect. When you load a reference IR here, it is subtracted "
    "individually from every IR in your cab mix to correct the response. A separate batch utility is included "
    "under TOOLS.  IRs captured using the new DI-box-based \"Method 2\" are created without the tonal "
    "coloration of a power amp. See Help | IR Capture Guide for details.";
} // namespace

//==============================================================================
void SaveExportDialog::showIrNotPrepared()
{
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kIrNotPreparedText);
}

bool SaveExportDialog::transmitToDevice(TonmiraProcessing& engine, const uint8_t* dump)
{
    // Only a refusal is reported here; the result is true only when the transfer has actually
    // started, so callers mark a send as accepted just in that case.
    const auto sent = engine.transmitSysex(dump);
    if (sent == TonmiraProcessing::TRANSMIT::Refused)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                    TonmiraCommunicator::sendIRFailureText(eSendIRNotSent));
    return sent == TonmiraProcessing::TRANSMIT::Started;
}

juce::String SaveExportDialog::getValidFilename(const juce::String& name)
{
    return ZELFile_ValidFilename(name);
}

void SaveExportDialog::exitModalDialog(juce::Component* component, int result)
{
    ToolDialogs::exitModalDialog(component, result);
}

//==============================================================================
SaveExportDialog::SaveExportDialog(TonmiraServices* s, Host* h) : TonmiraServiceFields(s), services(s), host(h)
{
}

// Members are released after this body, so the listener goes first and every child is detached
// before the owning pointers delete it.
SaveExportDialog::~SaveExportDialog()
{
    if (host != nullptr)
        host->removeDeviceListener(this);
    removeAllChildren();
}

void SaveExportDialog::initializeClassVariables(const juce::Image& backgroundImage)
{
    // Returns the panel to its unbuilt state: every widget is released, the images and folders are
    // cleared and the flags are false. initializeSkin must run afterwards before any widget exists
    // again.
    for (auto* l : { &mixedIrNameLabel, &auditionToLabel, &scratchpadLabel, &irPlotLabel, &cabProcessingBypassedLabel,
                     &referenceIRLabel })
        l->reset();
    for (auto* b : { &sendToScratchpad, &sendToUserCab, &saveAsFile, &easyCabButton, &freqPlotButton, &timePlotButton,
                     &loadReferenceIR })
        b->reset();
    for (auto* b : { &scratchpadDropdown, &scratchpadQuestion, &sendToUserCabQuestion, &saveAsFileQuestion,
                     &referenceIRQuestion, &removeReferenceIR, &muteReferenceIR, &unmuteReferenceIR })
        b->reset();
    irPlot.reset();
    editLed.reset();
    editLabel.reset();
    dividerImage = frequencyBackground = timeBackground = {};
    saveFolder = referenceFolder = juce::File();
    sendControlsEnabled = sentByThisPanel = midiConnected = false;
    anchor = eAnchorNone;
    setOpaque(false);
    background = backgroundImage;
    // The folders are loaded after being cleared, so only the current preferences decide them.
    loadPrefs();
    if (host != nullptr)
        host->addDeviceListener(this);
    bubbleStyle = BUBBLE_MSG(); // 12 px, black on white, 2000 ms until the skin says otherwise
    // The bubble is a hidden child that sits above every other child; showBubbleMessage makes it
    // appear.
    addChildComponent(bubble);
    bubble.setAlwaysOnTop(true);
}

void SaveExportDialog::loadPrefs()
{
    saveFolder = juce::File();
    referenceFolder = juce::File();
    if (preferences == nullptr)
        return;
    // A relative or empty path is ignored and leaves an empty File; the choosers then fall back to
    // the remembered folder or the home folder.
    if (juce::File::isAbsolutePath(preferences->saveDir))
        saveFolder = juce::File(preferences->saveDir);
    if (juce::File::isAbsolutePath(preferences->browseRefIrDir))
        referenceFolder = juce::File(preferences->browseRefIrDir);
}

//==============================================================================
void SaveExportDialog::initializeSkin()
{
    const SkinSection section(skin, "SaveExportSkin");
    // Without the section no widget is built; every member stays null, which each later use
    // checks.
    if (!section)
        return;

    // The builders: each widget is named by its skin name, listened to and shown; a button may
    // start disabled, a label has its text.
    auto painted = [this](std::unique_ptr<ZELPaintedButton>& out, bool enabled) {
        // The builder keeps a reference to the member pointer it fills, so the skin reader can
        // create the button whenever it meets that name. Painted buttons report presses as change
        // broadcasts, which is why this panel is registered as a change listener.
        return [this, &out, enabled](const SkinValues& w) {
            out.reset(CreatePaintedButton(skin, w.element(), false));
            out->setName(w.name());
            out->addChangeListener(this);
            addAndMakeVisible(*out);
            if (!enabled)
                out->setEnabled(false);
        };
    };
    auto drawable = [this](std::unique_ptr<ZELDrawableButton>& out) {
        return [this, &out](const SkinValues& w) {
            // Drawable buttons report through the Button listener, so their presses reach
            // buttonClicked rather than changeListenerCallback.
            out.reset(CreateZelDrawableButton(skin, w.element(), w.name(), nullptr, false));
            out->setName(w.name());
            out->addListener(this);
            addAndMakeVisible(*out);
        };
    };
    // The help buttons are enabled at full opacity.
    auto help = [drawable](std::unique_ptr<ZELDrawableButton>& out) {
        return [&out, build = drawable(out)](const SkinValues& w) {
            build(w);
            out->setEnabled(true, true);
        };
    };
    auto label = [this](std::unique_ptr<ZELLabelComponent>& out, const juce::String& text, bool clickable) {
        return [this, &out, text, clickable](const SkinValues& w) {
            out.reset(CreateLabel(skin, w.element(), w.name()));
            out->setName(w.name());
            out->setEditable(false, false, false);
            out->setMinimumHorizontalScale(1.0f);
            out->setText(text, juce::dontSendNotification);
            addAndMakeVisible(*out);
            // A clickable label sends its clicks to this panel's mouseDown, where a click on the
            // scratchpad label opens the menu.
            if (clickable)
                out->addMouseListener(this, false);
        };
    };

    // The plot starts with the frequency background, and its attributes are read from the
    // frequency entry; switching to the time plot changes only the background image.
    auto initializePlot = [this](const SkinValues& w) {
        frequencyBackground = w.image("backgroundFreq");
        timeBackground = w.image("backgroundTime");
        plotAttributes = ReadPlotAttributes(w, "backgroundFreq");
        irPlot.reset(CreatePlot(plotAttributes, w.name()));
        addAndMakeVisible(*irPlot);
    };
    auto initializeMixNameField = [this](const SkinValues& w) {
        auto& l = *mixedIrNameLabel;
        const auto paper = w.colour("backgroundColourId");
        // Each colour is set for both the idle and the editing state, so opening the editor does
        // not change how the field looks.
        l.setColour(juce::Label::backgroundColourId, paper);
        l.setColour(juce::Label::backgroundWhenEditingColourId, paper);
        const auto outline = w.colour("outlineColourId");
        l.setColour(juce::Label::outlineColourId, outline);
        l.setColour(juce::TextEditor::outlineColourId, outline);
        const auto text = w.colour("textColourId");
        l.setColour(juce::Label::textColourId, text);
        l.setColour(juce::Label::textWhenEditingColourId, text);
        l.setColour(juce::TextEditor::textColourId, text);
        l.setColour(juce::TextEditor::focusedOutlineColourId, w.colour("focusedOutlineColourId"));
        l.setColour(juce::TextEditor::highlightColourId, w.colour("highlightColourId"));
        l.setColour(juce::TextEditor::highlightedTextColourId, w.colour("highlightedTextColourId"));
        l.setColour(juce::CaretComponent::caretColourId, w.colour("caretColourId"));
        // Typing is limited to kNameLimit printable ASCII characters, which also bounds the name
        // that setDefaultIRName builds.
        l.setInputRestrictions(kNameLimit, ZELName_PrintableAsciiCharacters());
        // The hint in ink2 until a name stands in the field, so that it never looks like one.
        mixNameInk = text;
        // showMixNameHint recolours on every text change, so the field switches between the hint
        // colour and mixNameInk as soon as the placeholder is replaced or restored.
        l.onTextChange = [this] { showMixNameHint(); };
        showMixNameHint();
    };

    section.read({
        { "loadReferenceIR",
          [this, build = painted(loadReferenceIR, true)](const SkinValues& w) {
              build(w);
              loadReferenceIR->setEnabled(true);
          } },
        { "removeReferenceIR", drawable(removeReferenceIR) },
        { "muteReferenceIR", drawable(muteReferenceIR) },
        { "unmuteReferenceIR",
          [this, build = drawable(unmuteReferenceIR)](const SkinValues& w) {
              build(w);
              // The mute and unmute buttons share one spot and only one of them is visible; with
              // no reference loaded, mute is the one shown.
              unmuteReferenceIR->setVisible(false);
          } },
        { "referenceIRLabel", label(referenceIRLabel, kReferencePlaceholder, false) },
        { "referenceIRQuestion", drawable(referenceIRQuestion) },
        { "irPlotLabel", label(irPlotLabel, "Mix Output Plot (Hz/db)", false) },
        { "cabProcessingBypassedLabel",
          [this, build = label(cabProcessingBypassedLabel, "PROCESSING BYPASSED", false)](const SkinValues& w) {
              build(w);
              cabProcessingBypassedLabel->setAlwaysOnTop(true);
              // Hidden until updateIRProcessingBypassState shows it.
              cabProcessingBypassedLabel->setVisible(false);
          } },
        { "irPlot", initializePlot },
        { "freqPlotButton",
          [this, build = painted(freqPlotButton, true)](const SkinValues& w) {
              build(w);
              // The frequency plot is the one selected at first; a selected plot button stays
              // disabled so it cannot be pressed again (see setEnableStateForPlotButtons and
              // handlePlotType).
              freqPlotButton->SetToggleState(ZELPaintedButton::eToggleOn);
              freqPlotButton->setEnabled(false);
          } },
        { "timePlotButton", painted(timePlotButton, false) },
        { "sendToScratchpad", painted(sendToScratchpad, false) },
        { "auditionToLabel", label(auditionToLabel, "Audition to:", true) },
        { "scratchpadDropdown", drawable(scratchpadDropdown) },
        { "scratchpadLabel", label(scratchpadLabel, "Scratch Pad 1", true) },
        { "easyCabButton", painted(easyCabButton, true) },
        { "sendToUserCab", painted(sendToUserCab, false) },
        { "saveAsFile", painted(saveAsFile, false) },
        { "scratchpadQuestion", help(scratchpadQuestion) },
        { "sendToUserCabQuestion", help(sendToUserCabQuestion) },
        { "saveAsFileQuestion", help(saveAsFileQuestion) },
        { "mixedIrNameLabel",
          [build = label(mixedIrNameLabel, kPlaceholderName, false), initializeMixNameField](const SkinValues& w) {
              // The label is built first, because the colour setup dereferences mixedIrNameLabel.
              build(w);
              initializeMixNameField(w);
          } },
        { "divider",
          [this](const SkinValues& w) {
              // The divider is only stored here; paint draws it at this position.
              dividerImage = w.image("icon");
              dividerX = w.integer("positionX");
              dividerY = w.integer("positionY");
          } },
        { "bubbleMessage", [this](const SkinValues& w) { bubbleStyle.readFromSkin(w); } },
        { "editLed",
          [this](const SkinValues& w) {
              editLed.reset(CreateSkinLED(skin, w.element(), w.name()));
              editLed->setName(w.name());
              editLed->setEnabled(false);
              addAndMakeVisible(*editLed);
          } },
        { "editLabel",
          [this](const SkinValues& w) {
              editLabel.reset(CreateReadOut(skin, w.element(), w.name(), this));
              editLabel->setName(w.name());
              editLabel->setEditable(false);
              addAndMakeVisible(*editLabel);
          } },
    });
    // Nothing can be sent before the send rule has run.
    setEnableStateForSendButtons(false);
    // No reference yet: its hint, and its buttons disabled.
    updateRefIrInfo(true);
    // The bubble was added before the widgets, so it is raised again to draw over them; false
    // keeps the keyboard focus where it is.
    bubble.toFront(false);
}

juce::Component* SaveExportDialog::getControl(const juce::String& skinName) const
{
    // The first child whose name matches wins; null is returned when none does.
    for (auto* c : getChildren())
        if (c->getName() == skinName)
            return c;
    return nullptr;
}

//==============================================================================
void SaveExportDialog::updateMidiConnection(bool connected)
{
    midiConnected = connected;
}

void SaveExportDialog::updateButtonEnableStatus()
{
    const bool hasIrs = processing != nullptr && processing->session_hasMixerIrs();
    // Without mixer IRs everything is off and the name cannot be edited, whatever the device
    // state.
    if (!hasIrs)
    {
        if (mixedIrNameLabel != nullptr)
            mixedIrNameLabel->setEditable(false, false, false);
        setEnableStateForSendButtons(false);
        setEnableStateForSaveButtons(false);
        setEnableStateForPlotButtons(false);
        return;
    }
    // From here processing is known to be set; without a communicator the send controls keep
    // whatever state they had.
    if (communicator == nullptr || processing == nullptr)
        return;

    // Saving and plotting need only a mix; all conditions of the send rule below must also hold,
    // so that for example a connected and verified device with an invalid mix still leaves the
    // send controls disabled.
    setEnableStateForSaveButtons(true);
    setEnableStateForPlotButtons(true);
    if (mixedIrNameLabel != nullptr)
        mixedIrNameLabel->setEditable(true, true, false);

    // A transfer under way: from Send IR's start, before its stream runs, to its end.
    const auto activity = communicator->getLinkActivity();
    const bool streaming = activity.streamRunning || activity.sendingIR;
    // Only to a device verified since it was last connected (not while its version and values
    // are being read), and not while its cab names are (however that read ends).
    const bool verified = host != nullptr && host->isDeviceVerified();
    setEnableStateForSendButtons(verified && midiConnected && HasCabIRs(ZELSysexMsg::ConnectedModel()) && !streaming
                                 && processing->isCurrentIRMixValid() && !activity.refreshingNames);
}

void SaveExportDialog::setEnableStateForSendButtons(bool on)
{
    if (sendToScratchpad != nullptr)
        sendToScratchpad->setEnabled(on);
    if (auditionToLabel != nullptr)
        auditionToLabel->setEnabled(on);
    if (scratchpadDropdown != nullptr)
        scratchpadDropdown->setEnabled(on, false);
    if (scratchpadLabel != nullptr)
        scratchpadLabel->setEnabled(on);
    // The flag mirrors the state of the scratchpad controls; mouseDown reads it before opening the
    // menu from the scratchpad label.
    sendControlsEnabled = on;
    if (sendToUserCab != nullptr)
        sendToUserCab->setEnabled(on);
    if (easyCabButton != nullptr)
        easyCabButton->setEnabled(on);
}

void SaveExportDialog::setEnableStateForPlotButtons(bool on)
{
    for (auto* b : { freqPlotButton.get(), timePlotButton.get() })
        if (b != nullptr)
            b->setEnabled(b->GetToggleState() != ZELPaintedButton::eToggleOn && on);
}

void SaveExportDialog::setEnableStateForSaveButtons(bool on)
{
    if (saveAsFile != nullptr)
        saveAsFile->setEnabled(on);
}

void SaveExportDialog::setEnableStateForButtons(bool on)
{
    // Enabling still requires mixer IRs; the plot buttons are left as they are.
    const bool hasIrs = processing != nullptr && processing->session_hasMixerIrs();
    setEnableStateForSendButtons(hasIrs && on);
    setEnableStateForSaveButtons(hasIrs && on);
}

void SaveExportDialog::updateEnableStateForSaveButtons()
{
    // The save button follows only the mix's validity, with no device condition.
    setEnableStateForSaveButtons(processing != nullptr && processing->isCurrentIRMixValid());
}

//==============================================================================
void SaveExportDialog::setDefaultIRName(bool reset)
{
    if (mixedIrNameLabel == nullptr)
        return;
    // The name can be typed from the moment the mix has IRs, not only from the heartbeat's tick
    // after the engine's pass: a double-click right after a load opens the editor.
    const bool hasIrs = processing != nullptr && processing->session_hasMixerIrs();
    mixedIrNameLabel->setEditable(hasIrs, hasIrs, false);
    auto* session = getSession();
    const int count = session != nullptr ? (int) session->getNumLoadedIrs() : 0;
    // With no IR loaded, or on request, the field shows the placeholder again.
    if (reset || count == 0)
    {
        mixedIrNameLabel->setText(kPlaceholderName, juce::dontSendNotification);
        showMixNameHint();
        return;
    }
    // Any text other than the placeholder has been typed or derived before and is kept.
    if (mixedIrNameLabel->getText() != kPlaceholderName)
        return;
    juce::String base;
    // The loop runs from the last slot down and overwrites base at each named slot, so it ends
    // with the name of the lowest-numbered named slot.
    for (int slot = TonmiraProcessing::kMixerSlots - 1; slot >= 0; --slot)
    {
        juce::String name;
        session->getName(slot, name);
        if (name.isNotEmpty())
            base = name;
    }
    // The name plus the suffix must fit the limit: with a limit of 16 and a 4-character suffix, a
    // 20-character slot name is cut to its first 12 characters before the suffix is appended.
    const int room = kNameLimit - juce::String(kNameSuffix).length();
    mixedIrNameLabel->setText((base.length() <= room ? base : base.substring(0, room)) + kNameSuffix,
                              juce::dontSendNotification);
    showMixNameHint();
}

void SaveExportDialog::showMixNameHint()
{
    // Only the placeholder is drawn in the hint colour; any other text uses the ink read from the
    // skin.
    if (mixedIrNameLabel != nullptr)
        mixedIrNameLabel->setColour(juce::Label::textColourId,
                                    mixedIrNameLabel->getText() == kPlaceholderName
                                        ? TonmiraPalette::colour(TonmiraPalette::ink2)
                                        : mixNameInk);
}

void SaveExportDialog::refreshFromSession(TonmiraSession* session)
{
    // The reference display is reset without touching the plot or the name, then rebuilt from the
    // session's reference record below.
    clearSession(false, false);
    if (session != nullptr)
    {
        auto* slots = session->getSessionIrs();
        for (int i = 0; i < TonmiraSession::getSessionIrsMaxCount(); ++i)
            if (slots[i].index == eIrIndexReference && slots[i].path.isNotEmpty())
            {
                if (muteReferenceIR != nullptr)
                    muteReferenceIR->setVisible(!slots[i].mute);
                if (unmuteReferenceIR != nullptr)
                    unmuteReferenceIR->setVisible(slots[i].mute);
                updateRefIrInfo(false);
            }
    }
    // The name is reset only when the session has no loaded IR; otherwise a typed name is kept,
    // and a name is derived from the slots if the field still shows the placeholder.
    setDefaultIRName(session == nullptr || session->getNumLoadedIrs() < 1);
}

void SaveExportDialog::sessionChanged()
{
    // A new session drops any claim to the send under way, so its end clears no modified flag for
    // the new mix.
    sentByThisPanel = false;
    setDefaultIRName(true);
}

void SaveExportDialog::clearSession(bool clearPlot, bool resetName)
{
    // Clearing always removes the reference display; the name and the plot are reset only on
    // request.
    removeRefIr();
    if (resetName)
        setDefaultIRName(true);
    if (clearPlot)
        this->clearPlot();
}

void SaveExportDialog::removeRefIr()
{
    if (muteReferenceIR != nullptr)
        muteReferenceIR->setVisible(true);
    if (unmuteReferenceIR != nullptr)
        unmuteReferenceIR->setVisible(false);
    updateRefIrInfo(true);
}

void SaveExportDialog::updateRefIrInfo(bool clear)
{
    juce::String text = kReferencePlaceholder, tooltip;
    // The path is read only when not clearing; with no path the placeholder stays and the tooltip
    // stays empty, and the empty tooltip marks the absence of a reference for the code below.
    if (!clear && processing != nullptr)
    {
        juce::String path;
        processing->session_GetPath(eIrIndexReference, path);
        if (path.isNotEmpty())
        {
            // Only the file name is shown and the full path goes into the tooltip:
            // "C:/IRs/cab.wav" shows "cab.wav".
            text = juce::File::createFileWithoutCheckingPath(path).getFileName();
            tooltip = path.trimEnd();
        }
    }
    if (referenceIRLabel != nullptr)
    {
        referenceIRLabel->setText(text, juce::dontSendNotification);
        referenceIRLabel->setTooltip(tooltip);
        // A loaded reference's name is a value: light, not in the hint's colour.
        if (!referenceHintColour.has_value())
            referenceHintColour = referenceIRLabel->findColour(juce::Label::textColourId);
        referenceIRLabel->setColour(juce::Label::textColourId, tooltip.isEmpty()
                                                                  ? *referenceHintColour
                                                                  : TonmiraPalette::colour(TonmiraPalette::text1));
    }
    // Mute and remove act on a reference: without one they show disabled.
    for (auto* button : { muteReferenceIR.get(), unmuteReferenceIR.get(), removeReferenceIR.get() })
        if (button != nullptr)
            button->setEnabled(tooltip.isNotEmpty());
}

//==============================================================================
void SaveExportDialog::plotIR()
{
    // plotIR and clearPlot take the same lock, and plotIR calls clearPlot while holding it; a JUCE
    // CriticalSection lets the same thread enter it again.
    const juce::ScopedLock sl(plotLock);
    juce::MemoryBlock data;
    if (processing != nullptr)
    {
        // The data type follows the selected plot button; with neither selected the data stays
        // empty and the plot is only cleared.
        if (freqPlotButton != nullptr && freqPlotButton->GetToggleState() == ZELPaintedButton::eToggleOn)
            processing->getNormalizedLogIRData(data);
        else if (timePlotButton != nullptr && timePlotButton->GetToggleState() == ZELPaintedButton::eToggleOn)
            processing->getNormalizedIRData(data);
    }
    clearPlot();
    // At least one float is needed; the point count is the byte size over the float size, so 4096
    // bytes give 1024 points.
    if (irPlot != nullptr && data.getSize() >= sizeof(float))
        irPlot->DrawGraph(static_cast<const float*>(data.getData()), (int) (data.getSize() / sizeof(float)));
}

void SaveExportDialog::clearPlot()
{
    const juce::ScopedLock sl(plotLock);
    if (irPlot != nullptr)
        irPlot->ClearGraph();
    // Every clear, and so every plot, also refreshes the bypass label.
    updateIRProcessingBypassState();
}

void SaveExportDialog::updateIRProcessingBypassState()
{
    if (processing == nullptr || cabProcessingBypassedLabel == nullptr)
        return;
    // The label shows only in live mode, when the mix is invalid or live processing is bypassed.
    const bool shown = processing->getLiveModeEnabled()
                       && (!processing->isCurrentIRMixValid() || processing->getBypassLiveMode());
    cabProcessingBypassedLabel->setVisible(shown);
}

void SaveExportDialog::handlePlotType(ZELPaintedButton* pressed)
{
    auto* first = freqPlotButton.get();
    auto* second = timePlotButton.get();
    auto image = frequencyBackground;
    if (pressed == timePlotButton.get())
    {
        // After the swap, first is the pressed button and second the other one, whichever of the
        // two was pressed.
        std::swap(first, second);
        image = timeBackground;
    }
    // Both report on only when the pressed button has just turned on while the other is still on;
    // then the pressed one is locked, the other is released and turned off, and the background
    // follows. For example, pressing time while frequency is on disables time, enables and clears
    // frequency and shows the time background.
    if (first != nullptr && second != nullptr && first->GetToggleState() == ZELPaintedButton::eToggleOn
        && second->GetToggleState() == ZELPaintedButton::eToggleOn)
    {
        first->setEnabled(false);
        second->setEnabled(true);
        second->SetToggleState(ZELPaintedButton::eToggleOff);
        if (irPlot != nullptr)
            irPlot->SetBackgroundImage(image);
    }
    // A new live mix is requested in every case so that the plot is redrawn with the chosen data.
    if (processing != nullptr)
        processing->requestLiveMix();
}

void SaveExportDialog::UpdateEditLED(bool lit)
{
    if (editLed != nullptr)
        editLed->setEnabled(lit);
}

void SaveExportDialog::resetButtonForBubbleMsg() { anchor = eAnchorNone; }

//==============================================================================
bool SaveExportDialog::verifyNewIrNameHasBeenEntered(ZELLabelComponent* label)
{
    const auto text = label != nullptr ? label->getText() : juce::String();
    // A name counts as entered only if padding it leaves something; otherwise the user is warned
    // and the action stops.
    if (padIrName(text, false).isNotEmpty())
        return true;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kNoNameText);
    return false;
}

bool SaveExportDialog::refuseInLiveMode()
{
    // Outside live mode nothing is refused; in live mode a warning is shown and true stops the
    // caller.
    if (processing == nullptr || !processing->getLiveModeEnabled())
        return false;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, TonmiraProcessing::kLiveModeRefusal);
    return true;
}

void SaveExportDialog::handleBtnSendToScratchpad()
{
    // The live-mode and name checks come first because they tell the user why nothing happens; the
    // device check below fails silently.
    if (processing == nullptr || refuseInLiveMode() || !verifyNewIrNameHasBeenEntered(mixedIrNameLabel.get()))
        return;
    anchor = eAnchorNone;
    sentByThisPanel = false;
    if (communicator == nullptr || !communicator->hasVerifiedCabDevice())
        return;
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    // The version and system records describe the connected device, and createNewIr builds the mix
    // for it.
    TonmiraCommunicator::recordsForDevice(communicator, version, sysinfo);
    mixedIrName = padIrName(mixedIrNameLabel->getText(), false);
    // The scratchpad chosen in the menu is the target the mix is built for.
    const int type = processing->getScratchPadIndexSaveExport();
    if (!processing->createNewIr(type, version, sysinfo, mixedIrName))
    {
        showIrNotPrepared();
        return;
    }
    const auto dump = processing->getMixedIrSysex();
    // The send is claimed only once the transfer has started; a refusal has already been reported
    // by transmitToDevice.
    if (transmitToDevice(*processing, dump.data()))
        handleMixAccepted(eAnchorSendToScratchpad);
}

void SaveExportDialog::handleBtnSendToUserCab()
{
    if (processing == nullptr || refuseInLiveMode() || !verifyNewIrNameHasBeenEntered(mixedIrNameLabel.get()))
        return;
    // The anchor and the flag wait until the picker has handed the mix over.
    anchor = eAnchorNone;
    sentByThisPanel = false;
    // The raw label text goes to the host together with -1; whatever the host picks then decides
    // when the send is claimed.
    if (host != nullptr)
        host->sendToDevice(-1, mixedIrNameLabel->getText());
}

void SaveExportDialog::handleMixAccepted(BUBBLE_ANCHOR at)
{
    // The claim lets the end of the transfer clear the modified flag and place the bubble at this
    // button.
    sentByThisPanel = true;
    anchor = at;
    // Nothing else may start before this transfer has ended.
    setEnableStateForButtons(false);
}

void SaveExportDialog::handleBtnEasyCabButton()
{
    // Loading the device's preset data is refused in live mode, like the sends.
    if (processing == nullptr || refuseInLiveMode())
        return;
    if (communicator != nullptr)
        communicator->loadPresetData();
}

void SaveExportDialog::communicatorCode(int code)
{
    switch (code)
    {
        case eTonmiraCodeCommError:
            // After a communication error no later end of a transfer may be credited to this panel
            // or place a bubble.
            anchor = eAnchorNone;
            sentByThisPanel = false;
            break;
        case eTonmiraCodeQueryDeviceStart:
        // A device query or a transfer starting elsewhere also locks the buttons until the
        // transfer ends.
        case eTonmiraCodeSendIRStart: setEnableStateForButtons(false); break;
        case eTonmiraCodeSendIREnd: handleIRHasBeenSentToHardware(); break;
        default: break;
    }
}

void SaveExportDialog::handleIRHasBeenSentToHardware()
{
    // The buttons come back whatever the outcome, still subject to the mix having IRs.
    setEnableStateForButtons(true);
    const bool complete = communicator != nullptr && communicator->getSendIROutcome() == eSendIRComplete;
    // The claim is read before it is cleared, so it covers exactly the transfer that has just
    // ended.
    const bool ours = sentByThisPanel;
    sentByThisPanel = false;
    if (!complete)
    {
        // The communicator has told what went wrong; the mix still differs from the device's.
        anchor = eAnchorNone;
        return;
    }
    // Only a complete send of this panel clears the modified flag, because only then does the
    // device hold this mix.
    if (ours && commandTarget != nullptr)
        commandTarget->ExecuteCommand(eCmdClearIrMixModifiedFlag);
    // The bubble appears only if an anchor is still set; a transfer not started here leaves none.
    showBubbleMessage(kTransferComplete);
}

ZELPaintedButton* SaveExportDialog::anchorButton() const
{
    switch (anchor)
    {
        case eAnchorSendToScratchpad: return sendToScratchpad.get();
        case eAnchorSendToUserCab: return sendToUserCab.get();
        case eAnchorSaveAsFile: return saveAsFile.get();
        case eAnchorNone: break;
    }
    return nullptr;
}

void SaveExportDialog::showBubbleMessage(const juce::String& text)
{
    // The anchor is used up at once, so each operation shows at most one bubble, and none without
    // a button.
    auto* at = anchorButton();
    anchor = eAnchorNone;
    if (at == nullptr)
        return;
    bubbleStyle.show(bubble, at, text);
}

//==============================================================================
void SaveExportDialog::handleBtnSaveAsFile()
{
    if (processing == nullptr || mixedIrNameLabel == nullptr || !verifyNewIrNameHasBeenEntered(mixedIrNameLabel.get()))
        return;
    const auto name = mixedIrNameLabel->getText();
    // An empty or all-invalid name yields an empty stem, and kUntitled is used instead.
    auto stem = getValidFilename(name).trim();
    if (stem.isEmpty())
        stem = kUntitled;

    juce::File chosen;
    // An existing save folder is used as it is; otherwise the remembered folder or the home folder
    // is the start.
    const auto folder = saveFolder.isDirectory()
                            ? saveFolder
                            : TonmiraPreferences::rememberedFolder(saveFolder.getFullPathName(),
                                                                   juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    if (!ZELFileChooser_SaveFile(kSaveTitle, ZELFile_ChildOf(folder, stem + ".syx"), "*.syx", chosen))
        return;
    // The .syx extension is added when missing: a choice of "mix" gives "mix.syx", and "mix.wav"
    // gives "mix.wav.syx".
    const auto syx = chosen.hasFileExtension("syx") ? chosen : chosen.getSiblingFile(chosen.getFileName() + ".syx");
    // The .ir file shares the stem and the folder: "mix.syx" pairs with "mix.ir".
    const auto ir = syx.withFileExtension(".ir");

    // The chooser has asked about the file it returned; the others are asked about here.
    juce::StringArray replaced;
    // The chooser has already asked about the file it returned, so the .syx file is asked about
    // only when it differs from that file.
    if (syx != chosen && syx.exists())
        replaced.add(syx.getFileName());
    if (ir.exists())
        replaced.add(ir.getFileName());
    if (!replaced.isEmpty())
    {
        // One existing file gives a singular question and two a plural one.
        const auto text = replaced.size() == 1
                              ? "\"" + replaced[0] + "\" already exists. Do you want to replace it?"
                              : "\"" + replaced[0] + "\" and \"" + replaced[1]
                                    + "\" already exist. Do you want to replace them?";
        if (!ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, kSaveTitle, text, "Replace", "Cancel"))
            return;
    }
    // The folder is remembered only after the user has confirmed any replacement.
    saveFolder = syx.getParentDirectory();
    if (preferences != nullptr)
        preferences->saveDir = saveFolder.getFullPathName();

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    // The records here are the ones used for files, which may differ from those of a connected
    // device.
    TonmiraCommunicator::recordsForFiles(communicator, version, sysinfo);
    const auto irName = padIrName(name, false);
    // The mix is built for no device target; failing that, nothing is written.
    if (!processing->createNewIr(eIRExportNone, version, sysinfo, irName))
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kSyxWriteFailed);
        return;
    }
    // The two files as one pair: both are written beside their targets before either replaces
    // its target, so a failed write leaves the old pair whole (README, files the application
    // writes).
    const auto dump = processing->getMixedIrSysex();
    const auto samples = processing->getMixedIrSamples();
    const auto written = TonmiraIrFiles::writeSysexAndIrFiles(
        syx.getFullPathName(), dump.size() >= (size_t)IR_GetDumpSize(version.model) ? dump.data() : nullptr,
        version.model, padIrName(name, true), samples.empty() ? nullptr : samples.data());
    // A failed write tells which of the two files failed.
    if (written != TonmiraIrFiles::ePairWritten)
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                    written == TonmiraIrFiles::ePairSysexFailed ? kSyxWriteFailed : kIrWriteFailed);
        return;
    }
    // The bubble is anchored at the save button, and showBubbleMessage consumes the anchor at
    // once.
    anchor = eAnchorSaveAsFile;
    showBubbleMessage(kFileSaved);
}

//==============================================================================
void SaveExportDialog::chooseReferenceIr()
{
    juce::File chosen;
    // referenceFolder holds the last chosen file (see below), so an existing file is also accepted
    // as the start.
    const auto start = referenceFolder.existsAsFile() || referenceFolder.isDirectory()
                           ? referenceFolder
                           : TonmiraPreferences::rememberedFolder(referenceFolder.getFullPathName(),
                                                                  juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    if (!ZELFileChooser_OpenFile(kReferenceChooserTitle, start, kIrPatterns, chosen))
        return;
    // The file itself is stored, not its folder, both here and in the preferences.
    referenceFolder = chosen;
    if (preferences != nullptr)
        preferences->browseRefIrDir = chosen.getFullPathName();
    loadReferenceIr(chosen.getFullPathName());
}

void SaveExportDialog::loadReferenceIr(const juce::String& path)
{
    // The continuation runs only after the report window closes, possibly after this panel has
    // gone; the safe pointer turns null in that case.
    juce::Component::SafePointer<SaveExportDialog> self(this);
    // A room of 1 keeps only the first valid file; any further file is reported as finding no free
    // slot.
    IRImportNotification::parseAndReport({ path }, 1, [self](const juce::Array<IR_DATA*>& valid) {
        if (self == nullptr)
            return;
        auto* session = self->getSession();
        if (valid.isEmpty() || session == nullptr)
            return;
        // The reference replaces whatever was in its slot; processing the IRs and refreshing the
        // UI then rebuild the label and the mute buttons from the session.
        session->loadIrs(valid, eIrIndexReference);
        if (self->commandTarget != nullptr)
        {
            self->commandTarget->ExecuteCommand(eCmdProcessIrs);
            self->commandTarget->ExecuteCommand(eCmdRefreshUiFromSession);
        }
    });
}

void SaveExportDialog::muteReferenceIr(bool mute)
{
    auto* session = getSession();
    juce::String path;
    if (session != nullptr)
        session->getPath(eIrIndexReference, path);
    // Without a loaded reference nothing changes, not even the buttons.
    if (path.isEmpty())
        return;
    if (muteReferenceIR != nullptr)
        muteReferenceIR->setVisible(!mute);
    if (unmuteReferenceIR != nullptr)
        unmuteReferenceIR->setVisible(mute);
    // The visible button swaps first, then the session is updated, the IRs are reprocessed and a
    // new live mix is requested.
    session->setMute(eIrIndexReference, mute);
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(eCmdProcessIrs);
    if (processing != nullptr)
        processing->requestLiveMix();
}

void SaveExportDialog::removeReferenceIr()
{
    if (commandTarget == nullptr)
        return;
    // Remove commands are numbered from eCmdRemoveIr by slot index, so this removes the reference
    // slot.
    commandTarget->ExecuteCommand(eCmdRemoveIr + (int) eIrIndexReference);
    // Every slot was processed against the reference that is gone.
    commandTarget->ExecuteCommand(eCmdProcessIrs);
    if (processing != nullptr)
        processing->requestLiveMix();
}

// Every drag is accepted; a file that cannot be used is reported by the import report.
bool SaveExportDialog::isInterestedInFileDrag(const juce::StringArray&) { return true; }

void SaveExportDialog::showDropTarget(bool shown)
{
    // The panel is repainted only when the state changes.
    if (shown == dropTargetShown)
        return;
    dropTargetShown = shown;
    repaint();
}

void SaveExportDialog::paintOverChildren(juce::Graphics& g)
{
    if (!dropTargetShown)
        return;
    g.setColour(TonmiraPalette::colour(TonmiraPalette::accent));
    // Shrinking the bounds by 1 pixel keeps the 2-pixel outline inside the panel.
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), 6.0f, 2.0f);
}

void SaveExportDialog::filesDropped(const juce::StringArray& files, int, int)
{
    showDropTarget(false);
    // Only the first dropped file is loaded, as the reference.
    if (!files.isEmpty())
        loadReferenceIr(files[0]);
}

//==============================================================================
void SaveExportDialog::showScratchpadMenu()
{
    if (host != nullptr && scratchpadLabel != nullptr)
        host->showScratchpadMenu(scratchpadLabel.get(), this);
}

void SaveExportDialog::mouseDown(const juce::MouseEvent& e)
{
    // Only a click on the scratchpad label opens the menu, and only while the send controls are
    // enabled, so a disabled label does not open it.
    if (scratchpadLabel != nullptr && e.eventComponent == scratchpadLabel.get() && sendControlsEnabled)
        showScratchpadMenu();
}

void SaveExportDialog::paint(juce::Graphics& g)
{
    // The background is drawn at the origin and the divider at its skin position; the panel's
    // children draw over both.
    if (background.isValid())
        g.drawImageAt(background, 0, 0);
    if (dividerImage.isValid())
        g.drawImageAt(dividerImage, dividerX, dividerY);
}

void SaveExportDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // The drawable buttons report here: the four question buttons show their help text, and the
    // others act on the scratchpad menu or the reference.
    auto help = [](const juce::String& text) { ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, text); };
    if (button == scratchpadQuestion.get())
        help(kScratchpadHelp);
    else if (button == sendToUserCabQuestion.get())
        help(kUserCabHelp);
    else if (button == saveAsFileQuestion.get())
        help(kSaveAsFileHelp);
    else if (button == referenceIRQuestion.get())
        help(kReferenceHelp);
    else if (button == scratchpadDropdown.get())
        showScratchpadMenu();
    else if (button == removeReferenceIR.get())
        removeReferenceIr();
    else if (button == muteReferenceIR.get())
        muteReferenceIr(true);
    else if (button == unmuteReferenceIR.get())
        muteReferenceIr(false);
}

void SaveExportDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    // The painted buttons report through change broadcasts; each source maps to one handler, and
    // any other source is ignored.
    if (source == sendToScratchpad.get())
        handleBtnSendToScratchpad();
    else if (source == sendToUserCab.get())
        handleBtnSendToUserCab();
    else if (source == saveAsFile.get())
        handleBtnSaveAsFile();
    else if (source == easyCabButton.get())
        handleBtnEasyCabButton();
    else if (source == freqPlotButton.get())
        handlePlotType(freqPlotButton.get());
    else if (source == timePlotButton.get())
        handlePlotType(timePlotButton.get());
    else if (source == loadReferenceIR.get())
        chooseReferenceIr();
}
