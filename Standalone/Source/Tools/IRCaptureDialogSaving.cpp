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

void IRCaptureDialog::initializeSlotBox(const juce::XmlElement& section)
{
    for (auto* widget : section.getChildWithTagNameIterator("Widget"))
    {
        auto& w = *widget;
        const auto name = w.getStringAttribute("name");
        if (name == "CabSlotSelectComponent")
        {
            slotBox = std::make_unique<juce::Component>(name);
            slotBox->setComponentID(name);
            slotBox->setSize(w.getIntAttribute("width", 0), w.getIntAttribute("height", 0));
            continue;
        }
        // The others are the box's children.
        if (slotBox == nullptr)
            continue;
        if (name == "SendButton" || name == "CancelButton")
        {
            auto& b = name == "SendButton" ? slotSendButton : slotCancelButton;
            b.reset(CreateZelDrawableButton(skin, &w, name, nullptr, false));
            b->setComponentID(name);
            b->addListener(this);
            // A click on Send leaves the slot field as typed, so that what is checked is what the
            // user sees.
            b->setWantsKeyboardFocus(false);
            b->setMouseClickGrabsKeyboardFocus(false);
            slotBox->addAndMakeVisible(*b);
        }
        else if (name == "nameLabel" || name == "infoLabel" || name == "overwriteWarningLabel" || name == "footerLabel")
        {
            auto& l = name == "nameLabel"   ? slotNameLabel
                      : name == "infoLabel" ? slotInfoLabel
                      : name == "footerLabel" ? slotFooterLabel
                                              : slotWarningLabel;
            l.reset(CreateLabel(skin, &w, name));
            l->setComponentID(name);
            l->setEditable(false, false, false);
            if (name != "footerLabel")
                l->setMinimumHorizontalScale(1.0f);
            if (name == "nameLabel" || name == "footerLabel")
                l->setColour(juce::Label::backgroundColourId, SkinColour(w, "backgroundColor"));
            if (name == "nameLabel")
                l->setText("Name label", juce::dontSendNotification);
            else if (name != "footerLabel")
                l->setText(w.getStringAttribute("text"), juce::dontSendNotification);
            slotBox->addAndMakeVisible(*l);
        }
        else if (name == "spinControlToggle")
        {
            spinControlToggle = std::make_unique<juce::ToggleButton>(juce::String());
            spinControlToggle->setComponentID(name);
            spinControlToggle->setName(name);
            spinControlToggle->setColour(juce::ToggleButton::tickColourId,
                                         SkinColour(w, w.hasAttribute("tickColor") ? "tickColor" : "buttonColor"));
            spinControlToggle->setColour(juce::TextButton::buttonColourId, SkinColour(w, "buttonColor"));
            spinControlToggle->setColour(juce::TextEditor::focusedOutlineColourId, SkinColour(w, "focusedOutlineColor"));
            spinControlToggle->setBounds(juce::Rectangle<int>::fromString(w.getStringAttribute("toggleRect")));
            // Alone in its radio group: a click cannot switch it off.
            spinControlToggle->setRadioGroupId(1);
            spinControlToggle->setMouseClickGrabsKeyboardFocus(false);
            spinControlToggle->setToggleState(true, juce::dontSendNotification);
            spinControlToggle->addListener(this);
            slotBox->addAndMakeVisible(*spinControlToggle);
        }
        else if (name == "spinControl")
        {
            spinControl = std::make_unique<ZELSpinControl>(skin, w.getIntAttribute("width", 0),
                                                           w.getIntAttribute("minVal", 0), w.getIntAttribute("maxVal", 0),
                                                           w.getIntAttribute("interval", 0),
                                                           w.getStringAttribute("initialValue"));
            spinControl->setComponentID(name);
            spinControl->setName(name);
            spinControl->setBounds(juce::Rectangle<int>::fromString(w.getStringAttribute("spinControlRect")));
            spinControl->setEnabled(true);
            TonmiraPalette::styleTypingField(spinControl->getField(), false);
            spinControl->addChangeListener(this);
            slotBox->addAndMakeVisible(*spinControl);
        }
    }
}

int IRCaptureDialog::userCabCount() const
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    if (communicator != nullptr)
    {
        communicator->getDeviceInfo(version);
        communicator->getSystemInfo(sysinfo);
    }
    else
        version.model = ZELSysexMsg::ConnectedModel();
    return GetUserCabCount(version, &sysinfo);
}

void IRCaptureDialog::handleSendToUserCab() { showCabSlotSelectBox(capturedIRName.trimEnd()); }

juce::DialogWindow* IRCaptureDialog::getSlotBoxWindow() const { return slotBoxWindow.getComponent(); }

void IRCaptureDialog::showCabSlotSelectBox(const juce::String& irName)
{
    if (slotBox == nullptr || slotBoxWindow != nullptr)
        return;
    if (spinControl != nullptr)
        spinControl->setRange(1, userCabCount(), 1);
    if (slotNameLabel != nullptr)
        slotNameLabel->setText(irName, juce::dontSendNotification);

    juce::DialogWindow::LaunchOptions options;
    ToolDialogs::fillLaunchOptions(options, "Tonmira 3", *slotBox,
                                   getParentComponent() != nullptr ? getParentComponent() : this);

    // Modal, with a callback: nothing waits here. The close button and Escape end it with 0.
    slotBoxResult = eSlotBoxClosed;
    juce::Component::SafePointer<IRCaptureDialog> self(this);
    slotBoxWindow = ToolDialogs::launch(options, [self](int result) {
        if (self != nullptr)
            self->handleSlotBoxResult(result);
    });
}

void IRCaptureDialog::handleSlotBoxResult(int result)
{
    slotBoxResult = result;
    if (result == eSlotBoxSend && communicator != nullptr)
        communicator->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, capturedIRName,
                                       TonmiraCommunicator::CAB_NUMBER(selectedCabSlot));
}

bool IRCaptureDialog::verifySelectedUserSlot()
{
    if (spinControlToggle != nullptr && !spinControlToggle->getToggleState())
        return true;
    // The number as typed: anything but a number is slot 0, which stands for no slot.
    const auto text = spinControl != nullptr ? spinControl->getField().getText().trim() : juce::String();
    const int typed = text.isNotEmpty() && text.length() <= 5 && text.containsOnly("0123456789") ? text.getIntValue() : 0;
    selectedCabSlot = static_cast<uint16_t>(typed - 1);
    if (selectedCabSlot < userCabCount())
        return true;
    showAlertWindow(kInvalidSlot);
    return false;
}

//==============================================================================
// The files

void IRCaptureDialog::handleSaveAsFile()
{
    if (communicator != nullptr
        && communicator->controlIRCapture(ZELSysexMsg::IRCAP_DUMP_CAB, 0, 0, {}, TonmiraCommunicator::CAB_NUMBER(0)))
        saveRequested = true;
}

void IRCaptureDialog::loadPrefs()
{
    if (preferences != nullptr)
        mruSaveDir = TonmiraPreferences::rememberedFolder(preferences->irCaptureSaveDir,
                                                          juce::File::getSpecialLocation(juce::File::userHomeDirectory));
}

void IRCaptureDialog::setMRUSaveDir(const juce::File& file)
{
    mruSaveDir = file.getParentDirectory();
    if (preferences != nullptr)
        preferences->irCaptureSaveDir = mruSaveDir.getFullPathName();
}

void IRCaptureDialog::writeCapturedIRToDisk()
{
    if (processing == nullptr || communicator == nullptr)
        return;
    auto stem = ZELFile_ValidFilename(capturedIRName.trimEnd()).trim();
    if (stem.isEmpty())
        stem = kUntitled;
    const auto folder = mruSaveDir.isDirectory()
                            ? mruSaveDir
                            : TonmiraPreferences::rememberedFolder(
                                  mruSaveDir.getFullPathName(),
                                  juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    juce::File chosen;
    if (!ZELFileChooser_SaveFile(kSaveTitle, ZELFile_ChildOf(folder, stem + ".syx"), "*.syx", chosen))
        return;
    const auto syx = chosen.hasFileExtension("syx") ? chosen : chosen.getSiblingFile(chosen.getFileName() + ".syx");
    lastSavedFile = syx;
    setMRUSaveDir(syx);

    // The chooser asked about the file it returned; a .syx added to its name, and the .ir beside
    // it, are asked about here. Declining the .syx writes nothing; declining the .ir keeps it.
    const auto replaceQuestion = [](const juce::File& f) {
        return ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, kSaveTitle,
                                           "\"" + f.getFileName() + "\" already exists. Do you want to replace it?",
                                           "Replace", "Cancel");
    };
    if (syx != chosen && syx.existsAsFile() && !replaceQuestion(syx))
        return;
    const bool quelvar = selectedMode == eModeQuelvar;
    const auto ir = syx.withFileExtension(".ir");
    const bool writeIr = quelvar && (!ir.existsAsFile() || replaceQuestion(ir));

    if (!processing->writeIRToDisk(syx.getFullPathName(), communicator->getCapturedIRDataSysex(),
                                   ZELSysexMsg::ConnectedModel()))
    {
        showAlertWindow(ToolDialogs::kSyxWriteFailed);
        return;
    }
    if (writeIr
        && !processing->createEncryptedIRFile(syx.getFullPathName(), padIrName(capturedIRName.trimEnd(), true),
                                              communicator->getCapturedRawIRFloatingPtData(), false))
    {
        showAlertWindow(ToolDialogs::kIrWriteFailed);
        return;
    }
    showBubbleMessage(ToolDialogs::kFileSaved, saveAsFile.get());
    if (unsavedIRLabel != nullptr)
        unsavedIRLabel->setVisible(false);
}
