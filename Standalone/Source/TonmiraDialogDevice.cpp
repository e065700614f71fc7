// The device side of the central component: choosing a model, verifying the device once it
// has answered, the connection state on the labels and in the title bar, disconnecting, the
// communicator's codes and their fan-out to the panels, the scratchpad menu and the EZ-setup
// parameters. The main window's heartbeat opens and watches the ports.

#include "MainAppWindow.h"
#include "Panels/BrowseDialog.h"
#include "Panels/CabPicker.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "TonmiraApplication.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "UI/ZELLabelComponent.h"
#include "ZELAlerts.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

namespace
{
constexpr int kNoDevice = ZELSysexMsg::MODEL_NONE;
constexpr const char* kNotConnected = "Not Connected";
constexpr const char* kConnected = "Connected!";
constexpr const char* kConnectTo = "    Connect to...";
constexpr const char* kScratchPad = "Scratch Pad ";
constexpr int kScratchpads = 4;

// The cab blocks of a preset: Cab 1 holds cabs 0 and 1, Cab 2 cabs 2 and 3.
constexpr uint16_t kCabBlockEffect[] = { 108, 108, 109, 109 };

void setLabelText(ZELLabelComponent* label, const juce::String& text)
{
    if (label != nullptr)
        label->setText(text, juce::dontSendNotification);
}

void showError(const juce::String& text) { ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", text); }
} // namespace

//==============================================================================
// Choosing a model

void TonmiraDialog::handleMenuBarConnectToDevice(int model)
{
    if (model == kNoDevice)
        disconnectFromDevice();
    else if (model == getDeviceId())
        return; // already connected, or connecting, to that model
    else if (getDeviceId() != kNoDevice)
    {
        reconnectPending = true;
        pendingModel = model;
        disconnectFromDevice();
    }
    else
    {
        setDeviceId(model);
        connectToDevice();
    }
}

void TonmiraDialog::showDeviceMenu(ZELLabelComponent* device, ZELLabelComponent* connection)
{
    if (deviceMenu.getNumItems() == 0)
        for (const auto& model : TonmiraDeviceModels::kModels)
            if (model.inDeviceMenu)
                deviceMenu.addItem(model.number, model.name);
    if (device == nullptr)
        return;
    juce::Component::SafePointer<TonmiraDialog> self(this);
    juce::Component::SafePointer<ZELLabelComponent> chosenDevice(device), chosenConnection(connection);
    deviceMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(device),
                             [self, chosenDevice, chosenConnection](int choice) {
                                 if (self == nullptr || choice == 0)
                                     return;
                                 self->deviceLabel = chosenDevice;
                                 self->connectionLabel = chosenConnection;
                                 // As the Connect menu does: a connected device goes first.
                                 self->handleMenuBarConnectToDevice(choice);
                             });
}

ZELLabelComponent* TonmiraDialog::getDeviceLabel() const { return deviceLabel.getComponent(); }
ZELLabelComponent* TonmiraDialog::getConnectionLabel() const { return connectionLabel.getComponent(); }

void TonmiraDialog::connectToDevice()
{
    const auto name = TonmiraDeviceModels::nameOf(getDeviceId());
    setLabelText(deviceLabel, name.isNotEmpty() ? name : juce::String("Unknown device"));
    updateMainWindowTitleBarIcon(eConnectionConnecting);
    if (communicator != nullptr)
        communicator->setRequestedDevice(static_cast<uint8_t>(getDeviceId()));
    updateAllMenus();
}

juce::String TonmiraDialog::getConnectedDeviceName() const
{
    const auto name = TonmiraDeviceModels::nameOf(getDeviceId());
    return name.isNotEmpty() ? name : juce::String(kConnectTo);
}

//==============================================================================
// Disconnecting

void TonmiraDialog::disconnectFromDevice()
{
    if (communicator == nullptr)
        return;
    communicator->setRequestedDevice(kNoDevice);
    if (communicator->isStateMachineExecuting())
    {
        disconnectPending = true;
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {},
                                    "Tonmira will disconnect after the current transaction completes.");
        return;
    }
    startDisconnect();
}

void TonmiraDialog::startDisconnect()
{
    // A device still on the line is told; without ports there is no one to tell.
    auto* midi = communicator->getMidiProc();
    if (communicator->isDeviceConnected() && midi != nullptr && midi->IsProccessRunning())
        communicator->appDisconnect();
    else
        handleDisconnectComplete();
}

void TonmiraDialog::firePendingDisconnect()
{
    // Once no operation runs (a start code, or one operation ending while another waits, is
    // not yet the time).
    if (!disconnectPending || communicator == nullptr || communicator->isStateMachineExecuting())
        return;
    disconnectPending = false;
    startDisconnect();
}

void TonmiraDialog::handleDisconnectComplete()
{
    identifying = querying = false;
    if (communicator != nullptr)
        communicator->resetModelFlag();
    resetAfterClosedLink(LinkEnd::Disconnected);
    if (reconnectPending)
    {
        reconnectPending = false;
        const auto model = pendingModel;
        pendingModel = kNoDevice;
        handleMenuBarConnectToDevice(model);
    }
}

void TonmiraDialog::resetAfterClosedLink(LinkEnd end)
{
    setDeviceId(kNoDevice);
    deviceVerified = false;
    if (communicator != nullptr)
        communicator->closeMidiPorts();
    if (end != LinkEnd::Refused)
        linkClosed();
    updateMainWindowTitleBarIcon(eConnectionNotConnected);
    // The model stays named on the device label after a failed attempt; only a disconnect
    // offers the choice again.
    if (end == LinkEnd::Disconnected)
        setLabelText(deviceLabel, kConnectTo);
    setLabelText(connectionLabel, kNotConnected);
    updateAllMenus();
}

//==============================================================================
// The link state

void TonmiraDialog::linkClosed()
{
    // Told now, so that the heartbeat does not take the closing for a lost device.
    if (auto* window = getMainWindow())
        window->updateMidiConnection(false);
}

void TonmiraDialog::updateMidiConnection(bool up)
{
    const bool lost = midiLinkUp && !up;
    midiLinkUp = up;
    if (!up)
    {
        deviceVerified = false;
        // The preset it shows is no longer on the line: closed as a cancel.
        if (easyCabSetupDlg != nullptr && easyCabSetupDlg->isVisible())
            easyCabSetupDlg->HideDlg(false);
    }
    if (selectDialog != nullptr)
    {
        if (lost)
            selectDialog->handleLinkLost();
        selectDialog->irSendButtonsSetEnabled(up, false);
    }
    if (querying)
        changeToQueryState();
    else
        updateConnectionStatus();
    if (browseDialog != nullptr)
        browseDialog->setAutoAuditionEnabled(up);
    if (saveExportDialog != nullptr)
        saveExportDialog->updateMidiConnection(up);
    tellDeviceListeners([up](TonmiraDeviceListener& l) { l.midiLinkUpdate(up); });
}

void TonmiraDialog::changeToQueryState()
{
    setLabelText(connectionLabel, kNotConnected);
    if (saveExportDialog != nullptr)
        saveExportDialog->setEnableStateForButtons(false);
}

void TonmiraDialog::updateConnectionStatus()
{
    const bool connected = communicator != nullptr && communicator->isModelSet() && midiLinkUp && deviceVerified;
    setLabelText(connectionLabel, connected ? kConnected : kNotConnected);
    if (saveExportDialog != nullptr)
        saveExportDialog->updateButtonEnableStatus();
    if (cabPicker != nullptr)
        cabPicker->updateButtonEnableStatus();
}

void TonmiraDialog::updateMainWindowTitleBarIcon(CONNECTION_STATE state)
{
    if (auto* window = getMainWindow())
        window->setTitlebarIcon(state);
}

//==============================================================================
// The communicator's codes

void TonmiraDialog::addDeviceListener(TonmiraDeviceListener* listener)
{
    if (listener != nullptr)
        deviceListeners.addIfNotAlreadyThere(listener);
}

void TonmiraDialog::removeDeviceListener(TonmiraDeviceListener* listener) { deviceListeners.removeAllInstancesOf(listener); }

void TonmiraDialog::tellDeviceListeners(const std::function<void(TonmiraDeviceListener&)>& call)
{
    // A listener may add or remove listeners while it is told; one removed is not told.
    const auto listeners = deviceListeners;
    for (auto* listener : listeners)
        if (deviceListeners.contains(listener))
            call(*listener);
}

void TonmiraDialog::handleCommunicatorCodes()
{
    while (!communicatorCodes.empty())
    {
        const int code = communicatorCodes.front();
        communicatorCodes.pop_front();
        handleCommunicatorChangeMessage(code);
        tellDeviceListeners([code](TonmiraDeviceListener& l) { l.communicatorCode(code); });
    }
    firePendingDisconnect();
}

void TonmiraDialog::handleCommunicatorChangeMessage(int code)
{
    switch (code)
    {
        case eTonmiraCodeCommError: handleCommunicationError(); break;
        case eTonmiraCodeWhoAmIStart: identifying = true; break;
        case eTonmiraCodeWhoAmIEnd: identifying = false; break;
        case eTonmiraCodeQueryDeviceStart: querying = true; break;
        case eTonmiraCodeQueryDeviceEnd:
            querying = false;
            // A device the user has asked to leave is not verified on its way out.
            if (!disconnectPending && verifyConnectedDevice() && communicator != nullptr)
            {
                communicator->refreshCabNames();
                updateAllMenus();
            }
            break;
        case eTonmiraCodeAppDisconnectEnd: handleDisconnectComplete(); break;
        case eTonmiraCodeHardwareMuteEnd: HandleMuteComplete(); break;
        default: break;
    }
}

// An operation gave up (time-outs, a refusal, or the ports went down under it).
void TonmiraDialog::handleCommunicationError()
{
    const bool wasIdentifying = identifying, wasQuerying = querying;
    identifying = querying = false;
    if (communicator == nullptr || (!wasIdentifying && !wasQuerying))
        return;
    if (!communicator->isDeviceConnected())
    {
        // The ports went down: the heartbeat reports the lost or missing device itself.
        if (wasQuerying)
        {
            setDeviceId(kNoDevice);
            updateMainWindowTitleBarIcon(eConnectionNotConnected);
            setLabelText(connectionLabel, kNotConnected);
        }
        return;
    }
    // The device on the line did not identify itself or did not give its version: the attempt
    // ends here, and nothing tries again until the user picks a model.
    if (disconnectPending || communicator->getRequestedDevice() == kNoDevice)
    {
        // The user asked to leave anyway.
        disconnectPending = false;
        handleDisconnectComplete();
        return;
    }
    resetAfterClosedLink(LinkEnd::Failed);
    // After a failed version query the communicator's own box has said what went wrong.
    if (wasIdentifying)
        showError(TonmiraDeviceModels::kNotFoundText);
}

juce::String TonmiraDialog::incompatibleFirmwareText()
{
    return juce::String("Tonmira ") + TonmiraApplication::kVersionText + " requires firmware version "
           + juce::String(TonmiraCommunicator::kRequiredFirmwareMajor) + "."
           + juce::String(TonmiraCommunicator::kRequiredFirmwareMinor).paddedLeft('0', 2) + " or later.";
}

bool TonmiraDialog::verifyConnectedDevice()
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    if (communicator != nullptr)
        communicator->getDeviceInfo(version);
    // Only the major version counts; a Brevik works with any firmware.
    if (TonmiraDeviceModels::isFirmwareChecked(version.model)
        && version.majorVersion < static_cast<uint32_t>(TonmiraCommunicator::kRequiredFirmwareMajor))
    {
        disconnectFromDevice();
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Incompatible firmware", incompatibleFirmwareText());
        return false;
    }
    deviceVerified = true;
    setLabelText(connectionLabel, kConnected);
    if (saveExportDialog != nullptr)
        saveExportDialog->setEnableStateForButtons(true);
    updateMainWindowTitleBarIcon(eConnectionConnected);
    return true;
}

//==============================================================================
// Mute

bool TonmiraDialog::muteHardware(bool mute)
{
    return communicator != nullptr && TonmiraDeviceModels::hasOutputMute(getDeviceId()) && communicator->muteOutput(mute);
}

void TonmiraDialog::HandleMuteComplete()
{
    if (auto* window = getMainWindow(); window != nullptr && window->getQuitState() == MainAppWindow::eQuitReleasingMute)
        window->closeApplication(true);
}

//==============================================================================
// Scratchpads and EZ setup

void TonmiraDialog::showScratchpadMenu(ZELLabelComponent* label, juce::Component* requester)
{
    // Only the scratchpads the device has: a send to one it lacks would not arrive.
    const int pads = TonmiraDeviceModels::isDeviceModel(getDeviceId()) ? getScratchpadCount() : 0;
    if (scratchpadMenu.getNumItems() != pads)
    {
        scratchpadMenu.clear();
        for (int k = 1; k <= pads; ++k)
            scratchpadMenu.addItem(k, kScratchPad + juce::String(k));
    }
    if (label == nullptr || scratchpadMenu.getNumItems() == 0)
        return;
    juce::Component::SafePointer<TonmiraDialog> self(this);
    juce::Component::SafePointer<ZELLabelComponent> chosenLabel(label);
    juce::Component::SafePointer<juce::Component> asking(requester);
    scratchpadMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(label),
                                 [self, chosenLabel, asking](int choice) {
                                     if (self == nullptr || choice == 0)
                                         return;
                                     if (auto* engine = self->processing; engine != nullptr && asking != nullptr)
                                     {
                                         if (asking == self->saveExportPanel())
                                             engine->setScratchPadIndexSaveExport(choice);
                                         else if (asking == self->browserPanel())
                                             engine->setScratchPadIndexBrowser(choice);
                                     }
                                     setLabelText(chosenLabel, kScratchPad + juce::String(choice));
                                 });
}

int TonmiraDialog::getScratchpadCount() const
{
    if (communicator == nullptr || !deviceVerified)
        return kScratchpads;
    return communicator->getScratchpadCount();
}

juce::Component* TonmiraDialog::saveExportPanel() const { return saveExportDialog.get(); }

void TonmiraDialog::updateSmartCabData()
{
    if (communicator == nullptr)
        return;
    communicator->getCurrentPresetName(easyCabData.presetName);
    uint16_t number = 0, scene = 0;
    if (communicator->getCurrentPresetNum(number, scene))
        easyCabData.presetNumber = number;
    auto& cab = easyCabData.cab;
    communicator->fillSmartCabData(108, cab[0].used, cab[0].cabName, cab[1].used, cab[1].cabName);
    communicator->fillSmartCabData(109, cab[2].used, cab[2].cabName, cab[3].used, cab[3].cabName);
}

juce::Component* TonmiraDialog::browserPanel() const { return browseDialog.get(); }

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
    easyCabSetupDlg->setAlwaysOnTop(true);
    easyCabSetupDlg->toFront(false);
    easyCabSetupDlg->ShowDlg(easyCabData, getScratchpadCount());
}

void TonmiraDialog::handleEasyCabSetupChangeMessage()
{
    const auto code = easyCabSetupDlg->GetChangeCode();
    if (code == eEasySetupCancelled || code == eEasySetupOK)
        handleEasySetupUpdate(code == eEasySetupOK);
}

void TonmiraDialog::handleEasySetupUpdate(bool apply)
{
    easyCabSetupDlg->setAlwaysOnTop(false);
    if (!apply)
        return;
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
        if (!easyCabData.cab[static_cast<size_t>(k)].used || choice < 0 || choice >= pads)
            continue;
        ZELSysexMsg::PAYLOAD_PARAM_SET_OUT cab;
        cab.effectId = kCabBlockEffect[k];
        cab.paramId = static_cast<uint16_t>(2 * (k % 2));
        cab.value = static_cast<uint16_t>(count + choice);
        cab.action = 1;
        auto second = cab;
        second.paramId = static_cast<uint16_t>(cab.paramId + 1);
        second.value = 0;
        records.add(cab, second);
    }
    if (records.isEmpty() || communicator == nullptr)
        return;
    // Without the device's cab list the scratchpads' cab numbers are not known: the preset would
    // be pointed at its first cabs instead.
    if (count == 0)
    {
        showError("The preset's cabs were not changed: the device's cab list has not been read yet.");
        return;
    }
    communicator->setMultiParameters(records);
}
