#pragma once

#include "TonmiraConnectionState.h"
#include "TonmiraDeviceListener.h"
#include "ZELSysexMsg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

class TonmiraCommunicator;
class ZELLabelComponent;

// The device connection of the main window: the model asked for, the device verified once it has
// answered, the link state on the device and connection labels, disconnecting (at once, or once
// the running operation has ended), the reset after a failed or closed connection, and the
// communicator's codes handed on to the listeners. The main window's heartbeat opens and watches
// the ports; the central component owns this and is its host, through which the title bar, the
// menus and the panels follow.
class TonmiraDeviceConnection
{
public:
    // What the connection asks of the window it serves.
    class Host
    {
    public:
        Host() = default;
        Host(const Host&) = default;
        Host& operator=(const Host&) = default;
        virtual ~Host() = default;
        // The title bar's icon.
        virtual void showConnectionState(CONNECTION_STATE state) = 0;
        virtual void updateAllMenus() = 0;
        // The ports were closed here: the main window is told at once that the link is down, so
        // that its heartbeat does not take the closing for a lost device.
        virtual void linkClosed() = 0;
        // The link as the heartbeat reported it, before the connection status is shown again
        // (lost: it was up until now) and after it.
        virtual void linkChanging(bool up, bool lost) = 0;
        virtual void linkChanged(bool up) = 0;
        // The device buttons of the export panel: off while the device is queried, on once verified.
        virtual void enableDeviceButtons(bool on) = 0;
        // The connection status was shown again: the panels that send follow.
        virtual void connectionStatusShown() = 0;
        // The device ended Hardware Mute (code 33).
        virtual void hardwareMuteEnded() = 0;
    };

    // How a connection ended, for resetAfterClosedLink.
    enum class LinkEnd
    {
        Refused,      // the heartbeat found another model or could not open the ports: it knows already
        Failed,       // identifying or querying the device gave up: the heartbeat is told at once
        Disconnected, // App Disconnect completed: the device label also goes back to "    Connect to..."
    };

    static constexpr const char* kNotConnected = "Not Connected";
    static constexpr const char* kConnected = "Connected!";
    static constexpr const char* kConnectTo = "    Connect to...";

    // The communicator is not owned and may be null; every code it broadcasts is kept until
    // handleCommunicatorCodes.
    TonmiraDeviceConnection(Host& host, TonmiraCommunicator* communicator);
    ~TonmiraDeviceConnection();

    // A model chosen (ZELSysexMsg::MODEL_...; MODEL_NONE disconnects): another model while one is requested
    // disconnects first and connects once the disconnect has completed; the model already
    // requested changes nothing.
    void chooseModel(int model);
    // The device menu at the device label; a choice makes the two labels the ones in use and
    // goes through chooseModel. Nothing without a label.
    void showDeviceMenu(ZELLabelComponent* deviceLabel, ZELLabelComponent* connectionLabel);
    // The labels the link state is shown on (not owned).
    void setLabels(ZELLabelComponent* deviceLabel, ZELLabelComponent* connectionLabel);
    // Names the requested model on the device label, shows "connecting" and asks the heartbeat
    // to open its ports.
    void connect();
    // Nothing is requested any more; App Disconnect runs now, or once the running operation has
    // ended (the user is told so).
    void disconnect();
    juce::String getConnectedDeviceName() const;
    // The ports were closed for the reason given: nothing requested, the device unverified,
    // "not connected" on the title bar and the connection label, the menus updated. The caller
    // tells the user.
    void resetAfterClosedLink(LinkEnd end);

    // The link as the heartbeat reports it on every tick.
    void linkReported(bool up);
    void showQueryState();
    void showConnectionStatus();

    // The output mute of a model that has one; true when the operation started.
    bool muteHardware(bool mute);
    // The scratchpads of the verified device; four while no device has given its version.
    int getScratchpadCount() const;

    void addListener(TonmiraDeviceListener* listener);
    void removeListener(TonmiraDeviceListener* listener);
    // Acts on the codes broadcast since the last call, then tells the listeners each; a
    // disconnect waiting for an operation to end starts once none runs.
    void handleCommunicatorCodes();
    // Tells every listener; one removed meanwhile is not told.
    void tellListeners(const std::function<void(TonmiraDeviceListener&)>& call);

    bool isMidiLinkUp() const { return midiLinkUp; }
    bool isQuerying() const { return querying; }
    bool isDeviceVerified() const { return deviceVerified; }
    bool isDisconnectPending() const { return disconnectPending; }
    ZELLabelComponent* getDeviceLabel() const;
    ZELLabelComponent* getConnectionLabel() const;
    const juce::PopupMenu& getDeviceMenu() const { return deviceMenu; }
    static juce::String incompatibleFirmwareText();

private:
    void handleCode(int code);
    void handleCommunicationError();
    bool verifyConnectedDevice();
    // App Disconnect ended (code 31): everything reset, then a model chosen meanwhile connects.
    void handleDisconnectComplete();
    void startDisconnect();
    void firePendingDisconnect();

    Host& host;
    TonmiraCommunicator* communicator = nullptr;
    juce::Component::SafePointer<ZELLabelComponent> deviceLabel, connectionLabel;
    bool querying = false;    // Query Device runs (codes 4 to 5)
    bool identifying = false; // Who am I runs (codes 2 to 3)
    bool midiLinkUp = false;
    bool deviceVerified = false;
    bool disconnectPending = false;
    bool reconnectPending = false;
    int pendingModel = ZELSysexMsg::MODEL_NONE;
    juce::PopupMenu deviceMenu;
    std::deque<int> codes; // broadcast, not yet handled
    juce::Array<TonmiraDeviceListener*> listeners;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(TonmiraDeviceConnection)
};
