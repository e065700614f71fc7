#include "CommunicatorRig.h"
#include "TonmiraDeviceConnection.h"
#include "UI/SkinManager.h"
#include "UI/ZELLabelComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

// The device connection on its own, against the device emulator: a host that records what it
// was asked, the heartbeat's part (opening the ports, Who am I, Query Device) played by the test.

namespace
{
constexpr const char* kConnectTo = "    Connect to...";

class RecordingHost : public TonmiraDeviceConnection::Host
{
public:
    void showConnectionState(CONNECTION_STATE state) override { icons.push_back((int) state); }
    void updateAllMenus() override { ++menuUpdates; }
    void linkClosed() override { calls.add("linkClosed"); }
    void linkChanging(bool up, bool lost) override
    {
        calls.add(juce::String("changing ") + (up ? "up" : "down") + (lost ? " lost" : ""));
    }
    void linkChanged(bool up) override { calls.add(juce::String("changed ") + (up ? "up" : "down")); }
    void enableDeviceButtons(bool on) override { calls.add(juce::String("buttons ") + (on ? "on" : "off")); }
    void connectionStatusShown() override { calls.add("status"); }
    void hardwareMuteEnded() override { calls.add("mute ended"); }

    std::vector<int> icons;
    int menuUpdates = 0;
    juce::StringArray calls;
};

class CodeListener : public TonmiraDeviceListener
{
public:
    void communicatorCode(int code) override
    {
        codes.push_back(code);
        if (onCode)
            onCode(code);
    }
    void midiLinkUpdate(bool up) override { links.push_back(up); }

    std::vector<int> codes;
    std::vector<bool> links;
    std::function<void(int)> onCode;
};

struct Fixture
{
    explicit Fixture(uint8_t model) : rig(model), connection(host, rig.comm.get())
    {
        ZELSysexMsg::g_deviceId = 254;
        connection.setLabels(&deviceLabel, &connectionLabel);
    }

    // What the heartbeat does once the ports are open: who is it, then its version.
    void identifyAndQuery()
    {
        ASSERT_TRUE(rig.comm->whoAmI());
        ASSERT_TRUE(rig.finish(kOpWhoAmI));
        ASSERT_TRUE(rig.comm->queryDevice());
        ASSERT_TRUE(rig.finish(kOpQueryDevice));
        connection.handleCommunicatorCodes();
    }

    CommunicatorRig rig;
    RecordingHost host;
    TonmiraDeviceConnection connection;
    SkinManager skin;
    ZELLabelComponent deviceLabel { &skin, 0, 0, 160, 20, "device", kConnectTo, {}, 13.0f, 0xffffffff, 0 };
    ZELLabelComponent connectionLabel { &skin, 0, 30, 160, 20, "connection", "Not Connected", {}, 13.0f, 0xffffffff, 0 };
};
} // namespace

// A model chosen is named and asked for; once the device has given its version it is verified
// (or, on firmware that is too old, refused and left), as the firmware says.
TEST(TonmiraDeviceConnectionTest, AChosenModelIsVerifiedOrRefusedByItsFirmware)
{
    struct Case
    {
        const char* what;
        uint8_t model;
        uint32_t firmware;
        bool verified;
        const char* deviceLabel;
        std::vector<int> icons;
        juce::StringArray alerts;
    };
    const Case cases[] = {
        { "Vantor on firmware 20", 3, 20, true, "Vantor", { 2, 1 }, {} },
        { "Brevik on any firmware", 8, 4, true, "Brevik", { 2, 1 }, {} },
        { "Stellix on firmware 12", 7, 12, false, kConnectTo, { 2, 0 },
          { "Incompatible firmware: Tonmira 3.3.2 requires firmware version 13.00 or later." } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fixture f(c.model);
        f.rig.emu.setFirmware(c.firmware, 0);
        f.connection.chooseModel(c.model);
        EXPECT_EQ(f.rig.comm->getRequestedDevice(), c.model);
        EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), c.model);
        f.identifyAndQuery();

        EXPECT_EQ(f.connection.isDeviceVerified(), c.verified);
        EXPECT_EQ(f.deviceLabel.getText(), c.deviceLabel);
        EXPECT_EQ(f.connectionLabel.getText(), c.verified ? "Connected!" : "Not Connected");
        EXPECT_EQ(f.host.icons, c.icons);
        EXPECT_EQ(f.host.calls.contains("buttons on"), c.verified);
        juce::StringArray alerts;
        for (const auto& shown : f.rig.alerts.taken())
            alerts.add(shown.title + ": " + shown.message);
        EXPECT_EQ(alerts, c.alerts);
        // A verified device has its cab names read next; a refused one is left.
        EXPECT_EQ(f.rig.comm->isRefreshingCabNames(), c.verified);
        EXPECT_EQ(f.rig.comm->getRequestedDevice(), c.verified ? c.model : 254);
        EXPECT_EQ(f.connection.getScratchpadCount(), 4);
    }
}

// However the connection ended, the ports are closed, nothing is requested and "not connected"
// shows; only a disconnect puts the device label back, and only the heartbeat itself need not be
// told that the link is down.
TEST(TonmiraDeviceConnectionTest, TheResetAfterAClosedLinkFollowsHowItEnded)
{
    using End = TonmiraDeviceConnection::LinkEnd;
    struct Case
    {
        const char* what;
        End end;
        bool windowTold;
        const char* deviceLabel;
    };
    const Case cases[] = {
        { "refused by the heartbeat", End::Refused, false, "Vantor" },
        { "identifying or querying failed", End::Failed, true, "Vantor" },
        { "disconnected", End::Disconnected, true, kConnectTo },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fixture f(3);
        f.connection.chooseModel(3);
        f.identifyAndQuery();
        ASSERT_TRUE(f.connection.isDeviceVerified());
        f.host = RecordingHost();

        f.connection.resetAfterClosedLink(c.end);
        EXPECT_FALSE(f.connection.isDeviceVerified());
        EXPECT_FALSE(f.rig.comm->isModelSet());
        EXPECT_EQ(f.rig.comm->getRequestedDevice(), 254);
        EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
        EXPECT_EQ(f.host.icons, std::vector<int> { 0 });
        EXPECT_EQ(f.host.menuUpdates, 1);
        EXPECT_EQ(f.host.calls.contains("linkClosed"), c.windowTold);
        EXPECT_EQ(f.deviceLabel.getText(), c.deviceLabel);
        EXPECT_EQ(f.connectionLabel.getText(), "Not Connected");
        EXPECT_EQ(f.connection.getConnectedDeviceName(), kConnectTo);
    }
}

// Another model while one is asked for: the first is left, and the second asked for once the
// disconnect has completed; the model already asked for changes nothing.
TEST(TonmiraDeviceConnectionTest, AnotherModelIsAskedForOnceTheFirstIsLeft)
{
    Fixture f(3);
    f.connection.chooseModel(3);
    f.connection.chooseModel(3);
    EXPECT_EQ(f.host.icons, std::vector<int> { 2 });

    // No operation runs and the emulator's ports have no MIDI thread: the disconnect completes
    // at once.
    f.connection.chooseModel(6);
    EXPECT_EQ(f.host.icons, (std::vector<int> { 2, 0, 2 }));
    EXPECT_EQ(f.rig.comm->getRequestedDevice(), 6);
    EXPECT_EQ(f.deviceLabel.getText(), "Corvane");
    EXPECT_FALSE(f.connection.isDisconnectPending());

    // 254 leaves it.
    f.connection.chooseModel(254);
    EXPECT_EQ(f.rig.comm->getRequestedDevice(), 254);
    EXPECT_EQ(f.deviceLabel.getText(), kConnectTo);
}

// The link the heartbeat reports: the panels follow before and after the status is shown, "lost"
// only when it was up, and every listener hears it; a device that goes is no longer verified.
TEST(TonmiraDeviceConnectionTest, TheReportedLinkReachesTheHostAndTheListeners)
{
    Fixture f(3);
    CodeListener listener;
    f.connection.addListener(&listener);
    f.connection.chooseModel(3);
    f.identifyAndQuery();
    f.host = RecordingHost();

    f.connection.linkReported(true);
    f.connection.linkReported(false);
    f.connection.linkReported(false);
    EXPECT_EQ(f.host.calls, juce::StringArray({ "changing up", "status", "changed up", "changing down lost", "status",
                                                "changed down", "changing down", "status", "changed down" }));
    EXPECT_EQ(listener.links, (std::vector<bool> { true, false, false }));
    EXPECT_FALSE(f.connection.isDeviceVerified());
    EXPECT_EQ(f.connectionLabel.getText(), "Not Connected");
    f.connection.removeListener(&listener);
}

// The codes reach the listeners in the order they were broadcast, after the connection has acted
// on them; a listener removed while another is told is not told.
TEST(TonmiraDeviceConnectionTest, CodesReachTheListenersInOrderAndARemovedOneIsNotTold)
{
    Fixture f(3);
    CodeListener first, second;
    f.connection.addListener(&first);
    f.connection.addListener(&second);
    bool verifiedAtQueryEnd = false;
    first.onCode = [&](int code) {
        if (code == eTonmiraCodeQueryDeviceEnd)
        {
            verifiedAtQueryEnd = f.connection.isDeviceVerified();
            f.connection.removeListener(&second);
        }
    };
    f.connection.chooseModel(3);
    f.identifyAndQuery();

    // (A start code is broadcast on every tick its step runs.)
    ASSERT_GE(first.codes.size(), 4u);
    EXPECT_EQ(first.codes.front(), eTonmiraCodeWhoAmIStart);
    EXPECT_EQ(first.codes.back(), eTonmiraCodeQueryDeviceEnd);
    EXPECT_TRUE(std::is_sorted(first.codes.begin(), first.codes.end())) << "in the order broadcast";
    EXPECT_EQ(second.codes, std::vector<int>(first.codes.begin(), first.codes.end() - 1));
    EXPECT_TRUE(verifiedAtQueryEnd);
    f.connection.removeListener(&first);
}
