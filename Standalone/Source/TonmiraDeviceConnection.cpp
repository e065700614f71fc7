#include "TonmiraDeviceConnection.h"

#include "TonmiraCommunicator.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraNames.h"
#include "UI/ZELLabelComponent.h"
#include "ZELAlerts.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

namespace
{
constexpr int kNoDevice = ZELSysexMsg::MODEL_NONE;
constexpr int kScratchpads = 4;

int requestedModel() { return ZELSysexMsg::g_deviceId; }
void setRequestedModel(int model) { ZELSysexMsg::g_deviceId = (uint8_t) model; }

void setLabelText(ZELLabelComponent* label, const juce::String& text)
{
    if (label != nullptr)
        label->setText(text, juce::dontSendNotification);
}
} // namespace

TonmiraDeviceConnection::TonmiraDeviceConnection(Host& owner, TonmiraCommunicator* comm)
    : host(owner), communicator(comm)
{
    // Every code the communicator broadcasts is kept until handled: its change messages merge.
    if (communicator != nullptr)
        communicator->setChangeCodeObserver([this](int code) { codes.push_back(code); });
}

TonmiraDeviceConnection::~TonmiraDeviceConnection()
{
    *alive = false;
    if (communicator != nullptr)
        communicator->setChangeCodeObserver(nullptr);
}

//==============================================================================
// Choosing a model

void TonmiraDeviceConnection::chooseModel(int model)
{
    if (model == kNoDevice)
        disconnect();
    else if (model == requestedModel())
        return; // already connected, or connecting, to that model
    else if (requestedModel() != kNoDevice)
    {
        reconnectPending = true;
        pendingModel = model;
        disconnect();
    }
    else
    {
        setRequestedModel(model);
        connect();
    }
}

void TonmiraDeviceConnection::showDeviceMenu(ZELLabelComponent* device, ZELLabelComponent* connection)
{
    if (deviceMenu.getNumItems() == 0)
        for (const auto& model : TonmiraDeviceModels::kModels)
            if (model.inDeviceMenu)
                deviceMenu.addItem(model.number, model.name);
    if (device == nullptr)
        return;
    std::weak_ptr<bool> living(alive);
    juce::Component::SafePointer<ZELLabelComponent> chosenDevice(device), chosenConnection(connection);
    deviceMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(device),
                             [this, living, chosenDevice, chosenConnection](int choice) {
                                 if (living.expired() || choice == 0)
                                     return;
                                 setLabels(chosenDevice, chosenConnection);
                                 // As the Connect menu does: a connected device goes first.
                                 chooseModel(choice);
                             });
}

void TonmiraDeviceConnection::setLabels(ZELLabelComponent* device, ZELLabelComponent* connection)
{
    deviceLabel = device;
    connectionLabel = connection;
}

ZELLabelComponent* TonmiraDeviceConnection::getDeviceLabel() const { return deviceLabel.getComponent(); }
ZELLabelComponent* TonmiraDeviceConnection::getConnectionLabel() const { return connectionLabel.getComponent(); }

void TonmiraDeviceConnection::connect()
{
    const auto name = TonmiraDeviceModels::nameOf(requestedModel());
    setLabelText(deviceLabel, name.isNotEmpty() ? name : juce::String("Unknown device"));
    host.showConnectionState(eConnectionConnecting);
    if (communicator != nullptr)
        communicator->setRequestedDevice(static_cast<uint8_t>(requestedModel()));
    host.updateAllMenus();
}

juce::String TonmiraDeviceConnection::getConnectedDeviceName() const
{
    const auto name = TonmiraDeviceModels::nameOf(requestedModel());
    return name.isNotEmpty() ? name : juce::String(kConnectTo);
}

//==============================================================================
// Disconnecting

void TonmiraDeviceConnection::disconnect()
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

void TonmiraDeviceConnection::startDisconnect()
{
    // A device still on the line is told; without ports there is no one to tell. Its output
    // mute is released only once it has said who it is and given its version: one still being
    // identified has nothing to release.
    auto* midi = communicator->getMidiProc();
    if (communicator->isDeviceConnected() && midi != nullptr && midi->IsProccessRunning())
        communicator->appDisconnect(communicator->isModelSet());
    else
        handleDisconnectComplete();
}

void TonmiraDeviceConnection::firePendingDisconnect()
{
    // Once no operation runs (a start code, or one operation ending while another waits, is
    // not yet the time).
    if (!disconnectPending || communicator == nullptr || communicator->isStateMachineExecuting())
        return;
    disconnectPending = false;
    startDisconnect();
}

void TonmiraDeviceConnection::handleDisconnectComplete()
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
        chooseModel(model);
    }
}

void TonmiraDeviceConnection::resetAfterClosedLink(LinkEnd end)
{
    setRequestedModel(kNoDevice);
    deviceVerified = false;
    if (communicator != nullptr)
        communicator->closeMidiPorts();
    if (end != LinkEnd::Refused)
        host.linkClosed();
    host.showConnectionState(eConnectionNotConnected);
    // The model stays named on the device label after a failed attempt; only a disconnect
    // offers the choice again.
    if (end == LinkEnd::Disconnected)
        setLabelText(deviceLabel, kConnectTo);
    setLabelText(connectionLabel, kNotConnected);
    host.updateAllMenus();
}

//==============================================================================
// The link state

void TonmiraDeviceConnection::linkReported(bool up)
{
    const bool lost = midiLinkUp && !up;
    midiLinkUp = up;
    if (!up)
        deviceVerified = false;
    host.linkChanging(up, lost);
    if (querying)
        showQueryState();
    else
        showConnectionStatus();
    host.linkChanged(up);
    tellListeners([up](TonmiraDeviceListener& l) { l.midiLinkUpdate(up); });
}

void TonmiraDeviceConnection::showQueryState()
{
    setLabelText(connectionLabel, kNotConnected);
    host.enableDeviceButtons(false);
}

void TonmiraDeviceConnection::showConnectionStatus()
{
    const bool connected = communicator != nullptr && communicator->isModelSet() && midiLinkUp && deviceVerified;
    setLabelText(connectionLabel, connected ? kConnected : kNotConnected);
    host.connectionStatusShown();
}

//==============================================================================
// The communicator's codes

void TonmiraDeviceConnection::addListener(TonmiraDeviceListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void TonmiraDeviceConnection::removeListener(TonmiraDeviceListener* listener) { listeners.removeAllInstancesOf(listener); }

void TonmiraDeviceConnection::tellListeners(const std::function<void(TonmiraDeviceListener&)>& call)
{
    // A listener may add or remove listeners while it is told; one removed is not told.
    const auto told = listeners;
    for (auto* listener : told)
        if (listeners.contains(listener))
            call(*listener);
}

void TonmiraDeviceConnection::handleCommunicatorCodes()
{
    while (!codes.empty())
    {
        const int code = codes.front();
        codes.pop_front();
        handleCode(code);
        tellListeners([code](TonmiraDeviceListener& l) { l.communicatorCode(code); });
    }
    firePendingDisconnect();
}

void TonmiraDeviceConnection::handleCode(int code)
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
                host.updateAllMenus();
            }
            break;
        case eTonmiraCodeAppDisconnectEnd: handleDisconnectComplete(); break;
        case eTonmiraCodeHardwareMuteEnd: host.hardwareMuteEnded(); break;
        default: break;
    }
}

// An operation gave up (time-outs, a refusal, or the ports went down under it).
void TonmiraDeviceConnection::handleCommunicationError()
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
            setRequestedModel(kNoDevice);
            host.showConnectionState(eConnectionNotConnected);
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
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", TonmiraDeviceModels::kNotFoundText);
}

juce::String TonmiraDeviceConnection::incompatibleFirmwareText()
{
    return juce::String("Tonmira ") + kTonmiraVersionText + " requires firmware version "
           + juce::String(TonmiraCommunicator::kRequiredFirmwareMajor) + "."
           + juce::String(TonmiraCommunicator::kRequiredFirmwareMinor).paddedLeft('0', 2) + " or later.";
}

bool TonmiraDeviceConnection::verifyConnectedDevice()
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    if (communicator != nullptr)
        communicator->getDeviceInfo(version);
    // Only the major version counts; a Brevik works with any firmware.
    if (TonmiraDeviceModels::isFirmwareChecked(version.model)
        && version.majorVersion < static_cast<uint32_t>(TonmiraCommunicator::kRequiredFirmwareMajor))
    {
        disconnect();
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Incompatible firmware", incompatibleFirmwareText());
        return false;
    }
    deviceVerified = true;
    setLabelText(connectionLabel, kConnected);
    host.enableDeviceButtons(true);
    host.showConnectionState(eConnectionConnected);
    return true;
}

//==============================================================================
// Mute and scratchpads

bool TonmiraDeviceConnection::muteHardware(bool mute)
{
    return communicator != nullptr && TonmiraDeviceModels::hasOutputMute(requestedModel())
           && communicator->muteOutput(mute);
}

int TonmiraDeviceConnection::getScratchpadCount() const
{
    if (communicator == nullptr || !deviceVerified)
        return kScratchpads;
    return communicator->getScratchpadCount();
}
