#include "CommunicatorScenes.h"
#include "DeviceLinkRig.h"
#include "IRFileParser.h"
#include "MessagePump.h"
#include "RepaintCounter.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "XClicks.h"

#include <optional>

// The device connection as the user meets it: the Connect menu, the heartbeat, verification,
// the title bar, failures, disconnects, the quit's mute release, the scratchpad menu and the
// EZ-setup parameters, against the device emulator.

namespace
{
constexpr const char* kNotFound = "The requested device could not be found.";
constexpr const char* kLost = "The connection to the device has been lost.";
constexpr const char* kWillDisconnect = "Tonmira will disconnect after the current transaction completes.";
constexpr const char* kIncompatible = "Tonmira 3.3.2 requires firmware version 13.00 or later.";
constexpr uint8_t kWhoAmI = 0x00, kVersion = 0x08, kCabName = 0x12, kMute = 0x3E, kParamSet = 0x02;

juce::StringArray texts(const std::vector<RecordingAlerts::Shown>& shown)
{
    juce::StringArray out;
    for (const auto& s : shown)
        out.add(s.title + ": " + s.message);
    return out;
}

// The alerts of a failed attempt, by what went wrong.
juce::String timeOutText(const char* operationAndStep)
{
    return juce::String("Communication time-out: ") + kTimeOutPrefix + operationAndStep;
}

} // namespace

// Choosing a model from the Connect menu: each model connects, is verified once, and shows
// "connecting" then "Connected!"; every failure is reported once, leaves no device and closes
// the ports.
TEST(TonmiraDialogDeviceTest, EachModelConnectsOrFailsOnceAsTheDeviceAnswers)
{
    struct Scenario
    {
        const char* what;
        uint8_t deviceModel;
        uint32_t firmware;
        int chosen;
        std::vector<DeviceEmulator::Fault> faults;
        bool connects;
        std::vector<int> icons;
        juce::StringArray alerts;
    };
    using Kind = DeviceEmulator::Fault::Kind;
    const juce::String queryTimeOut =
        "Communication time-out: A time-out has occurred while attempting to query the firmware version. Please "
        "verify the following:\n\n1) The connected device matches the selected device.\n2) The device is connected to "
        "the computer and powered on.\n3) The device driver is properly installed.\n4) The device is running firmware "
        "version 13.00 or later.";
    const Scenario scenarios[] = {
        { "Vantor", 3, 20, 3, {}, true, { 0, 2, 1 }, {} },
        { "Corvane", 6, 20, 6, {}, true, { 0, 2, 1 }, {} },
        { "Stellix", 7, 20, 7, {}, true, { 0, 2, 1 }, {} },
        { "Vantor on firmware 13", 3, 13, 3, {}, true, { 0, 2, 1 }, {} }, // its 100 user cabs fixed by the firmware
        { "Brevik, any firmware", 8, 4, 8, {}, true, { 0, 2, 1 }, {} },
        { "Vantor on firmware 12", 3, 12, 3, {}, false, { 0, 2, 0 },
          { juce::String("Incompatible firmware: ") + kIncompatible } },
        { "Stellix on firmware 12", 7, 12, 7, {}, false, { 0, 2, 0 },
          { juce::String("Incompatible firmware: ") + kIncompatible } },
        // Fault 1: the attempt ends after the communicator's own box, with one "not found".
        { "who-am-I unanswered", 3, 20, 3, { { Kind::Drop, kWhoAmI } }, false, { 0, 2, 0 },
          { timeOutText("Who am I : 2 <no user-readable text>"), juce::String("Error: ") + kNotFound } },
        { "who-am-I garbled", 3, 20, 3, { { Kind::BadChecksum, kWhoAmI } }, false, { 0, 2, 0 },
          { timeOutText("Who am I : 2 <no user-readable text>"), juce::String("Error: ") + kNotFound } },
        // Fault 2: the communicator's box is the only one.
        { "version unanswered", 3, 20, 3, { { Kind::Drop, kVersion } }, false, { 0, 2, 0 }, { queryTimeOut } },
        { "version late", 3, 20, 3, { { Kind::Late, kVersion, 0, 0, 600000 } }, false, { 0, 2, 0 }, { queryTimeOut } },
        { "version refused", 3, 20, 3, { { Kind::Refuse, kVersion, 0, 0, 1 } }, false, { 0, 2, 0 },
          { juce::String("Error: Unable to validate connected device.") } },
        { "another model answers", 6, 20, 3, {}, false, { 0, 2, 0 }, { juce::String("Error: ") + kNotFound } },
        { "no port of that family", 3, 20, 8, {}, false, { 0, 2, 0 }, { juce::String("Error: ") + kNotFound } },
    };
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE(s.what);
        DeviceLinkRig rig(s.deviceModel, s.firmware);
        for (const auto& f : s.faults)
            rig.device.addFault(f);
        EXPECT_EQ(rig.window->getTitlebarIcon(), 0);
        rig.choose(DeviceLink_ConnectCommand(s.chosen));
        // Time runs fast enough for the time-outs (3 s a request, eleven tries) to pass.
        rig.tickUntilQuiet(s.faults.empty() ? DeviceLinkRig::kTickMs : 250);
        for (int i = 0; i < 200; ++i) // and nothing starts again by itself
            rig.tick(250);

        EXPECT_EQ(rig.icons, s.icons);
        EXPECT_EQ(texts(rig.alerts().taken()).joinIntoString("|"), s.alerts.joinIntoString("|"));
        EXPECT_EQ(rig.central->isDeviceVerified(), s.connects);
        EXPECT_EQ(rig.comm->isDeviceConnected(), s.connects) << "ports";
        EXPECT_EQ(rig.window->isLinkUp(), s.connects);
        EXPECT_EQ(rig.comm->getRequestedDevice(), s.connects ? s.chosen : 254);
        EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), s.connects ? s.chosen : 254);
        EXPECT_EQ(rig.central->getLookAndFeel()->getStatusText(), s.connects ? "Connected!" : "Not Connected");
        const auto who = rig.device.receivedCount(kWhoAmI);
        EXPECT_LE(who, 11) << "who-am-I is not started again after it failed";
        if (s.connects)
        {
            // One query and one cab-name refresh (all cabs, then the four scratchpads).
            EXPECT_EQ(rig.device.receivedCount(kVersion), 1);
            EXPECT_EQ(rig.device.receivedCount(kCabName), 5);
            EXPECT_EQ(rig.comm->getCabinetCount(), 4 + 100);
            const juce::String name = s.chosen == 3 ? "Vantor" : s.chosen == 6 ? "Corvane" : s.chosen == 7 ? "Stellix" : "Brevik";
            EXPECT_TRUE(rig.connectMenu().contains(name + "=" + juce::String(DeviceLink_ConnectCommand(s.chosen)) + "(tick)"))
                << rig.connectMenu();
        }
        else
            EXPECT_FALSE(rig.connectMenu().contains("(tick)")) << rig.connectMenu();
    }
}

// Unplugging: Live Mode goes off and the title bar says so at once; the first tick that may
// reopen the ports says "lost" once, also when that tick comes later than the drop (fault 3).
TEST(TonmiraDialogDeviceTest, AnUnpluggedDeviceIsReportedLostOnce)
{
    for (const bool dropRightAfterConnecting : { false, true })
    {
        SCOPED_TRACE(dropRightAfterConnecting ? "within a second of the ports opening" : "a while later");
        DeviceLinkRig rig(3);
        rig.connect(eCmdConnectVantor);
        if (!dropRightAfterConnecting)
            for (int i = 0; i < 150; ++i)
                rig.tick();
        auto* engine = rig.central->getTonmiraProcessing();
        rig.central->enableLiveMode(true);
        ASSERT_TRUE(engine->getLiveModeEnabled());

        // The device goes; the MIDI thread's port check finds its ports gone.
        rig.device.setPresent(false);
        rig.midi->SetInputConnectionState(false);
        rig.tick();
        EXPECT_EQ(rig.window->getTitlebarIcon(), 0);
        EXPECT_FALSE(engine->getLiveModeEnabled());
        EXPECT_FALSE(rig.central->isDeviceVerified());
        for (int i = 0; i < 300; ++i)
            rig.tick();
        EXPECT_EQ(texts(rig.alerts().taken()), juce::StringArray(juce::String("Error: ") + kLost));
        EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
        EXPECT_EQ(rig.comm->getRequestedDevice(), 254);
        EXPECT_EQ(rig.comm->getModelNumber(), 254);
        EXPECT_FALSE(rig.midi->IsProccessRunning());
        EXPECT_FALSE(rig.connectMenu().contains("(tick)"));
    }
}

// Another model while one is connected: disconnected first, connected when that has ended.
// The device menu of a dialog takes the same way (fault 5) and names the model on its labels.
TEST(TonmiraDialogDeviceTest, AnotherModelDisconnectsTheFirstAndThenConnects)
{
    for (const bool fromDeviceMenu : { false, true })
    {
        SCOPED_TRACE(fromDeviceMenu ? "device menu" : "Connect menu");
        DeviceLinkRig rig(3);
        auto deviceLabel = rig.makeLabel("    Connect to...", 100);
        auto connectionLabel = rig.makeLabel("Not Connected", 130);
        rig.connect(eCmdConnectVantor);
        const auto sentBefore = rig.functions().size();

        if (fromDeviceMenu)
        {
            EXPECT_EQ(describeMenu(rig.central->getDeviceMenu()), "");
            rig.central->showDeviceMenu(deviceLabel.get(), connectionLabel.get());
            EXPECT_EQ(describeMenu(rig.central->getDeviceMenu()), "Vantor=3, Corvane=6, Stellix=7") << "no Brevik";
            ASSERT_TRUE(DeviceLinkRig::chooseFromOpenMenu(1));
        }
        else
            rig.choose(eCmdConnectCorvane);
        EXPECT_TRUE(rig.alerts().taken().empty()) << "no operation was running";

        // The Vantor is told (mute released, editor gone) and then the Corvane answers.
        ASSERT_TRUE(rig.tickUntil([&] { return rig.device.receivedCount(0x42) >= 2; }));
        rig.tickUntil([&] { return !rig.comm->isStateMachineExecuting(); });
        rig.device.setModel(6);
        ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isDeviceVerified(); }));
        rig.tickUntilQuiet();

        const auto all = rig.functions();
        const std::vector<int> after(all.begin() + static_cast<long>(sentBefore), all.end());
        ASSERT_GE(after.size(), 4u);
        EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 4), (std::vector<int> { kMute, 0x42, kWhoAmI, kVersion }));
        EXPECT_EQ(rig.device.getMuteValue(), 1) << "released";
        EXPECT_EQ(rig.device.receivedCount(kVersion), 2) << "the firmware of each was checked";
        // (The disconnect's "not connected" and the next "connecting" fall in one tick.)
        EXPECT_EQ(rig.icons, (std::vector<int> { 0, 2, 1, 2, 1 }));
        EXPECT_TRUE(rig.connectMenu().contains("Corvane=1025(tick)")) << rig.connectMenu();
        EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 6);
        EXPECT_TRUE(rig.alerts().taken().empty());
        if (fromDeviceMenu)
        {
            EXPECT_EQ(deviceLabel->getText(), "Corvane");
            EXPECT_EQ(connectionLabel->getText(), "Connected!");
        }

        // The model already connected: nothing happens.
        rig.choose(eCmdConnectCorvane);
        rig.tickUntilQuiet();
        EXPECT_EQ(rig.window->getTitlebarIcon(), 1);
        EXPECT_EQ(rig.device.receivedCount(kMute), 1);
    }
}

// model switch x the phase of the first device's identification -> the boxes shown and what the
// device being left is sent after the switch. An operation under way ends first (the user is told
// so), then the device is told goodbye; its output mute is released only once it has said who it
// is and given its version, and one still saying who it is is asked nothing more (neither version
// nor system values). Then the other model connects.
TEST(TonmiraDialogDeviceTest, AnotherModelPickedWhileTheFirstIsIdentifiedTellsAndSendsOnlyWhatItShould)
{
    constexpr uint8_t kSysInfo = 0x47, kGoodbye = 0x42;
    using Kind = DeviceEmulator::Fault::Kind;
    const juce::String willDisconnect = juce::String(": ") + kWillDisconnect;
    struct Row
    {
        const char* phase;
        std::vector<DeviceEmulator::Fault> faults;
        std::function<void(DeviceLinkRig&)> reach; // after Connect > Vantor
        juce::StringArray boxes;
        std::vector<int> toTheVantor; // after Corvane was picked
    };
    const auto whoAmISent = [](DeviceLinkRig& rig) {
        ASSERT_TRUE(rig.tickUntil([&] { return rig.device.receivedCount(kWhoAmI) > 0; }));
    };
    const std::vector<Row> rows = {
        { "ports not open yet", {}, [](DeviceLinkRig&) {}, {}, {} },
        { "who-am-I awaiting its reply", { { Kind::Late, kWhoAmI, 0, 0, 1000, true } }, whoAmISent,
          { willDisconnect }, { kGoodbye } },
        { "who-am-I answered, not ended yet", {},
          [&whoAmISent](DeviceLinkRig& rig) {
              whoAmISent(rig);
              ASSERT_TRUE(rig.comm->isStateMachineExecuting());
          },
          { willDisconnect }, { kGoodbye } },
        // The device never says who it is: the wait ends with the identification's own time-out.
        { "who-am-I unanswered", { { Kind::Drop, kWhoAmI } }, whoAmISent,
          { willDisconnect, timeOutText("Who am I : 2 <no user-readable text>") },
          std::vector<int>(10, kWhoAmI) },
        { "version awaited",
          { { Kind::Late, kVersion, 0, 0, 1000, true } },
          [](DeviceLinkRig& rig) {
              ASSERT_TRUE(rig.tickUntil([&] { return rig.device.receivedCount(kVersion) > 0; }));
          },
          { willDisconnect }, { kSysInfo, kGoodbye, kMute, kGoodbye } },
        { "verified, cab names being read", {},
          [](DeviceLinkRig& rig) {
              ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isDeviceVerified(); }));
          },
          { willDisconnect }, { kCabName, kCabName, kCabName, kCabName, kCabName, kMute, kGoodbye } },
        { "verified, idle", {},
          [](DeviceLinkRig& rig) {
              ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isDeviceVerified(); }));
              rig.tickUntilQuiet();
          },
          {}, { kMute, kGoodbye } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.phase);
        DeviceLinkRig rig(3);
        for (const auto& f : row.faults)
            rig.device.addFault(f);
        rig.choose(eCmdConnectVantor);
        row.reach(rig);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(rig.alerts().taken().empty());
        const auto sentBefore = rig.functions().size();

        rig.choose(eCmdConnectCorvane);
        // Once the Corvane is asked for, the device on the line is one.
        std::optional<size_t> sentToTheVantor;
        ASSERT_TRUE(rig.tickUntil(
            [&] {
                rig.device.deliverDue();
                if (!sentToTheVantor && rig.comm->getRequestedDevice() == 6)
                {
                    sentToTheVantor = rig.functions().size();
                    rig.device.clearFaults();
                    rig.device.setModel(6);
                }
                return rig.central->isDeviceVerified() && ZELSysexMsg::g_deviceId.load() == 6;
            },
            3000, 250));
        rig.tickUntilQuiet();

        EXPECT_EQ(texts(rig.alerts().taken()).joinIntoString("|"), row.boxes.joinIntoString("|"));
        const auto all = rig.functions();
        const std::vector<int> toTheVantor(all.begin() + static_cast<long>(sentBefore),
                                           all.begin() + static_cast<long>(*sentToTheVantor));
        EXPECT_EQ(toTheVantor, row.toTheVantor);
        EXPECT_TRUE(rig.connectMenu().contains("Corvane=1025(tick)")) << rig.connectMenu();
    }
}

// Disconnect while Refresh Cab Names runs: the user is told, and App Disconnect starts only
// once no operation runs (fault 4), not at the next code.
TEST(TonmiraDialogDeviceTest, ADisconnectDuringAnOperationWaitsForItsEnd)
{
    DeviceLinkRig rig(3);
    auto deviceLabel = rig.makeLabel("", 100);
    auto connectionLabel = rig.makeLabel("", 130);
    rig.central->showDeviceMenu(deviceLabel.get(), connectionLabel.get());
    ASSERT_TRUE(DeviceLinkRig::chooseFromOpenMenu(0)); // Vantor
    EXPECT_EQ(deviceLabel->getText(), "Vantor");
    ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isDeviceVerified(); }));
    ASSERT_TRUE(rig.comm->isStateMachineExecuting()) << "the cab names are being read";
    EXPECT_EQ(rig.device.receivedCount(kCabName), 0);

    rig.choose(eCmdDisconnect);
    const auto shown = rig.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Info);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, kWillDisconnect);
    EXPECT_TRUE(rig.central->isDisconnectPending());
    rig.tickUntilQuiet();

    // Every cab name first, then the mute release and the editor's goodbye.
    const auto all = rig.functions();
    const std::vector<int> tail(all.end() - 7, all.end());
    EXPECT_EQ(tail, (std::vector<int> { kCabName, kCabName, kCabName, kCabName, kCabName, kMute, 0x42 }));
    EXPECT_FALSE(rig.central->isDisconnectPending());
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
    EXPECT_FALSE(rig.midi->IsProccessRunning());
    EXPECT_EQ(rig.icons, (std::vector<int> { 0, 2, 1, 0 }));
    EXPECT_EQ(deviceLabel->getText(), "    Connect to...");
    EXPECT_EQ(connectionLabel->getText(), "Not Connected");
    EXPECT_EQ(rig.central->getConnectedDeviceName(), "    Connect to...");
    EXPECT_TRUE(rig.alerts().taken().empty());
}

// The scratchpad menu is empty until a model is chosen, then offers the four scratchpads; the
// choice is written on the label.
TEST(TonmiraDialogDeviceTest, TheScratchpadMenuOffersFourScratchpadsOnceAModelIsChosen)
{
    DeviceLinkRig rig(3);
    auto label = rig.makeLabel("Scratch Pad 1", 100);
    rig.central->showScratchpadMenu(label.get(), nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing to show";
    EXPECT_EQ(describeMenu(rig.central->getScratchpadMenu()), "");

    rig.choose(eCmdConnectVantor);
    rig.central->showScratchpadMenu(nullptr, nullptr); // no label: built, not shown
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(describeMenu(rig.central->getScratchpadMenu()),
              "Scratch Pad 1=1, Scratch Pad 2=2, Scratch Pad 3=3, Scratch Pad 4=4");
    rig.central->showScratchpadMenu(label.get(), nullptr);
    ASSERT_TRUE(DeviceLinkRig::chooseFromOpenMenu(2));
    EXPECT_EQ(label->getText(), "Scratch Pad 3");
    rig.choose(eCmdDisconnect);
    rig.tickUntilQuiet();
}

// A Vantor, Corvane or Stellix before firmware 16 has one scratchpad: the scratchpad menu offers
// only that one, and EZ setup points no cab at a scratchpad past it.
TEST(TonmiraDialogDeviceTest, OnlyTheScratchpadsTheDeviceHasAreOffered)
{
    const struct
    {
        const char* what;
        uint8_t model;
        uint32_t firmware;
        const char* menu;
        int paramSets; // two values for each cab repointed
    } cases[] = {
        { "Vantor on 20", 3, 20, "Scratch Pad 1=1, Scratch Pad 2=2, Scratch Pad 3=3, Scratch Pad 4=4", 4 },
        { "Vantor on 15", 3, 15, "Scratch Pad 1=1", 0 },
        { "Stellix on 13", 7, 13, "Scratch Pad 1=1", 0 },
        { "Brevik on 4", 8, 4, "Scratch Pad 1=1, Scratch Pad 2=2, Scratch Pad 3=3, Scratch Pad 4=4", 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceLinkRig rig(c.model, c.firmware);
        rig.connect(DeviceLink_ConnectCommand(c.model));
        rig.central->showScratchpadMenu(nullptr, nullptr);
        EXPECT_EQ(describeMenu(rig.central->getScratchpadMenu()), c.menu);

        // Both cabs of the first block chosen for the second scratchpad.
        auto& ez = rig.central->getEasyCabData();
        ez.cab = {};
        ez.cab[0].used = ez.cab[1].used = true;
        ez.scratchpadChoice = { 1, 1, -1, -1 };
        rig.central->modifyPresetCabLocations();
        rig.tickUntilQuiet();
        EXPECT_EQ(rig.device.receivedCount(kParamSet), c.paramSets);
        rig.alerts().taken();
    }
}

// EZ setup: the current preset's cabs from the device, and each used cab pointed at the
// scratchpad chosen for it, addressed as the cab after the device's last listed cab.
TEST(TonmiraDialogDeviceTest, EzSetupPointsTheChosenCabsAtScratchpads)
{
    DeviceLinkRig rig(3, 20, 512);
    rig.device.setFactoryCabs({}); // 512 cabs listed
    setUpPreset(rig.device);

    // Before the cab list is known nothing is sent (fault 6).
    auto& ez = rig.central->getEasyCabData();
    EXPECT_TRUE(rig.central->shouldAutoShowEasySetup());
    ez.cab[1].used = true;
    ez.scratchpadChoice[1] = 1;
    rig.central->modifyPresetCabLocations();
    const auto refused = texts(rig.alerts().taken());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Error: ")) << refused[0];
    EXPECT_FALSE(rig.comm->isStateMachineExecuting());

    rig.connect(eCmdConnectVantor);
    ASSERT_EQ(rig.comm->getCabinetCount(), 512);
    ASSERT_TRUE(rig.comm->loadPresetData());
    rig.tickUntilQuiet();
    rig.central->updateSmartCabData();
    EXPECT_EQ(ez.presetNumber, 132u);
    EXPECT_EQ(ez.presetName, "CRUNCH LEAD");
    EXPECT_TRUE(ez.cab[0].used);
    EXPECT_EQ(ez.cab[0].cabName, "U006: USER CAB 6");
    EXPECT_TRUE(ez.cab[1].used); // the block is stereo
    EXPECT_EQ(ez.cab[1].cabName, "U031: USER CAB 31");
    EXPECT_TRUE(ez.cab[2].used);
    EXPECT_EQ(ez.cab[2].cabName, "U013: USER CAB 13");
    EXPECT_FALSE(ez.cab[3].used); // mono

    // No cab chosen: no operation.
    ez.scratchpadChoice = { -1, -1, -1, -1 };
    rig.central->modifyPresetCabLocations();
    EXPECT_FALSE(rig.comm->isStateMachineExecuting());

    // Cab 2 (Cab 1's right side) to scratchpad choice 1: cab 512 + 1, then the second value 0.
    ez.scratchpadChoice = { -1, 1, -1, -1 };
    rig.central->modifyPresetCabLocations();
    rig.tickUntilQuiet();
    std::vector<std::vector<uint32_t>> sets;
    for (const auto& m : rig.device.received())
        if (m.getRawDataSize() > 5 && m.getRawData()[5] == kParamSet)
        {
            const auto* d = m.getRawData();
            sets.push_back({ DeviceEmulator::getU(d + 6, 2), DeviceEmulator::getU(d + 8, 2),
                             DeviceEmulator::getU(d + 10, 3), DeviceEmulator::getU(d + 13, 1) });
        }
    EXPECT_EQ(sets, (std::vector<std::vector<uint32_t>> { { 108, 2, 513, 1 }, { 108, 3, 0, 1 } }));
    EXPECT_TRUE(rig.alerts().taken().empty());
}

// Quitting with a Vantor connected releases its output mute before anything is asked; the
// quit goes on when the mute operation ends, also when the device refused it (fault 7). A quit
// cancelled at the question starts from the beginning the next time.
TEST(TonmiraDialogDeviceTest, QuittingReleasesTheMuteFirst)
{
    struct Case
    {
        const char* what;
        uint8_t model;
        bool refuseMute;
    } cases[] = { { "Vantor", 3, false }, { "Vantor refusing the mute", 3, true }, { "Brevik", 8, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceLinkRig rig(c.model);
        rig.connect(DeviceLink_ConnectCommand(c.model));
        DeviceLink_LoadIr(*rig.central); // unsaved changes
        if (c.refuseMute)
            rig.device.addFault({ DeviceEmulator::Fault::Kind::Refuse, kMute, 0, 0, 1 });

        QuitRequests app;
        int muteSentWhenAsked = -1;
        bool quitAnswer = false;
        app.onQuit = [&] {
            muteSentWhenAsked = rig.device.receivedCount(kMute);
            quitAnswer = rig.window->isOkToQuit();
        };
        rig.alerts().answer = false; // Cancel the unsaved-changes question
        const bool hasMute = c.model != 8;
        EXPECT_EQ(rig.window->isOkToQuit(), false);
        EXPECT_EQ(rig.window->getQuitState(), hasMute ? 1 : 0);
        if (hasMute)
        {
            EXPECT_TRUE(rig.alerts().taken().empty()) << "nothing asked before the mute release";
            rig.tickUntil([&] { return rig.window->getQuitState() == 2; }, 600);
            // The quit goes on once the tick that read the mute reply has returned, so its
            // question never opens inside that tick.
            EXPECT_EQ(app.requests, 0);
            runPendingMessages();
            EXPECT_EQ(app.requests, 1);
            EXPECT_EQ(muteSentWhenAsked, 1) << "the mute release reached the device first";
            EXPECT_EQ(rig.device.getMuteValue(), c.refuseMute ? 0 : 1);
        }
        auto shown = rig.alerts().taken();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().message, "The session has unsaved changes. Would you like to quit Tonmira 3?");
        EXPECT_FALSE(quitAnswer);
        EXPECT_EQ(rig.window->getQuitState(), 0) << "Cancel ends the quit";

        // The next quit releases the mute again, then asks.
        rig.alerts().answer = true;
        EXPECT_EQ(rig.window->isOkToQuit(), !hasMute);
        if (hasMute)
        {
            rig.tickUntil([&] { return app.requests == 2 || rig.window->getQuitState() != 1; }, 600);
            runPendingMessages();
            EXPECT_TRUE(quitAnswer);
        }
        EXPECT_EQ(rig.device.receivedCount(kMute), hasMute ? 2 : 0);
        rig.alerts().taken();
    }
}

// Without the emulator the system's own MIDI ports stand behind the seam; with no sequencer on
// this machine there are none, and a choice from the Connect menu is told so once, at once.
TEST(TonmiraDialogDeviceTest, WithoutADeviceTheRealPortsFindNothingAndSaySoOnce)
{
    ShellTestRig shell;
    MainAppWindow window;
    window.holdHeartbeat();
    ASSERT_EQ(dynamic_cast<DeviceEmulator*>(&ZELMidiPorts_Get()), nullptr);
    ASSERT_TRUE(window.getCentralComponent()->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor));
    const auto start = juce::Time::getMillisecondCounter();
    std::vector<RecordingAlerts::Shown> shown;
    while (shown.empty() && juce::Time::getMillisecondCounter() - start < 2000)
    {
        window.timerCallback();
        shown = shell.alerts.taken();
    }
    ASSERT_EQ(shown.size(), 1u) << "within 2 s";
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, kNotFound);
    for (int i = 0; i < 200; ++i)
        window.timerCallback();
    EXPECT_TRUE(shell.alerts.taken().empty());
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
    EXPECT_EQ(window.getTitlebarIcon(), 0);
}

// Disconnect chosen while the device does not answer its version query: the query's own box
// is all the user is told, and the ports close.
TEST(TonmiraDialogDeviceTest, ADisconnectDuringAFailingQueryEndsQuietly)
{
    DeviceLinkRig rig(3);
    rig.device.addFault({ DeviceEmulator::Fault::Kind::Drop, kVersion });
    rig.choose(eCmdConnectVantor);
    ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isQuerying(); }));
    rig.choose(eCmdDisconnect);
    rig.tickUntilQuiet(250);
    for (int i = 0; i < 100; ++i)
        rig.tick(250);
    const auto shown = texts(rig.alerts().taken());
    ASSERT_EQ(shown.size(), 2) << shown.joinIntoString("|");
    EXPECT_EQ(shown[0], juce::String(": ") + kWillDisconnect);
    EXPECT_TRUE(shown[1].startsWith("Communication time-out: A time-out has occurred while attempting to query"));
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
    EXPECT_FALSE(rig.midi->IsProccessRunning());
    EXPECT_EQ(rig.window->getTitlebarIcon(), 0);
    EXPECT_EQ(rig.device.receivedCount(kMute), 0) << "the device never answered: nothing to release";
}

// The panels hear every code of the communicator once and in order (the communicator's own
// change messages merge codes that come close together), after the central component acted on
// it, and the link state on every tick.
TEST(TonmiraDialogDeviceTest, PanelsHearEveryCodeOnceAndTheLinkOnEveryTick)
{
    struct Recorder : TonmiraDeviceListener
    {
        void communicatorCode(int code) override
        {
            codes.push_back(code);
            if (code == eTonmiraCodeQueryDeviceEnd)
                verifiedAtCode5 = central->isDeviceVerified();
        }
        void midiLinkUpdate(bool up) override { links.push_back(up); }
        TonmiraDialog* central = nullptr;
        std::vector<int> codes;
        std::vector<bool> links;
        bool verifiedAtCode5 = false;
    } recorder;
    DeviceLinkRig rig(3);
    recorder.central = rig.central;
    rig.central->addDeviceListener(&recorder);
    rig.connect(eCmdConnectVantor);
    EXPECT_EQ(recorder.codes, (std::vector<int> { 2, 3, 4, 5, 34, 35 }));
    EXPECT_TRUE(recorder.verifiedAtCode5);
    ASSERT_FALSE(recorder.links.empty());
    EXPECT_FALSE(recorder.links.front());
    EXPECT_TRUE(recorder.links.back());

    recorder.links.clear();
    for (int i = 0; i < 10; ++i)
        rig.tick();
    EXPECT_EQ(recorder.links, std::vector<bool>(10, true));
    rig.central->removeDeviceListener(&recorder);
    rig.choose(eCmdDisconnect);
    rig.tickUntilQuiet();
    EXPECT_EQ(recorder.codes.size(), 6u) << "not told once removed";
}

// The heartbeat on the message thread and the MIDI thread share the link while a device is
// connected, unplugged and disconnected (the ThreadSanitizer stage runs this suite).
TEST(DeviceLinkThreadTest, TheHeartbeatAndTheMidiThreadShareTheLink)
{
    DeviceLinkRig rig(8);
    rig.device.setThreadedDelivery(true); // replies from the emulator's own thread, as in the application
    rig.connect(eCmdConnectBrevik);
    EXPECT_TRUE(rig.central->isDeviceVerified());
    rig.choose(eCmdDisconnect);
    rig.tickUntilQuiet();
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
    rig.device.setThreadedDelivery(false);
}

// With a verified device and nothing to do, the heartbeat repaints nothing.
TEST(TonmiraDialogDeviceTest, IdleTicksWithAVerifiedDeviceRepaintNothing)
{
    DeviceLinkRig rig(3);
    auto deviceLabel = rig.makeLabel("", 100);
    auto connectionLabel = rig.makeLabel("", 130);
    rig.central->showDeviceMenu(deviceLabel.get(), connectionLabel.get());
    ASSERT_TRUE(DeviceLinkRig::chooseFromOpenMenu(0));
    ASSERT_TRUE(rig.tickUntil([&] { return rig.central->isDeviceVerified(); }));
    rig.tickUntilQuiet();
    // The real pointer rests outside the window. Where an earlier test of the program left it, the
    // window may have opened under it, and a label it enters lights up: no tick's doing.
    auto* peer = rig.window->getPeer();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(movePointerFromAnotherClient((unsigned long) (juce::pointer_sized_int) peer->getNativeHandle(), -40, -40));
    ASSERT_TRUE(pumpMessagesUntil([&] {
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return under == nullptr || !(under == rig.window.get() || rig.window->isParentOf(under));
    }));
    runPendingMessages();
    auto* counter = new RepaintCounter(*rig.window); // owned by the window from here on
    runPendingMessages();
    counter->requests = 0;
    for (int i = 0; i < 100; ++i)
    {
        rig.tick();
        runPendingMessages();
    }
    EXPECT_EQ(counter->requests, 0);
    EXPECT_EQ(connectionLabel->getText(), "Connected!");
}
