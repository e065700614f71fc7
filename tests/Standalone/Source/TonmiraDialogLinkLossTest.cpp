#include "CommunicatorOperations.h"
#include "LinkTestSupport.h"
#include "MessagePump.h"
#include "Panels/BrowseDialog.h"
#include "Panels/CabPicker.h"
#include "Panels/IRImportNotification.h"
#include "Panels/SaveExportDialog.h"
#include "Tools/IRCaptureTestRig.h"
#include "TonmiraProcessing.h"
#include "UI/Screens/CabEasySetupDlg.h"
#include "UI/Screens/CabListContent.h"
#include "UI/ZelScrollableListCtrl.h"
#include "UI/ScrollableListCell.h"
#include "ScopedTempFolder.h"
#include "WorkerTestFiles.h"

// The device unplugged while a box or a tool window is open, as the user meets it: the
// heartbeat (ticked by the test on the manual clock) finds the ports gone, the user is told once,
// a box that would send something to the device is closed, nothing goes to the device and
// nothing reports a success. And an operation asked for without a device always says so.

namespace
{
constexpr const char* kLost = "The connection to the device has been lost.";
constexpr const char* kCaptureLost = "Tonmira 3 lost communication with the Vantor during the IR capture.";
constexpr const char* kTransferLost = "The IR transfer did not complete: the connection to the device was lost.";

// The window with a Vantor on the line and a mix in the mixer; for the capture's rows the rig
// also has the IR capture dialog open in its tool window.
struct LossScene
{
    explicit LossScene(bool withCaptureDialog)
    {
        if (withCaptureDialog)
        {
            capture = std::make_unique<CaptureRig>();
            rig = capture.get();
        }
        else
        {
            own = std::make_unique<DeviceLinkRig>(3);
            rig = own.get();
        }
        setUpPreset(rig->device);
        loadMix();
        mouse = std::make_unique<PeerDriver>(*rig->central);
    }

    ~LossScene()
    {
        IRImportNotification::closeAll();
        juce::PopupMenu::dismissAllActiveMenus();
        runPendingMessages();
        if (auto* midi = ZELMidiProcessing::getInstance())
            midi->streamer.CancelMessageStream();
    }

    void loadMix()
    {
        auto* central = rig->central;
        DeviceLink_LoadIr(*central, [](int i) { return std::exp(-i / 30.0) * (i % 2 == 0 ? 1.0 : -0.5); });
        central->getTonmiraCommandTarget()->ExecuteCommand(eCmdProcessIrs);
        central->getTonmiraCommandTarget()->ExecuteCommand(eCmdRefreshUiFromSession);
        auto* engine = central->getTonmiraProcessing();
        engine->requestLiveMix();
        EXPECT_TRUE(pumpMessagesUntil([engine] { return !engine->isMixPending(); }));
        runPendingMessages();
    }

    void connect()
    {
        if (capture != nullptr)
            capture->connectFromDialog();
        else
            rig->connect(eCmdConnectVantor);
    }

    // One heartbeat, with the streamer's step and what was posted to the message thread.
    void tick()
    {
        if (rig->midi->streamer.GetTimerState() == eSysexTimerRunning)
            rig->midi->streamer.timerCallback();
        rig->tick();
        runPendingMessages();
    }

    bool tickUntil(const std::function<bool()>& done, int maxTicks = 3000)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            tick();
        return done();
    }

    SaveExportDialog& exportPanel() { return *rig->central->getSaveExportDialog(); }
    void clickExport(const char* name)
    {
        auto* c = exportPanel().getControl(name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_TRUE(c->isEnabled()) << name;
        mouse->click(rig->central->getLocalArea(c, c->getLocalBounds()).getCentre());
        runPendingMessages();
    }

    // The capture dialog with a mode, a method and a name: ready to capture.
    void readyToCapture()
    {
        capture->choose("IRCaptureModeLabel", 0);
        capture->finish();
        capture->choose("IRCaptureMethodSelectLabel", 0);
        capture->finish();
        capture->typeName("Lost");
    }

    BrowseDialog& browser() { return *rig->central->getBrowseDialog(); }
    void clickIn(juce::Component& c)
    {
        mouse->click(rig->central->getLocalArea(&c, c.getLocalBounds()).getCentre());
        runPendingMessages();
    }
    void key(int code)
    {
        mouse->key(juce::KeyPress(code));
        runPendingMessages();
    }

    // The browser view listing a mono and a stereo IR, searched as the user searches a folder.
    void showBrowser()
    {
        using namespace WorkerTestFiles;
        ASSERT_TRUE(writeWav(folder.child("Mono.wav"), { decayingIr(200) }));
        ASSERT_TRUE(writeWav(folder.child("Stereo.wav"), { decayingIr(200), decayingIr(300) }));
        rig->central->toggleMixerBrowser(false);
        ASSERT_TRUE(pumpMessagesUntil([&] { return browser().isVisible() && browser().getAlpha() == 1.0f; }));
        rig->shell.choosers.addAnswer(folder.get());
        clickIn(*browser().getWidget("browse"));
        ASSERT_TRUE(pumpMessagesUntil([&] { return !browser().isSearching() && browser().getNumItems() == 2; }, 20000));
    }

    // Chooses the browser's entry (0 Mono, 1 Stereo) by a click and Return.
    void auditionEntry(int index)
    {
        auto* cell = browser().getList()->GetCell(index);
        ASSERT_NE(cell, nullptr);
        clickIn(*cell);
        key(juce::KeyPress::returnKey);
    }

    static IRImportNotification::Window* openReport()
    {
        return dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
    }

    CabEasySetupDlg* easySetup() { return rig->central->getEasyCabSetupDialog(); }
    bool easySetupShown() { return easySetup() != nullptr && easySetup()->isVisible(); }

    // The device goes; the heartbeat finds it gone and has the time to tell.
    void unplug()
    {
        rig->device.setPresent(false);
        ASSERT_TRUE(tickUntil([&] { return !rig->comm->isDeviceConnected(); }));
        for (int i = 0; i < 300; ++i)
            tick();
    }

    std::unique_ptr<CaptureRig> capture;
    std::unique_ptr<DeviceLinkRig> own;
    DeviceLinkRig* rig = nullptr;
    std::unique_ptr<PeerDriver> mouse;
    ScopedTempFolder folder;
};

juce::StringArray messages(RecordingAlerts& alerts)
{
    juce::StringArray out;
    for (const auto& shown : alerts.taken())
        out.add(shown.message);
    return out;
}
} // namespace

// every modal box and tool window x the device unplugged while it is open -> one alert, nothing
// sent, no false success.
TEST(TonmiraDialogLinkLossTest, EveryBoxAndToolWindowTellsALostDeviceOnceAndSendsNothing)
{
    struct Row
    {
        const char* what;
        bool captureDialog;
        std::function<void(LossScene&)> open;  // with the device verified
        std::function<bool(LossScene&)> boxOpen; // the box that would reach the device is still open
        const char* told;
        std::function<void(LossScene&)> after {}; // what the user does next, which must reach nothing
    };
    const auto toolWindow = [](int command) {
        return [command](LossScene& s) {
            ASSERT_TRUE(s.rig->central->getTonmiraCommandTarget()->ExecuteCommand(command));
            runPendingMessages();
            ASSERT_NE(s.rig->central->getToolWindow(), nullptr);
        };
    };
    const std::vector<Row> rows = {
        { "no box", false, {}, {}, kLost },
        // The EZ setup of the current preset, read by the export panel's EZ button.
        { "EZ setup", false,
          [](LossScene& s) {
              s.clickExport("easyCabButton");
              ASSERT_TRUE(s.tickUntil([&] { return s.easySetupShown(); }));
          },
          [](LossScene& s) { return s.easySetupShown(); }, kLost },
        // The cab list of the export panel's send to a user cab.
        { "cab list", false,
          [](LossScene& s) {
              s.clickExport("sendToUserCab");
              ASSERT_TRUE(s.tickUntil([&] { return s.rig->central->getCabPicker()->isListShown(); }));
          },
          [](LossScene& s) {
              return s.rig->central->getCabPicker()->isListShown()
                     || s.rig->central->getCabPicker()->getCabList()->isVisible();
          },
          kLost },
        // A transfer of the mix to a scratchpad under way: said in the transfer's words.
        { "transfer", false,
          [](LossScene& s) {
              s.clickExport("sendToScratchpad");
              ASSERT_TRUE(s.tickUntil([&] { return s.rig->midi->streamer.GetAcknowledgedCount() > 5; }));
          },
          {}, kTransferLost },
        { "Viv2Uza", false, toolWindow(eCmdViv2Uza), {}, kLost },
        { "IR2Syx", false, toolWindow(eCmdIr2Syx), {}, kLost },
        { "IR Phase Invert", false, toolWindow(eCmdIrPhaseInvert), {}, kLost },
        { "Ref IR Batch", false, toolWindow(eCmdRefIrBatch), {}, kLost },
        { "IR Rename", false, toolWindow(eCmdIrRename), {}, kLost },
        { "Copy Filename to IR Name", false, toolWindow(eCmdCopyFilenameToIrName), {}, kLost },
        { "IR Search Paths", false, toolWindow(eCmdIrSearchPaths), {}, kLost },
        { "Quelvar information", false,
          [](LossScene& s) {
              s.rig->central->showQuelvarInfoBox();
              ASSERT_NE(s.rig->central->getQuelvarBox(), nullptr);
          },
          {}, kLost },
        { "IR Capture, idle", true, {}, {}, kLost },
        // The capture's slot box, open to send a capture to a user cab.
        { "IR Capture's slot box", true,
          [](LossScene& s) {
              s.readyToCapture();
              s.capture->captureNow();
              s.capture->click("sendToUserCab");
              ASSERT_NE(s.capture->dialog->getSlotBoxWindow(), nullptr);
          },
          [](LossScene& s) { return s.capture->dialog->getSlotBoxWindow() != nullptr; }, kLost },
        // A capture under way: said in the capture's words.
        { "IR Capture, capturing", true,
          [](LossScene& s) {
              s.readyToCapture();
              s.rig->device.setCapturePollsBusy(100000);
              s.capture->click("capture");
              ASSERT_TRUE(s.tickUntil([&] { return s.capture->dialog->isCaptureInProgress(); }));
          },
          [](LossScene& s) { return s.capture->dialog->getOverlay()->isVisible(); }, kCaptureLost },
        // The capture's test sweep awaiting its answer: told as a lost connection.
        { "IR Capture, test sweep", true,
          [](LossScene& s) {
              s.readyToCapture();
              // The sweep's acknowledgement is still awaited when the device goes.
              s.rig->device.addFault({ DeviceEmulator::Fault::Kind::Drop, 0x40 });
              const int before = s.rig->device.receivedCount(0x40);
              s.capture->click("test");
              ASSERT_TRUE(s.tickUntil([&] { return s.rig->device.receivedCount(0x40) > before; }));
              ASSERT_TRUE(s.rig->comm->isStateMachineExecuting());
          },
          {}, kLost },
        // The browser with Auto-Audition on: a new selection, the arrow keys and Return after the
        // loss audition nothing.
        { "browser, Auto-Audition on", false,
          [](LossScene& s) {
              s.showBrowser();
              s.rig->central->getEasyCabData().dontShow = true;
              s.clickIn(*s.browser().getWidget("autoAudition"));
              ASSERT_TRUE(s.browser().isAutoAuditionOn());
              ASSERT_FALSE(s.rig->comm->isStateMachineExecuting());
          },
          {}, kLost,
          [](LossScene& s) {
              s.auditionEntry(0);
              s.key(juce::KeyPress::downKey);
              s.key(juce::KeyPress::returnKey);
          } },
        // An audition under way: said in the transfer's words, and the list taken back.
        { "browser, auditioning", false,
          [](LossScene& s) {
              s.showBrowser();
              s.auditionEntry(0);
              ASSERT_TRUE(s.tickUntil([&] { return s.rig->midi->streamer.GetAcknowledgedCount() > 5; }));
              ASSERT_TRUE(s.browser().isTransferBusy());
          },
          {}, kTransferLost,
          [](LossScene& s) {
              EXPECT_FALSE(s.browser().isTransferBusy());
              EXPECT_TRUE(s.browser().getList()->isEnabled());
              s.key(juce::KeyPress::returnKey);
          } },
        // A stereo file's channel question open when the device goes: answered afterwards, it
        // sends nothing.
        { "browser, a stereo audition's channel question", false,
          [](LossScene& s) {
              s.showBrowser();
              s.auditionEntry(1);
              ASSERT_NE(LossScene::openReport(), nullptr);
          },
          {}, kLost,
          [](LossScene&) {
              auto* report = LossScene::openReport();
              ASSERT_NE(report, nullptr);
              PeerDriver(*report).key(juce::KeyPress(juce::KeyPress::returnKey));
              runPendingMessages();
              EXPECT_EQ(LossScene::openReport(), nullptr);
          } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        LossScene s(row.captureDialog);
        s.connect();
        if (row.open)
            row.open(s);
        if (::testing::Test::HasFatalFailure())
            return;
        s.rig->alerts().taken();
        std::vector<int> codes;
        struct Codes : TonmiraDeviceListener
        {
            std::vector<int>* out = nullptr;
            void communicatorCode(int code) override { out->push_back(code); }
            void midiLinkUpdate(bool) override {}
        } listener;
        listener.out = &codes;
        s.rig->central->addDeviceListener(&listener);

        s.unplug();
        EXPECT_EQ(messages(s.rig->alerts()).joinIntoString("|"), juce::String(row.told));
        if (row.boxOpen)
        {
            EXPECT_FALSE(row.boxOpen(s)) << "the box is still open";
        }
        // Nothing that reaches the device can be used, so nothing more is started or told.
        for (const char* send : { "sendToScratchpad", "sendToUserCab", "easyCabButton" })
            EXPECT_FALSE(s.exportPanel().getControl(send)->isEnabled()) << send;
        if (s.capture != nullptr)
        {
            for (const char* control : { "test", "capture", "sendToUserCab", "saveAsFile" })
                EXPECT_FALSE(s.capture->enabled(control)) << control;
        }
        EXPECT_FALSE(s.browser().getWidget("autoAudition")->isEnabled());
        if (row.after)
            row.after(s);
        for (int i = 0; i < 100; ++i)
            s.tick();
        EXPECT_TRUE(s.rig->alerts().taken().empty());
        EXPECT_FALSE(s.rig->comm->isStateMachineExecuting());
        // No operation ended as if it had worked (the transfer, a capture's save, the preset's
        // cabs: each would end with its end code, the odd codes from 3; a start told late is no
        // success).
        for (int code : codes)
            EXPECT_TRUE(code == eTonmiraCodeCommError || code % 2 == 0) << "code " << code << " after the device went";
        s.rig->central->removeDeviceListener(&listener);
    }
}

// Each loss is told once, in the words of what it cut short: two captures, each interrupted by the
// device going, are each told; a loss with nothing under way is told as a lost connection.
TEST(TonmiraDialogLinkLossTest, EachLossIsToldOnceInTheWordsOfWhatItCutShort)
{
    LossScene s(true);
    auto& r = *s.capture;
    r.prepare(true, false, "Twice");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        r.device.setCapturePollsBusy(100000);
        r.click("capture");
        ASSERT_TRUE(s.tickUntil([&] { return r.dialog->isCaptureInProgress(); }));
        s.unplug();
        EXPECT_EQ(messages(r.alerts()), juce::StringArray(kCaptureLost));
        EXPECT_FALSE(r.dialog->isCaptureInProgress());
        r.device.setPresent(true);
        r.connectFromDialog();
    }
    s.unplug();
    EXPECT_EQ(messages(r.alerts()), juce::StringArray(kLost));
}

// An operation asked for without a device is refused, and says so: never a silent nothing.
TEST(TonmiraDialogLinkLossTest, AnOperationAskedForWithoutADeviceSaysSo)
{
    DeviceLinkRig rig(3);
    auto* comm = rig.comm;
    const auto blob = DeviceEmulator::buildDump(3, 7, LinkTest_Words(3));
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> params;
    params.add({ 108, 0, 104, 1 });
    const TonmiraCommunicator::CAB_NUMBER slot(4);
    const std::vector<std::pair<const char*, std::function<bool()>>> asks = {
        { "send an IR", [&] { return comm->sendSysexIR(static_cast<const uint8_t*>(blob.getData()), (int) blob.getSize()); } },
        { "read the cab names", [&] { return comm->refreshCabNames(); } },
        { "read the preset", [&] { return comm->loadPresetData(); } },
        { "set the preset's cabs", [&] { return comm->setMultiParameters(params); } },
        { "release the mute", [&] { return comm->muteOutput(false); } },
        { "test sweep", [&] { return comm->controlIRCapture(ZELSysexMsg::IRCAP_TEST, 0, 0, {}, slot); } },
        { "capture", [&] { return comm->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, "x", slot); } },
        { "save the capture", [&] { return comm->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, "x", slot); } },
        { "dump the capture", [&] { return comm->controlIRCapture(ZELSysexMsg::IRCAP_DUMP_CAB, 0, 0, {}, slot); } },
        { "capture mode", [&] { return comm->controlIRCapture(ZELSysexMsg::IRCAP_SET_MODE, 1, 0, {}, slot); } },
    };
    for (const bool afterLoss : { false, true })
    {
        if (afterLoss)
        {
            rig.connect(eCmdConnectVantor);
            rig.device.setPresent(false);
            ASSERT_TRUE(rig.tickUntil([&] { return !comm->isDeviceConnected(); }));
            for (int i = 0; i < 300; ++i)
                rig.tick();
            ASSERT_EQ(rig.alerts().taken().size(), 1u) << "the loss";
        }
        for (const auto& [what, ask] : asks)
        {
            SCOPED_TRACE(juce::String(what) + (afterLoss ? ", after the device was lost" : ", no device chosen"));
            EXPECT_FALSE(ask());
            const auto shown = rig.alerts().taken();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Error");
            EXPECT_EQ(shown[0].message, "No device is connected.");
            EXPECT_FALSE(comm->isStateMachineExecuting());
        }
    }
}
