// The IR capture dialog's two ways of keeping a capture: the slot box that sends it to a user
// cab slot of the device, and the .syx and .ir files written from the device's dump of it.

#include "Tools/IRCaptureDialog.h"


#include "Devices/Vantor/VantorCabNumbers.h"
#include "IRUtilities.h"
#include "TonmiraCommunicator.h"
#include "TonmiraPalette.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELSpinControl.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"

//==============================================================================
// The slot box

void IRCaptureDialog::initializeSlotBox(const SkinSection& section)
{
    // The box's children, read once the box itself has been.
    auto child = [this](std::function<void(const SkinValues&)> build) {
        // Each child builder is wrapped so that it runs only once slotBox exists; a skin without a
        // CabSlotSelectComponent entry leaves every child unbuilt instead of adding to a null box.
        return [this, build](const SkinValues& w) {
            if (slotBox != nullptr)
                build(w);
        };
    };
    // Builds the Send or Cancel button into the member passed by reference. That member belongs to
    // the dialog, so the reference outlives the read, and the button's clicks reach this dialog's
    // buttonClicked.
    auto button = [this, child](std::unique_ptr<ZELDrawableButton>& b) {
        return child([this, &b](const SkinValues& w) {
            b.reset(CreateZelDrawableButton(skin, w.element(), w.name(), nullptr, false));
            b->setComponentID(w.name());
            b->addListener(this);
            // A click on Send leaves the slot field as typed, so that what is checked is what the
            // user sees.
            b->setWantsKeyboardFocus(false);
            b->setMouseClickGrabsKeyboardFocus(false);
            slotBox->addAndMakeVisible(*b);
        });
    };
    // A label, then what is its own.
    auto label = [this, child](std::unique_ptr<ZELLabelComponent>& l,
                               std::function<void(ZELLabelComponent&, const SkinValues&)> then) {
        // Builds a label that can never be edited. The entry's own styling in `then` runs before
        // the label joins the box.
        return child([this, &l, then](const SkinValues& w) {
            l.reset(CreateLabel(skin, w.element(), w.name()));
            l->setComponentID(w.name());
            l->setEditable(false, false, false);
            then(*l, w);
            slotBox->addAndMakeVisible(*l);
        });
    };
    // A minimum horizontal scale of 1.0 means the skin's text is never squeezed sideways to fit
    // the label.
    auto skinText = [](ZELLabelComponent& l, const SkinValues& w) {
        l.setMinimumHorizontalScale(1.0f);
        l.setText(w.text("text"), juce::dontSendNotification);
    };

    // Each skin entry name is mapped to the builder that makes and places its widget inside
    // slotBox.
    section.read({
        { "CabSlotSelectComponent",
          [this](const SkinValues& w) {
              // The box is sized from the skin and later becomes the content of the slot window.
              slotBox = std::make_unique<juce::Component>(w.name());
              slotBox->setComponentID(w.name());
              slotBox->setSize(w.integer("width"), w.integer("height"));
          } },
        { "SendButton", button(slotSendButton) },
        { "CancelButton", button(slotCancelButton) },
        { "nameLabel", label(slotNameLabel,
                             [](ZELLabelComponent& l, const SkinValues& w) {
                                 l.setMinimumHorizontalScale(1.0f);
                                 l.setColour(juce::Label::backgroundColourId, w.colour("backgroundColor"));
                                 // This is placeholder text: showCabSlotSelectBox writes the IR's
                                 // name here each time the box opens.
                                 l.setText("Name label", juce::dontSendNotification);
                             }) },
        { "infoLabel", label(slotInfoLabel, skinText) },
        { "overwriteWarningLabel", label(slotWarningLabel, skinText) },
        { "footerLabel", label(slotFooterLabel,
                               [](ZELLabelComponent& l, const SkinValues& w) {
                                   l.setColour(juce::Label::backgroundColourId, w.colour("backgroundColor"));
                               }) },
        { "spinControlToggle",
          child([this](const SkinValues& w) {
              spinControlToggle = std::make_unique<juce::ToggleButton>(juce::String());
              spinControlToggle->setComponentID(w.name());
              spinControlToggle->setName(w.name());
              spinControlToggle->setColour(juce::ToggleButton::tickColourId,
                                           w.colour(w.has("tickColor") ? "tickColor" : "buttonColor"));
              spinControlToggle->setColour(juce::TextButton::buttonColourId, w.colour("buttonColor"));
              spinControlToggle->setColour(juce::TextEditor::focusedOutlineColourId, w.colour("focusedOutlineColor"));
              spinControlToggle->setBounds(w.rectangle("toggleRect"));
              // Alone in its radio group: a click cannot switch it off.
              spinControlToggle->setRadioGroupId(1);
              spinControlToggle->setMouseClickGrabsKeyboardFocus(false);
              // The toggle starts on, so verifySelectedUserSlot checks the typed slot number.
              spinControlToggle->setToggleState(true, juce::dontSendNotification);
              spinControlToggle->addListener(this);
              slotBox->addAndMakeVisible(*spinControlToggle);
          }) },
        { "spinControl",
          child([this](const SkinValues& w) {
              // The skin's range holds only until the box first opens, when showCabSlotSelectBox
              // sets it from the device's user cab count.
              spinControl = std::make_unique<ZELSpinControl>(skin, w.integer("width"), w.integer("minVal"),
                                                             w.integer("maxVal"), w.integer("interval"),
                                                             w.text("initialValue"));
              spinControl->setComponentID(w.name());
              spinControl->setName(w.name());
              spinControl->setBounds(w.rectangle("spinControlRect"));
              spinControl->setEnabled(true);
              TonmiraPalette::styleTypingField(spinControl->getField(), false);
              // The spin control's change messages arrive in changeListenerCallback.
              spinControl->addChangeListener(this);
              slotBox->addAndMakeVisible(*spinControl);
          }) },
    });
}

// Fetches the version and system-info records the communicator holds for the connected device, and
// lets GetUserCabCount derive the number of user cab slots from them.
int IRCaptureDialog::userCabCount() const
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForDevice(communicator, version, sysinfo);
    return GetUserCabCount(version, &sysinfo);
}

// Trailing spaces are cut from the name shown in the box; the name sent with the slot stays
// untrimmed.
void IRCaptureDialog::handleSendToUserCab() { showCabSlotSelectBox(capturedIRName.trimEnd()); }

juce::DialogWindow* IRCaptureDialog::getSlotBoxWindow() const { return slotBoxWindow.getComponent(); }

void IRCaptureDialog::showCabSlotSelectBox(const juce::String& irName)
{
    // Nothing opens without a box built from the skin, or while a slot window is already open.
    // slotBoxWindow is a SafePointer, so it turns null once that window is deleted.
    if (slotBox == nullptr || slotBoxWindow != nullptr)
        return;
    // The range is reset on every opening because the device, and with it the count, can change
    // between openings. Slots are numbered from 1.
    if (spinControl != nullptr)
        spinControl->setRange(1, userCabCount(), 1);
    if (slotNameLabel != nullptr)
        slotNameLabel->setText(irName, juce::dontSendNotification);

    juce::DialogWindow::LaunchOptions options;
    // The window is given the dialog's parent when it has one, else the dialog itself.
    ToolDialogs::fillLaunchOptions(options, "Tonmira 3", *slotBox,
                                   getParentComponent() != nullptr ? getParentComponent() : this);

    // Modal, with a callback: nothing waits here. The close button and Escape end it with 0.
    slotBoxResult = eSlotBoxClosed;
    // If the dialog is destroyed before the window closes, the callback finds the SafePointer null
    // and does nothing.
    juce::Component::SafePointer<IRCaptureDialog> self(this);
    slotBoxWindow = ToolDialogs::launch(options, [self](int result) {
        if (self != nullptr)
            self->handleSlotBoxResult(result);
    });
}

void IRCaptureDialog::handleSlotBoxResult(int result)
{
    // The result is kept for getSlotBoxResult. Only Send (3) reaches the device; Cancel (1) and a
    // closed window (0) send nothing.
    slotBoxResult = result;
    // selectedCabSlot is the zero-based slot that verifySelectedUserSlot stored, so typed slot 12
    // is sent as 11.
    if (result == eSlotBoxSend && communicator != nullptr)
        communicator->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, capturedIRName,
                                       TonmiraCommunicator::CAB_NUMBER(selectedCabSlot));
}

bool IRCaptureDialog::verifySelectedUserSlot()
{
    // With the toggle off, no slot is checked and selectedCabSlot keeps its last value.
    if (spinControlToggle != nullptr && !spinControlToggle->getToggleState())
        return true;
    // The number as typed: anything but a number is slot 0, which stands for no slot.
    const auto text = spinControl != nullptr ? spinControl->getField().getText().trim() : juce::String();
    // "12" gives 12; "", "abc" and "123456" (more than five characters) give 0. The five-digit
    // limit keeps getIntValue well inside int.
    const int typed = text.isNotEmpty() && text.length() <= 5 && text.containsOnly("0123456789") ? text.getIntValue() : 0;
    // The value becomes zero-based in 16 bits: 12 becomes 11, and 0 wraps to 65535, which is never
    // below the cab count, so it is refused.
    selectedCabSlot = static_cast<uint16_t>(typed - 1);
    if (selectedCabSlot < userCabCount())
        return true;
    // The user is told, and false is returned.
    showAlertWindow(kInvalidSlot);
    return false;
}

//==============================================================================
// The files

void IRCaptureDialog::handleSaveAsFile()
{
    // Asks the device for a dump of the captured cab. saveRequested is set only when
    // controlIRCapture reports that the request went out, so a refused request leaves nothing
    // waiting to be written.
    if (communicator != nullptr
        && communicator->controlIRCapture(ZELSysexMsg::IRCAP_DUMP_CAB, 0, 0, {}, TonmiraCommunicator::CAB_NUMBER(0)))
        saveRequested = true;
}

void IRCaptureDialog::loadPrefs()
{
    // Restores the remembered save folder, falling back to the home folder.
    if (preferences != nullptr)
        mruSaveDir = TonmiraPreferences::rememberedFolder(preferences->irCaptureSaveDir,
                                                          juce::File::getSpecialLocation(juce::File::userHomeDirectory));
}

void IRCaptureDialog::setMRUSaveDir(const juce::File& file)
{
    // The folder of the saved file is remembered, both in the dialog and in the preferences.
    mruSaveDir = file.getParentDirectory();
    if (preferences != nullptr)
        preferences->irCaptureSaveDir = mruSaveDir.getFullPathName();
}

void IRCaptureDialog::writeCapturedIRToDisk()
{
    // Writing needs both the processing service and the communicator's captured dump; without
    // either, nothing is asked or written.
    if (processing == nullptr || communicator == nullptr)
        return;
    // The stem is the trimmed name made into a valid file name and trimmed again. A name that ends
    // up empty, such as one of only spaces, becomes "Untitled".
    auto stem = ZELFile_ValidFilename(capturedIRName.trimEnd()).trim();
    if (stem.isEmpty())
        stem = kUntitled;
    // The remembered folder is used while it still exists; otherwise rememberedFolder picks from
    // its path, with the home folder as fallback.
    const auto folder = mruSaveDir.isDirectory()
                            ? mruSaveDir
                            : TonmiraPreferences::rememberedFolder(
                                  mruSaveDir.getFullPathName(),
                                  juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    juce::File chosen;
    // If the chooser is cancelled, nothing is written and neither lastSavedFile nor the remembered
    // folder changes.
    if (!ZELFileChooser_SaveFile(kSaveTitle, ZELFile_ChildOf(folder, stem + ".syx"), "*.syx", chosen))
        return;
    // ".syx" is added to the whole name when it lacks that extension: "MyCab" becomes "MyCab.syx",
    // and "MyCab.txt" becomes "MyCab.txt.syx".
    const auto syx = chosen.hasFileExtension("syx") ? chosen : chosen.getSiblingFile(chosen.getFileName() + ".syx");
    // Both are set before any question or write, so they still name this file when the user then
    // declines or the write fails.
    lastSavedFile = syx;
    setMRUSaveDir(syx);

    // The chooser asked about the file it returned; a .syx added to its name, and the .ir beside
    // it, are asked about here. Declining the .syx writes nothing; declining the .ir keeps it.
    const auto replaceQuestion = [](const juce::File& f) {
        // Returns true only for Replace.
        return ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, kSaveTitle,
                                           "\"" + f.getFileName() + "\" already exists. Do you want to replace it?",
                                           "Replace", "Cancel");
    };
    // The chooser already asked about `chosen`, so the question is needed only when ".syx" was
    // appended and that file exists.
    if (syx != chosen && syx.existsAsFile() && !replaceQuestion(syx))
        return;
    // An .ir file accompanies the .syx only in Quelvar mode.
    const bool quelvar = selectedMode == eModeQuelvar;
    const auto ir = syx.withFileExtension(".ir");
    // In Quelvar mode with "MyCab.ir" already present, Cancel still writes "MyCab.syx" but no .ir.
    const bool writeIr = quelvar && (!ir.existsAsFile() || replaceQuestion(ir));

    // The .syx holds the device's dump sysex for the connected model. A failure stops here, so no
    // .ir is attempted.
    if (!processing->writeIRToDisk(syx.getFullPathName(), communicator->getCapturedIRDataSysex(),
                                   ZELSysexMsg::ConnectedModel()))
    {
        showAlertWindow(ToolDialogs::kSyxWriteFailed);
        return;
    }
    // The .ir is made from the .syx's path, the name padded by padIrName, and the device's raw
    // floating-point capture.
    if (writeIr
        && !processing->createEncryptedIRFile(syx.getFullPathName(), padIrName(capturedIRName.trimEnd(), true),
                                              communicator->getCapturedRawIRFloatingPtData(), false))
    {
        showAlertWindow(ToolDialogs::kIrWriteFailed);
        return;
    }
    // Success is shown, and "NOT SAVED" hidden, only after every requested file was written.
    showBubbleMessage(ToolDialogs::kFileSaved, saveAsFile.get());
    if (unsavedIRLabel != nullptr)
        unsavedIRLabel->setVisible(false);
}
