#include "DeviceLinkRig.h"
#include "LinkTestSupport.h"

// Quitting in every state the device can be in, as the user meets it: the close button asks
// the application to quit, the heartbeat (ticked by the test on the manual clock) goes on
// meanwhile, and the questions are answered through the alert seam. For each state: how long
// the quit takes, whether the device's output mute was released and which boxes were shown.

namespace
{
constexpr uint8_t kWhoAmI = 0x00, kMute = 0x3E, kCaptureControl = 0x40;
constexpr const char* kUnsaved = "The session has unsaved changes. Would you like to quit Tonmira 3?";
constexpr const char* kCancelTransfer =
    "Closing the application will cancel the current transfer. Would you like to continue?";

// The MUTE values the device was sent, in order (1 releases the mute).
std::vector<int> muteValues(const DeviceEmulator& device)
{
    std::vector<int> out;
    for (const auto& m : device.received())
        if (m.getRawDataSize() > 7 && m.getRawData()[5] == kMute)
            out.push_back(m.getRawData()[6]);
    return out;
}

// The window, the device and the application object that takes the quit requests.
struct QuitScene
{
    explicit QuitScene(uint8_t model) : rig(model)
    {
        app.onQuit = [this] { answers.push_back(rig.window->isOkToQuit()); };
    }

    // One heartbeat, with the streamer's step (its own timer is not run by the test) and the
    // messages posted to the message thread.
    void tick(uint32_t ms = DeviceLinkRig::kTickMs)
    {
        if (rig.midi->streamer.GetTimerState() == eSysexTimerRunning)
            rig.midi->streamer.timerCallback();
        rig.tick(ms);
        runPendingMessages();
    }

    bool quitAccepted() const { return !answers.empty() && answers.back(); }

    // The close button, then the heartbeat while the quit waits for the device (at most 60 s).
    // Returns the milliseconds it took.
    uint32_t quit()
    {
        const auto start = rig.clock.nowMs();
        rig.window->closeButtonPressed();
        runPendingMessages();
        for (int i = 0; i < 6000 && !quitAccepted() && rig.window->getQuitState() != MainAppWindow::eQuitNone; ++i)
            tick();
        return rig.clock.nowMs() - start;
    }

    // A transfer of an IR to user cab 8, running once `acknowledged` messages have gone.
    void startTransfer(uint32_t acknowledged)
    {
        const auto blob = DeviceEmulator::buildDump(rig.device.getModel(), 7, LinkTest_Words(5));
        ASSERT_TRUE(rig.comm->sendSysexIR(static_cast<const uint8_t*>(blob.getData()), (int) blob.getSize()));
        ASSERT_TRUE(rig.tickUntil([&] {
            tick(0);
            return rig.midi->streamer.GetAcknowledgedCount() >= acknowledged;
        }));
        ASSERT_EQ(rig.midi->streamer.GetTimerState(), eSysexTimerRunning);
    }

    DeviceLinkRig rig;
    QuitRequests app;
    std::vector<bool> answers;
};
} // namespace

// quit x device states -> time to exit, whether the mute release was sent, the boxes shown.
TEST(MainAppWindowQuitTest, EachDeviceStateQuitsInTimeWithTheMuteReleasedOnlyForAVerifiedDevice)
{
    struct Row
    {
        const char* what;
        uint8_t model;
        bool connect;     // chosen from the Connect menu and verified
        bool unsaved;     // the session has changes
        std::function<void(QuitScene&)> before;   // what runs when the quit is asked
        std::function<void(QuitScene&)> whileOpen; // while the first question is open
        uint32_t maxMs;   // the quit is accepted within this time
        std::vector<int> mutes;
        std::vector<const char*> boxes;
    };
    using Kind = DeviceEmulator::Fault::Kind;
    // The mute release is waited for at most this long (and one tick).
    constexpr uint32_t kLimit = MainAppWindow::kMuteReleaseLimitMs + DeviceLinkRig::kTickMs;
    const std::vector<Row> rows = {
        { "no device", 3, false, false, {}, {}, 0, {}, {} },
        { "no device, unsaved changes", 3, false, true, {}, {}, 0, {}, { kUnsaved } },
        { "verified Vantor", 3, true, false, {}, {}, 100, { 1 }, {} },
        { "verified Stellix, unsaved changes", 7, true, true, {}, {}, 100, { 1 }, { kUnsaved } },
        { "verified Brevik (it has no mute)", 8, true, false, {}, {}, 0, {}, {} },
        // A device on the ports that never says who it is: nothing is released, nothing waits.
        { "silent device", 3, false, false,
          [](QuitScene& s) {
              s.rig.device.addFault({ Kind::Drop, kWhoAmI });
              s.rig.choose(eCmdConnectVantor);
              ASSERT_TRUE(s.rig.tickUntil([&] { return s.rig.device.receivedCount(kWhoAmI) > 0; }));
          },
          {}, 0, {}, {} },
        // A verified device unplugged before the quit (the loss already told): nothing to
        // release, nothing waited for.
        { "unplugged Vantor, unsaved changes", 3, true, true,
          [](QuitScene& s) {
              s.rig.device.setPresent(false);
              ASSERT_TRUE(s.rig.tickUntil([&] { return !s.rig.comm->isDeviceConnected(); }));
              for (int i = 0; i < 300; ++i)
                  s.tick();
          },
          {}, 0, {}, { kUnsaved } },
        // A verified device that stops answering: the mute release is sent once and the quit
        // does not wait for its time-out.
        { "verified Vantor that stops answering", 3, true, false,
          [](QuitScene& s) { s.rig.device.addFault({ Kind::Drop, kMute }); }, {}, kLimit, { 1 }, {} },
        // The transfer goes on while its question is open, and its progress bar follows it.
        { "mid-transfer", 3, true, false,
          [](QuitScene& s) {
              s.startTransfer(10);
              ASSERT_TRUE(s.rig.tickUntil([&] { return s.rig.central->isCommProgressBarVisible(); }));
          },
          [](QuitScene& s) {
              auto& streamer = s.rig.midi->streamer;
              const auto acknowledged = streamer.GetAcknowledgedCount();
              ASSERT_TRUE(s.rig.tickUntil(
                  [&] {
                      s.tick(0);
                      return streamer.GetAcknowledgedCount() >= acknowledged + 10;
                  },
                  3000, 0));
              EXPECT_EQ(streamer.GetTimerState(), eSysexTimerRunning);
              EXPECT_DOUBLE_EQ(s.rig.central->getCommProgress(), streamer.GetAcknowledgedCount() / 66.0);
          },
          200, { 1 }, { kCancelTransfer } },
        // The transfer completes while its question is open: an ended transfer needs no cancel,
        // and a second request to quit meanwhile opens no second box.
        { "mid-transfer, ending while asked", 3, true, false, [](QuitScene& s) { s.startTransfer(60); },
          [](QuitScene& s) {
              ASSERT_TRUE(s.rig.tickUntil([&] {
                  s.tick(0);
                  return s.rig.midi->streamer.GetTimerState() == eSysexTimerComplete;
              }));
              s.rig.window->closeButtonPressed();
          },
          200, { 1 }, { kCancelTransfer } },
        // The device is capturing: the mute release waits behind the capture, at most its time.
        { "mid-capture", 3, true, false,
          [](QuitScene& s) {
              s.rig.device.setCapturePollsBusy(100000);
              ASSERT_TRUE(s.rig.comm->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, "Cap",
                                                       TonmiraCommunicator::CAB_NUMBER(0)));
              ASSERT_TRUE(s.rig.tickUntil([&] { return s.rig.device.receivedCount(kCaptureControl) > 3; }));
          },
          {}, kLimit, {}, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        QuitScene s(row.model);
        if (row.connect)
            s.rig.connect(DeviceLink_ConnectCommand(row.model));
        if (row.unsaved)
            DeviceLink_LoadIr(*s.rig.central);
        if (row.before)
            row.before(s);
        if (row.whileOpen)
        {
            auto once = std::make_shared<bool>(false);
            s.rig.alerts().whileAsking = [&s, &row, once](const RecordingAlerts::Shown&) {
                if (!std::exchange(*once, true))
                    row.whileOpen(s);
            };
        }
        s.rig.alerts().taken();

        const auto ms = s.quit();
        EXPECT_TRUE(s.quitAccepted()) << "not accepted within " << ms << " ms";
        EXPECT_LE(ms, row.maxMs);
        EXPECT_EQ(muteValues(s.rig.device), row.mutes);
        std::vector<juce::String> boxes;
        for (const auto& shown : s.rig.alerts().taken())
            boxes.push_back(shown.message);
        EXPECT_EQ(boxes, std::vector<juce::String>(row.boxes.begin(), row.boxes.end()));
        s.rig.alerts().whileAsking = nullptr;
    }
}

// A quit cancelled at a question starts from the beginning the next time: with another device
// connected by then, that device's mute is released too.
TEST(MainAppWindowQuitTest, AQuitCancelledAtAQuestionStartsAgainFromTheBeginning)
{
    QuitScene s(3);
    s.rig.connect(eCmdConnectVantor);
    DeviceLink_LoadIr(*s.rig.central);
    s.rig.alerts().answer = false; // Cancel
    s.quit();
    for (int i = 0; i < 100; ++i)
        s.tick();
    EXPECT_EQ(s.answers, std::vector<bool>({ false, false })) << "released, then asked and cancelled";
    EXPECT_EQ(s.rig.window->getQuitState(), MainAppWindow::eQuitNone);
    EXPECT_EQ(muteValues(s.rig.device), std::vector<int>({ 1 }));

    // Another model, then quit again: its mute is released before the question.
    s.rig.choose(eCmdConnectCorvane);
    ASSERT_TRUE(s.rig.tickUntil([&] { return s.rig.device.receivedCount(0x42) >= 2; }));
    s.rig.tickUntil([&] { return !s.rig.comm->isStateMachineExecuting(); });
    s.rig.device.setModel(6);
    ASSERT_TRUE(s.rig.tickUntil([&] { return s.rig.central->isDeviceVerified(); }));
    s.rig.tickUntilQuiet();
    const auto releasedBefore = muteValues(s.rig.device).size();
    s.rig.alerts().taken();
    s.rig.alerts().answer = true;
    s.answers.clear();
    s.quit();
    EXPECT_TRUE(s.quitAccepted());
    EXPECT_EQ(muteValues(s.rig.device).size(), releasedBefore + 1) << "the Corvane's mute was not released";
}
