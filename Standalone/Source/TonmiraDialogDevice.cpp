// The device side of the central component: the public face of the device connection
// (TonmiraDeviceConnection, which the central component owns and hosts), the panels following
// it, the scratchpad menu and the EZ-setup parameters. The main window's heartbeat opens and
// watches the ports.

#include "Panels/BrowseDialog.h"
#include "Panels/CabPicker.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDeviceConnection.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "UI/ZELLabelComponent.h"
#include "ZELAlerts.h"
#include "ZELSysexMsg.h"

namespace
{
// Gives the central component its device side: most methods forward to the device connection it
// owns, and the link callbacks are handed on to whichever panels exist, each checked for null
// first. The scratchpad menu is rebuilt from the device's scratchpad count, and a choice goes to
// the processing engine for the panel that asked. EZ cab setup runs in a fixed order.
// updateSmartCabData copies the preset's name, number and cab use from the communicator into
// easyCabData, and showEasyCabSetup hands that data to the dialog, which must first have been made
// by initializeEasyCabSetup. On OK, the edited data comes back and modifyPresetCabLocations turns
// it into parameter records for the device. The constant's trailing space makes labels such as
// "Scratch Pad 3".
constexpr const char* kScratchPad = "Scratch Pad ";

// The cab blocks of a preset: Cab 1 holds cabs 0 and 1, Cab 2 cabs 2 and 3.
constexpr uint16_t kCabBlockEffect[] = { 108, 108, 109, 109 };

// A null label is allowed: the menu callback passes a SafePointer, which turns null if the label
// was deleted while the menu was open.
void setLabelText(ZELLabelComponent* label, const juce::String& text)
{
    if (label != nullptr)
        label->setText(text, juce::dontSendNotification);
}

// A warning-icon alert titled "Error"; it is shown when a cab change is refused.
void showError(const juce::String& text) { ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", text); }
} // namespace

//==============================================================================
// The device connection's public face

void TonmiraDialog::handleMenuBarConnectToDevice(int model) { deviceConnection->chooseModel(model); }

// The connection writes the device name and the link state into the two labels it is given.
void TonmiraDialog::showDeviceMenu(ZELLabelComponent* device, ZELLabelComponent* connection)
{
    deviceConnection->showDeviceMenu(device, connection);
}

void TonmiraDialog::connectToDevice() { deviceConnection->connect(); }

juce::String TonmiraDialog::getConnectedDeviceName() const { return deviceConnection->getConnectedDeviceName(); }

void TonmiraDialog::disconnectFromDevice() { deviceConnection->disconnect(); }

void TonmiraDialog::resetAfterClosedLink(LinkEnd end) { deviceConnection->resetAfterClosedLink(end); }

void TonmiraDialog::updateMidiConnection(bool up) { deviceConnection->linkReported(up); }

void TonmiraDialog::changeToQueryState() { deviceConnection->showQueryState(); }

void TonmiraDialog::updateConnectionStatus() { deviceConnection->showConnectionStatus(); }

// Returns whatever the connection reports for the mute request.
bool TonmiraDialog::muteHardware(bool mute) { return deviceConnection->muteHardware(mute); }

// Does nothing when there is no main window to tell.
void TonmiraDialog::HandleMuteComplete()
{
    if (mainWindow != nullptr)
        mainWindow->muteReleaseEnded();
}

int TonmiraDialog::getScratchpadCount() const { return deviceConnection->getScratchpadCount(); }

void TonmiraDialog::addDeviceListener(TonmiraDeviceListener* listener) { deviceConnection->addListener(listener); }

void TonmiraDialog::removeDeviceListener(TonmiraDeviceListener* listener)
{
    // Panels leave as the window goes, the connection may have gone before them.
    if (deviceConnection != nullptr)
        deviceConnection->removeListener(listener);
}

void TonmiraDialog::handleCommunicatorCodes() { deviceConnection->handleCommunicatorCodes(); }

void TonmiraDialog::updateMainWindowTitleBarIcon(CONNECTION_STATE state)
{
    if (mainWindow != nullptr)
        mainWindow->setTitlebarIcon(state);
}

//==============================================================================
// The panels follow the connection

void TonmiraDialog::linkClosed()
{
    // Told now, so that the heartbeat does not take the closing for a lost device.
    if (mainWindow != nullptr)
        mainWindow->portsClosed();
}

// Runs before the change takes effect; linkChanged runs after it.
void TonmiraDialog::linkChanging(bool up, bool lost)
{
    // The preset it shows is no longer on the line: closed as a cancel.
    if (!up && easyCabSetupDlg != nullptr && easyCabSetupDlg->isVisible())
        easyCabSetupDlg->HideDlg(false);
    if (selectDialog != nullptr)
    {
        // The select panel deals with the lost link before its send buttons follow the new state.
        if (lost)
            selectDialog->handleLinkLost();
        selectDialog->irSendButtonsSetEnabled(up, false);
    }
}

// Auto audition is only possible while the link is up.
void TonmiraDialog::linkChanged(bool up)
{
    if (browseDialog != nullptr)
        browseDialog->setAutoAuditionEnabled(up);
    if (saveExportDialog != nullptr)
        saveExportDialog->updateMidiConnection(up);
}

void TonmiraDialog::enableDeviceButtons(bool on)
{
    if (saveExportDialog != nullptr)
        saveExportDialog->setEnableStateForButtons(on);
}

// Each panel works out its own button state from the status just shown.
void TonmiraDialog::connectionStatusShown()
{
    if (saveExportDialog != nullptr)
        saveExportDialog->updateButtonEnableStatus();
    if (cabPicker != nullptr)
        cabPicker->updateButtonEnableStatus();
}

//==============================================================================
// Scratchpads and EZ setup

void TonmiraDialog::showScratchpadMenu(ZELLabelComponent* label, juce::Component* requester)
{
    // Only the scratchpads the device has: a send to one it lacks would not arrive.
    const int pads = TonmiraDeviceModels::isDeviceModel(getDeviceId()) ? getScratchpadCount() : 0;
    // The menu is rebuilt only when its size differs from the pad count. For example, a 4-item
    // menu facing a device with 2 pads is cleared and refilled with items 1 and 2. A count of 0
    // leaves it empty.
    if (scratchpadMenu.getNumItems() != pads)
    {
        scratchpadMenu.clear();
        // IDs start at 1 because PopupMenu reports 0 for a dismissed menu, so a choice k maps
        // straight to pad k.
        for (int k = 1; k <= pads; ++k)
            scratchpadMenu.addItem(k, kScratchPad + juce::String(k));
    }
    // Nothing is shown without a label to anchor the menu to, or when there are no pads.
    if (label == nullptr || scratchpadMenu.getNumItems() == 0)
        return;
    // The menu is asynchronous: the dialog, the label or the requester may be deleted before the
    // callback runs, and SafePointers then read null.
    juce::Component::SafePointer<TonmiraDialog> self(this);
    juce::Component::SafePointer<ZELLabelComponent> chosenLabel(label);
    juce::Component::SafePointer<juce::Component> asking(requester);
    scratchpadMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(label),
                                 [self, chosenLabel, asking](int choice) {
                                     // A choice of 0 means the menu was dismissed without a pick.
                                     if (self == nullptr || choice == 0)
                                         return;
                                     // Only the save/export panel and the browser panel get an
                                     // engine index; any other requester just sees its label
                                     // change.
                                     if (auto* engine = self->processing; engine != nullptr && asking != nullptr)
                                     {
                                         if (asking == self->saveExportPanel())
                                             engine->setScratchPadIndexSaveExport(choice);
                                         else if (asking == self->browserPanel())
                                             engine->setScratchPadIndexBrowser(choice);
                                     }
                                     // The label is updated even when there is no engine or
                                     // requester.
                                     setLabelText(chosenLabel, kScratchPad + juce::String(choice));
                                 });
}

juce::Component* TonmiraDialog::saveExportPanel() const { return saveExportDialog.get(); }

// Does nothing without a communicator. If the preset number cannot be read, the earlier
// presetNumber stays.
void TonmiraDialog::updateSmartCabData()
{
    if (communicator == nullptr)
        return;
    communicator->getCurrentPresetName(easyCabData.presetName);
    uint16_t number = 0, scene = 0;
    if (communicator->getCurrentPresetNum(number, scene))
        easyCabData.presetNumber = number;
    auto& cab = easyCabData.cab;
    // Effect 108 fills cabs 0 and 1 and effect 109 fills cabs 2 and 3, the same mapping as
    // kCabBlockEffect.
    communicator->fillSmartCabData(108, cab[0].used, cab[0].cabName, cab[1].used, cab[1].cabName);
    communicator->fillSmartCabData(109, cab[2].used, cab[2].cabName, cab[3].used, cab[3].cabName);
}

juce::Component* TonmiraDialog::browserPanel() const { return browseDialog.get(); }

// The dialog is made only once. Its children get their names as IDs so they can be looked up by
// name. It is added hidden until ShowDlg, and this component listens for its change broadcasts.
void TonmiraDialog::initializeEasyCabSetup()
{
    if (easyCabSetupDlg != nullptr)
        return;
    easyCabSetupDlg = std::make_unique<CabEasySetupDlg>(skinManager);
    easyCabSetupDlg->setComponentID("CabEasySetupDialog");
    for (auto* child : easyCabSetupDlg->getChildren())
        child->setComponentID(child->getName());
    addChildComponent(*easyCabSetupDlg);
    easyCabSetupDlg->addChangeListener(this);
}

void TonmiraDialog::showEasyCabSetup()
{
    if (easyCabSetupDlg == nullptr)
        return;
    // Kept on top while open; handleEasySetupUpdate clears this on OK or cancel.
    easyCabSetupDlg->setAlwaysOnTop(true);
    easyCabSetupDlg->toFront(false);
    easyCabSetupDlg->ShowDlg(easyCabData, getScratchpadCount());
}

void TonmiraDialog::handleEasyCabSetupChangeMessage()
{
    // Dereferences the dialog without a check, so it must already exist. Change codes other than
    // OK and cancel are ignored.
    const auto code = easyCabSetupDlg->GetChangeCode();
    if (code == eEasySetupCancelled || code == eEasySetupOK)
        handleEasySetupUpdate(code == eEasySetupOK);
}

void TonmiraDialog::handleEasySetupUpdate(bool apply)
{
    easyCabSetupDlg->setAlwaysOnTop(false);
    // On cancel, easyCabData stays as it was before the dialog opened.
    if (!apply)
        return;
    // The dialog's edits are copied back before the records are built from them.
    easyCabSetupDlg->GetSmartCabData(easyCabData);
    modifyPresetCabLocations();
}

void TonmiraDialog::modifyPresetCabLocations()
{
    // Scratchpad c is the cab that follows the device's last listed cab.
    const int count = communicator != nullptr ? communicator->getCabinetCount() : 0;
    const int pads = getScratchpadCount();
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> records;
    for (int k = 0; k < EASY_CAB_DATA::kCabs; ++k)
    {
        const int choice = easyCabData.scratchpadChoice[static_cast<size_t>(k)];
        // A cab is skipped if it is unused or if its choice falls outside 0 to pads-1, so a
        // negative choice means no scratchpad.
        if (!easyCabData.cab[static_cast<size_t>(k)].used || choice < 0 || choice >= pads)
            continue;
        ZELSysexMsg::PAYLOAD_PARAM_SET_OUT cab;
        cab.effectId = kCabBlockEffect[k];
        // Even cabs use parameters 0 and 1, odd cabs 2 and 3. For example, k=3 gives effect 109
        // with params 2 and 3; with count 40 and choice 1 the first value is 41 and the second is
        // 0.
        cab.paramId = static_cast<uint16_t>(2 * (k % 2));
        cab.value = static_cast<uint16_t>(count + choice);
        cab.action = 1;
        auto second = cab;
        second.paramId = static_cast<uint16_t>(cab.paramId + 1);
        second.value = 0;
        // Records go in pairs, the cab number first and then its companion set to 0.
        records.add(cab, second);
    }
    // Nothing is sent when no cab was given a valid scratchpad.
    if (records.isEmpty() || communicator == nullptr)
        return;
    // Without the device's cab list the scratchpads' cab numbers are not known: the preset would
    // be pointed at its first cabs instead.
    if (count == 0)
    {
        showError("The preset's cabs were not changed: the device's cab list has not been read yet.");
        return;
    }
    // All the pairs go to the device in one call.
    communicator->setMultiParameters(records);
}
